#include "ui/speed_button.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace morlaine {

namespace {

// What assistive technology sees of a speed button. Its actions are the mouse click's own
// path: the toolkit's Toggle action would flip the button alone, skipping the group rule
// and the click handler, and leave button and program out of step. A group that always
// keeps one button down is one choice among its buttons: radio buttons; a switch that may
// be up is a check box; a button without a group, a push button.
class SpeedButtonAccessible final : public QAccessibleWidget {
public:
    explicit SpeedButtonAccessible(TSpeedButton *button)
        : QAccessibleWidget(button, QAccessible::Button) {}

    QAccessible::Role role() const override {
        const TSpeedButton *b = Button();
        if (b->GroupIndex() == 0)
            return QAccessible::Button;
        return b->AllowAllUp() ? QAccessible::CheckBox : QAccessible::RadioButton;
    }

    QString text(QAccessible::Text t) const override {
        const TSpeedButton *b = Button();
        switch (t) {
        case QAccessible::Name: {
            QString name = b->accessibleName();
            if (name.isEmpty())
                name = QString(b->text()).remove(QLatin1Char('&'));
            return name.isEmpty() ? b->toolTip() : name;
        }
        case QAccessible::Description:
            return b->accessibleDescription().isEmpty() ? b->toolTip() : b->accessibleDescription();
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        const TSpeedButton *b = Button();
        if (b->isCheckable()) {
            s.checkable = true;
            s.checked = b->isChecked();
        }
        s.pressed = b->isDown();
        return s;
    }

    QStringList actionNames() const override {
        if (!widget()->isEnabled())
            return {};
        QStringList names{pressAction()};
        if (Button()->isCheckable())
            names << toggleAction();
        return names;
    }

    void doAction(const QString &name) override {
        if (widget()->isEnabled() && (name == pressAction() || name == toggleAction()))
            Button()->click();
    }

    QStringList keyBindingsForAction(const QString & /*name*/) const override { return {}; }

private:
    TSpeedButton *Button() const { return static_cast<TSpeedButton *>(object()); }
};

QAccessibleInterface *SpeedButtonAccessibleFactory(const QString & /*className*/, QObject *object) {
    if (auto *button = qobject_cast<TSpeedButton *>(object))
        return new SpeedButtonAccessible(button);
    return nullptr;
}

} // namespace

TSpeedButton::TSpeedButton(QWidget *parent) : QToolButton(parent) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(&SpeedButtonAccessibleFactory);
        return true;
    }();
    static_cast<void>(factoryInstalled);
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
