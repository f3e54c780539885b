#include "ui/speed_button.h"

#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace morlaine {

TSpeedButton::TSpeedButton(QWidget *parent) : QToolButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(false);
    // Whether by a click or by SetDown: a button going down releases the rest of its group.
    connect(this, &QAbstractButton::toggled, this, [this](bool down) {
        if (down)
            ReleaseOthersOfGroup();
    });
}

void TSpeedButton::setGroupIndex(int index) {
    groupIndex_ = index;
    setCheckable(index != 0);
    if (index == 0)
        setChecked(false);
}

void TSpeedButton::SetDown(bool down) {
    if (groupIndex_ == 0)
        return;
    setChecked(down);
}

void TSpeedButton::setHint(const QString &hint) {
    hint_ = hint;
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    setToolTip(bar < 0 ? hint : hint.left(bar));
    setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}

void TSpeedButton::nextCheckState() {
    if (groupIndex_ == 0)
        return;
    // A down button of a group that must keep one button down stays down.
    if (isChecked() && !allowAllUp_)
        return;
    setChecked(!isChecked());
}

void TSpeedButton::ReleaseOthersOfGroup() {
    if (groupIndex_ == 0 || parentWidget() == nullptr)
        return;
    const auto siblings =
        parentWidget()->findChildren<TSpeedButton *>(QString(), Qt::FindDirectChildrenOnly);
    for (TSpeedButton *other : siblings) {
        if (other != this && other->groupIndex_ == groupIndex_ && other->isChecked())
            other->setChecked(false);
    }
}

} // namespace morlaine

namespace morlaine {

// A button that stays down shows it plainly: a sunken panel with a dithered face and the
// caption shifted by one pixel, as speed buttons look when down.
void TSpeedButton::paintEvent(QPaintEvent *event) {
    if (!isChecked()) {
        QToolButton::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    option.state |= QStyle::State_Sunken | QStyle::State_On;
    option.state &= ~QStyle::State_MouseOver;
    painter.drawPrimitive(QStyle::PE_PanelButtonTool, option);
    painter.fillRect(rect().adjusted(2, 2, -2, -2),
                     QBrush(palette().color(QPalette::Light), Qt::Dense4Pattern));
    option.rect.translate(1, 1);
    painter.drawControl(QStyle::CE_ToolButtonLabel, option);
}

} // namespace morlaine
