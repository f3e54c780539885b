// Dragging the numeric fields up and down, with the real pointer.
#include "drag_fixture.h"

#include <QMouseEvent>

#include <cmath>

namespace morlaine {
namespace {

using testing_support::DragFixture;
using testing_support::PointerTo;

double ValueOf(const PlotState &p, NumericField field) {
    switch (field) {
    case NumericField::XminEdit:
        return p.Xmin;
    case NumericField::XmaxEdit:
        return p.Xmax;
    case NumericField::YminEdit:
        return p.Ymin;
    case NumericField::YmaxEdit:
        return p.Ymax;
    case NumericField::ZminEdit:
        return p.Zmin;
    case NumericField::ZmaxEdit:
        return p.Zmax;
    case NumericField::ZscaleEdit:
        return p.Zscale;
    case NumericField::XnbrSegs:
        return p.Xsegs;
    case NumericField::YnbrSegs:
        return p.Ysegs;
    case NumericField::UEdit:
        return p.ParamU;
    case NumericField::VEdit:
        return p.ParamV;
    case NumericField::WEdit:
        return p.ParamW;
    case NumericField::TEdit:
        return p.ParamT;
    case NumericField::AEdit:
        return p.ParamA;
    case NumericField::BEdit:
        return p.ParamB;
    case NumericField::CEdit:
        return p.ParamC;
    case NumericField::DEdit:
        return p.ParamD;
    }
    return NAN;
}

// Formula variable of a parameter field, or -1.
int32_t SlotOf(const PlotState &p, NumericField field) {
    switch (field) {
    case NumericField::TEdit:
        return SlotT;
    case NumericField::UEdit:
        return SlotU;
    case NumericField::VEdit:
        return SlotV;
    case NumericField::WEdit:
        return SlotW;
    case NumericField::AEdit:
        return p.VarA;
    case NumericField::BEdit:
        return p.VarB;
    case NumericField::CEdit:
        return p.VarC;
    case NumericField::DEdit:
        return p.VarD;
    default:
        return -1;
    }
}

struct ScrubStep {
    int32_t Dy;       // total vertical travel, down positive
    double Value;     // value stored in the plot state
    const char *Text; // text of the field
};

struct ScrubCase {
    const char *Name;
    NumericField Field;
    Qt::MouseButton Button;
    void (*Prepare)(PlotState &plot); // before the fields are filled; may be null
    const char *StartText;            // replaces the field's text when not null
    double StartValue;
    std::vector<ScrubStep> Steps;
};

const ScrubCase ScrubCases[] = {
    {"UTenthPerHundredPixels",
     NumericField::UEdit,
     Qt::LeftButton,
     nullptr,
     nullptr,
     5,
     {{-100, 5.5, "     5.500"}, {100, 4.5, "     4.500"}, {0, 5, "     5.000"}}},
    {"TFromZeroByItsUnit",
     NumericField::TEdit,
     Qt::LeftButton,
     nullptr,
     nullptr,
     0,
     {{-1000, 1, "     1.000"}}},
    {"DUsesItsRegisteredSlot",
     NumericField::DEdit,
     Qt::LeftButton,
     nullptr,
     nullptr,
     0,
     {{-1000, 1, "     1.000"}, {500, -0.5, "    -0.500"}}},
    {"XminStepsBackATenthOfXmax",
     NumericField::XminEdit,
     Qt::LeftButton,
     nullptr,
     nullptr,
     -10,
     {{-100, -9, "    -9.000"}, {-2000, 10, "    10.000"}, {-2100, 9, "     9.000"}}},
    {"XmaxStepsForwardATenthOfXmin",
     NumericField::XmaxEdit,
     Qt::LeftButton,
     nullptr,
     nullptr,
     10,
     {{2000, -10, "   -10.000"}, {2100, -9, "    -9.000"}}},
    {"XminMeetsAZeroXmax",
     NumericField::XminEdit,
     Qt::LeftButton,
     [](PlotState &p) { p.Xmax = 0; },
     nullptr,
     -10,
     {{-1100, 0, "     0.000"}}},
    {"YminStepsBackATenthOfYmax",
     NumericField::YminEdit,
     Qt::LeftButton,
     nullptr,
     nullptr,
     -10,
     {{-2100, 9, "     9.000"}}},
    {"ZminStepsBackAHundredthOfZmax",
     NumericField::ZminEdit,
     Qt::LeftButton,
     nullptr,
     nullptr,
     -10,
     {{-2100, 9.9, "     9.900"}}},
    {"ZmaxStepsForwardAHundredthOfZmin",
     NumericField::ZmaxEdit,
     Qt::LeftButton,
     nullptr,
     nullptr,
     10,
     {{2100, -9.9, "    -9.900"}}},
    {"ZscaleStopsAtZero",
     NumericField::ZscaleEdit,
     Qt::LeftButton,
     nullptr,
     nullptr,
     1,
     {{1000, 0, "     0.000"}, {1500, 0, "     0.000"}, {-400, 1.4, "     1.400"}}},
    {"XnbrSegsRoundsAndClamps",
     NumericField::XnbrSegs,
     Qt::LeftButton,
     nullptr,
     nullptr,
     100,
     {{1, 100, "       100"},
      {6, 99, "        99"},
      {5, 100, "       100"}, // 99.5: the half goes to the even neighbour
      {15, 98, "        98"}, // 98.5 likewise
      {5000, 10, "        10"},
      {-100000, 1023, "      1023"}}},
    {"YnbrSegsClampsToo",
     NumericField::YnbrSegs,
     Qt::LeftButton,
     nullptr,
     nullptr,
     100,
     {{950, 10, "        10"}}},
    {"RefusedTextStartsFromOne",
     NumericField::VEdit,
     Qt::LeftButton,
     nullptr,
     "abc",
     1,
     {{1000, 0, "     0.000"}, {-1000, 2, "     2.000"}}},
    {"UnconfirmedTextIsTheStart",
     NumericField::AEdit,
     Qt::LeftButton,
     nullptr,
     "  -4",
     -4,
     {{-250, -3, "    -3.000"}}},
    // On a half the 80-bit product decides the third decimal shown: 0.1 - 0.0085 lands
    // just above 0.0915, 0.1 + 0.0085 on the double just below 0.1085.
    {"HalvesRoundAsTheExtendedProductFalls",
     NumericField::TEdit,
     Qt::LeftButton,
     nullptr,
     "0.1",
     0.1,
     {{85, 0.091500000000000012, "     0.092"}, {-85, 0.1085, "     0.108"}}},
    {"RightButtonScrubs",
     NumericField::WEdit,
     Qt::RightButton,
     nullptr,
     nullptr,
     1,
     {{-100, 1.1, "     1.100"}}},
    {"MiddleButtonScrubs",
     NumericField::YmaxEdit,
     Qt::MiddleButton,
     nullptr,
     nullptr,
     10,
     {{100, 9, "     9.000"}}},
};

std::string ScrubCaseName(const ::testing::TestParamInfo<ScrubCase> &param) {
    return param.param.Name;
}

class ScrubTable : public DragFixture, public ::testing::WithParamInterface<ScrubCase> {};

TEST_P(ScrubTable, FollowsTheVerticalTravel) {
    const ScrubCase &c = GetParam();
    if (c.Prepare != nullptr) {
        c.Prepare(*Plot);
        RefreshFields();
    }
    QLineEdit *edit = Edit(c.Field);
    if (c.StartText != nullptr) {
        edit->setText(c.StartText);
    }
    PointerTo(400, 500);
    Drags.EditMouseDown(edit, c.Button);
    ASSERT_TRUE(Warp.Active);
    EXPECT_EQ(QWidget::mouseGrabber(), edit);
    EXPECT_EQ(Drags.ScrubStartValue, c.StartValue);
    EXPECT_EQ(Plot->ScrubIsCount,
              c.Field == NumericField::XnbrSegs || c.Field == NumericField::YnbrSegs);

    const int32_t slot = SlotOf(*Plot, c.Field);
    for (const ScrubStep &step : c.Steps) {
        SCOPED_TRACE("dy " + std::to_string(step.Dy));
        FieldTravel(c.Field, step.Dy);
        EXPECT_EQ(ValueOf(*Plot, c.Field), step.Value);
        EXPECT_EQ(edit->text().toStdString(), step.Text);
        if (slot >= 0) {
            EXPECT_EQ(VariableValue(slot), step.Value);
        }
    }
    Drags.EditMouseUp(c.Button);
    EXPECT_FALSE(Warp.Active);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScrubTable, ::testing::ValuesIn(ScrubCases), ScrubCaseName);

class ScrubTest : public DragFixture {
protected:
    QLineEdit *U() const { return Edit(NumericField::UEdit); }
    void Press(QWidget *w, int x = 400, int y = 500) {
        PointerTo(x, y);
        Drags.EditMouseDown(w, Qt::LeftButton);
    }
};

TEST_F(ScrubTest, DynamicChangeResamplesOnEveryMoveAfterTheRepaint) {
    Press(U());
    FieldTravel(NumericField::UEdit, -10);
    FieldTravel(NumericField::UEdit, -20);
    Drags.EditMouseUp(Qt::LeftButton);
    EXPECT_EQ(Host.Calls, (std::vector<std::string>{
                              "SetFieldText", "RepaintField", "ComputeSurface", "SetFieldText",
                              "RepaintField", "ComputeSurface", "ComputeSurface"}));
}

TEST_F(ScrubTest, WithoutDynamicChangeOnlyTheReleaseResamples) {
    Plot->DynamicChange = false;
    Press(U());
    FieldTravel(NumericField::UEdit, -100);
    EXPECT_EQ(U()->text(), "     5.500");
    FieldTravel(NumericField::UEdit, -200);
    EXPECT_EQ(U()->text(), "     6.000");
    EXPECT_EQ(Host.Count("ComputeSurface"), 0);
    EXPECT_EQ(Host.Count("RepaintField"), 0);
    Drags.EditMouseUp(Qt::LeftButton);
    EXPECT_EQ(Host.Count("ComputeSurface"), 1);
    EXPECT_EQ(Plot->ParamU, 6.0);
}

TEST_F(ScrubTest, ClickWithoutMoveResamplesOnce) {
    Press(U());
    Drags.EditMouseUp(Qt::LeftButton);
    EXPECT_EQ(Host.Calls, (std::vector<std::string>{"ComputeSurface"}));
    EXPECT_EQ(Plot->ParamU, 5.0);
    EXPECT_FALSE(Warp.Active);
}

TEST_F(ScrubTest, MovesWithoutADragChangeNothing) {
    PointerTo(400, 500);
    Drags.EditMouseMove(U());
    PointerTo(400, 400);
    Drags.EditMouseMove(U());
    EXPECT_TRUE(Host.Calls.empty());
    EXPECT_EQ(Plot->ParamU, 5.0);
}

TEST_F(ScrubTest, OnlyNumericFieldsStartADrag) {
    Press(View);
    EXPECT_FALSE(Warp.Active);
    Drags.EditMouseDown(U(), Qt::BackButton);
    EXPECT_FALSE(Warp.Active);
}

TEST_F(ScrubTest, StaleMovesAreNotResampledSidewaysMovesAre) {
    Press(U());
    PointerTo(400, 480);
    for (int i = 0; i < 20; ++i) {
        Drags.EditMouseMove(U());
    }
    EXPECT_EQ(Host.Count("ComputeSurface"), 1);
    U()->setText("typed");
    PointerTo(600, 480); // sideways: the same value, written and resampled again
    Drags.EditMouseMove(U());
    EXPECT_EQ(Host.Count("ComputeSurface"), 2);
    EXPECT_EQ(U()->text(), "     5.100");
    EXPECT_EQ(Plot->ParamU, 5.1);
}

TEST_F(ScrubTest, QueuedMovesOfTheFieldAreDropped) {
    int delivered = 0;
    struct Counter : QObject {
        int *Count;
        explicit Counter(int *count) : Count(count) {}
        bool eventFilter(QObject *, QEvent *event) override {
            *Count += event->type() == QEvent::MouseMove ? 1 : 0;
            return false;
        }
    } counter(&delivered);
    U()->installEventFilter(&counter);
    Press(U());
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::postEvent(U(),
                                    new QMouseEvent(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5),
                                                    Qt::NoButton, Qt::LeftButton, Qt::NoModifier));
    }
    PointerTo(400, 490);
    Drags.EditMouseMove(U());
    QCoreApplication::sendPostedEvents(U(), QEvent::MouseMove);
    EXPECT_EQ(delivered, 0);
    U()->removeEventFilter(&counter);
}

TEST_F(ScrubTest, FieldDragDuringAViewDragRestartsTracking) {
    PointerTo(300, 300);
    Drags.SetupGLMouseDown(View, Qt::LeftButton);
    ViewTravel(100, 0);
    Drags.EditMouseDown(U(), Qt::LeftButton);
    EXPECT_EQ(Warp.CaptureWnd, U());
    EXPECT_EQ(Warp.StartPos.X, 400);
    FieldTravel(NumericField::UEdit, -100);
    EXPECT_EQ(Plot->ParamU, 5.5);
    EXPECT_EQ(Plot->ViewRotZ, 25.0);
}

TEST(NumericFieldNames, NameTheWindowsFieldsBothWays) {
    for (int i = 0; i < NumericFieldCount; ++i) {
        const auto field = static_cast<NumericField>(i);
        NumericField back{};
        ASSERT_TRUE(NumericFieldByName(NumericFieldName(field), back));
        EXPECT_EQ(back, field);
    }
    EXPECT_EQ(NumericFieldName(NumericField::XnbrSegs), "XnbrSegs");
    EXPECT_EQ(NumericFieldName(NumericField::TEdit), "TEdit");
    NumericField none{};
    EXPECT_FALSE(NumericFieldByName("Formula", none));
}

} // namespace
} // namespace morlaine
