// Turning and zooming the view by dragging, with the real pointer.
#include "support/drag_fixture.h"

namespace morlaine {
namespace {

using test::DragFixture;
using test::PointerTo;

// Drives view drags with the real pointer and checks the camera angles and distance in Plot, the
// drag state in Warp and the calls recorded in Host. A drag runs from a press through moves to a
// release, and its travel counts from the press, not from the previous move. The expected values
// rest on the fixture's starting camera: ViewRotZ 45, ViewRotX 60 and ViewDist 30.
class ViewDragTest : public DragFixture {
protected:
    // The pointer is placed before the button goes down, so travel counts from a known point; a
    // test that must keep the pointer where it is calls PressView directly.
    void Press(Qt::MouseButton button, int x = 300, int y = 300) {
        PointerTo(x, y);
        PressView(button);
    }
};

TEST_F(ViewDragTest, LeftDragTurnsFiveDegreesPerPixelAndReturnsExactly) {
    Press(Qt::LeftButton);
    EXPECT_EQ(Plot->DragButton, 0);
    EXPECT_EQ(QWidget::mouseGrabber(), View);

    ViewTravel(450, 0);
    // Five pixels make one degree, and rightward travel lowers the angle: 45 - 450 / 5 = -45.
    EXPECT_EQ(Plot->ViewRotZ, -45.0);
    EXPECT_EQ(Plot->ViewRotX, 60.0);
    ViewTravel(0, 0);
    EXPECT_EQ(Plot->ViewRotZ, 45.0);
    ViewTravel(0, 100);
    EXPECT_EQ(Plot->ViewRotZ, 45.0);
    EXPECT_EQ(Plot->ViewRotX, 40.0);
    EXPECT_EQ(Plot->ViewDist, 30.0);
    // Three moves give three pairs, the camera set up before each redraw; the press itself adds no
    // call.
    EXPECT_EQ(Host.Calls, (std::vector<std::string>{"SetupCamera", "Redraw", "SetupCamera",
                                                    "Redraw", "SetupCamera", "Redraw"}));

    Drags.MouseUp(DragKind::View, Qt::LeftButton);
    EXPECT_FALSE(Warp.Active);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST_F(ViewDragTest, RightDragMovesTheEyeTenPixelsPerUnit) {
    Press(Qt::RightButton, 300, 500);
    EXPECT_EQ(Plot->DragButton, 1);
    ViewTravel(0, 50);
    EXPECT_EQ(Plot->ViewDist, 35.0);
    ViewTravel(0, -300);
    // Upward travel brings the eye nearer: 30 - 300 / 10 = 0.
    EXPECT_EQ(Plot->ViewDist, 0.0);
    EXPECT_EQ(Plot->ViewRotZ, 45.0);
    EXPECT_EQ(Plot->ViewRotX, 60.0);
}

TEST_F(ViewDragTest, MiddleDragRedrawsAndChangesNothing) {
    Press(Qt::MiddleButton);
    EXPECT_EQ(Plot->DragButton, 2);
    ViewTravel(40, 0);
    ViewTravel(40, 70);
    EXPECT_EQ(Plot->ViewRotZ, 45.0);
    EXPECT_EQ(Plot->ViewRotX, 60.0);
    EXPECT_EQ(Plot->ViewDist, 30.0);
    EXPECT_EQ(Host.Count("Redraw"), 2);
    EXPECT_EQ(Host.Count("SetupCamera"), 2);
}

TEST_F(ViewDragTest, TheDragCountsFromThePressAndEndsWhereItsLastMoveLeftIt) {
    PointerTo(300, 300);
    PointerTo(305, 300); // the pointer moved on before the press was handled
    Drags.MouseDown(DragKind::View, View, Qt::LeftButton, {300, 300});
    ViewTravel(50, 0);
    EXPECT_EQ(Plot->ViewRotZ, 35.0);
    Host.Calls.clear();
    PointerTo(450, 300); // after the button went up: not the drag's
    Drags.MouseUp(DragKind::View, Qt::LeftButton);
    // Had the release taken in the pointer at 450, the angle would be 45 - 150 / 5 = 15.
    EXPECT_EQ(Plot->ViewRotZ, 35.0);
    EXPECT_TRUE(Host.Calls.empty());
    EXPECT_FALSE(Warp.Active);
}

// A click on the screen's left edge is no drag across it: the release neither wraps the
// pointer nor turns the view.
TEST_F(ViewDragTest, AClickOnTheScreenEdgeMovesNeitherPointerNorView) {
    for (const QPoint at : {QPoint(0, 300), QPoint(1, 300)}) {
        SCOPED_TRACE(at.x());
        PointerTo(at.x(), at.y());
        PressView(Qt::LeftButton);
        Drags.MouseUp(DragKind::View, Qt::LeftButton);
        EXPECT_EQ(QCursor::pos(), at);
        EXPECT_EQ(Plot->ViewRotZ, 45.0);
        EXPECT_EQ(Plot->ViewRotX, 60.0);
    }
    EXPECT_TRUE(Host.Calls.empty());
}

TEST_F(ViewDragTest, ALostCaptureOrReleaseEndsTheDrag) {
    Press(Qt::LeftButton);
    ViewTravel(50, 0);
    Window->grabMouse(); // another window takes the pointer
    ASSERT_NE(QWidget::mouseGrabber(), View);
    PointerTo(400, 300);
    // This move finds the grab gone and ends the drag without using its position, which would have
    // turned the view to 25.
    Drags.MouseMove(DragKind::View, View);
    EXPECT_FALSE(Warp.Active);
    EXPECT_EQ(Plot->ViewRotZ, 35.0);
    Window->releaseMouse();

    Press(Qt::LeftButton);
    ViewTravel(50, 0);
    // The new drag starts from the angle the lost one left: 35 - 50 / 5 = 25.
    EXPECT_EQ(Plot->ViewRotZ, 25.0);
    Drags.MouseMove(DragKind::View, View, false); // the release was lost
    EXPECT_FALSE(Warp.Active);
    PointerTo(500, 300);
    Drags.MouseMove(DragKind::View, View, false);
    EXPECT_EQ(Plot->ViewRotZ, 25.0);
}

TEST_F(ViewDragTest, MovesWithoutADragDoNothing) {
    PointerTo(300, 300);
    Drags.MouseMove(DragKind::View, View);
    Press(Qt::LeftButton);
    Drags.MouseUp(DragKind::View, Qt::LeftButton);
    PointerTo(350, 320);
    Drags.MouseMove(DragKind::View, View);
    // Being empty here also shows that a press and release without travel draw nothing.
    EXPECT_TRUE(Host.Calls.empty());
    EXPECT_EQ(Plot->ViewRotZ, 45.0);
    EXPECT_EQ(Plot->ViewRotX, 60.0);
}

TEST_F(ViewDragTest, OtherButtonsStartNoDrag) {
    Press(Qt::BackButton);
    EXPECT_FALSE(Warp.Active);
    Press(Qt::LeftButton);
    // Releasing a button that drags nothing leaves the left button's drag running.
    Drags.MouseUp(DragKind::View, Qt::ForwardButton);
    EXPECT_TRUE(Warp.Active);
}

TEST_F(ViewDragTest, DragGoesOnPastTheScreenEdge) {
    Press(Qt::LeftButton, 100, 300);
    ViewTravel(-3 * ScreenW, 0); // three screens to the left
    // The angle is not reduced to one turn: a screen 1000 wide would give 45 + 600 = 645.
    EXPECT_EQ(Plot->ViewRotZ, 45.0 + 3 * ScreenW / 5.0);
    EXPECT_EQ(Warp.OffsetX, -3 * ScreenW);
}

TEST_F(ViewDragTest, SecondButtonRestartsFromTheCurrentCamera) {
    Press(Qt::LeftButton);
    ViewTravel(450, 0);
    ASSERT_EQ(Plot->ViewRotZ, -45.0);

    PressView(Qt::RightButton); // pointer still 450 to the right
    EXPECT_EQ(Plot->DragButton, 1);
    EXPECT_EQ(Plot->PressViewRotZ, -45.0);
    // The second press takes a new start, 300 + 450 = 750, along with the current angles, so the
    // earlier travel is not applied twice.
    EXPECT_EQ(Warp.StartPos.X, 750);
    ViewTravel(0, 50);
    EXPECT_EQ(Plot->ViewDist, 35.0);
    EXPECT_EQ(Plot->ViewRotZ, -45.0);

    Drags.MouseUp(DragKind::View, Qt::LeftButton); // the first release of either button ends it
    EXPECT_FALSE(Warp.Active);
    Host.Calls.clear();
    PointerTo(500, 500);
    Drags.MouseMove(DragKind::View, View);
    EXPECT_TRUE(Host.Calls.empty());
}

TEST_F(ViewDragTest, StaleMovesAfterASlowFrameAreNotReplayed) {
    Press(Qt::LeftButton);
    PointerTo(310, 300);
    // Moves that queued up while a frame was drawn: each finds the same newest position.
    for (int i = 0; i < 20; ++i) {
        Drags.MouseMove(DragKind::View, View);
    }
    // Only the first move finds a new position; the other 19 repeat it and draw nothing, and the
    // turn stays 45 - 10 / 5 = 43.
    EXPECT_EQ(Host.Count("Redraw"), 1);
    EXPECT_EQ(Plot->ViewRotZ, 43.0);
}

} // namespace
} // namespace morlaine
