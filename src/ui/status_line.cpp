/*
 * Keeps the bar's labels in one vector, rebuilt whole from a list of widths, and sends each read
 * or write of a text through one index check, so that a bad index reads as empty and writes
 * nothing.
 */
#include "ui/status_line.h"

#include <QLabel>

namespace morlaine {

TStatusLine::TStatusLine(QWidget *parent) : QStatusBar(parent) {
    setSizeGripEnabled(true);
}

// The maximum width holds the stored number for every panel; the minimum is 0 from the second
// panel on, and the actual width follows the window.
QString TStatusLine::PanelWidths() const {
    QStringList widths;
    for (const QLabel *panel : panels_)
        widths.append(QString::number(panel->maximumWidth()));
    return widths.join(QLatin1Char(','));
}

void TStatusLine::setPanelWidths(const QString &list) {
    QList<int> widths;
    // Empty items are skipped and an item that is no number counts as 0: "300,,x" gives the widths
    // 300 and 0.
    for (const QString &item : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
        widths.append(item.trimmed().toInt());
    // The labels are deleted at once, so a pointer taken from Panel() earlier is dead after this.
    for (QLabel *panel : panels_) {
        removeWidget(panel);
        delete panel;
    }
    panels_.clear();
    for (qsizetype i = 0; i < widths.size(); ++i) {
        auto *panel = new QLabel(this);
        panel->setObjectName(QStringLiteral("Panel%1").arg(i));
        // The first panel holds its width (the window is never narrower); the others take
        // theirs where the window has room and give way where it has not.
        panel->setMaximumWidth(widths[i]);
        panel->setMinimumWidth(i == 0 ? widths[i] : 0);
        panel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setTextFormat(Qt::PlainText);
        panel->setIndent(2);
        addWidget(panel, 1);
        panels_.push_back(panel);
    }
}

QString TStatusLine::PanelText(int index) const {
    QLabel *panel = Panel(index);
    return panel != nullptr ? panel->text() : QString();
}

void TStatusLine::SetPanelText(int index, const QString &text) {
    if (QLabel *panel = Panel(index))
        panel->setText(text);
}

QLabel *TStatusLine::Panel(int index) const {
    if (index < 0 || index >= PanelCount())
        return nullptr;
    return panels_[static_cast<size_t>(index)];
}

} // namespace morlaine
