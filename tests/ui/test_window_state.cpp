// The main window as the program shows it: maximised over the screen, also on a bare X
// server without a window manager, and back to its normal place and size when it is
// un-maximised, not to the whole screen. Where a window manager runs, what the window asks
// of it before its map is the maximised state alone.
#include "engine/eval.h"
#include "ui/main_form.h"

#include <QApplication>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <vector>

namespace morlaine {
namespace {

using ::testing::AllOf;
using ::testing::Each;
using ::testing::IsEmpty;
using ::testing::Not;

// Lets the program work until pred holds, for at most 5 s; whether it held.
template <class Pred> bool WaitFor(Pred pred) {
    for (int i = 0; i < 250 && !pred(); ++i)
        QTest::qWait(20);
    return pred();
}

// Waits until the window's geometry is the given one, as the X server reported it back.
bool WaitForGeometry(const QWidget &window, const QRect &expected) {
    return WaitFor([&] { return window.geometry() == expected; });
}

// Waits until the window is maximised over the given area: the state comes back from the X
// server after the geometry, and a request to leave it made before it is back would be
// undone by it.
bool WaitForMaximised(const QWidget &window, const QRect &area) {
    return WaitFor([&] { return window.isMaximized() && window.geometry() == area; });
}

class WindowState : public ::testing::Test {
protected:
    void SetUp() override {
        StartEngine();
        form = std::make_unique<TMainForm>();
        form->ShowMaximizedAtStart();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        screenArea = form->screen()->availableGeometry();
        ASSERT_TRUE(WaitForMaximised(*form, screenArea)) << form->geometry().width();
        // The stored normal window: a client area of 799 x 561 below the menu bar.
        storedGeometry = QRect(143, 124, 799, 561 + form->menuBar()->height());
    }
    void TearDown() override { form.reset(); }

    std::unique_ptr<TMainForm> form;
    QRect screenArea;
    QRect storedGeometry;
};

TEST_F(WindowState, OpensMaximisedOverTheScreen) {
    EXPECT_TRUE(form->isMaximized());
    EXPECT_EQ(form->RestoreGeometry(), storedGeometry);
}

TEST_F(WindowState, UnMaximisingRestoresTheStoredGeometry) {
    form->showNormal();
    EXPECT_TRUE(WaitForGeometry(*form, storedGeometry))
        << form->geometry().x() << "," << form->geometry().y() << " " << form->geometry().width()
        << "x" << form->geometry().height();
    EXPECT_FALSE(form->isMaximized());
    // A later maximise and restore cycle comes back here too.
    form->showMaximized();
    ASSERT_TRUE(WaitFor([&] { return form->isMaximized(); }));
    form->showNormal();
    EXPECT_TRUE(WaitForGeometry(*form, storedGeometry));
}

TEST_F(WindowState, UnMaximisingRestoresWhereTheUserLeftTheNormalWindow) {
    form->showNormal();
    ASSERT_TRUE(WaitForGeometry(*form, storedGeometry));
    const QRect moved(200, 150, 640, 500);
    form->setGeometry(moved);
    ASSERT_TRUE(WaitForGeometry(*form, moved));
    form->showMaximized();
    ASSERT_TRUE(WaitFor([&] { return form->isMaximized(); }));
    form->showNormal();
    EXPECT_TRUE(WaitForGeometry(*form, moved));
}

// A window manager's stand-in: it announces itself on the root window, as a manager does, so
// the program leaves maximising to it, and hears every request sent to the root window. It
// manages nothing: windows map as they ask.
class StandInWindowManager {
public:
    StandInWindowManager()
        : display_(XOpenDisplay(nullptr)), root_(DefaultRootWindow(display_)),
          check_(XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False)),
          state_(XInternAtom(display_, "_NET_WM_STATE", False)),
          horizontal_(XInternAtom(display_, "_NET_WM_STATE_MAXIMIZED_HORZ", False)),
          vertical_(XInternAtom(display_, "_NET_WM_STATE_MAXIMIZED_VERT", False)),
          named_(XCreateSimpleWindow(display_, root_, 0, 0, 1, 1, 0, 0, 0)) {
        auto *self = reinterpret_cast<unsigned char *>(&named_);
        XChangeProperty(display_, named_, check_, XA_WINDOW, 32, PropModeReplace, self, 1);
        XChangeProperty(display_, root_, check_, XA_WINDOW, 32, PropModeReplace, self, 1);
        // The toolkit sends its requests for the structure of the root window, its maps are
        // notices about the root's substructure.
        XSelectInput(display_, root_, StructureNotifyMask | SubstructureNotifyMask);
        XSync(display_, False);
    }
    ~StandInWindowManager() {
        XDeleteProperty(display_, root_, check_);
        XDestroyWindow(display_, named_);
        XCloseDisplay(display_);
    }
    StandInWindowManager(const StandInWindowManager &) = delete;
    StandInWindowManager &operator=(const StandInWindowManager &) = delete;

    // The requests to enter (true) or leave (false) the maximised state heard for window up
    // to its map, in order; empty if it has not been mapped.
    std::vector<bool> MaximisedRequestsUntilMapped(unsigned long window) {
        std::vector<bool> requests;
        XSync(display_, False);
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type == MapNotify && event.xmap.window == window)
                return requests;
            const XClientMessageEvent &message = event.xclient;
            if (event.type == ClientMessage && message.window == window &&
                message.message_type == state_ && message.format == 32 &&
                (static_cast<Atom>(message.data.l[1]) == horizontal_ ||
                 static_cast<Atom>(message.data.l[1]) == vertical_))
                requests.push_back(message.data.l[0] == 1);
        }
        return {};
    }

private:
    Display *display_;
    Window root_;
    Atom check_;
    Atom state_;
    Atom horizontal_;
    Atom vertical_;
    Window named_;
};

// The window exists before it is shown (the view's OpenGL context needs it): its normal
// geometry given at the show, after the maximised state, would ask the manager to leave that
// state again, and a manager that takes the request after the window's initial state maps it
// un-maximised.
TEST(WindowStart, AsksTheWindowManagerOnlyToMaximise) {
    StartEngine();
    StandInWindowManager manager;
    TMainForm form;
    ASSERT_NE(form.internalWinId(), 0U) << "the window exists before it is shown";
    form.ShowMaximizedAtStart();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Requests to enter the state (the toolkit may repeat one), none to leave it.
    EXPECT_THAT(manager.MaximisedRequestsUntilMapped(form.internalWinId()),
                AllOf(Not(IsEmpty()), Each(true)));
    EXPECT_TRUE(form.isMaximized());
}

} // namespace
} // namespace morlaine
