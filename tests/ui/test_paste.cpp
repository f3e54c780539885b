// Text coming into the text controls from the window system's clipboards and from drops:
// every way in, with the clipboard empty, holding text, holding only an image, or with its
// owner gone. The program stays alive; the formula box takes plain text up to its limit,
// line breaks included, and nothing else; the read-only About memo never changes. The
// clipboards are owned by another X client (support/selection_owner.h), as they are on a
// desktop.
#include "ui/about_dialog.h"
// After the program's headers: Xlib's macros would clash with their names.
#include "support/real_input_window.h"
#include "support/selection_owner.h"

#include <QBuffer>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTimer>

#include <X11/keysym.h>

namespace morlaine::test {
namespace {

enum class Way { CtrlV, ShiftInsert, MiddleClick, ContextMenu, Drop };
enum class Clip { Empty, Text, LongText, ImageOnly, OwnerGone };
enum class Into { Formula, Field, Memo };

const char *const kWayNames[] = {"CtrlV", "ShiftInsert", "MiddleClick", "ContextMenu", "Drop"};
const char *const kClipNames[] = {"Empty", "Text", "LongText", "ImageOnly", "OwnerGone"};
const char *const kIntoNames[] = {"Formula", "Field", "Memo"};

const QString kText = QStringLiteral("+x*y\n+1");

QString LongText() {
    return QString(300, QLatin1Char('1'));
}

using PasteCase = std::tuple<Way, Clip, Into>;

class PasteTest : public RealInputWindowParamTest<PasteCase> {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(RealInputWindowParamTest<PasteCase>::SetUp()); }
    void TearDown() override {
        owner.reset();
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        RealInputWindowParamTest<PasteCase>::TearDown();
    }

    // The selection the way reads: the primary selection for a middle click, the clipboard
    // otherwise.
    std::string Selection() const {
        return std::get<0>(GetParam()) == Way::MiddleClick ? "PRIMARY" : "CLIPBOARD";
    }

    // Another client takes the selection with the given data, and keeps serving it until it
    // quits.
    void Own(const QByteArray &data, const char *type) {
        owner = std::make_unique<SelectionServer>(SelectionNames{Selection()},
                                                  SelectionContent{type, data.toStdString()});
        ASSERT_TRUE(owner->Holding());
        QTest::qWait(100); // until the program has heard of the new owner
    }

    void PrepareClipboard(Clip clip) {
        switch (clip) {
        case Clip::Empty:
            break;
        case Clip::Text:
            Own(kText.toUtf8(), "UTF8_STRING");
            break;
        case Clip::LongText:
            Own(LongText().toUtf8(), "UTF8_STRING");
            break;
        case Clip::ImageOnly: {
            QImage image(8, 8, QImage::Format_RGB32);
            image.fill(Qt::red);
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            Own(png, "image/png");
            break;
        }
        case Clip::OwnerGone:
            Own(kText.toUtf8(), "UTF8_STRING");
            owner.reset();
            QTest::qWait(100);
            break;
        }
    }

    // The mime data a drop carries for the clipboard state.
    std::unique_ptr<QMimeData> DropData(Clip clip) const {
        auto data = std::make_unique<QMimeData>();
        if (clip == Clip::Text || clip == Clip::OwnerGone)
            data->setText(kText);
        else if (clip == Clip::LongText)
            data->setText(LongText());
        else if (clip == Clip::ImageOnly)
            data->setImageData(QImage(8, 8, QImage::Format_RGB32));
        return data;
    }

    QWidget *Control(Into into) {
        switch (into) {
        case Into::Formula:
            return Formula();
        case Into::Field:
            return Field("UEdit");
        case Into::Memo:
            form->HelpAbout(nullptr);
            EXPECT_TRUE(QTest::qWaitForWindowExposed(form->AboutDialog()));
            return form->AboutDialog()->Memo1();
        }
        return nullptr;
    }
    static QString TextOf(QWidget *control) {
        if (auto *edit = qobject_cast<QPlainTextEdit *>(control))
            return edit->toPlainText();
        return static_cast<QLineEdit *>(control)->text();
    }
    // The caret at the end of the text, the focus in the control.
    static void CaretAtEnd(QWidget *control) {
        control->activateWindow();
        Focus(control);
        if (auto *edit = qobject_cast<QPlainTextEdit *>(control))
            edit->moveCursor(QTextCursor::End);
        else
            static_cast<QLineEdit *>(control)->end(false);
        QApplication::processEvents();
    }
    // Where the caret is, on the screen.
    static QPoint CaretOnScreen(QWidget *control) {
        if (auto *edit = qobject_cast<QPlainTextEdit *>(control))
            return edit->viewport()->mapToGlobal(edit->cursorRect().center());
        auto *line = static_cast<QLineEdit *>(control);
        return line->mapToGlobal(line->rect().center());
    }

    void Paste(Way way, Clip clip, QWidget *control) {
        switch (way) {
        case Way::CtrlV:
            input.Chord(XK_Control_L, XK_v);
            break;
        case Way::ShiftInsert:
            input.Chord(XK_Shift_L, XK_Insert);
            break;
        case Way::MiddleClick: {
            const QPoint at = CaretOnScreen(control);
            input.MoveTo(at.x(), at.y());
            input.Settle(50);
            input.Press(2);
            input.Release(2);
            break;
        }
        case Way::ContextMenu: {
            // The menu runs a loop of its own: its Paste entry is chosen from inside it.
            QTimer pick;
            QObject::connect(&pick, &QTimer::timeout, [&] {
                auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                if (menu == nullptr)
                    return;
                for (QAction *action : menu->actions()) {
                    if (action->text()
                            .remove(QLatin1Char('&'))
                            .startsWith(QStringLiteral("Paste")) &&
                        action->isEnabled()) {
                        action->trigger();
                        pasteChosen = true;
                    }
                }
                menu->close();
                pick.stop();
            });
            pick.start(20);
            const QPoint at = CaretOnScreen(control);
            input.MoveTo(at.x(), at.y());
            input.Settle(50);
            input.Press(3);
            input.Release(3);
            input.Settle(500);
            pick.stop();
            break;
        }
        case Way::Drop: {
            QWidget *target = control;
            if (auto *edit = qobject_cast<QPlainTextEdit *>(control))
                target = edit->viewport();
            const std::unique_ptr<QMimeData> data = DropData(clip);
            const QPointF at = QPointF(target->rect().center());
            QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, data.get(), Qt::LeftButton,
                                  Qt::NoModifier);
            QApplication::sendEvent(target, &enter);
            QDragMoveEvent move(at.toPoint(), Qt::CopyAction, data.get(), Qt::LeftButton,
                                Qt::NoModifier);
            QApplication::sendEvent(target, &move);
            if (move.isAccepted()) {
                QDropEvent drop(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(target, &drop);
            }
            break;
        }
        }
        input.Settle(300);
    }

    std::unique_ptr<SelectionServer> owner;
    // A context menu's Paste entry was there, enabled, and chosen.
    bool pasteChosen = false;
};

TEST_P(PasteTest, TakesPlainTextAndNothingElse) {
    const auto [way, clip, into] = GetParam();
    QWidget *control = Control(into);
    ASSERT_NE(control, nullptr);
    const QString before = TextOf(control);
    const PlotState plotBefore = Plot();
    ASSERT_NO_FATAL_FAILURE(PrepareClipboard(clip));
    CaretAtEnd(control);
    Paste(way, clip, control);

    // Alive, and answering.
    ASSERT_TRUE(form->isVisible());
    QApplication::processEvents();

    const bool gives = clip == Clip::Text || clip == Clip::LongText ||
                       (way == Way::Drop && clip == Clip::OwnerGone);
    const QString after = TextOf(control);
    if (way == Way::ContextMenu) {
        // The menu offers Paste when there is text to paste into an editable box; a field's
        // right button drags its value and opens no menu.
        EXPECT_EQ(pasteChosen, gives && into == Into::Formula);
    }
    if (into == Into::Memo || !gives) {
        EXPECT_EQ(Str(after), Str(before));
    } else if (into == Into::Formula) {
        const QString given = clip == Clip::LongText ? LongText() : kText;
        // Appended at the caret, line breaks kept, cut at the box's limit.
        EXPECT_EQ(Str(after), Str((before + given).left(MaxFormulaLength)));
    } else if (way != Way::MiddleClick && way != Way::ContextMenu && way != Way::Drop) {
        // A field takes the text as a one-line edit does; a middle click or a right
        // button drags the value instead of pasting, and a field takes no drops.
        EXPECT_NE(Str(after), Str(before));
    }
    // Only an exit compiles or stores: the plot is as it was.
    EXPECT_EQ(std::string(Plot().FormulaText.View()), std::string(plotBefore.FormulaText.View()));
}

std::string PasteName(const ::testing::TestParamInfo<PasteCase> &info) {
    const auto [way, clip, into] = info.param;
    return std::string(kIntoNames[static_cast<int>(into)]) + "_" +
           kWayNames[static_cast<int>(way)] + "_" + kClipNames[static_cast<int>(clip)];
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PasteTest,
    ::testing::Combine(::testing::Values(Way::CtrlV, Way::ShiftInsert, Way::MiddleClick,
                                         Way::ContextMenu, Way::Drop),
                       ::testing::Values(Clip::Empty, Clip::Text, Clip::LongText, Clip::ImageOnly,
                                         Clip::OwnerGone),
                       ::testing::Values(Into::Formula, Into::Field, Into::Memo)),
    PasteName);

} // namespace
} // namespace morlaine::test
