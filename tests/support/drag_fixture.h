// Shared fixture of the pointer interaction tests: a shown window with a view and the
// seventeen numeric fields, a plot state at its start-up defaults, the tracker, the drag
// handlers, and a host that records what the handlers ask of the window. The pointer is the
// real one of the X server, moved with QCursor::setPos.
#pragma once

#include "engine/eval.h"
#include "fields/field_table.h"
#include "input/drag_handlers.h"
#include "input/mouse_warp.h"
#include "platform/pointer.h"
#include "plot/plot_state.h"

#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace morlaine::test {

// Records the calls in order. Fields[i] is the widget of FieldTable's row i.
class FakeHost : public TDragHost {
public:
    std::vector<std::string> Calls;
    std::array<QWidget *, FieldTable.size()> Fields{};
    std::function<void()> OnComputeSurface;
    std::function<void()> OnRedraw;

    virtual ~FakeHost() = default;

    void SetupCamera() override { Calls.push_back("SetupCamera"); }
    void Redraw() override {
        Calls.push_back("Redraw");
        if (OnRedraw) {
            OnRedraw();
        }
    }
    void ComputeSurface() override {
        Calls.push_back("ComputeSurface");
        if (OnComputeSurface) {
            OnComputeSurface();
        }
    }
    const FieldRow *FieldOf(const QWidget *widget) const override {
        for (size_t i = 0; i < Fields.size(); ++i) {
            if (widget != nullptr && Fields[i] == widget) {
                return &FieldTable[i];
            }
        }
        return nullptr;
    }
    std::string FieldText(const QWidget *field) const override {
        return static_cast<const QLineEdit *>(field)->text().toStdString();
    }
    void SetFieldText(QWidget *field, const std::string &text) override {
        Calls.push_back("SetFieldText");
        static_cast<QLineEdit *>(field)->setText(QString::fromStdString(text));
    }
    void RepaintField(QWidget *field) override {
        Calls.push_back("RepaintField");
        field->repaint();
    }
    int Count(const std::string &name) const {
        int n = 0;
        for (const auto &call : Calls) {
            n += call == name ? 1 : 0;
        }
        return n;
    }
};

inline QPoint PointerNow() {
    return QCursor::pos();
}

// Moves the real pointer and checks that the X server has it there.
inline void PointerTo(int x, int y) {
    QCursor::setPos(x, y);
    ASSERT_EQ(QCursor::pos(), QPoint(x, y));
}

class DragFixture : public ::testing::Test {
protected:
    std::unique_ptr<PlotState> Plot = std::make_unique<PlotState>();
    TMouseWarp Warp{};
    FakeHost Host;
    TDragHandlers Drags{*Plot, Warp, Host};
    std::unique_ptr<QWidget> Window;
    QWidget *View = nullptr;
    std::array<QLineEdit *, FieldTable.size()> Edits{};
    int ScreenW = 0;
    int ScreenH = 0;

    void SetUp() override {
        StartEngine();
        SetupPlotDefaults(*Plot);
        Plot->DynamicChange = true;

        Window = std::make_unique<QWidget>();
        Window->setGeometry(20, 20, 900, 700);
        View = new QWidget(Window.get());
        View->setGeometry(0, 0, 600, 700);
        View->setMouseTracking(true);
        for (size_t i = 0; i < Edits.size(); ++i) {
            auto *edit = new QLineEdit(Window.get());
            edit->setGeometry(620, 10 + 38 * static_cast<int>(i), 100, 24);
            edit->setMouseTracking(true);
            Edits[i] = edit;
            Host.Fields[i] = edit;
        }
        RefreshFields();
        Window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));

        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        ScreenW = screen.width();
        ScreenH = screen.height();
        Warp.Init();
    }

    void TearDown() override {
        Warp.Stop();
        Window.reset();
        QCoreApplication::processEvents();
    }

    // The field widget of a row of FieldTable, by the row's name.
    QLineEdit *Edit(std::string_view name) const {
        const FieldRow *row = FindField(name);
        EXPECT_NE(row, nullptr) << name;
        return row != nullptr ? Edits[static_cast<size_t>(row - FieldTable.data())] : nullptr;
    }

    // Every field's text from the plot state, in the program's own number text.
    void RefreshFields() {
        for (size_t i = 0; i < Edits.size(); ++i) {
            Edits[i]->setText(QString::fromStdString(FieldText(FieldTable[i], *Plot)));
        }
    }

    // Moves the real pointer so that the tracker's travel becomes (tx, ty), calling move()
    // after every step. A target beyond the screen is reached by leaving the pointer on the
    // edge it runs into and letting the tracker wrap it, as a user's hand would.
    void TravelTo(int32_t tx, int32_t ty, const std::function<void()> &move) {
        for (int guard = 0; guard < 10000; ++guard) {
            const int x = tx - Warp.OffsetX + Warp.StartPos.X;
            const int y = ty - Warp.OffsetY + Warp.StartPos.Y;
            const bool inside = x >= 1 && x <= ScreenW - 2 && y >= 1 && y <= ScreenH - 2;
            PointerTo(std::clamp(x, 0, ScreenW - 1), std::clamp(y, 0, ScreenH - 1));
            move();
            if (inside) {
                return;
            }
        }
        FAIL() << "travel not reached";
    }

    // Presses a button on the widget where the real pointer is now, as the window system
    // reports a press: at the pointer's position in the widget's pixels.
    void PressView(Qt::MouseButton button) {
        Drags.MouseDown(DragKind::View, View, button, PressPoint());
    }
    void PressField(QWidget *field, Qt::MouseButton button) {
        Drags.MouseDown(DragKind::Field, field, button, PressPoint());
    }
    static TMouseWarp::Point PressPoint() {
        TMouseWarp::Point at;
        EXPECT_TRUE(platform::PointerPosition(at.X, at.Y));
        return at;
    }

    void ViewTravel(int32_t tx, int32_t ty) {
        TravelTo(tx, ty, [this] { Drags.MouseMove(DragKind::View, View); });
    }
    void FieldTravel(std::string_view field, int32_t ty) {
        QLineEdit *edit = Edit(field);
        TravelTo(0, ty, [this, edit] { Drags.MouseMove(DragKind::Field, edit); });
    }
};

} // namespace morlaine::test
