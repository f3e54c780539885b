// Drags in the running window with real X input (XTest): the value at rest is the one of
// the pointer's whole travel, whatever the number, spacing and pace of the motion events.
#include "support/real_input_window.h"

#include <QCursor>
#include <QDrag>
#include <QTimer>

#include <atomic>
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

template <class Param>
class RealInputTest : public RealInputWindowTest, public ::testing::WithParamInterface<Param> {};

class RealDragTest : public RealInputTest<Pace> {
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
        std::atomic<bool> done{false};
        std::thread hand([&] {
            RealInput own;
            for (int i = 1; i <= pace.Moves; ++i) {
                const int d = i * pace.Spacing;
                own.MoveTo(start.x() + ux * d, start.y() + uy * d);
                if (pace.PauseMs > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(pace.PauseMs));
            }
            own.Sync();
            done = true;
        });
        while (!done)
            QTest::qWait(1);
        hand.join();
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

// A click, then a second press after gapMs (inside or outside the double-click interval)
// that drags 100 pixels along (ux, uy).
struct SecondPress {
    bool Quick; // within the double-click interval
    bool OnView;
};

class SecondPressTest : public MainFormTest, public ::testing::WithParamInterface<SecondPress> {
protected:
    RealInput input;
};

TEST_P(SecondPressTest, DragsLikeAFirstPress) {
    ASSERT_TRUE(input.Ready());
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

// A drag whose button release never reaches the program ends at the next sign of it: the
// window hidden or minimised (the server drops the grab with the window), or the capture
// taken by another window; hovering afterwards changes nothing.
enum class Loss { Hidden, Minimised, GrabLost };
struct LostRelease {
    Loss How;
    bool OnView;
};

class LostReleaseTest : public MainFormTest, public ::testing::WithParamInterface<LostRelease> {
protected:
    RealInput input;
};

TEST_P(LostReleaseTest, EndsTheDrag) {
    ASSERT_TRUE(input.Ready());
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
    case Loss::GrabLost:
        form->Panel1()->grabMouse(); // another window takes the pointer
        form->Panel1()->releaseMouse();
        input.MoveTo(start.x() + (c.OnView ? 31 : 0), start.y() - (c.OnView ? 0 : 31));
        break;
    }
    input.Settle(100);
    input.Release(1);
    input.Settle(100);
    if (c.How != Loss::GrabLost) {
        input.Map(window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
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
    const char *const how[] = {"Hidden", "Minimised", "GrabLost"};
    return std::string(how[static_cast<int>(info.param.How)]) +
           (info.param.OnView ? "OnTheView" : "OnAField");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LostReleaseTest,
    ::testing::Values(LostRelease{Loss::Hidden, true}, LostRelease{Loss::Hidden, false},
                      LostRelease{Loss::Minimised, true}, LostRelease{Loss::Minimised, false},
                      LostRelease{Loss::GrabLost, true}, LostRelease{Loss::GrabLost, false}),
    LostReleaseName);

// A press on selected text and a move: a field drags its value, and neither a field nor
// the formula box starts the toolkit's own drag of the text (a second such drag while one
// runs is refused with a warning, and the first takes the pointer from the program).
using TextDragTest = RealInputTest<const char *>;

TEST_P(TextDragTest, APressOnSelectedTextStartsNoTextDrag) {
    const bool formula = std::string(GetParam()) == "Formula";
    QWidget *control = formula ? static_cast<QWidget *>(Formula()) : Field(GetParam());
    const QString formulaBefore = Formula()->toPlainText();
    QPoint start;
    if (formula) {
        Focus(Formula());
        Formula()->selectAll();
        QTextCursor at = Formula()->textCursor();
        at.setPosition(5);
        start = Formula()->viewport()->mapToGlobal(Formula()->cursorRect(at).center());
    } else {
        auto *field = static_cast<QLineEdit *>(control);
        Focus(field);
        field->selectAll();
        start = field->mapToGlobal(field->rect().center());
    }
    ASSERT_TRUE(formula ? Formula()->textCursor().hasSelection()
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
    std::atomic<bool> done{false};
    std::thread hand([&] {
        RealInput own;
        for (int i = 1; i <= 8; ++i) {
            own.MoveTo(start.x() + 3 * i, start.y() - 5 * i);
            own.Sync();
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        own.Release(1);
        own.Sync();
        done = true;
    });
    while (!done)
        QTest::qWait(1);
    hand.join();
    input.Settle(200);
    watch.stop();

    EXPECT_FALSE(textDrag);
    EXPECT_EQ(Str(Formula()->toPlainText()), Str(formulaBefore));
    if (!formula) {
        EXPECT_EQ(Str(static_cast<QLineEdit *>(control)->text()), "     5.200"); // 40 px up
        EXPECT_EQ(Plot().ParamU, 5.2);
    }
}

INSTANTIATE_TEST_SUITE_P(Controls, TextDragTest, ::testing::Values("Formula", "UEdit"));

} // namespace
} // namespace morlaine::test
