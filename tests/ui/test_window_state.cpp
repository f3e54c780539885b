// The main window as the program shows it: maximised over the screen, also on a bare X
// server without a window manager, and back to its normal place and size when it is
// un-maximised, not to the whole screen.
#include "engine/eval.h"
#include "ui/main_form.h"

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace morlaine {
namespace {

const QRect kStoredGeometry(143, 124, 807, 607);

// Waits until the window's geometry is the given one, as the X server reported it back.
bool WaitForGeometry(const QWidget &window, const QRect &expected) {
    for (int i = 0; i < 100 && window.geometry() != expected; ++i)
        QTest::qWait(20);
    return window.geometry() == expected;
}

class WindowState : public ::testing::Test {
protected:
    void SetUp() override {
        StartEngine();
        form = std::make_unique<TMainForm>();
        form->ShowMaximizedAtStart();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        screenArea = form->screen()->availableGeometry();
        ASSERT_TRUE(WaitForGeometry(*form, screenArea)) << form->geometry().width();
    }
    void TearDown() override { form.reset(); }

    std::unique_ptr<TMainForm> form;
    QRect screenArea;
};

TEST_F(WindowState, OpensMaximisedOverTheScreen) {
    EXPECT_TRUE(form->isMaximized());
    EXPECT_EQ(form->RestoreGeometry(), kStoredGeometry);
}

TEST_F(WindowState, UnMaximisingRestoresTheStoredGeometry) {
    form->showNormal();
    EXPECT_TRUE(WaitForGeometry(*form, kStoredGeometry))
        << form->geometry().x() << "," << form->geometry().y() << " " << form->geometry().width()
        << "x" << form->geometry().height();
    EXPECT_FALSE(form->isMaximized());
    // A later maximise and restore cycle comes back here too.
    form->showMaximized();
    QTest::qWait(50);
    form->showNormal();
    EXPECT_TRUE(WaitForGeometry(*form, kStoredGeometry));
}

TEST_F(WindowState, UnMaximisingRestoresWhereTheUserLeftTheNormalWindow) {
    form->showNormal();
    ASSERT_TRUE(WaitForGeometry(*form, kStoredGeometry));
    const QRect moved(200, 150, 640, 500);
    form->setGeometry(moved);
    ASSERT_TRUE(WaitForGeometry(*form, moved));
    form->showMaximized();
    QTest::qWait(50);
    form->showNormal();
    EXPECT_TRUE(WaitForGeometry(*form, moved));
}

} // namespace
} // namespace morlaine
