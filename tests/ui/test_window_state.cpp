// The main window as the program shows it: maximised over the screen, also on a bare X
// server without a window manager, and back to its normal place and size when it is
// un-maximised, not to the whole screen.
#include "engine/eval.h"
#include "ui/main_form.h"

#include <QApplication>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace morlaine {
namespace {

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

} // namespace
} // namespace morlaine
