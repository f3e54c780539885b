// Morlaine: draws z = F(x, y), typed as a formula, as a surface in an OpenGL view.
// Takes no arguments, reads and writes no files; every run starts from the same defaults.
#include "engine/eval.h"
#include "platform/allocator.h"
#include "platform/window_manager.h"
#include "ui/main_form.h"
#include "ui/state_report.h"

#include <QApplication>

#include <cstdio>
#include <memory>
#include <new>

int main(int argc, char **argv) {
    // Before anything allocates or a thread starts; the reason is in platform/allocator.h.
    morlaine::platform::KeepFreedMemory();

    // Before any window; first of all it sets the run's floating-point mode.
    morlaine::StartEngine();

    // The program takes no arguments: the toolkit gets the program's name alone, so that
    // none of its own options (-reverse, -stylesheet FILE, -display ...) changes the window
    // or reads a file.
    if (argc > 1) {
        std::fputs("Morlaine takes no arguments; ignored:", stderr);
        for (int i = 1; i < argc; ++i)
            std::fprintf(stderr, " %s", argv[i]);
        std::fputs("\n", stderr);
    }
    int toolkitArgc = 1;
    char *toolkitArgv[] = {argv[0], nullptr};

    // Drags read and move the global pointer, which only X11 gives a client: on a Wayland
    // session the program runs through XWayland unless the user picks a platform. A native
    // Wayland client could neither read the pointer outside its window nor move it, so the
    // drags would stop at the window's edge: there is no such fallback.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        if (!morlaine::platform::XDisplayAnswers()) {
            const QByteArray display = qgetenv("DISPLAY");
            std::fprintf(stderr, "Morlaine needs a display and none answers (DISPLAY=%s).\n",
                         display.constData());
            std::fputs("On a machine without a screen, run it in a virtual one:  "
                       "xvfb-run -a morlaine\n",
                       stderr);
            return 1;
        }
    }

    QApplication app(toolkitArgc, toolkitArgv);
    QApplication::setApplicationName(QStringLiteral("Morlaine"));
    // Ties the window to the installed desktop entry (its name and icon in the shell); the
    // id is the build's (MORLAINE_APP_ID), which names the installed files too.
    QGuiApplication::setDesktopFileName(QStringLiteral(MORLAINE_APP_ID));

    // The first window made is the main one: closing it ("Quit" or the close box) ends the
    // program.
    // Its constructor samples the first surface: without the memory for it the program
    // cannot start, and says so.
    std::unique_ptr<morlaine::TMainForm> made;
    try {
        made = std::make_unique<morlaine::TMainForm>();
    } catch (const std::bad_alloc &) {
        made.reset();
    }
    if (made == nullptr || made->LacksMemory()) {
        std::fputs("Morlaine cannot start: Memoire insuffisante.\n", stderr);
        return 1;
    }
    morlaine::TMainForm &mainForm = *made;
    mainForm.CreateAboutDialog();             // hidden until asked for
    morlaine::ReportStateOnRequest(mainForm); // only for a test that asks (state_report.h)
    mainForm.ShowMaximizedAtStart();
    const int code = QApplication::exec();
    return code;
}
