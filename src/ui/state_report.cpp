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

namespace {

// Writes all of data, however many writes it takes; false when the other side has gone.
bool WriteAll(int fd, const char *data, size_t size) {
    while (size > 0) {
        const ssize_t put = write(fd, data, size);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        data += put;
        size -= static_cast<size_t>(put);
    }
    return true;
}

} // namespace

void ReportStateOnRequest(TMainForm &form) {
    bool ok = false;
    const int fd = qEnvironmentVariableIntValue("MORLAINE_STATE_FD", &ok);
    if (!ok || fd < 0)
        return;
    auto *notifier = new QSocketNotifier(fd, QSocketNotifier::Read, &form);
    QObject::connect(notifier, &QSocketNotifier::activated, &form, [&form, fd, notifier] {
        // A request is a line: each line end read is answered once; a line read in part is
        // answered when its end comes. A read that a signal interrupted read nothing.
        char request[256];
        const ssize_t got = read(fd, request, sizeof request);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            return;
        if (got <= 0) {
            notifier->setEnabled(false); // the asking side has gone
            return;
        }
        const auto requests = std::count(request, request + got, '\n');
        if (requests == 0)
            return;
        const PlotState &plot = form.Plot();
        const auto down = [&form](const char *name) {
            const TSpeedButton *button = form.Button(name);
            return button != nullptr && button->Down() ? 1 : 0;
        };
        // Built with the address sanitizer, whose allocator keeps the memory it maps, the
        // heap in use says what the program holds.
        char heap[32] = "";
#ifdef MORLAINE_HEAP_COUNTED
        std::snprintf(heap, sizeof heap, " heap_kib=%lu",
                      static_cast<unsigned long>(__sanitizer_get_current_allocated_bytes() / 1024));
#endif
        char line[224];
        const int n = std::snprintf(
            line, sizeof line,
            "bands=%d lighting=%d faces=%d wires=%d dynamic=%d down_T=%d down_L=%d down_F=%d "
            "down_W=%d down_FW=%d down_D=%d axes=%d down_A=%d points=%d%s\n",
            plot.ColourBands, plot.Lighting, plot.ShowFaces, plot.ShowWires, plot.DynamicChange,
            down("TexButton"), down("LightButton"), down("FaceButton"), down("WireButton"),
            down("FaceWireButton"), down("DynaChg"), plot.ShowAxes, down("AxesButton"),
            (plot.Xsegs + 1) * (plot.Ysegs + 1), heap);
        if (n <= 0 || static_cast<size_t>(n) >= sizeof line)
            return;
        for (auto i = requests; i > 0; --i) {
            if (!WriteAll(fd, line, static_cast<size_t>(n))) {
                notifier->setEnabled(false);
                return;
            }
        }
    });
}

} // namespace morlaine
