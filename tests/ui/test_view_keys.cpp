// The view's keys in the real window, pressed through the X server (XTest): Alt+arrows and
// Alt+Page Up/Down turn the view and move the eye exactly as view drags of 5 and 10 pixels a
// press do, without resampling and without touching the focus, the text or the menus;
// Ctrl+Shift+C puts the picture on the clipboard, pixel for pixel what the screen shows,
// from the formula box, a field and the About box.
#include "ui/about_dialog.h"
#include "ui/view_keys.h"
// After the program's headers: Xlib's macros would clash with their names.
#include "support/real_input_window.h"
#include "support/selection_owner.h"
// Xlib's event names, which would hide the toolkit's.
#undef KeyPress
#undef KeyRelease

#include <QAccessible>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>

#include <X11/keysym.h>

#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <vector>

namespace morlaine::test {
namespace {

enum class Where { Formula, Field, About };

std::string WhereName(Where where) {
    switch (where) {
    case Where::Formula:
        return "Formula";
    case Where::Field:
        return "Field";
    case Where::About:
        return "About";
    }
    return {};
}

// Cases print as their names in the test list.
template <class Case> void PrintCase(const Case &c, std::ostream *out) {
    *out << c.Name;
}

template <class Case> std::string NameOf(const ::testing::TestParamInfo<Case> &param) {
    return param.param.Name;
}

// Counts the presses of the turning keys that reach a control, auto-repeats included.
// Installed after the window, it sees each press before the keys' own filter takes it.
class TurnPressCounter : public QObject {
public:
    int Presses = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        // Once per press: at the control it is sent to, not at the window on its way.
        if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
            TViewKeys::StepOf(*static_cast<QKeyEvent *>(event)).has_value())
            ++Presses;
        return false;
    }
};

class ViewKeysTest : public RealInputWindowTest {
protected:
    void SetUp() override {
        RealInputWindowTest::SetUp();
        // Room on the screen's right for the About box, clear of the view.
        form->move(0, 0);
        input.Settle(50);
        qApp->installEventFilter(&counter);
    }
    void TearDown() override {
        qApp->removeEventFilter(&counter);
        if (form != nullptr && form->AboutDialog() != nullptr)
            form->AboutDialog()->hide();
        RealInputWindowTest::TearDown();
    }

    TurnPressCounter counter;

    // Puts the focus where a user would and waits until the window system agrees.
    void FocusOn(Where where) {
        switch (where) {
        case Where::Formula:
            Focus(Formula());
            break;
        case Where::Field:
            Focus(Field("UEdit"));
            break;
        case Where::About: {
            form->HelpAbout(nullptr);
            TaboutDlg *about = form->AboutDialog();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(about));
            about->move(form->frameGeometry().right() + 1, 0);
            ASSERT_TRUE(QTest::qWaitForWindowActive(about));
            about->Memo1()->setFocus(Qt::MouseFocusReason);
            break;
        }
        }
        input.Settle(50);
    }

    // The view's pixels as the X server holds them, 0xffRRGGBB.
    QImage ScreenOfView() {
        input.Settle(30);
        QWidget *view = form->SetupGL();
        const QRect global(view->mapToGlobal(QPoint(0, 0)), view->size());
        if (QWidget *about = form->AboutDialog(); about != nullptr && about->isVisible()) {
            EXPECT_FALSE(about->frameGeometry().intersects(global))
                << "the About box hides the view";
        }
        Display *display = input.Connection();
        XImage *shot = XGetImage(display, view->winId(), 0, 0, view->width(), view->height(),
                                 AllPlanes, ZPixmap);
        QImage out(view->width(), view->height(), QImage::Format_RGB32);
        if (shot == nullptr) {
            ADD_FAILURE() << "XGetImage failed";
            return out;
        }
        for (int y = 0; y < out.height(); ++y) {
            auto *row = reinterpret_cast<QRgb *>(out.scanLine(y));
            for (int x = 0; x < out.width(); ++x)
                row[x] = 0xff000000u | (shot->f.get_pixel(shot, x, y) & 0xffffffu);
        }
        shot->f.destroy_image(shot);
        return out;
    }

    // Alt+key pressed and released count times, one after the other; returns once the
    // program has handled every press.
    void AltKey(KeySym key, int count) {
        const int expected = counter.Presses + count;
        for (int i = 0; i < count; ++i) {
            input.Chord(XK_Alt_L, key);
            input.Settle(10);
        }
        EXPECT_TRUE(WorkUntil([&] { return counter.Presses >= expected; }, 10000));
        input.Settle(20);
    }

    // The camera back to the start-up view.
    void StartView() {
        Plot().ViewRotZ = 45;
        Plot().ViewRotX = 60;
        Plot().ViewDist = 30;
        form->SetupCamera();
        form->SetupGL()->Redraw();
    }

    static int DifferentPixels(const QImage &a, const QImage &b) {
        if (a.size() != b.size())
            return -1;
        int count = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                count += (a.pixel(x, y) & 0xffffffu) != (b.pixel(x, y) & 0xffffffu);
        return count;
    }
};

// ---- Turning by keys ----------------------------------------------------------------------

struct TurnCase {
    const char *Name;
    Where Into;
    KeySym Key;
    int Presses;
    Qt::MouseButton Button; // the drag the presses stand for
    int Dx, Dy;
    double RotZ, RotX, Dist; // from the start-up view: 45, 60, 30
};

const TurnCase TurnCases[] = {
    {"RightInTheFormula", Where::Formula, XK_Right, 3, Qt::LeftButton, 15, 0, 42, 60, 30},
    {"LeftInAField", Where::Field, XK_Left, 4, Qt::LeftButton, -20, 0, 49, 60, 30},
    {"UpInTheFormula", Where::Formula, XK_Up, 2, Qt::LeftButton, 0, -10, 45, 62, 30},
    {"DownInAField", Where::Field, XK_Down, 7, Qt::LeftButton, 0, 35, 45, 53, 30},
    {"KeypadRightInAField", Where::Field, XK_KP_Right, 1, Qt::LeftButton, 5, 0, 44, 60, 30},
    {"PageUpInTheFormula", Where::Formula, XK_Prior, 3, Qt::RightButton, 0, -30, 45, 60, 27},
    {"PageDownInAField", Where::Field, XK_Next, 5, Qt::RightButton, 0, 50, 45, 60, 35},
};

void PrintTo(const TurnCase &c, std::ostream *out) {
    PrintCase(c, out);
}

class KeyTurnTest : public ViewKeysTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(KeyTurnTest, PressesEqualADragOfTheirPixelsAnglesAndPictureAlike) {
    const TurnCase &c = GetParam();
    FocusOn(c.Into);
    QWidget *focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    const QString formula = Formula()->toPlainText();
    const QString field = Field("UEdit")->text();
    const int caret = Formula()->textCursor().position();
    const QString status = form->Status();
    const int runs = form->SampleRuns();

    AltKey(c.Key, c.Presses);
    EXPECT_EQ(Plot().ViewRotZ, c.RotZ);
    EXPECT_EQ(Plot().ViewRotX, c.RotX);
    EXPECT_EQ(Plot().ViewDist, c.Dist);
    const QImage byKeys = ScreenOfView();
    // Nothing else moved: focus, texts, caret, status, menus, samples.
    EXPECT_EQ(QApplication::focusWidget(), focus);
    EXPECT_EQ(Formula()->toPlainText(), formula);
    EXPECT_EQ(Field("UEdit")->text(), field);
    EXPECT_EQ(Formula()->textCursor().position(), caret);
    EXPECT_EQ(form->Status(), status);
    EXPECT_EQ(form->menuBar()->activeAction(), nullptr);
    EXPECT_FALSE(form->menuBar()->hasFocus());
    EXPECT_EQ(form->SampleRuns(), runs);

    StartView();
    Drag(form->SetupGL(), c.Button, c.Dx, c.Dy);
    EXPECT_EQ(Plot().ViewRotZ, c.RotZ);
    EXPECT_EQ(Plot().ViewRotX, c.RotX);
    EXPECT_EQ(Plot().ViewDist, c.Dist);
    EXPECT_EQ(DifferentPixels(ScreenOfView(), byKeys), 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyTurnTest, ::testing::ValuesIn(TurnCases), NameOf<TurnCase>);

TEST_F(ViewKeysTest, KeysGoOnFromWhereADragLeftTheCameraAsTheDragWouldHave) {
    // A 3-pixel drag leaves angles that are not whole; ten presses up, then three right
    // and one left, are a drag from there of 10 pixels right and 50 up.
    FocusOn(Where::Formula);
    Drag(form->SetupGL(), Qt::LeftButton, 3, 0);
    const double rotZ = Plot().ViewRotZ, rotX = Plot().ViewRotX;
    AltKey(XK_Up, 10);
    AltKey(XK_Right, 3);
    AltKey(XK_Left, 1);
    const double keysZ = Plot().ViewRotZ, keysX = Plot().ViewRotX;
    const QImage byKeys = ScreenOfView();

    Plot().ViewRotZ = rotZ;
    Plot().ViewRotX = rotX;
    Drag(form->SetupGL(), Qt::LeftButton, 10, -50);
    EXPECT_EQ(Plot().ViewRotZ, keysZ);
    EXPECT_EQ(Plot().ViewRotX, keysX);
    EXPECT_EQ(keysX, 60.0 + 10.0);
    EXPECT_EQ(DifferentPixels(ScreenOfView(), byKeys), 0);
}

TEST_F(ViewKeysTest, AKeyHeldDownTurnsOneStepForEveryRepeat) {
    FocusOn(Where::Formula);
    Display *display = input.Connection();
    const KeyCode alt = XKeysymToKeycode(display, XK_Alt_L);
    const KeyCode right = XKeysymToKeycode(display, XK_Right);
    XTestFakeKeyEvent(display, alt, True, CurrentTime);
    XTestFakeKeyEvent(display, right, True, CurrentTime);
    input.Settle(1500); // the server's auto-repeat starts within a second
    XTestFakeKeyEvent(display, right, False, CurrentTime);
    XTestFakeKeyEvent(display, alt, False, CurrentTime);
    input.Settle(300);
    const int presses = counter.Presses;
    RecordProperty("presses", presses);
    EXPECT_GE(presses, 3) << "the key did not repeat";
    EXPECT_EQ(Plot().ViewRotZ, 45.0 - presses);
    EXPECT_EQ(Plot().ViewRotX, 60.0);
    EXPECT_EQ(QApplication::focusWidget(), Formula());
    EXPECT_EQ(form->menuBar()->activeAction(), nullptr);
}

TEST_F(ViewKeysTest, RepeatsOfAKeyEachTurnOneStep) {
    FocusOn(Where::Field);
    QWidget *field = Field("UEdit");
    for (bool repeat : {false, true, true, true, true}) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_PageDown, Qt::AltModifier, QString(), repeat);
        QApplication::sendEvent(field, &press);
    }
    EXPECT_EQ(Plot().ViewDist, 35.0);
}

TEST_F(ViewKeysTest, TurningNeverResamplesARandomSurfaceKeepsItsPicture) {
    TypeFormula(QStringLiteral("rnd(1)"));
    FocusOn(Where::Field); // the formula compiles and samples once
    const int runs = form->SampleRuns();
    const QImage before = ScreenOfView();
    AltKey(XK_Right, 2);
    AltKey(XK_Next, 1);
    EXPECT_GT(DifferentPixels(ScreenOfView(), before), 0) << "the keys did not turn the view";
    AltKey(XK_Left, 2);
    AltKey(XK_Prior, 1);
    EXPECT_EQ(Plot().ViewRotZ, 45.0);
    EXPECT_EQ(Plot().ViewDist, 30.0);
    EXPECT_EQ(DifferentPixels(ScreenOfView(), before), 0);
    EXPECT_EQ(form->SampleRuns(), runs);
}

TEST_F(ViewKeysTest, KeysDoNothingWhileADragIsTracked) {
    QWidget *view = form->SetupGL();
    const QPoint centre = view->mapToGlobal(view->rect().center());
    FocusOn(Where::Formula);
    input.MoveTo(centre.x(), centre.y());
    input.Settle(50);
    input.Press(1);
    input.Settle(100);
    ASSERT_TRUE(form->Tracker().Active);
    AltKey(XK_Right, 2);
    EXPECT_EQ(Plot().ViewRotZ, 45.0);
    input.Release(1);
    input.Settle(100);
    AltKey(XK_Right, 2);
    EXPECT_EQ(Plot().ViewRotZ, 43.0);
}

TEST_F(ViewKeysTest, AltAloneStillOpensTheMenuBar) {
    // The menu bar watches Alt: what the turning keys leave alone is its own.
    FocusOn(Where::Formula);
    Display *display = input.Connection();
    const KeyCode alt = XKeysymToKeycode(display, XK_Alt_L);
    XTestFakeKeyEvent(display, alt, True, CurrentTime);
    XTestFakeKeyEvent(display, alt, False, CurrentTime);
    input.Settle(200);
    EXPECT_NE(form->menuBar()->activeAction(), nullptr);
    input.Key(XK_Escape);
    input.Settle(100);
    EXPECT_EQ(form->menuBar()->activeAction(), nullptr);
    EXPECT_EQ(Plot().ViewRotZ, 45.0);
}

struct OtherKey {
    const char *Name;
    Where Into;
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
};

const OtherKey OtherKeys[] = {
    {"PlainRight", Where::Formula, Qt::Key_Right, Qt::NoModifier},
    {"CtrlRight", Where::Field, Qt::Key_Right, Qt::ControlModifier},
    {"AltShiftRight", Where::Formula, Qt::Key_Right, Qt::AltModifier | Qt::ShiftModifier},
    {"CtrlAltPageUp", Where::Field, Qt::Key_PageUp, Qt::AltModifier | Qt::ControlModifier},
    {"AltHome", Where::Formula, Qt::Key_Home, Qt::AltModifier},
    {"AltRightInTheAboutBox", Where::About, Qt::Key_Right, Qt::AltModifier},
};

void PrintTo(const OtherKey &c, std::ostream *out) {
    PrintCase(c, out);
}

class OtherKeyTest : public ViewKeysTest, public ::testing::WithParamInterface<OtherKey> {};

TEST_P(OtherKeyTest, LeavesTheCameraAlone) {
    FocusOn(GetParam().Into);
    QTest::keyClick(QApplication::focusWidget(), GetParam().Key, GetParam().Modifiers);
    EXPECT_EQ(Plot().ViewRotZ, 45.0);
    EXPECT_EQ(Plot().ViewRotX, 60.0);
    EXPECT_EQ(Plot().ViewDist, 30.0);
}

INSTANTIATE_TEST_SUITE_P(Keys, OtherKeyTest, ::testing::ValuesIn(OtherKeys), NameOf<OtherKey>);

TEST_F(ViewKeysTest, TheViewAnnouncesItsKeys) {
    QAccessibleInterface *view = QAccessible::queryAccessibleInterface(form->SetupGL());
    ASSERT_NE(view, nullptr);
    const QString description = view->text(QAccessible::Description);
    for (const char *key : {"Alt+Left", "Alt+Right", "Alt+Up", "Alt+Down", "Alt+Page Up",
                            "Alt+Page Down", "Ctrl+Shift+C"})
        EXPECT_TRUE(description.contains(QLatin1String(key))) << key << ": " << Str(description);
}

// ---- Copy picture -------------------------------------------------------------------------

struct Look {
    const char *Name;
    std::vector<const char *> Clicks; // toolbar buttons clicked in turn
    const char *XSegs, *YSegs;        // grid, typed into the fields
};

const Look Looks[] = {
    {"Start", {}, "100", "100"},
    {"LightingSolidAndWires", {"LightButton", "FaceWireButton"}, "100", "100"},
    {"WiresNoBands", {"WireButton", "TexButton"}, "40", "15"},
    {"CellsCoarse", {"SpeedButton2"}, "10", "10"},
    {"CellsLitFine", {"SpeedButton2", "LightButton"}, "1023", "12"},
    {"AxesOnCellsLit", {"AxesButton", "SpeedButton2", "LightButton"}, "60", "60"},
};

void PrintTo(const Look &c, std::ostream *out) {
    PrintCase(c, out);
}
void PrintTo(Where where, std::ostream *out) {
    *out << WhereName(where);
}

using CopyCase = std::tuple<Look, Where>;

class CopyPictureTest : public ViewKeysTest, public ::testing::WithParamInterface<CopyCase> {
protected:
    void SetLook(const Look &look) {
        for (const char *name : look.Clicks)
            QTest::mouseClick(Button(name), Qt::LeftButton);
        TypeInto(Field("XnbrSegs"), QString::fromLatin1(look.XSegs));
        TypeInto(Field("YnbrSegs"), QString::fromLatin1(look.YSegs));
        Focus(Field("UEdit")); // leaving YnbrSegs samples the grid
    }
    // Ctrl+Shift+C, real, and the clipboard's image once it has one.
    QImage CopyByKey() {
        QGuiApplication::clipboard()->clear();
        input.Settle(50);
        input.Chord(XK_Control_L, XK_Shift_L, XK_c);
        EXPECT_TRUE(
            WorkUntil([] { return !QGuiApplication::clipboard()->image().isNull(); }, 3000));
        return QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    }
};

TEST_P(CopyPictureTest, TheClipboardHoldsExactlyThePixelsOnScreen) {
    const auto &[look, where] = GetParam();
    SetLook(look);
    FocusOn(where);
    QWidget *focus = QApplication::focusWidget();
    const QString status = form->Status();
    const int runs = form->SampleRuns();
    const QImage before = ScreenOfView();

    const QImage copied = CopyByKey();
    const QImage after = ScreenOfView();
    EXPECT_EQ(copied.size(), form->SetupGL()->size() * form->SetupGL()->devicePixelRatio());
    EXPECT_EQ(DifferentPixels(copied, after), 0);
    EXPECT_EQ(DifferentPixels(after, before), 0) << "the copy drew another picture";
    EXPECT_EQ(QApplication::focusWidget(), focus);
    EXPECT_EQ(form->Status(), status);
    EXPECT_EQ(form->SampleRuns(), runs);
    EXPECT_EQ(form->menuBar()->activeAction(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(LooksAndFocus, CopyPictureTest,
                         ::testing::Combine(::testing::ValuesIn(Looks),
                                            ::testing::Values(Where::Formula, Where::Field,
                                                              Where::About)),
                         [](const ::testing::TestParamInfo<CopyCase> &param) {
                             return std::string(std::get<0>(param.param).Name) + "From" +
                                    WhereName(std::get<1>(param.param));
                         });

TEST_F(ViewKeysTest, AnotherProgramPastesThePictureAsOnScreen) {
    AltKey(XK_Right, 7); // a picture of its own, not the start's
    FocusOn(Where::Formula);
    QGuiApplication::clipboard()->clear();
    input.Chord(XK_Control_L, XK_Shift_L, XK_c);
    ASSERT_TRUE(WorkUntil([] { return !QGuiApplication::clipboard()->image().isNull(); }, 3000));
    const QImage onScreen = ScreenOfView();

    // Another client asks the program for the image while the program's loop serves the
    // request.
    auto asked = std::async(std::launch::async,
                            [] { return ConvertSelection("CLIPBOARD", "image/png", 10000); });
    ASSERT_TRUE(WorkUntil(
        [&] { return asked.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
        15000));
    const std::optional<std::string> png = asked.get();
    ASSERT_TRUE(png.has_value()) << "the program gave no picture";
    const QImage pasted = QImage::fromData(QByteArray::fromStdString(*png), "PNG")
                              .convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(pasted.isNull());
    EXPECT_EQ(DifferentPixels(pasted, onScreen), 0);
}

TEST_F(ViewKeysTest, CopyWithoutAContextLeavesTheClipboardAlone) {
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    form->SetupGL()->ReleaseContext(nullptr);
    auto *keys = form->findChild<TViewKeys *>();
    ASSERT_NE(keys, nullptr);
    EXPECT_FALSE(keys->CopyPicture());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
}

} // namespace
} // namespace morlaine::test
