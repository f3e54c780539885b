#include "ui/labeled_edit.h"

#include "platform/mouse_events.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

#include <algorithm>

namespace morlaine {

bool IsExitFocusReason(Qt::FocusReason reason) {
    switch (reason) {
    case Qt::MouseFocusReason:
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::OtherFocusReason:
        return true;
    default: // window deactivated, popup or menu bar: the control keeps its entry
        return false;
    }
}

TLabeledEdit::TLabeledEdit(QWidget *parent) : QLineEdit(parent) {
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
    if (OnExit && IsExitFocusReason(event->reason()))
        OnExit(this);
}

void TLabeledEdit::keyPressEvent(QKeyEvent *event) {
    // Enter and Shift+Enter, on either keyboard block, type a carriage return; with Ctrl or
    // Alt held the key is no carriage return and the field treats it as its own.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && OnKeyPress &&
        (mods == Qt::NoModifier || mods == Qt::ShiftModifier)) {
        char key = 13;
        OnKeyPress(this, key, mods == Qt::ShiftModifier);
        if (key == 0) {
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void TLabeledEdit::mousePressEvent(QMouseEvent *event) {
    const platform::HandlingMouseEvent handling(event);
    QLineEdit::mousePressEvent(event);
    if (OnMouseDown) {
        const QPoint p = event->position().toPoint();
        OnMouseDown(this, event->button(), event->modifiers(), p.x(), p.y());
    }
}

void TLabeledEdit::mouseMoveEvent(QMouseEvent *event) {
    const platform::HandlingMouseEvent handling(event);
    QLineEdit::mouseMoveEvent(event);
    if (OnMouseMove) {
        const QPoint p = event->position().toPoint();
        OnMouseMove(this, platform::HeldButtons(event), event->modifiers(), p.x(), p.y());
    }
}

void TLabeledEdit::mouseReleaseEvent(QMouseEvent *event) {
    const platform::HandlingMouseEvent handling(event);
    // The middle button drags the value like the others: its release does not also paste
    // the window system's selection into the field.
    if (event->button() != Qt::MiddleButton)
        QLineEdit::mouseReleaseEvent(event);
    if (OnMouseUp) {
        const QPoint p = event->position().toPoint();
        OnMouseUp(this, event->button(), event->modifiers(), p.x(), p.y());
    }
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
