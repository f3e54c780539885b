// The view's keys of the main window, whichever of its controls has the focus:
//   Alt+Left, Alt+Right, Alt+Up, Alt+Down   turn the view as a left drag of one degree in
//                                           that direction does (TurnPixelsPerDegree,
//                                           plot/drag_travel.h);
//   Alt+Page Up, Alt+Page Down              move the eye as a right drag of one unit up or
//                                           down does (EyePixelsPerUnit: closer or away);
//   Ctrl+Shift+C                            copies the picture to the clipboard, also from
//                                           the About box.
// The keys leave the focus, the tab order, the status line and the menus as they are; a
// key held down turns one step for every repeat. While a mouse drag is tracked the turning
// keys do nothing: the drag owns the camera until its release.
#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>

class QKeyEvent;

namespace morlaine {

class TMainForm;

// What the view announces to assistive technology: its keys.
inline constexpr const char *ViewKeysDescription =
    "Alt+Left, Alt+Right, Alt+Up and Alt+Down turn the view; Alt+Page Up brings the eye "
    "closer, Alt+Page Down moves it away; Ctrl+Shift+C copies the picture";

class TViewKeys final : public QObject {
    Q_OBJECT

public:
    // A key's step, named by the drag it stands for.
    enum class Step : uint8_t { Left, Right, Up, Down, Closer, Away };

    // Owned by the form; watches the application's key presses from here on. Gives the
    // form's view its accessible description.
    explicit TViewKeys(TMainForm &form);

    // The step of a key press, or none for any other key or modifiers.
    static std::optional<Step> StepOf(const QKeyEvent &key);
    static bool IsCopyPicture(const QKeyEvent &key);

    // One step: the camera of the plot as a drag from the camera where the keys began
    // would leave it, travel being the sum of the steps since; then the projection and a
    // frame, never a resampling. Keys begin afresh whenever something else has moved the
    // camera since the last step. False, and nothing changes, while a drag is tracked.
    bool Turn(Step step);
    // Puts the view's frame on the clipboard (Format_RGB32, the view's size in device
    // pixels): the frame is drawn from the present state and read back before it is shown,
    // so the image is exactly what the screen then holds. False without a picture (the view
    // has no OpenGL context); the clipboard is then left alone.
    bool CopyPicture();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TMainForm &Form;
    // The key travel since the keys began, in pixels of drag, and the camera the keys began
    // from and last left.
    struct Travel {
        bool Any = false;
        int32_t Dx = 0, Dy = 0, EyeDy = 0;
        double FromRotZ = 0, FromRotX = 0, FromDist = 0;
        double LeftRotZ = 0, LeftRotX = 0, LeftDist = 0;
    } Keys;
};

} // namespace morlaine
