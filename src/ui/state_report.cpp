#include "ui/state_report.h"

#include "plot/plot_state.h"
#include "ui/main_form.h"
#include "ui/speed_button.h"

#include <QByteArray>
#include <QSocketNotifier>

#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace morlaine {

void ReportStateOnRequest(TMainForm &form) {
    bool ok = false;
    const int fd = qEnvironmentVariableIntValue("MORLAINE_STATE_FD", &ok);
    if (!ok || fd < 0)
        return;
    auto *notifier = new QSocketNotifier(fd, QSocketNotifier::Read, &form);
    QObject::connect(notifier, &QSocketNotifier::activated, &form, [&form, fd, notifier] {
        char request[256];
        const ssize_t got = read(fd, request, sizeof request);
        if (got <= 0 && !(got < 0 && errno == EINTR)) {
            notifier->setEnabled(false); // the asking side has gone
            return;
        }
        const PlotState &plot = form.Plot();
        const auto down = [&form](const char *name) {
            const TSpeedButton *button = form.Button(name);
            return button != nullptr && button->Down() ? 1 : 0;
        };
        char line[192];
        const int n = std::snprintf(
            line, sizeof line,
            "bands=%d lighting=%d faces=%d wires=%d dynamic=%d down_T=%d down_L=%d down_F=%d "
            "down_W=%d down_FW=%d down_D=%d\n",
            plot.ColourBands, plot.Lighting, plot.ShowFaces, plot.ShowWires, plot.DynamicChange,
            down("TexButton"), down("LightButton"), down("FaceButton"), down("WireButton"),
            down("FaceWireButton"), down("DynaChg"));
        if (n > 0 && write(fd, line, static_cast<size_t>(n)) < 0)
            notifier->setEnabled(false);
    });
}

} // namespace morlaine
