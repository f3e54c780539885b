// The main window shown, with real X input beside it (support/real_input.h): the fixture of
// the window tests that drive it through the X server. No button is left held after a test.
#pragma once

#include "support/main_form_fixture.h"
#include "support/real_input.h"

namespace morlaine::test {

class RealInputWindowTest : public MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        ASSERT_TRUE(input.Ready()) << "no XTest on this display";
    }
    void TearDown() override {
        input.Release(1);
        input.Settle(50);
        MainFormTest::TearDown();
    }
    RealInput input;
};

} // namespace morlaine::test
