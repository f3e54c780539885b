// Cost of one pointer move of a drag: a field dragged with "Dynamic change" on (resample of
// the grid plus a frame) and the view turned (a frame). The real pointer is moved and the
// handlers are called as the window's mouse-move events call them. The counter median_ms is
// the median time of one move.
//
// The frame is a stand-in: a pass over the sampled grid that scales and clamps every height
// as the renderer does, without OpenGL. Runs on the X display when there is one, otherwise
// on Qt's offscreen platform, whose pointer is simulated.
#include "engine/eval.h"
#include "fields/field_table.h"
#include "input/drag_handlers.h"
#include "input/mouse_warp.h"
#include "plot/plot_state.h"

#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

namespace morlaine {
namespace {

class BenchHost : public TDragHost {
public:
    explicit BenchHost(PlotState &plot) : Plot(plot) {}
    virtual ~BenchHost() = default;

    void SetupCamera() override {}
    void Redraw() override {
        // Stand-in for a frame: every drawn height scaled and clamped.
        double sum = 0;
        for (int i = 0; i <= Plot.Xsegs; ++i) {
            for (int j = 0; j <= Plot.Ysegs; ++j) {
                sum += std::clamp(Plot.Heights[i][j] * Plot.Zscale, Plot.Zmin, Plot.Zmax);
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    void ComputeSurface() override {
        SampleSurface(Plot);
        SetupCamera();
        Redraw();
    }
    const FieldRow *FieldOf(const QWidget *widget) const override {
        return widget != nullptr && widget == Field ? FindField("UEdit") : nullptr;
    }
    std::string FieldText(const QWidget *field) const override {
        return static_cast<const QLineEdit *>(field)->text().toStdString();
    }
    void SetFieldText(QWidget *field, const std::string &text) override {
        static_cast<QLineEdit *>(field)->setText(QString::fromStdString(text));
    }
    void RepaintField(QWidget *field) override { field->repaint(); }

    QWidget *Field = nullptr;

private:
    PlotState &Plot;
};

struct Rig {
    std::unique_ptr<PlotState> Plot = std::make_unique<PlotState>();
    TMouseWarp Warp{};
    BenchHost Host{*Plot};
    TDragHandlers Drags{*Plot, Warp, Host};
    QWidget Window;
    QWidget *View = nullptr;
    QLineEdit *Field = nullptr;

    explicit Rig(int segs) {
        StartEngine();
        SetupPlotDefaults(*Plot);
        CompileFormula(Plot->FormulaText.View(), Plot->Code);
        Plot->DynamicChange = true;
        Plot->Xsegs = segs;
        Plot->Ysegs = segs;
        Window.setGeometry(20, 20, 800, 600);
        View = new QWidget(&Window);
        View->setGeometry(0, 0, 600, 600);
        Field = new QLineEdit(&Window);
        Field->setGeometry(620, 20, 100, 24);
        Field->setText("     5.000");
        Host.Field = Field;
        Window.show();
        QCoreApplication::processEvents();
        Warp.Init();
        SampleSurface(*Plot);
    }
};

// Runs one move per iteration: the pointer one pixel further (back and forth within 200
// pixels), then the move handler.
template <typename Move> void RunMoves(benchmark::State &state, Move move) {
    std::vector<double> times;
    int i = 0;
    const QPoint origin(400, 300);
    for (auto _ : state) {
        ++i;
        const int phase = i % 400;
        QCursor::setPos(origin + QPoint(0, phase < 200 ? phase : 400 - phase));
        const auto t0 = std::chrono::steady_clock::now();
        move();
        const auto t1 = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    if (!times.empty()) {
        std::nth_element(times.begin(), times.begin() + static_cast<long>(times.size() / 2),
                         times.end());
        state.counters["median_ms"] = times[times.size() / 2];
    }
}

void BM_FieldDragMove(benchmark::State &state) {
    Rig rig(static_cast<int>(state.range(0)));
    QCursor::setPos(400, 300);
    rig.Drags.MouseDown(DragKind::Field, rig.Field, Qt::LeftButton, {400, 300});
    RunMoves(state, [&] { rig.Drags.MouseMove(DragKind::Field, rig.Field); });
    rig.Drags.MouseUp(DragKind::Field, Qt::LeftButton);
}
BENCHMARK(BM_FieldDragMove)->Arg(100)->Arg(MaxSegs)->Unit(benchmark::kMillisecond);

void BM_ViewDragMove(benchmark::State &state) {
    Rig rig(static_cast<int>(state.range(0)));
    QCursor::setPos(400, 300);
    rig.Drags.MouseDown(DragKind::View, rig.View, Qt::LeftButton, {400, 300});
    RunMoves(state, [&] { rig.Drags.MouseMove(DragKind::View, rig.View); });
    rig.Drags.MouseUp(DragKind::View, Qt::LeftButton);
}
BENCHMARK(BM_ViewDragMove)->Arg(100)->Arg(MaxSegs)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace morlaine

int main(int argc, char **argv) {
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
