// The program's state report (ui/state_report.h), as the soak reads it: one line per
// request, the plot state's switch flags and the switches' buttons after every event handled
// before the request.
#include "support/main_form_fixture.h"
#include "ui/state_report.h"

#include <QElapsedTimer>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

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
    // Sends request and lets the window answer; the answers' lines, without their ends and
    // without the heap figure, once `lines` have come or after `ms` milliseconds.
    std::vector<std::string> Send(const std::string &request, size_t lines, int ms = 10000) {
        EXPECT_EQ(write(ends_[0], request.data(), request.size()),
                  static_cast<ssize_t>(request.size()));
        std::string text;
        QElapsedTimer clock;
        clock.start();
        while (static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) < lines &&
               clock.elapsed() < ms) {
            QApplication::processEvents();
            char chunk[512];
            const ssize_t got = recv(ends_[0], chunk, sizeof chunk, MSG_DONTWAIT);
            if (got > 0)
                text.append(chunk, static_cast<size_t>(got));
        }
        std::vector<std::string> answers;
        for (size_t at = 0, end = 0; (end = text.find('\n', at)) != std::string::npos;
             at = end + 1) {
            const std::string line = text.substr(at, end - at);
            // The heap in use, reported by sanitizer builds only, changes from answer to
            // answer.
            answers.push_back(line.substr(0, line.find(" heap_kib=")));
        }
        return answers;
    }
    std::string Ask() {
        const std::vector<std::string> answers = Send("?\n", 1);
        return answers.size() == 1 ? answers[0] : std::string();
    }
    int ends_[2] = {-1, -1};
};

TEST_F(StateReportTest, EveryAnswerIsThePlotStateAfterTheClicksBeforeIt) {
    EXPECT_EQ(Ask(), "bands=1 lighting=0 faces=1 wires=0 dynamic=1 down_T=1 down_L=0 down_F=1 "
                     "down_W=0 down_FW=0 down_D=1 axes=0 down_A=0 points=10201");
    const std::pair<const char *, const char *> clicks[] = {
        {"TexButton", "bands=0 lighting=0 faces=1 wires=0 dynamic=1 down_T=0 down_L=0 "
                      "down_F=1 down_W=0 down_FW=0 down_D=1 axes=0 down_A=0 points=10201"},
        {"LightButton", "bands=0 lighting=1 faces=1 wires=0 dynamic=1 down_T=0 down_L=1 "
                        "down_F=1 down_W=0 down_FW=0 down_D=1 axes=0 down_A=0 points=10201"},
        {"FaceWireButton", "bands=0 lighting=1 faces=1 wires=1 dynamic=1 down_T=0 down_L=1 "
                           "down_F=0 down_W=0 down_FW=1 down_D=1 axes=0 down_A=0 points=10201"},
        {"WireButton", "bands=0 lighting=1 faces=0 wires=1 dynamic=1 down_T=0 down_L=1 "
                       "down_F=0 down_W=1 down_FW=0 down_D=1 axes=0 down_A=0 points=10201"},
        {"DynaChg", "bands=0 lighting=1 faces=0 wires=1 dynamic=0 down_T=0 down_L=1 "
                    "down_F=0 down_W=1 down_FW=0 down_D=0 axes=0 down_A=0 points=10201"},
        {"AxesButton", "bands=0 lighting=1 faces=0 wires=1 dynamic=0 down_T=0 down_L=1 "
                       "down_F=0 down_W=1 down_FW=0 down_D=0 axes=1 down_A=1 points=10201"},
    };
    for (const auto &[name, answer] : clicks) {
        QTest::mouseClick(Button(name), Qt::LeftButton);
        EXPECT_EQ(Ask(), answer) << "after a click on " << name;
    }
}

// The grid's points follow the segment counts as they are stored, after an entry that the
// counts' rule clamps too.
TEST_F(StateReportTest, PointsAreTheGridsAsStored) {
    const std::pair<const char *, const char *> entries[] = {
        {"XnbrSegs", "points=103020"},  // 1019 x 101 points
        {"YnbrSegs", "points=1044480"}, // 5000 is stored as 1023: 1020 x 1024
    };
    const char *texts[] = {"1019", "5000"};
    for (size_t k = 0; k < 2; ++k) {
        TypeInto(Field(entries[k].first), texts[k]);
        QTest::keyClick(Field(entries[k].first), Qt::Key_Return);
        const std::string answer = Ask();
        EXPECT_EQ(answer.substr(answer.find(" points=") + 1), entries[k].second)
            << "after " << texts[k] << " in " << entries[k].first;
    }
}

// A request is a line: two in one write get two answers; one written in two parts is
// answered once, when its end comes.
TEST_F(StateReportTest, EachLineEndIsOneRequest) {
    const std::string start = "bands=1 lighting=0 faces=1 wires=0 dynamic=1 down_T=1 down_L=0 "
                              "down_F=1 down_W=0 down_FW=0 down_D=1 axes=0 down_A=0 points=10201";
    EXPECT_EQ(Send("?\n?\n", 2), (std::vector<std::string>{start, start}));
    EXPECT_TRUE(Send("?", 1, 300).empty()) << "half a request is not answered";
    EXPECT_EQ(Send("\n", 1), std::vector<std::string>{start});
    EXPECT_TRUE(Send("", 1, 300).empty()) << "and not a second time";
}

} // namespace
} // namespace morlaine::test
