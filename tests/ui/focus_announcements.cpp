// What assistive technology hears when the focus moves out of a field or the formula box
// and the exit is refused: the control that keeps the focus, never the one the focus was
// heading for. Run on an accessibility bus (QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1), without
// which the toolkit announces nothing.
#include "support/main_form_fixture.h"

#include <QAccessible>

#include <algorithm>
#include <string>
#include <vector>

namespace morlaine::test {
namespace {

// Focus announcements to assistive technology, caught in the program.
class FocusAnnouncements {
public:
    FocusAnnouncements() { previous_ = QAccessible::installUpdateHandler(&Handle); }
    ~FocusAnnouncements() {
        QAccessible::installUpdateHandler(previous_);
        heard.clear();
    }
    FocusAnnouncements(const FocusAnnouncements &) = delete;
    FocusAnnouncements &operator=(const FocusAnnouncements &) = delete;
    static inline std::vector<QObject *> heard;

private:
    static void Handle(QAccessibleEvent *event) {
        if (event->type() == QAccessible::Focus)
            heard.push_back(event->object());
    }
    QAccessible::UpdateHandler previous_ = nullptr;
};

struct RefusedExitCase {
    const char *Control; // "Formula" or a field
    const char *Text;
    const char *Move; // "Tab", "Enter" or "click": how the focus is sent on
    const char *Next; // where it was going
};

class FocusAnnouncementsTest : public MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        // The toolkit's bridge turns on once it has reached the accessibility bus.
        ASSERT_TRUE(QTest::qWaitFor([] { return QAccessible::isActive(); }, 10000))
            << "no accessibility bus";
    }
};

TEST_F(FocusAnnouncementsTest, ARefusedExitAnnouncesTheControlKeepingTheFocus) {
    const RefusedExitCase cases[] = {
        {"UEdit", "abc", "Tab", "VEdit"},       {"UEdit", "abc", "Enter", "VEdit"},
        {"UEdit", "1e", "click", "XminEdit"},   {"Formula", "cos(", "Tab", "XminEdit"},
        {"Formula", "(x", "Enter", "XminEdit"}, {"Formula", "cos(", "click", "DEdit"},
    };
    for (const RefusedExitCase &c : cases) {
        SCOPED_TRACE(std::string(c.Control) + " " + c.Move);
        const bool formula = std::string(c.Control) == "Formula";
        QWidget *control = formula ? static_cast<QWidget *>(Formula()) : Field(c.Control);
        QWidget *next = Field(c.Next);
        if (formula)
            TypeFormula(QString::fromLatin1(c.Text));
        else
            TypeInto(Field(c.Control), QString::fromLatin1(c.Text));
        FocusAnnouncements announcements;
        if (std::string(c.Move) == "click")
            QTest::mouseClick(next, Qt::LeftButton, {}, QPoint(4, next->height() / 2));
        else
            QTest::keyClick(control, std::string(c.Move) == "Tab" ? Qt::Key_Tab : Qt::Key_Return);
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), control);
        const std::vector<QObject *> &heard = FocusAnnouncements::heard;
        ASSERT_FALSE(heard.empty());
        EXPECT_EQ(heard.back(), control);
        EXPECT_EQ(std::count(heard.begin(), heard.end(), next), 0);
        // The exit taken with a valid text again announces where the focus went.
        FocusAnnouncements after;
        if (formula)
            TypeFormula(QStringLiteral("x"));
        else
            TypeInto(Field(c.Control), QStringLiteral("1"));
        FocusAnnouncements::heard.clear();
        next->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), next);
        ASSERT_FALSE(FocusAnnouncements::heard.empty());
        EXPECT_EQ(FocusAnnouncements::heard.back(), next);
    }
}

} // namespace
} // namespace morlaine::test
