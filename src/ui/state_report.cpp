#include "ui/state_report.h"

#include "plot/plot_state.h"
#include "ui/main_form.h"
#include "ui/speed_button.h"

#include <QByteArray>
#include <QSocketNotifier>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>

#if defined(__SANITIZE_ADDRESS__)
#define MORLAINE_HEAP_COUNTED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MORLAINE_HEAP_COUNTED 1
#endif
#endif
#ifdef MORLAINE_HEAP_COUNTED
// The sanitizer runtime's own count of the bytes allocated and not yet freed (its public
// interface; GCC ships the runtime without the header that declares it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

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
        if (n <= 0)
            return;
        size_t length = static_cast<size_t>(n);
#ifdef MORLAINE_HEAP_COUNTED
        // The sanitizer's allocator keeps the memory it maps: the heap in use says what
        // the program holds.
        const int extra = std::snprintf(
            line + length - 1, sizeof line - (length - 1), " heap_kib=%lu\n",
            static_cast<unsigned long>(__sanitizer_get_current_allocated_bytes() / 1024));
        if (extra > 0)
            length = std::min(sizeof line - 1, length - 1 + static_cast<size_t>(extra));
#endif
        if (write(fd, line, length) < 0)
            notifier->setEnabled(false);
    });
}

} // namespace morlaine
