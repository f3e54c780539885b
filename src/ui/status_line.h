// The status bar: a row of fixed-width text panels; every status text of the program goes
// to panel 0, and each write replaces the panel's whole text. Writing does not force a
// repaint, so of several texts written in one handler only the last one is seen.
#pragma once

#include <QStatusBar>

#include <vector>

class QLabel;

namespace morlaine {

class TStatusLine : public QStatusBar {
    Q_OBJECT
    // Panel widths left to right as a comma-separated list ("300,340"); setting them
    // rebuilds the panels with empty texts. The first panel always has its width and sets
    // the window's least width; a later panel has its width where the window leaves room
    // for it, and less (down to nothing) where it does not.
    Q_PROPERTY(QString panelWidths READ PanelWidths WRITE setPanelWidths)
    Q_PROPERTY(QString panelText READ PanelText0 WRITE setPanelText)

public:
    explicit TStatusLine(QWidget *parent = nullptr);

    QString PanelWidths() const;
    void setPanelWidths(const QString &widths);

    int PanelCount() const { return static_cast<int>(panels_.size()); }
    QString PanelText(int index) const;
    void SetPanelText(int index, const QString &text);
    QLabel *Panel(int index) const;

    QString PanelText0() const { return PanelText(0); }
    void setPanelText(const QString &text) { SetPanelText(0, text); }

private:
    std::vector<QLabel *> panels_;
};

} // namespace morlaine
