// The program's state report (ui/state_report.h), as the soak reads it: one line per
// request, the plot state's switch flags and the switches' buttons after every event handled
// before the request.
#include "support/main_form_fixture.h"
#include "ui/state_report.h"

#include <QElapsedTimer>

#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace morlaine::test {
namespace {

class StateReportTest : public MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends_), 0);
        setenv("MORLAINE_STATE_FD", std::to_string(ends_[1]).c_str(), 1);
        ReportStateOnRequest(*form);
        unsetenv("MORLAINE_STATE_FD");
    }
    void TearDown() override {
        MainFormTest::TearDown(); // the report ends with the form
        close(ends_[0]);
        close(ends_[1]);
    }
    // Asks, and lets the window answer; the line without its end and without the heap
    // figure, or "" after 10 s.
    std::string Ask() {
        EXPECT_EQ(write(ends_[0], "?\n", 2), 2);
        std::string line;
        QElapsedTimer clock;
        clock.start();
        while (line.find('\n') == std::string::npos && clock.elapsed() < 10000) {
            QApplication::processEvents();
            char chunk[128];
            const ssize_t got = recv(ends_[0], chunk, sizeof chunk, MSG_DONTWAIT);
            if (got > 0)
                line.append(chunk, static_cast<size_t>(got));
        }
        line = line.substr(0, line.find('\n'));
        // The heap in use, reported by sanitizer builds only, changes from answer to answer.
        return line.substr(0, line.find(" heap_kib="));
    }
    std::string Expected() {
        const PlotState &p = Plot();
        std::string line =
            "bands=" + std::to_string(p.ColourBands) + " lighting=" + std::to_string(p.Lighting) +
            " faces=" + std::to_string(p.ShowFaces) + " wires=" + std::to_string(p.ShowWires) +
            " dynamic=" + std::to_string(p.DynamicChange);
        for (const auto &[key, name] : {std::pair{"T", "TexButton"},
                                        {"L", "LightButton"},
                                        {"F", "FaceButton"},
                                        {"W", "WireButton"},
                                        {"FW", "FaceWireButton"},
                                        {"D", "DynaChg"}})
            line += std::string(" down_") + key + "=" + (Button(name)->Down() ? "1" : "0");
        return line;
    }
    int ends_[2] = {-1, -1};
};

TEST_F(StateReportTest, EveryAnswerIsThePlotStateAfterTheClicksBeforeIt) {
    EXPECT_EQ(Ask(), "bands=1 lighting=0 faces=1 wires=0 dynamic=1 down_T=1 down_L=0 down_F=1 "
                     "down_W=0 down_FW=0 down_D=1");
    for (const char *name :
         {"TexButton", "LightButton", "FaceWireButton", "WireButton", "DynaChg"}) {
        QTest::mouseClick(Button(name), Qt::LeftButton);
        EXPECT_EQ(Ask(), Expected()) << "after a click on " << name;
    }
    EXPECT_EQ(Ask(), "bands=0 lighting=1 faces=0 wires=1 dynamic=0 down_T=0 down_L=1 down_F=0 "
                     "down_W=1 down_FW=0 down_D=0");
}

} // namespace
} // namespace morlaine::test
