// Morlaine: draws z = F(x, y), typed as a formula, as a surface in an OpenGL view.
// Takes no arguments, reads and writes no files; every run starts from the same defaults.
#include "engine/eval.h"
#include "platform/fp_mode.h"
#include "ui/main_form.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char **argv) {
    // Before any window: invalid operations, division by zero and overflow give NaN and
    // infinities instead of traps; the evaluator and the sampler rely on it.
    morlaine::platform::MaskFloatingPointExceptions();
    morlaine::StartEngine();

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Morlaine"));

    // The first window made is the main one: closing it ("Quit" or the close box) ends the
    // program.
    morlaine::TMainForm mainForm;
    mainForm.CreateAboutDialog(); // hidden until asked for
    // Filling the screen first gives the same picture where no window manager honours
    // the maximised state.
    if (const QScreen *screen = mainForm.screen())
        mainForm.setGeometry(screen->availableGeometry());
    mainForm.showMaximized();
    const int code = QApplication::exec();
    return code;
}
