// The main window shown, with real X input beside it (support/real_input.h): the fixture of
// the window tests that drive it through the X server, plain or with a parameter of the
// test's own (RealInputWindowParamTest). No button is left held after a test, whichever
// button it pressed.
#pragma once

#include "support/main_form_fixture.h"
#include "support/real_input.h"

#include <QElapsedTimer>
#include <QTest>

#include <atomic>
#include <thread>

namespace morlaine::test {

// Lets the program work until pred holds, for at most ms milliseconds; whether it held.
template <class Pred> bool WorkUntil(Pred pred, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!pred()) {
        if (clock.elapsed() > ms)
            return false;
        QTest::qWait(5);
    }
    return true;
}

// Runs hand(RealInput &) on a thread with an X connection of its own while the program's
// event loop keeps running, as a user's hand moves on while the program works; returns
// once the hand is done and the X server has everything it sent.
template <class Hand> void WhileTheProgramRuns(Hand hand) {
    std::atomic<bool> done{false};
    std::thread thread([&] {
        RealInput own;
        hand(own);
        own.Sync();
        done = true;
    });
    while (!done)
        QTest::qWait(1);
    thread.join();
}

class RealInputWindowTest : public MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        ASSERT_TRUE(input.Ready()) << "no XTest on this display";
    }
    void TearDown() override {
        input.ReleaseAllButtons();
        input.Settle(50);
        MainFormTest::TearDown();
    }
    RealInput input;
};

template <class Param>
class RealInputWindowParamTest : public RealInputWindowTest,
                                 public ::testing::WithParamInterface<Param> {};

} // namespace morlaine::test
