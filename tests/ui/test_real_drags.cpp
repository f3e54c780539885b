// Drags in the running window with real X input (XTest), for what only real input shows:
// the value at rest is the one of the pointer's whole travel, whatever the number, spacing
// and pace of the motion events, the toolkit's merging of them and the time the press
// waits for its handler; a second press, a hidden window and selected text under the press
// do not change that. The drag handlers' rules one event at a time are their unit tests'
// (tests/input).
// The About box before Xlib, whose macros (Button1) it would meet.
#include "ui/about_dialog.h"

#include "support/real_input_window.h"

#include <QDrag>
#include <QPlainTextEdit>
#include <QTimer>

#include <chrono>
#include <string>
#include <thread>

namespace morlaine::test {
namespace {

struct Pace {
    int Moves;   // motion events
    int Spacing; // pixels between two of them
    int PauseMs; // time between two of them; 0 sends them in one burst
};

const Pace Paces[] = {
    {50, 2, 10}, {20, 5, 0}, {100, 1, 0}, {100, 1, 2}, {10, 10, 30}, {4, 25, 0}, {1, 100, 0},
};

std::string PaceName(const ::testing::TestParamInfo<Pace> &info) {
    return std::to_string(info.param.Moves) + "x" + std::to_string(info.param.Spacing) + "px" +
           std::to_string(info.param.PauseMs) + "ms";
}

class RealDragTest : public RealInputWindowParamTest<Pace> {
protected:
    // Presses on the widget's centre, travels 100 pixels along (ux, uy) at the given pace,
    // then rests a moment with the button held.
    void DragAtPace(QWidget *widget, int ux, int uy, const Pace &pace) {
        const QPoint start = widget->mapToGlobal(widget->rect().center());
        input.MoveTo(start.x(), start.y());
        input.Settle(50);
        input.Press(1);
        input.Settle(50);
        // The hand moves on its own while the program works, as a user's does: the motion
        // is sent from a thread with its own connection while the program's loop runs.
        WhileTheProgramRuns([&](RealInput &own) {
            for (int i = 1; i <= pace.Moves; ++i) {
                const int d = i * pace.Spacing;
                own.MoveTo(start.x() + ux * d, start.y() + uy * d);
                if (pace.PauseMs > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(pace.PauseMs));
            }
        });
        input.Settle(400); // at rest, button still held
    }
};

TEST_P(RealDragTest, AFieldRestsAtTheValueOfTheWholeTravel) {
    TLabeledEdit *u = Field("UEdit");
    DragAtPace(u, 0, -1, GetParam());
    EXPECT_EQ(Str(u->text()), "     5.500");
    EXPECT_EQ(Plot().ParamU, 5.5);
    input.Release(1);
    input.Settle(100);
    EXPECT_EQ(Str(u->text()), "     5.500");
    EXPECT_EQ(Plot().ParamU, 5.5);
    EXPECT_FALSE(form->Tracker().Active);
}

TEST_P(RealDragTest, TheViewRestsAtTheAngleOfTheWholeTravel) {
    DragAtPace(form->SetupGL(), 1, 0, GetParam());
    EXPECT_EQ(Plot().ViewRotZ, 45.0 - 100.0 / 5.0);
    EXPECT_EQ(Plot().ViewRotX, 60.0);
    input.Release(1);
    input.Settle(100);
    EXPECT_EQ(Plot().ViewRotZ, 25.0);
    EXPECT_FALSE(form->Tracker().Active);
}

INSTANTIATE_TEST_SUITE_P(Paces, RealDragTest, ::testing::ValuesIn(Paces), PaceName);

// The drag counts from the press, whatever the program does between the press and its
// handler. The press is sent and the hand moves on at once, as a user's does; what runs just
// before the press (an entry ended by the focus moving to the pressed field, a changed
// formula compiled, a fine grid resampled) delays the handler while the first moves reach
// the X server. Read back at rest with the button held, then after the release.
enum class Before { Nothing, FieldExit, FormulaExit, FineGrid };
enum class Target { U, Count, Bound, ViewLeft, ViewRight };

struct PressCase {
    Before What;
    Target On;
    int Moves;
    int Step;    // pixels between two moves
    int PauseMs; // between two moves; 0 is a burst
    // Fields go up and the view's left drag to the right, its right drag down; reversed,
    // the other way (long travels then stay on the screen).
    bool Reversed = false;
    // At rest: U, the count, Xmin, ViewRotZ or ViewDist.
    double Expected = 0;
};

const PressCase PressCases[] = {
    // The reported replay: 5 typed into U and Return, then a drag on U.
    {Before::FieldExit, Target::U, 50, 2, 10, false, 5.5},
    {Before::FieldExit, Target::U, 20, 5, 50, false, 5.5},
    {Before::FieldExit, Target::U, 100, 1, 1, false, 5.5},
    {Before::FieldExit, Target::U, 20, 1, 0, false, 5.1},
    {Before::FieldExit, Target::U, 100, 5, 1, true, 2.5},
    {Before::Nothing, Target::U, 50, 2, 10, false, 5.5},
    {Before::FormulaExit, Target::U, 50, 2, 10, false, 5.5},
    {Before::FineGrid, Target::U, 50, 2, 10, false, 5.5},
    {Before::FineGrid, Target::U, 100, 5, 0, true, 2.5},
    {Before::FieldExit, Target::Count, 50, 2, 10, false, 110},
    {Before::FormulaExit, Target::Count, 20, 5, 50, false, 110},
    {Before::FieldExit, Target::Bound, 100, 1, 1, false, -9},
    {Before::FineGrid, Target::Bound, 20, 1, 0, false, -9.8},
    {Before::Nothing, Target::ViewLeft, 50, 2, 10, false, 25},
    {Before::Nothing, Target::ViewLeft, 20, 1, 0, false, 41},
    {Before::FineGrid, Target::ViewLeft, 50, 2, 10, false, 25},
    {Before::FineGrid, Target::ViewLeft, 100, 5, 1, false, -55},
    {Before::Nothing, Target::ViewRight, 20, 5, 50, false, 40},
    {Before::FineGrid, Target::ViewRight, 50, 2, 10, false, 40},
};

std::string PressCaseName(const ::testing::TestParamInfo<PressCase> &info) {
    const char *const before[] = {"Nothing", "FieldExit", "FormulaExit", "FineGrid"};
    const char *const on[] = {"U", "Count", "Bound", "ViewLeft", "ViewRight"};
    const PressCase &c = info.param;
    return std::string(before[static_cast<int>(c.What)]) + "_" + on[static_cast<int>(c.On)] + "_" +
           std::to_string(c.Moves) + "x" + std::to_string(c.Step) + "px" +
           std::to_string(c.PauseMs) + "ms" + (c.Reversed ? "_Reversed" : "");
}

class DragFromThePressTest : public RealInputWindowParamTest<PressCase> {
protected:
    bool OnView() const {
        return GetParam().On == Target::ViewLeft || GetParam().On == Target::ViewRight;
    }
    QWidget *TargetWidget() const {
        switch (GetParam().On) {
        case Target::U:
            return Field("UEdit");
        case Target::Count:
            return Field("XnbrSegs");
        case Target::Bound:
            return Field("XminEdit");
        default:
            return form->SetupGL();
        }
    }
    // The value the drag sets, and the one its whole travel gives (travel along
    // Direction()).
    double Value() const {
        switch (GetParam().On) {
        case Target::U:
            return Plot().ParamU;
        case Target::Count:
            return Plot().Xsegs;
        case Target::Bound:
            return Plot().Xmin;
        case Target::ViewLeft:
            return Plot().ViewRotZ;
        case Target::ViewRight:
            return Plot().ViewDist;
        }
        return 0;
    }
    QPoint Direction() const {
        const int sign = GetParam().Reversed ? -1 : 1;
        switch (GetParam().On) {
        case Target::ViewLeft:
            return {sign, 0};
        case Target::ViewRight:
            return {0, sign};
        default:
            return {0, -sign};
        }
    }
    unsigned XButton() const { return GetParam().On == Target::ViewRight ? 3 : 1; }

    void Prepare() {
        const PressCase &c = GetParam();
        if (c.What == Before::FineGrid) {
            for (const char *count : {"XnbrSegs", "YnbrSegs"}) {
                TypeInto(Field(count), "1023");
                QTest::keyClick(Field(count), Qt::Key_Return);
            }
            ASSERT_EQ(Plot().Xsegs, 1023);
            ASSERT_EQ(Plot().Ysegs, 1023);
        }
        switch (c.What) {
        case Before::Nothing:
            if (!OnView())
                Focus(TargetWidget());
            break;
        case Before::FieldExit:
            // The focus moves on to V: its exit resamples when the press moves it to U.
            TypeInto(Field("UEdit"), "5");
            QTest::keyClick(Field("UEdit"), Qt::Key_Return);
            ASSERT_EQ(QApplication::focusWidget(), Field("VEdit"));
            break;
        case Before::FormulaExit:
            TypeFormula("cos(u*theta+v*sqrt(r)+w)+0");
            break;
        case Before::FineGrid:
            // The focus in V: the press ends its entry with a resample at 1023 x 1023; on
            // the view, which takes no focus, a resample is already under way.
            Focus(Field("VEdit"));
            if (OnView())
                QTimer::singleShot(0, form.get(), [this] { form->ComputeSurface(); });
            break;
        }
    }
};

TEST_P(DragFromThePressTest, TheValueRestsAtTheWholeTravel) {
    const PressCase &c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Prepare());
    QWidget *target = TargetWidget();
    const QPoint start = target->mapToGlobal(target->rect().center());
    const QPoint dir = Direction();
    input.MoveTo(start.x(), start.y());
    input.Sync();
    const int runsBefore = form->SampleRuns();

    WhileTheProgramRuns([&](RealInput &own) {
        own.Press(XButton());
        for (int i = 1; i <= c.Moves; ++i) {
            const int d = i * c.Step;
            own.MoveTo(start.x() + dir.x() * d, start.y() + dir.y() * d);
            if (c.PauseMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(c.PauseMs));
        }
    });

    const double expected = c.Expected;
    // At rest with the button held: whatever the program still has to work off, the value
    // comes to the whole travel and stays there.
    WorkUntil([&] { return Value() == expected; }, 90000);
    input.Settle(200);
    EXPECT_EQ(Value(), expected);
    EXPECT_TRUE(form->Tracker().Active);

    const int runsHeld = form->SampleRuns();
    input.Release(XButton());
    input.Settle(300);
    EXPECT_EQ(Value(), expected);
    EXPECT_FALSE(form->Tracker().Active);
    if (OnView()) {
        // A view drag never resamples; only the resample under way before the press ran.
        EXPECT_LE(runsHeld - runsBefore, c.What == Before::FineGrid ? 1 : 0);
        EXPECT_EQ(form->SampleRuns(), runsHeld) << "the release of a view drag resamples not";
    } else {
        EXPECT_GT(runsHeld, runsBefore) << "with Dynamic change down, the moves resample";
        EXPECT_EQ(form->SampleRuns(), runsHeld + 1) << "the release resamples once";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DragFromThePressTest, ::testing::ValuesIn(PressCases),
                         PressCaseName);

// What a release leaves when real input queues up behind it; the rule, one event at a time,
// is the drag handlers' unit tests'.
using ReleaseTest = RealInputWindowTest;

// A program that is behind: the moves, the release and the motion after it all wait in the
// queue together, at the largest grid with "Dynamic change" down, or while the program is
// held still (its loop blocked) for the whole drag. The drag ends at the release's place.
TEST_F(ReleaseTest, MotionQueuedBehindTheReleaseChangesNothing) {
    for (const char *count : {"XnbrSegs", "YnbrSegs"}) {
        TypeInto(Field(count), "1023");
        QTest::keyClick(Field(count), Qt::Key_Return);
    }
    ASSERT_TRUE(WorkUntil([&] { return Str(form->Status()) == "OK."; }, 90000));
    struct Case {
        bool OnView;
        bool HeldStill; // the program's loop blocked while the hand moves
        int Before;     // pixels moved with the button held
        double Expected;
    };
    const Case cases[] = {
        {false, false, 100, 5.5},
        {true, false, 100, 25.0},
        {false, true, 300, 6.5},
        {true, true, 300, -15.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.OnView ? "view" : "field") +
                     (c.HeldStill ? ", held still" : ""));
        QWidget *target = c.OnView ? static_cast<QWidget *>(form->SetupGL()) : Field("UEdit");
        const QPoint start = target->mapToGlobal(target->rect().center());
        const QPoint dir = c.OnView ? QPoint(1, 0) : QPoint(0, -1);
        const auto value = [&] { return c.OnView ? Plot().ViewRotZ : Plot().ParamU; };
        const double before = value();
        input.MoveTo(start.x(), start.y());
        input.Settle(50);
        input.Press(1);
        input.Settle(100);
        // Quick steps of 10 pixels, the release, then 300 pixels more at once.
        const auto hand = [&](RealInput &own) {
            for (int d = 10; d <= c.Before; d += 10)
                own.MoveTo(start.x() + d * dir.x(), start.y() + d * dir.y());
            own.Release(1);
            own.MoveTo(start.x() + (c.Before + 300) * dir.x(),
                       start.y() + (c.Before + 300) * dir.y());
            own.Sync();
        };
        if (c.HeldStill) {
            RealInput own;
            hand(own); // the program handles nothing meanwhile
        } else {
            WhileTheProgramRuns(hand);
        }
        ASSERT_TRUE(WorkUntil([&] { return !form->Tracker().Active; }, 90000));
        input.Settle(500);
        EXPECT_EQ(value(), c.Expected) << "from " << before;
        // Back to the start values for the next case.
        if (c.OnView) {
            Plot().ViewRotZ = 45.0;
        } else {
            Plot().ParamU = 5.0;
            Field("UEdit")->setText("     5.000");
        }
    }
}

// A click, then a second press after gapMs (inside or outside the double-click interval)
// that drags 100 pixels along (ux, uy).
struct SecondPress {
    bool Quick; // within the double-click interval
    bool OnView;
};

using SecondPressTest = RealInputWindowParamTest<SecondPress>;

TEST_P(SecondPressTest, DragsLikeAFirstPress) {
    const SecondPress c = GetParam();
    QWidget *target = c.OnView ? static_cast<QWidget *>(form->SetupGL()) : Field("UEdit");
    const QPoint start = target->mapToGlobal(target->rect().center());
    const int gap = c.Quick ? 40 : QApplication::doubleClickInterval() + 200;
    input.MoveTo(start.x(), start.y());
    input.Settle(50);
    input.Press(1);
    input.Release(1);
    input.Settle(gap);
    input.Press(1);
    input.Settle(30);
    for (int i = 1; i <= 20; ++i) {
        input.MoveTo(start.x() + (c.OnView ? 5 * i : 0), start.y() - (c.OnView ? 0 : 5 * i));
        input.Settle(5);
    }
    input.Settle(200);
    if (c.OnView) {
        EXPECT_EQ(Plot().ViewRotZ, 25.0);
    } else {
        EXPECT_EQ(Str(Field("UEdit")->text()), "     5.500");
        EXPECT_EQ(Plot().ParamU, 5.5);
    }
    const int runs = form->SampleRuns();
    input.Release(1);
    input.Settle(100);
    EXPECT_FALSE(form->Tracker().Active);
    if (!c.OnView) {
        EXPECT_EQ(form->SampleRuns(), runs + 1) << "the release resamples";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SecondPressTest,
                         ::testing::Values(SecondPress{true, false}, SecondPress{false, false},
                                           SecondPress{true, true}, SecondPress{false, true}),
                         [](const ::testing::TestParamInfo<SecondPress> &p) {
                             return std::string(p.param.Quick ? "Quick" : "Slow") +
                                    (p.param.OnView ? "OnTheView" : "OnAField");
                         });

// A drag whose button release never reaches the program ends when the window is hidden or
// minimised: the X server drops the grab with the window. Hovering afterwards changes
// nothing. (The other signs of a lost release are the drag handlers' unit tests'.)
enum class Loss { Hidden, Minimised };
struct LostRelease {
    Loss How;
    bool OnView;
};

using LostReleaseTest = RealInputWindowParamTest<LostRelease>;

TEST_P(LostReleaseTest, EndsTheDrag) {
    const LostRelease c = GetParam();
    QWidget *target = c.OnView ? static_cast<QWidget *>(form->SetupGL()) : Field("UEdit");
    const QPoint start = target->mapToGlobal(target->rect().center());
    const auto value = [&] { return c.OnView ? Plot().ViewRotZ : Plot().ParamU; };
    input.MoveTo(start.x(), start.y());
    input.Settle(50);
    input.Press(1);
    input.Settle(50);
    input.MoveTo(start.x() + (c.OnView ? 30 : 0), start.y() - (c.OnView ? 0 : 30));
    input.Settle(100);
    ASSERT_TRUE(form->Tracker().Active);
    const unsigned long window = form->winId();
    switch (c.How) {
    case Loss::Hidden:
        input.Unmap(window);
        break;
    case Loss::Minimised:
        input.Iconify(window);
        break;
    }
    input.Settle(100);
    input.Release(1);
    input.Settle(100);
    input.Map(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    input.Settle(100);
    const double atLoss = value();
    // Hovering with no button held, over the control and beyond it.
    for (int i = 1; i <= 10; ++i) {
        input.MoveTo(start.x() + (c.OnView ? 10 * i : 0), start.y() - (c.OnView ? 0 : 2 * i));
        input.Settle(10);
    }
    input.Settle(100);
    EXPECT_FALSE(form->Tracker().Active);
    EXPECT_EQ(value(), atLoss);
    EXPECT_NE(atLoss, c.OnView ? 45.0 : 5.0) << "the drag had moved the value";
}

std::string LostReleaseName(const ::testing::TestParamInfo<LostRelease> &info) {
    const char *const how[] = {"Hidden", "Minimised"};
    return std::string(how[static_cast<int>(info.param.How)]) +
           (info.param.OnView ? "OnTheView" : "OnAField");
}

INSTANTIATE_TEST_SUITE_P(Cases, LostReleaseTest,
                         ::testing::Values(LostRelease{Loss::Hidden, true},
                                           LostRelease{Loss::Hidden, false},
                                           LostRelease{Loss::Minimised, true},
                                           LostRelease{Loss::Minimised, false}),
                         LostReleaseName);

// A press on selected text and a move: a field drags its value, and neither a field, nor
// the formula box, nor the About box's reference card starts the toolkit's own drag of the
// text (a second such drag while one runs is refused with a warning, and the first takes
// the pointer from the program).
using TextDragTest = RealInputWindowParamTest<const char *>;

TEST_P(TextDragTest, APressOnSelectedTextStartsNoTextDrag) {
    const std::string name = GetParam();
    QPlainTextEdit *box = nullptr;
    if (name == "Formula") {
        box = Formula();
    } else if (name == "Memo1") {
        form->HelpAbout(nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form->AboutDialog()));
        box = form->AboutDialog()->Memo1();
    }
    QWidget *control = box != nullptr ? static_cast<QWidget *>(box) : Field(GetParam());
    const QString formulaBefore = Formula()->toPlainText();
    const QString boxBefore = box != nullptr ? box->toPlainText() : QString();
    QPoint start;
    if (box != nullptr) {
        Focus(box);
        box->selectAll();
        QTextCursor at = box->textCursor();
        at.setPosition(5);
        start = box->viewport()->mapToGlobal(box->cursorRect(at).center());
    } else {
        auto *field = static_cast<QLineEdit *>(control);
        Focus(field);
        field->selectAll();
        start = field->mapToGlobal(field->rect().center());
    }
    ASSERT_TRUE(box != nullptr ? box->textCursor().hasSelection()
                               : static_cast<QLineEdit *>(control)->hasSelectedText());

    // A drag of the toolkit's runs a loop of its own until the button is released, so the
    // hand works from a thread and a timer looks for the drag from inside that loop.
    bool textDrag = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget *widget : QApplication::allWidgets())
            textDrag = textDrag || widget->findChild<QDrag *>() != nullptr;
    });
    watch.start(5);
    input.MoveTo(start.x(), start.y());
    input.Settle(50);
    input.Press(1);
    input.Settle(50);
    WhileTheProgramRuns([&](RealInput &own) {
        for (int i = 1; i <= 8; ++i) {
            own.MoveTo(start.x() + 3 * i, start.y() - 5 * i);
            own.Sync();
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        own.Release(1);
    });
    input.Settle(200);
    watch.stop();

    EXPECT_FALSE(textDrag);
    EXPECT_EQ(Str(Formula()->toPlainText()), Str(formulaBefore));
    if (box != nullptr) {
        EXPECT_EQ(Str(box->toPlainText()), Str(boxBefore));
    } else {
        EXPECT_EQ(Str(static_cast<QLineEdit *>(control)->text()), "     5.200"); // 40 px up
        EXPECT_EQ(Plot().ParamU, 5.2);
    }
}

INSTANTIATE_TEST_SUITE_P(Controls, TextDragTest, ::testing::Values("Formula", "Memo1", "UEdit"),
                         [](const auto &c) { return std::string(c.param); });

} // namespace
} // namespace morlaine::test
