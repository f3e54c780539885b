// Shared fixture of the main window tests: a fresh engine and a shown, active main window
// built exactly as the program builds it (layout, view, context, create handler).
#pragma once

#include "engine/eval.h"
#include "fields/field_table.h"
#include "glview/setup_gl.h"
#include "ui/formula_box.h"
#include "ui/labeled_edit.h"
#include "ui/main_form.h"
#include "ui/speed_button.h"
#include "ui/status_line.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace morlaine::test {

class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        StartEngine();
        form = std::make_unique<TMainForm>();
        form->resize(1000, 700);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        QApplication::processEvents();
    }
    void TearDown() override { form.reset(); }

    // Presses a button on a widget with the real pointer over the press point, moves the
    // real pointer by (dx, dy) and delivers the move, then releases. The events enter at
    // the window, as the window system's do, so that the toolkit's own handling of each
    // button (context menus, for one) takes part.
    static void Drag(QWidget *widget, Qt::MouseButton button, int dx, int dy) {
        QWindow *window = widget->window()->windowHandle();
        const QPoint local = widget->mapTo(widget->window(), widget->rect().center());
        const QPoint global = widget->mapToGlobal(widget->rect().center());
        const QPoint by(dx, dy);
        QCursor::setPos(global);
        QTest::mousePress(window, button, Qt::NoModifier, local);
        QApplication::processEvents();
        QCursor::setPos(global + by);
        QTest::mouseMove(window, local + by);
        QApplication::processEvents();
        QTest::mouseRelease(window, button, Qt::NoModifier, local + by);
        QApplication::processEvents();
    }

    TLabeledEdit *Field(const char *name) const {
        TLabeledEdit *field = form->Field(name);
        EXPECT_NE(field, nullptr) << name;
        return field;
    }
    TSpeedButton *Button(const char *name) const {
        TSpeedButton *button = form->Button(name);
        EXPECT_NE(button, nullptr) << name;
        return button;
    }
    TFormulaBox *Formula() const { return form->Formula(); }
    PlotState &Plot() const { return form->Plot(); }

    // Puts the focus into a control as a click would, and waits until it has it.
    static void Focus(QWidget *control) {
        control->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
    }
    // Replaces a field's whole text by typing.
    static void TypeInto(QLineEdit *field, const QString &text) {
        Focus(field);
        field->selectAll();
        if (text.isEmpty())
            QTest::keyClick(field, Qt::Key_Delete);
        else
            QTest::keyClicks(field, text);
    }
    // Replaces the formula box's whole text by typing.
    void TypeFormula(const QString &text) const {
        Focus(Formula());
        Formula()->selectAll();
        if (text.isEmpty())
            QTest::keyClick(Formula(), Qt::Key_Delete);
        else
            QTest::keyClicks(Formula(), text);
    }

    // What the view shows now, as the screen has it.
    QImage GrabView() const {
        QApplication::processEvents();
        form->SetupGL()->Redraw();
        return QGuiApplication::primaryScreen()->grabWindow(form->SetupGL()->winId()).toImage();
    }

    std::unique_ptr<TMainForm> form;
};

inline std::string Str(const QString &text) {
    return text.toStdString();
}

} // namespace morlaine::test
