// Dragging the numeric fields up and down, with the real pointer.
#include "support/drag_fixture.h"
#include "support/field_expectations.h"

#include <QMouseEvent>

#include <cmath>

namespace morlaine {
namespace {

using test::DragFixture;
using test::PointerTo;

using test::DragStep;
using test::ExpectedSlotOf;
using test::ExpectedValueOf;

// What a drag with the real pointer shows beyond the field table's own tables
// (tests/fields): the start taken from the field's text at the press, refused or not yet
// confirmed, the count flag, and each button.
struct ScrubCase {
    const char *Name;
    std::string_view Field;
    Qt::MouseButton Button;
    const char *StartText; // replaces the field's text when not null
    double StartValue;
    std::vector<DragStep> Steps;
};

const ScrubCase ScrubCases[] = {
    {"UTenthPerHundredPixels",
     "UEdit",
     Qt::LeftButton,
     nullptr,
     5,
     {{-100, 5.5, "     5.500"}, {100, 4.5, "     4.500"}, {0, 5, "     5.000"}}},
    {"YnbrSegsClampsToo", "YnbrSegs", Qt::LeftButton, nullptr, 100, {{950, 10, "        10"}}},
    {"RefusedTextStartsFromOne",
     "VEdit",
     Qt::LeftButton,
     "abc",
     1,
     {{1000, 0, "     0.000"}, {-1000, 2, "     2.000"}}},
    {"UnconfirmedTextIsTheStart", "AEdit", Qt::LeftButton, "  -4", -4, {{-250, -3, "    -3.000"}}},
    {"RightButtonScrubs", "WEdit", Qt::RightButton, nullptr, 1, {{-100, 1.1, "     1.100"}}},
    {"MiddleButtonScrubs", "YmaxEdit", Qt::MiddleButton, nullptr, 10, {{100, 9, "     9.000"}}},
};

// gtest appends this to the test's name, so each Name in the table must be unique and made of
// letters, digits and underscores.
std::string ScrubCaseName(const ::testing::TestParamInfo<ScrubCase> &param) {
    return param.param.Name;
}

class ScrubTable : public DragFixture, public ::testing::WithParamInterface<ScrubCase> {};

TEST_P(ScrubTable, FollowsTheVerticalTravel) {
    const ScrubCase &c = GetParam();
    QLineEdit *edit = Edit(c.Field);
    if (c.StartText != nullptr) {
        edit->setText(c.StartText);
    }
    PointerTo(400, 500);
    PressField(edit, c.Button);
    ASSERT_TRUE(Warp.Active);
    EXPECT_EQ(QWidget::mouseGrabber(), edit);
    EXPECT_EQ(Drags.ScrubStartValue, c.StartValue);
    EXPECT_EQ(Plot->ScrubIsCount, c.Field == "XnbrSegs" || c.Field == "YnbrSegs");

    const int32_t slot = ExpectedSlotOf(*Plot, c.Field);
    for (const DragStep &step : c.Steps) {
        SCOPED_TRACE("dy " + std::to_string(step.Dy));
        FieldTravel(c.Field, step.Dy);
        EXPECT_EQ(ExpectedValueOf(*Plot, c.Field), step.Value);
        EXPECT_EQ(edit->text().toStdString(), step.Text);
        if (slot >= 0) {
            EXPECT_EQ(VariableValue(slot), step.Value);
        }
    }
    Drags.MouseUp(DragKind::Field, c.Button);
    EXPECT_FALSE(Warp.Active);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScrubTable, ::testing::ValuesIn(ScrubCases), ScrubCaseName);

class ScrubTest : public DragFixture {
protected:
    QLineEdit *U() const { return Edit("UEdit"); }
    // Accepts any widget, so a test can also press one that is not a numeric field, such as the
    // view.
    void Press(QWidget *w, int x = 400, int y = 500) {
        PointerTo(x, y);
        PressField(w, Qt::LeftButton);
    }
};

TEST_F(ScrubTest, DynamicChangeResamplesOnEveryMoveAfterTheRepaint) {
    Press(U());
    FieldTravel("UEdit", -10);
    FieldTravel("UEdit", -20);
    Drags.MouseUp(DragKind::Field, Qt::LeftButton);
    EXPECT_EQ(Host.Calls, (std::vector<std::string>{
                              "SetFieldText", "RepaintField", "ComputeSurface", "SetFieldText",
                              "RepaintField", "ComputeSurface", "ComputeSurface"}));
}

TEST_F(ScrubTest, WithoutDynamicChangeOnlyTheReleaseResamples) {
    Plot->DynamicChange = false;
    Press(U());
    FieldTravel("UEdit", -100);
    EXPECT_EQ(U()->text(), "     5.500");
    FieldTravel("UEdit", -200);
    EXPECT_EQ(U()->text(), "     6.000");
    EXPECT_EQ(Host.Count("ComputeSurface"), 0);
    EXPECT_EQ(Host.Count("RepaintField"), 0);
    Drags.MouseUp(DragKind::Field, Qt::LeftButton);
    EXPECT_EQ(Host.Count("ComputeSurface"), 1);
    EXPECT_EQ(Plot->ParamU, 6.0);
}

TEST_F(ScrubTest, ClickWithoutMoveResamplesOnce) {
    Press(U());
    Drags.MouseUp(DragKind::Field, Qt::LeftButton);
    EXPECT_EQ(Host.Calls, (std::vector<std::string>{"ComputeSurface"}));
    EXPECT_EQ(Plot->ParamU, 5.0);
    EXPECT_FALSE(Warp.Active);
}

TEST_F(ScrubTest, MovesWithoutADragChangeNothing) {
    PointerTo(400, 500);
    Drags.MouseMove(DragKind::Field, U());
    PointerTo(400, 400);
    Drags.MouseMove(DragKind::Field, U());
    EXPECT_TRUE(Host.Calls.empty());
    EXPECT_EQ(Plot->ParamU, 5.0);
}

TEST_F(ScrubTest, OnlyNumericFieldsStartADrag) {
    Press(View);
    EXPECT_FALSE(Warp.Active);
    // The left, right and middle buttons start a scrub, as the table above shows; a further button
    // does not.
    PressField(U(), Qt::BackButton);
    EXPECT_FALSE(Warp.Active);
}

TEST_F(ScrubTest, StaleMovesAreNotResampledSidewaysMovesAre) {
    Press(U());
    PointerTo(400, 480);
    for (int i = 0; i < 20; ++i) {
        Drags.MouseMove(DragKind::Field, U());
    }
    EXPECT_EQ(Host.Count("ComputeSurface"), 1);
    U()->setText("typed");
    PointerTo(600, 480); // sideways: the same value, written and resampled again
    Drags.MouseMove(DragKind::Field, U());
    EXPECT_EQ(Host.Count("ComputeSurface"), 2);
    EXPECT_EQ(U()->text(), "     5.100");
    EXPECT_EQ(Plot->ParamU, 5.1);
}

TEST_F(ScrubTest, QueuedMovesOfTheFieldAreDropped) {
    int delivered = 0;
    struct Counter : QObject {
        int *Count;
        explicit Counter(int *count) : Count(count) {}
        bool eventFilter(QObject *, QEvent *event) override {
            *Count += event->type() == QEvent::MouseMove ? 1 : 0;
            return false;
        }
    } counter(&delivered);
    U()->installEventFilter(&counter);
    Press(U());
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::postEvent(U(),
                                    new QMouseEvent(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5),
                                                    Qt::NoButton, Qt::LeftButton, Qt::NoModifier));
    }
    PointerTo(400, 490);
    Drags.MouseMove(DragKind::Field, U());
    QCoreApplication::sendPostedEvents(U(), QEvent::MouseMove);
    EXPECT_EQ(delivered, 0);
    U()->removeEventFilter(&counter);
}

TEST_F(ScrubTest, FieldDragDuringAViewDragRestartsTracking) {
    PointerTo(300, 300);
    PressView(Qt::LeftButton);
    // 100 pixels at five per degree turn the view from 45 to 25 and leave the pointer at x = 400,
    // which becomes the start of the field's drag. The later field travel must leave that 25
    // alone.
    ViewTravel(100, 0);
    PressField(U(), Qt::LeftButton);
    EXPECT_EQ(Warp.CaptureWnd, U());
    EXPECT_EQ(Warp.StartPos.X, 400);
    FieldTravel("UEdit", -100);
    EXPECT_EQ(Plot->ParamU, 5.5);
    EXPECT_EQ(Plot->ViewRotZ, 25.0);
}

// The handler of a press may run after the pointer has moved on (the program was busy
// ending another control's entry): the travel still counts from the press.
TEST_F(ScrubTest, TheDragCountsFromThePressNotFromTheHandlersLateStart) {
    PointerTo(400, 500);
    PointerTo(400, 496); // two moves of 2 pixels up, made before the press was handled
    Drags.MouseDown(DragKind::Field, U(), Qt::LeftButton, {400, 500});
    EXPECT_EQ(Warp.StartPos.X, 400);
    EXPECT_EQ(Warp.StartPos.Y, 500);
    PointerTo(400, 400);
    Drags.MouseMove(DragKind::Field, U());
    EXPECT_EQ(U()->text(), "     5.500");
    Drags.MouseUp(DragKind::Field, Qt::LeftButton);
    EXPECT_EQ(Plot->ParamU, 5.5);
}

// The release ends the drag where its last move left it: motion after the button went up
// is not the drag's.
TEST_F(ScrubTest, TheReleaseTakesNoFurtherTravel) {
    Plot->DynamicChange = false;
    Press(U());
    FieldTravel("UEdit", -100);
    PointerTo(400, 100);
    Drags.MouseUp(DragKind::Field, Qt::LeftButton);
    EXPECT_EQ(U()->text(), "     5.500");
    EXPECT_EQ(Plot->ParamU, 5.5);
    EXPECT_EQ(Host.Count("ComputeSurface"), 1);
}

// A drag whose release never reaches the field ends at the first sign of it: the window
// hidden, the pointer's capture taken by another window (seen at the next move), or a move
// with no button held. It ends where its last move left it, resampled once; the release
// that comes after, or none, and the moves after it change nothing and resample not.
enum class Lost { WindowHidden, CaptureTaken, MoveWithNoButton };

// Builds on ScrubTest for its Press and U helpers.
class LostReleaseTable : public ScrubTest, public ::testing::WithParamInterface<Lost> {};

TEST_P(LostReleaseTable, EndsTheDragWithOneResample) {
    Press(U());
    FieldTravel("UEdit", -100);
    Host.Calls.clear();
    switch (GetParam()) {
    case Lost::WindowHidden:
        Drags.EndDrag();
        break;
    case Lost::CaptureTaken:
        Window->grabMouse();
        ASSERT_NE(QWidget::mouseGrabber(), U());
        PointerTo(400, 350);
        Drags.MouseMove(DragKind::Field, U());
        Window->releaseMouse();
        break;
    case Lost::MoveWithNoButton:
        PointerTo(400, 300);
        Drags.MouseMove(DragKind::Field, U(), false);
        break;
    }
    EXPECT_FALSE(Warp.Active);
    EXPECT_NE(QWidget::mouseGrabber(), U());
    EXPECT_EQ(Host.Calls, (std::vector<std::string>{"ComputeSurface"}));
    EXPECT_EQ(U()->text(), "     5.500");
    EXPECT_EQ(Plot->ParamU, 5.5);

    Drags.MouseUp(DragKind::Field, Qt::LeftButton); // the real release, late
    Drags.MouseUp(DragKind::Field, Qt::LeftButton);
    PointerTo(400, 200);
    Drags.MouseMove(DragKind::Field, U(), false);
    Drags.MouseMove(DragKind::Field, U());
    EXPECT_EQ(Host.Calls, (std::vector<std::string>{"ComputeSurface"}));
    EXPECT_EQ(U()->text(), "     5.500");
    EXPECT_EQ(Plot->ParamU, 5.5);
}

std::string LostName(const ::testing::TestParamInfo<Lost> &param) {
    // Indexed by the enumerator's value, so the names must stay in the order of Lost and match it
    // in number.
    const char *const names[] = {"WindowHidden", "CaptureTaken", "MoveWithNoButton"};
    return names[static_cast<int>(param.param)];
}

INSTANTIATE_TEST_SUITE_P(Cases, LostReleaseTable,
                         ::testing::Values(Lost::WindowHidden, Lost::CaptureTaken,
                                           Lost::MoveWithNoButton),
                         LostName);

} // namespace
} // namespace morlaine
