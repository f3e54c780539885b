// A panel of controls placed by hand that stays usable when it is shorter than they need.
//
// At the height its controls need (the lowest control's bottom and the margin of 8 pixels
// they keep from the panel's top and left edges) or taller, the panel is exactly what its
// layout stores: its width, every control in its place, no scroll bar. Shorter, it shows a
// vertical scroll bar at its right edge, beside the controls, and is wider by the bar's
// width, so that the bar covers none of them; the bar, the wheel over the panel and the
// keyboard's focus scroll the controls up and down together, each keeping its place
// relative to the others. A control that takes the focus from the keyboard (Tab and
// Shift+Tab, Enter and Shift+Enter along the tab order, a shortcut, a refused entry taking
// the focus back) is scrolled into view with the caption label it is the buddy of; a
// click, or the window's activation, scrolls nothing, so that nothing moves under the
// pointer.
#pragma once

#include <QFrame>
#include <QPointer>

#include <vector>

class QScrollBar;

namespace morlaine {

class TScrollPanel : public QFrame {
    Q_OBJECT

public:
    // The room kept below the lowest control, as above the highest one.
    static constexpr int Margin = 8;

    explicit TScrollPanel(QWidget *parent = nullptr);

    // The height at which every control shows without scrolling.
    int ContentHeight() const;
    // How far the controls are scrolled up, in the panel's units (0: in their stored places).
    int Offset() const { return offset_; }
    // The scroll bar, shown only while the panel is shorter than ContentHeight().
    QScrollBar *ScrollBar() const { return bar_; }
    // Scrolls the least that shows the control, with its caption label, inside the panel.
    void ShowControl(QWidget *control);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    // The controls: every child widget but the bar.
    std::vector<QWidget *> Controls() const;
    // Shows or hides the bar for the panel's height, sets its range and the panel's width.
    void Fit();
    void ScrollTo(int offset);

    QScrollBar *bar_ = nullptr;
    int offset_ = 0;
    // The width the layout stores, without the bar (set on the first fit).
    int storedWidth_ = -1;
    // Every control's place with nothing scrolled, taken as scrolling begins.
    std::vector<std::pair<QPointer<QWidget>, QPoint>> storedPlaces_;
};

} // namespace morlaine
