/*
 * Narrows a control's focus and key events down to its owner's two callbacks, and tells the key
 * handler through EnterKey what became of the press.
 */
#include "ui/entry_events.h"

#include <QFocusEvent>
#include <QKeyEvent>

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

void TEntryEvents::FocusLeft(QWidget *sender, const QFocusEvent *event) const {
    if (OnExit && IsExitFocusReason(event->reason()))
        OnExit(sender);
}

TEntryEvents::EnterKey TEntryEvents::EnterPressed(QWidget *sender, const QKeyEvent *event) const {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return EnterKey::NotEnter;
    // The keypad's Enter carries KeypadModifier; without removing it, that key would count as
    // modified and go unreported.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (!OnKeyPress || (mods != Qt::NoModifier && mods != Qt::ShiftModifier))
        return EnterKey::NotHanded;
    // Passed by reference: the handler's write to it decides between Swallowed and Kept.
    char key = 13;
    OnKeyPress(sender, key, mods == Qt::ShiftModifier);
    return key == 0 ? EnterKey::Swallowed : EnterKey::Kept;
}

} // namespace morlaine
