#include "ui/labeled_edit.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

#include <algorithm>

namespace morlaine {

TLabeledEdit::TLabeledEdit(QWidget *parent) : TMouseReporting(parent) {
    label_ = new QLabel(parent);
    label_->setObjectName(QStringLiteral("SubLabel"));
    label_->setBuddy(this);
    setCursor(Qt::SplitVCursor);
    setMouseTracking(true); // moves are reported without a button held, too
}

QString TLabeledEdit::LabelText() const {
    return label_->text();
}

void TLabeledEdit::setLabelText(const QString &text) {
    label_->setText(text);
    PlaceLabel();
}

void TLabeledEdit::PlaceLabel() {
    if (label_->parentWidget() != parentWidget())
        label_->setParent(parentWidget());
    const int height = std::max(LabelHeight, label_->fontMetrics().height());
    const int width = label_->sizeHint().width();
    label_->setGeometry(x(), y() - LabelSpacing - height, width, height);
    if (isVisibleTo(parentWidget()))
        label_->show();
}

void TLabeledEdit::focusOutEvent(QFocusEvent *event) {
    QLineEdit::focusOutEvent(event);
    FocusLeft(this, event);
}

void TLabeledEdit::keyPressEvent(QKeyEvent *event) {
    if (EnterPressed(this, event) == EnterKey::Swallowed) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TLabeledEdit::OwnMouse(MouseAction action, QMouseEvent *event) {
    // The middle button drags the value like the others: its release does not also paste
    // the window system's selection into the field.
    if (action != MouseAction::Up || event->button() != Qt::MiddleButton)
        BaseMouse(action, event);
}

void TLabeledEdit::mouseDoubleClickEvent(QMouseEvent *event) {
    // A quick second press is a button-down like any other: it starts a drag, and selects
    // no word.
    mousePressEvent(event);
}

void TLabeledEdit::contextMenuEvent(QContextMenuEvent *event) {
    // The right button drags the value: a menu opened by its press would take the pointer
    // from the drag. The keyboard still opens the menu.
    if (event->reason() == QContextMenuEvent::Mouse) {
        event->accept();
        return;
    }
    QLineEdit::contextMenuEvent(event);
}

void TLabeledEdit::moveEvent(QMoveEvent *event) {
    QLineEdit::moveEvent(event);
    PlaceLabel();
}

void TLabeledEdit::showEvent(QShowEvent *event) {
    QLineEdit::showEvent(event);
    PlaceLabel();
}

} // namespace morlaine
