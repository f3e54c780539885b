#include "render/surface_renderer.h"

namespace morlaine {

void DrawStrips(const PlotState &plot) {
    GLSink sink;
    DrawStrips(plot, sink);
}

void DrawCells(const PlotState &plot) {
    GLSink sink;
    DrawCells(plot, sink);
}

} // namespace morlaine
