/*
 * Turns key presses into camera steps and a copy of the picture. A filter on the whole application
 * sees each press before its widget does, and takes it when both the key and the widget's window
 * match. A step adds to a running travel, from which the camera is worked out anew with the view
 * drag's own arithmetic; then the view is redrawn.
 */
#include "ui/view_keys.h"

#include "glview/setup_gl.h"
#include "plot/drag_travel.h"
#include "ui/about_dialog.h"
#include "ui/main_form.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QWidget>

#include <cmath>

namespace morlaine {

namespace {

// Modifiers of a key press without the keypad's: the keypad's arrows count as arrows.
Qt::KeyboardModifiers Held(const QKeyEvent &key) {
    return key.modifiers() & ~Qt::KeypadModifier;
}

// A == B that also holds for two NaNs: a camera left at NaN by the keys is still theirs.
bool Same(double a, double b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

} // namespace

TViewKeys::TViewKeys(TMainForm &form) : QObject(&form), Form(form) {
    Form.SetupGL()->setAccessibleDescription(QString::fromLatin1(ViewKeysDescription));
    qApp->installEventFilter(this);
}

std::optional<TViewKeys::Step> TViewKeys::StepOf(const QKeyEvent &key) {
    // The match is exact: Alt+Shift+Left is no step and goes on to the widget.
    if (Held(key) != Qt::AltModifier)
        return std::nullopt;
    switch (key.key()) {
    case Qt::Key_Left:
        return Step::Left;
    case Qt::Key_Right:
        return Step::Right;
    case Qt::Key_Up:
        return Step::Up;
    case Qt::Key_Down:
        return Step::Down;
    case Qt::Key_PageUp:
        return Step::Closer;
    case Qt::Key_PageDown:
        return Step::Away;
    default:
        return std::nullopt;
    }
}

bool TViewKeys::IsCopyPicture(const QKeyEvent &key) {
    return key.key() == Qt::Key_C && Held(key) == (Qt::ControlModifier | Qt::ShiftModifier);
}

bool TViewKeys::Turn(Step step) {
    // While the tracker is active the camera is left alone, though the filter still swallows the
    // key.
    if (Form.Tracker().Active)
        return false;
    PlotState &plot = Form.Plot();
    // The travel goes on only while the camera is just as the last key left it. If the keys left
    // ViewRotZ at 30 and something else moved it to 50, the next press starts from 50 with no
    // travel.
    if (!Keys.Any || !Same(plot.ViewRotZ, Keys.LeftRotZ) || !Same(plot.ViewRotX, Keys.LeftRotX) ||
        !Same(plot.ViewDist, Keys.LeftDist)) {
        Keys = {};
        Keys.Any = true;
        Keys.FromRotZ = plot.ViewRotZ;
        Keys.FromRotX = plot.ViewRotX;
        Keys.FromDist = plot.ViewDist;
    }
    // Drag directions: dx grows to the right, dy downwards.
    switch (step) {
    case Step::Left:
        Keys.Dx -= TurnPixelsPerDegree;
        break;
    case Step::Right:
        Keys.Dx += TurnPixelsPerDegree;
        break;
    case Step::Up:
        Keys.Dy -= TurnPixelsPerDegree;
        break;
    case Step::Down:
        Keys.Dy += TurnPixelsPerDegree;
        break;
    case Step::Closer:
        Keys.EyeDy -= EyePixelsPerUnit;
        break;
    case Step::Away:
        Keys.EyeDy += EyePixelsPerUnit;
        break;
    }
    // The view drag's arithmetic, from the camera where the keys began and the total
    // travel.
    if (step == Step::Closer || step == Step::Away) {
        plot.ViewDist = EyeMovedFrom(Keys.FromDist, Keys.EyeDy);
    } else {
        TurnedFrom(Keys.FromRotZ, Keys.FromRotX, Keys.Dx, Keys.Dy, plot.ViewRotZ, plot.ViewRotX);
    }
    // Taken from the plot after the step, because the next press compares the camera with exactly
    // these values.
    Keys.LeftRotZ = plot.ViewRotZ;
    Keys.LeftRotX = plot.ViewRotX;
    Keys.LeftDist = plot.ViewDist;
    Form.HidePointerValue();
    Form.SetupCamera();
    Form.SetupGL()->Redraw();
    return true;
}

bool TViewKeys::CopyPicture() {
    // A null image leaves the clipboard as it was.
    const QImage frame = Form.SetupGL()->RedrawAndGrab();
    if (frame.isNull())
        return false;
    QGuiApplication::clipboard()->setImage(frame);
    return true;
}

bool TViewKeys::eventFilter(QObject *watched, QEvent *event) {
    // A key press also passes through the window object before it reaches a widget; skipping what
    // is no widget keeps one press from counting twice and the cast below valid.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    const QWidget *window = static_cast<QWidget *>(watched)->window();
    const auto &key = *static_cast<QKeyEvent *>(event);
    const bool main = window == &Form;
    if (IsCopyPicture(key) && (main || (window != nullptr && window == Form.AboutDialog()))) {
        CopyPicture();
        return true;
    }
    // In the About dialog only the copy is taken; the step keys pass through to it.
    if (main) {
        if (const std::optional<Step> step = StepOf(key)) {
            Turn(*step);
            return true;
        }
    }
    return false;
}

} // namespace morlaine
