// The window when the memory of the sampling or of a frame cannot be had: the status line
// says "Memoire insuffisante.", the view shows what it can, and the program goes on so that
// the next try, with the memory, draws. Each case in a fresh process (the memory once had is
// kept).
#include "render/render_probes.h"
#include "support/main_form_fixture.h"
#include "support/memory_refusal.h"

namespace morlaine::test {
namespace {

// Pixels of the view that are not the clear colour.
int DrawnPixels(const QImage &view) {
    int drawn = 0;
    for (int y = 0; y < view.height(); y += 4)
        for (int x = 0; x < view.width(); x += 4)
            drawn += (view.pixel(x, y) & 0xFFFFFFu) != 0 ? 1 : 0;
    return drawn;
}

// The window is made by each case, after what it refuses.
class MemoryWindow : public MainFormTest {
protected:
    void SetUp() override {}
    void TearDown() override {
        Grant();
        LimitArrayPath(true, true);
        MainFormTest::TearDown();
    }
    void MakeWindow() { MainFormTest::SetUp(); } // NOLINT(bugprone-parent-virtual-call)
    // Enter in a segment field: a new sampling and a new frame.
    void Resample(const char *field, const QString &value) {
        TypeInto(Field(field), value);
        QTest::keyClick(Field(field), Qt::Key_Return);
        QApplication::processEvents();
    }
};

TEST_F(MemoryWindow, AFirstSamplingWithoutMemoryIsSaidAndTheNextOneDraws) {
    RefuseOnly(cpu::MemoryUse::SamplerJob);
    ASSERT_NO_FATAL_FAILURE(MakeWindow());
    EXPECT_TRUE(form->LacksMemory());
    EXPECT_EQ(form->SampleRuns(), 0);
    EXPECT_EQ(form->Status(), QStringLiteral("Memoire insuffisante."));
    EXPECT_EQ(Plot().HeightsGeneration, 0u);

    Grant();
    Resample("XnbrSegs", QStringLiteral("60"));
    EXPECT_FALSE(form->LacksMemory());
    EXPECT_GE(form->SampleRuns(), 1);
    EXPECT_EQ(form->Status(), QStringLiteral("OK."));
    EXPECT_GT(DrawnPixels(GrabView()), 0);
}

TEST_F(MemoryWindow, AFrameWithoutMemoryClearsTheViewAndSaysSoAndTheNextFrameDraws) {
    ASSERT_NO_FATAL_FAILURE(MakeWindow());
    ASSERT_EQ(form->Status(), QStringLiteral("OK."));
    ASSERT_GT(DrawnPixels(GrabView()), 0);
    // No buffers, and no memory for the client arrays: a new surface cannot be drawn.
    LimitArrayPath(false, true);
    RefuseOnly(cpu::MemoryUse::ClientArrays);
    Resample("YnbrSegs", QStringLiteral("80"));
    const QImage refused = GrabView();
    EXPECT_EQ(form->Status(), QStringLiteral("Memoire insuffisante."));
    EXPECT_EQ(DrawnPixels(refused), 0);
    EXPECT_EQ(Plot().Ysegs, 80);
    EXPECT_FALSE(form->LacksMemory());

    // The same plot again, with the memory: drawn, and the sampling's status back.
    Grant();
    EXPECT_GT(DrawnPixels(GrabView()), 0);
    EXPECT_EQ(form->Status(), QStringLiteral("OK."));
    Resample("YnbrSegs", QStringLiteral("70"));
    EXPECT_EQ(form->Status(), QStringLiteral("OK."));
    EXPECT_GT(DrawnPixels(GrabView()), 0);
}

} // namespace
} // namespace morlaine::test
