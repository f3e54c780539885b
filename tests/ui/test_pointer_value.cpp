// The value under the pointer (status panel 1) with real pointer motion through XTest: over
// the default start it names the surface point under the pointer and the formula's value
// there; it is empty over the black, during a drag, after a key turn until the next move and
// once the pointer has left the view; it follows a resample, a toggle and a resize without a
// move; panel 0 keeps its text throughout. Built twice: as it is, and with the toolkit's
// scale at 2 (MORLAINE_POINTER_SCALE), where the pointer's pixel is a device pixel.
#include "fields/number_text.h"
#include "platform/pointer.h"
#include "plot/camera.h"
#include "plot/pick.h"
#include "support/real_input_window.h"

#include <QAccessible>
#include <QLabel>

#include <cmath>
#include <cstdlib>

#ifdef MORLAINE_POINTER_SCALE
#define POINTER_VALUE_SUITE PointerValueAtScale2
// The scale is read when the application starts: set it before main makes it.
static const bool ScaleSet = setenv("QT_SCALE_FACTOR", "2", 1) == 0;
#else
#define POINTER_VALUE_SUITE PointerValue
static const bool ScaleSet = true;
#endif

namespace morlaine::test {
namespace {

class POINTER_VALUE_SUITE : public RealInputWindowTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(ScaleSet);
        RealInputWindowTest::SetUp();
#ifdef MORLAINE_POINTER_SCALE
        ASSERT_DOUBLE_EQ(form->devicePixelRatioF(), 2.0);
        // Within the screen's 1280 x 1024 pixels at a scale of 2, or as near as the
        // window's least size comes.
        form->resize(600, 450);
        ASSERT_TRUE(WorkUntil([&] { return form->height() < 512; }, 5000)) << form->height();
        // The layout settled: the view's size the same over a while.
        QSize size;
        ASSERT_TRUE(WorkUntil(
            [&] {
                const QSize now = form->SetupGL()->size();
                const bool same = now == size;
                size = now;
                QTest::qWait(100);
                return same;
            },
            5000));
#endif
        view = form->SetupGL();
        ASSERT_TRUE(view->ContextReady());
        input.Settle(50);
    }

    // The view's top-left corner on the screen, in pixels.
    TMouseWarp::Point ViewOrigin() const {
        TMouseWarp::Point origin;
        EXPECT_TRUE(platform::ScreenPositionOf(view, 0, 0, origin.X, origin.Y));
        return origin;
    }
    ViewSize DeviceSize() const {
        const qreal ratio = view->devicePixelRatioF();
        return {qRound(view->width() * ratio), qRound(view->height() * ratio)};
    }
    // The screen pixel where a plot point (z drawn) lands.
    TMouseWarp::Point ScreenPixelOf(Point3 p) const {
        const Camera camera = CameraOf(Plot(), DeviceSize());
        WindowPoint w;
        EXPECT_TRUE(ProjectToWindow(camera, p, w));
        const TMouseWarp::Point origin = ViewOrigin();
        return {origin.X + static_cast<int>(std::floor(w.X)),
                origin.Y + static_cast<int>(std::floor(camera.View.Height - w.Y))};
    }
    // The readout the program must show for the pointer at a screen pixel: the pick at that
    // pixel of the view and the formula's value there, in the fields' number text.
    QString Expected(TMouseWarp::Point at) const {
        const TMouseWarp::Point origin = ViewOrigin();
        SurfacePoint hit;
        if (!PickPixel(Plot(), CameraOf(Plot(), DeviceSize()), at.X - origin.X, at.Y - origin.Y,
                       hit))
            return {};
        const auto number = [](double v) {
            return QString::fromStdString(FormatReal(v)).trimmed();
        };
        return QStringLiteral("x = %1   y = %2   F = %3")
            .arg(number(hit.X), number(hit.Y), number(FormulaValueAt(Plot(), hit.X, hit.Y).Value));
    }
    // Moves the real pointer there (from a pixel beside it, so that the move is a move) and
    // waits until the readout is what it must be there.
    bool MoveAndShow(TMouseWarp::Point at) {
        input.MoveTo(at.X + 1, at.Y);
        input.Settle(20);
        input.MoveTo(at.X, at.Y);
        return WorkUntil([&] { return form->PointerValue() == Expected(at); }, 5000);
    }
    bool ShowsNothing() {
        return WorkUntil([&] { return form->PointerValue().isEmpty(); }, 5000);
    }

    TSetupGL *view = nullptr;
};

// The surface points the tests point at: the box centre and points around it, at their
// drawn height.
struct Target {
    double X, Y;
};
const Target Targets[] = {{0, 0}, {3.2, -4.1}, {-6.5, 2.5}, {5, 6}};

double DefaultFormulaAt(const PlotState &plot, double x, double y) {
    const double r = std::sqrt(x * x + y * y), theta = std::atan2(x, y);
    return std::cos(plot.ParamU * theta + plot.ParamV * std::sqrt(r) + plot.ParamW);
}

TEST_F(POINTER_VALUE_SUITE, NamesThePointUnderThePointerAndItsValue) {
    const QString status = form->Status();
    ASSERT_EQ(status, QStringLiteral("OK."));
    for (const Target &t : Targets) {
        // Where the surface point lands: the sample nearest to it gives its height.
        const int i = static_cast<int>(std::lround((t.X + 10) / 20 * Plot().Xsegs));
        const int j = static_cast<int>(std::lround((t.Y + 10) / 20 * Plot().Ysegs));
        const TMouseWarp::Point at = ScreenPixelOf({t.X, t.Y, Plot().Heights[i][j]});
        ASSERT_TRUE(MoveAndShow(at))
            << t.X << ", " << t.Y << ": " << form->PointerValue().toStdString() << " against "
            << Expected(at).toStdString();
        // The text names a point within a grid cell (and the pixel's footprint) of the
        // target, and the formula's value there.
        const QStringList parts = form->PointerValue().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        ASSERT_EQ(parts.size(), 9) << form->PointerValue().toStdString();
        const double x = parts[2].toDouble(), y = parts[5].toDouble(), f = parts[8].toDouble();
        const double cell = 20.0 / Plot().Xsegs;
        EXPECT_NEAR(x, t.X, 1.5 * cell) << t.X;
        EXPECT_NEAR(y, t.Y, 1.5 * cell) << t.Y;
        // Away from the centre, where theta turns fast, x and y to three decimals give F to
        // about as many.
        if (std::hypot(x, y) > 2) {
            EXPECT_NEAR(f, DefaultFormulaAt(Plot(), x, y), 0.02) << t.X << ", " << t.Y;
        }
        EXPECT_EQ(form->Status(), status);
    }
    // A screen reader finds the panel by its name.
    QLabel *panel = form->StatusLine()->Panel(1);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->accessibleName(), QStringLiteral("Value under the pointer"));
    EXPECT_GT(panel->x(), form->StatusLine()->Panel(0)->x());
}

TEST_F(POINTER_VALUE_SUITE, EmptyOffTheSurfaceAndOffTheView) {
    const TMouseWarp::Point centre = ScreenPixelOf({0, 0, Plot().Heights[50][50]});
    ASSERT_TRUE(MoveAndShow(centre));
    // The black corner of the view.
    const TMouseWarp::Point origin = ViewOrigin();
    input.MoveTo(origin.X + 3, origin.Y + 3);
    EXPECT_TRUE(ShowsNothing());
    ASSERT_TRUE(MoveAndShow(centre));
    // Over the parameter panel, off the view.
    TMouseWarp::Point panel;
    ASSERT_TRUE(platform::ScreenPositionOf(form->Panel1(), 20, 300, panel.X, panel.Y));
    input.MoveTo(panel.X, panel.Y);
    EXPECT_TRUE(ShowsNothing());
    // A resample while the pointer is off the view leaves it empty.
    form->ComputeSurface();
    input.Settle(50);
    EXPECT_TRUE(form->PointerValue().isEmpty());
    EXPECT_EQ(form->Status(), QStringLiteral("OK."));
}

TEST_F(POINTER_VALUE_SUITE, EmptyDuringADragAndFoundAgainAfterIt) {
    const TMouseWarp::Point centre = ScreenPixelOf({0, 0, Plot().Heights[50][50]});
    ASSERT_TRUE(MoveAndShow(centre));
    const double rotZ = Plot().ViewRotZ;
    input.Press(1);
    input.Settle(50);
    EXPECT_TRUE(ShowsNothing());
    for (int step = 1; step <= 5; ++step) {
        input.MoveTo(centre.X + 4 * step, centre.Y);
        input.Settle(30);
        EXPECT_TRUE(form->PointerValue().isEmpty()) << "step " << step;
    }
    ASSERT_TRUE(WorkUntil([&] { return Plot().ViewRotZ != rotZ; }, 5000))
        << "the view did not turn";
    // The release: the turned picture's point under the pointer, without a move.
    input.Release(1);
    const TMouseWarp::Point at{centre.X + 20, centre.Y};
    ASSERT_TRUE(WorkUntil([&] { return !form->PointerValue().isEmpty(); }, 5000));
    EXPECT_EQ(form->PointerValue(), Expected(at));
    EXPECT_EQ(form->Status(), QStringLiteral("OK."));
}

// A field drag carried over the view: every move resamples and draws, and no value shows.
TEST_F(POINTER_VALUE_SUITE, EmptyDuringAFieldDragOverTheView) {
    // The field at the panel's top, within the window at either scale.
    TLabeledEdit *field = Field("XmaxEdit");
    TMouseWarp::Point start;
    ASSERT_TRUE(platform::ScreenPositionOf(field, field->width() / 2, field->height() / 2, start.X,
                                           start.Y));
    input.MoveTo(start.X, start.Y);
    input.Settle(50);
    input.Press(1);
    input.Settle(50);
    TMouseWarp::Point at = start;
    for (int step = 1; step <= 6; ++step) {
        at = {start.X - 60 * step, start.Y - 2 * step};
        input.MoveTo(at.X, at.Y);
        input.Settle(50);
        EXPECT_TRUE(form->PointerValue().isEmpty()) << "step " << step;
    }
    ASSERT_TRUE(WorkUntil([&] { return Plot().Xmax != 10.0; }, 5000)) << "no drag";
    const TMouseWarp::Point origin = ViewOrigin();
    ASSERT_TRUE(at.X > origin.X && at.X < origin.X + DeviceSize().Width) << "not over the view";
    EXPECT_TRUE(form->PointerValue().isEmpty());
    input.Release(1);
    input.Settle(100);
    // The next move over the view shows the value again.
    EXPECT_TRUE(MoveAndShow(ScreenPixelOf({0, 0, Plot().Heights[50][50]})));
}

TEST_F(POINTER_VALUE_SUITE, EmptyAfterAKeyTurnUntilThePointerMoves) {
    const TMouseWarp::Point centre = ScreenPixelOf({0, 0, Plot().Heights[50][50]});
    ASSERT_TRUE(MoveAndShow(centre));
    input.Chord(XK_Alt_L, XK_Left);
    ASSERT_TRUE(ShowsNothing());
    input.Settle(100);
    EXPECT_TRUE(form->PointerValue().isEmpty());
    EXPECT_TRUE(MoveAndShow(centre));
}

// Where the formula is undefined the readout shows the engine's value there, and panel 0
// keeps the status of the last sampling.
TEST_F(POINTER_VALUE_SUITE, AnUndefinedPointShowsTheEnginesValue) {
    CompileFormula("sqrt(x)", Plot().Code);
    ASSERT_EQ(Engine.EvalStatus, StatusOk);
    form->ComputeSurface();
    ASSERT_EQ(form->Status(), QStringLiteral("OK.")); // the last point, x = 10, is defined
    // Seen from straight above, where nothing hides the half x < 0.
    Plot().ViewRotX = 0;
    form->SetupCamera();
    view->Redraw();
    const TMouseWarp::Point at = ScreenPixelOf({-5, 2, Plot().Heights[25][60]});
    ASSERT_TRUE(MoveAndShow(at)) << form->PointerValue().toStdString();
    const PointValue value = FormulaValueAt(Plot(), -5, 2);
    EXPECT_EQ(value.Status, StatusUndefined);
    EXPECT_TRUE(form->PointerValue().startsWith(QStringLiteral("x = -")))
        << form->PointerValue().toStdString();
    EXPECT_EQ(form->Status(), QStringLiteral("OK."));
    EXPECT_EQ(Engine.EvalStatus, StatusOk);
}

// The picture changes under a pointer that stays: the readout is found again for it.
TEST_F(POINTER_VALUE_SUITE, FollowsThePictureWithoutAMove) {
    const TMouseWarp::Point at = ScreenPixelOf({2, -3, Plot().Heights[60][35]});
    ASSERT_TRUE(MoveAndShow(at));
    const QString before = form->PointerValue();
    // A resample with another u: the same point, another value.
    Plot().ParamU = 3;
    SetVariable(SlotU, 3);
    form->ComputeSurface();
    ASSERT_TRUE(WorkUntil([&] { return form->PointerValue() == Expected(at); }, 5000))
        << form->PointerValue().toStdString() << " against " << Expected(at).toStdString();
    EXPECT_NE(form->PointerValue(), before);
    // The z range clamped low (Zmax below the heights there): the flat top is picked.
    Plot().Zmax = -0.5;
    form->SetupCamera();
    view->Redraw();
    ASSERT_TRUE(WorkUntil([&] { return form->PointerValue() == Expected(at); }, 5000));
    // Wires only: the same surface.
    Button("WireButton")->click();
    ASSERT_TRUE(WorkUntil([&] { return form->PointerValue() == Expected(at); }, 5000));
    // A smaller window: the view's pixels move under the pointer.
    form->resize(form->width() - 60, form->height() - 40);
    ASSERT_TRUE(WorkUntil([&] { return form->PointerValue() == Expected(at); }, 5000))
        << form->PointerValue().toStdString() << " against " << Expected(at).toStdString();
    EXPECT_EQ(form->Status(), QStringLiteral("OK."));
}

} // namespace
} // namespace morlaine::test
