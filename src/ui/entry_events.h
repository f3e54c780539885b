// The entry contract of the window's text controls (the numeric fields and the formula
// box): they report to their owner through plain callbacks, each with the control as
// sender:
//   OnExit      when the focus leaves the control for another control of the window (not
//               when the window is deactivated, a menu or popup opens, or the focus is
//               taken back);
//   OnKeyPress  for Enter or Shift+Enter (key 13, on either keyboard block), before the
//               control sees it; a key set to 0 is swallowed. With Ctrl or Alt held the
//               key is no carriage return and is not reported.
// A control derives from TEntryEvents and calls FocusLeft and EnterPressed from its focus
// and key handlers.
#pragma once

#include <Qt>

#include <cstdint>
#include <functional>

class QFocusEvent;
class QKeyEvent;
class QWidget;

namespace morlaine {

// The focus reasons that end an entry: the focus went to another control on purpose.
bool IsExitFocusReason(Qt::FocusReason reason);

class TEntryEvents {
public:
    using TNotifyEvent = std::function<void(QWidget *sender)>;
    using TKeyPressEvent = std::function<void(QWidget *sender, char &key, bool shift)>;

    TNotifyEvent OnExit;
    TKeyPressEvent OnKeyPress;

protected:
    // What became of a key press handed to EnterPressed.
    enum class EnterKey : uint8_t {
        NotEnter,  // neither Return nor Enter
        NotHanded, // Enter with other modifiers, or no OnKeyPress: not reported
        Kept,      // reported, and the handler left the key
        Swallowed, // reported, and the handler set the key to 0
    };

    // Raises OnExit for sender when the focus left it for another control on purpose.
    void FocusLeft(QWidget *sender, const QFocusEvent *event) const;
    // Reports Enter and Shift+Enter to OnKeyPress.
    EnterKey EnterPressed(QWidget *sender, const QKeyEvent *event) const;

    ~TEntryEvents() = default;
};

} // namespace morlaine
