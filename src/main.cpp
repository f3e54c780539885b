// Morlaine: draws z = F(x, y), typed as a formula, as a surface in an OpenGL view.
// Takes no arguments, reads and writes no files; every run starts from the same defaults.
#include "engine/eval.h"
#include "ui/main_form.h"
#include "ui/state_report.h"

#include <QApplication>

int main(int argc, char **argv) {
    // Before any window; first of all it sets the run's floating-point mode.
    morlaine::StartEngine();

    // Drags read and move the global pointer, which only X11 gives a client: on a Wayland
    // session the program runs through XWayland unless the user picks a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb;wayland");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Morlaine"));
    // Ties the window to the installed desktop entry (its name and icon in the shell).
    QGuiApplication::setDesktopFileName(QStringLiteral("org.morlaine.morlaine"));

    // The first window made is the main one: closing it ("Quit" or the close box) ends the
    // program.
    morlaine::TMainForm mainForm;
    mainForm.CreateAboutDialog();             // hidden until asked for
    morlaine::ReportStateOnRequest(mainForm); // only for a test that asks (state_report.h)
    mainForm.ShowMaximizedAtStart();
    const int code = QApplication::exec();
    return code;
}
