// The per-point rules of a frame and the call stream the program sends on the smallest grids: the
// rules as the reference renderer writes them, and the program's stream against the same
// expected values.
#include "render/frame_arrays.h"
#include "support/frame_calls.h"
#include "support/reference_renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace morlaine {
namespace {

// Used as a height and, widened to double, as a clamp bound. It compares false with everything,
// itself included, so tests that may meet it avoid exact equality on the value it spreads to.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// One recorded sink call. The floats hold the channels or coordinates of Color, Normal and Vertex,
// and primitive has meaning only for Begin. Calls without arguments keep the defaults, which lets
// the sink push them as a bare kind.
struct Call {
    enum Kind { Clear, ResetModelView, Color, Normal, Vertex, Begin, End } kind;
    float a = 0, b = 0, c = 0;
    Primitive primitive = Primitive::LineStrip;
};

// Stands in for the OpenGL sink and keeps every call in the order it was sent, so order and count
// can be tested as well as values. It checks nothing itself; Parse judges the nesting.
struct RecordingSink {
    std::vector<Call> calls;
    void Clear() { calls.push_back({Call::Clear}); }
    void ResetModelView() { calls.push_back({Call::ResetModelView}); }
    void Color(float r, float g, float b) { calls.push_back({Call::Color, r, g, b}); }
    void Normal(float x, float y, float z) { calls.push_back({Call::Normal, x, y, z}); }
    void Vertex(float x, float y, float z) { calls.push_back({Call::Vertex, x, y, z}); }
    void Begin(Primitive p) {
        Call c{Call::Begin};
        c.primitive = p;
        calls.push_back(c);
    }
    void End() { calls.push_back({Call::End}); }
};

struct Vec {
    float x, y, z;
};

// One emitted vertex with the colour and normal sent just before it (if any).
struct EmittedVertex {
    Vec position;
    // Empty when no such call came since the previous vertex. This differs from OpenGL, where the
    // current colour stays in force, and lets a test tell a colour that was sent from one that was
    // inherited.
    std::optional<Vec> colour, normal;
};

struct Block {
    Primitive primitive;
    std::vector<EmittedVertex> vertices;
};

// The frame as begin/end blocks; the calls before the first block are returned apart.
struct Frame {
    std::vector<Call> prologue;
    // The first entry's calls include the prologue too, since Parse copies those calls there and
    // does not move them.
    std::vector<std::pair<std::vector<Call>, Block>> blocks; // calls before each block
};

// Splits the flat call list with one piece of state, the open block. Inside a block, a colour or
// normal waits for the next vertex, which takes it; outside, calls gather in between until a block
// closes. Wrong nesting is reported through non-fatal expectations, so parsing goes on and the
// tests still receive a frame.
Frame Parse(const std::vector<Call> &calls) {
    Frame frame;
    std::vector<Call> between;
    std::optional<Block> open;
    std::optional<Vec> colour, normal;
    bool first = true;
    for (const Call &c : calls) {
        switch (c.kind) {
        case Call::Begin:
            EXPECT_FALSE(open) << "nested begin";
            if (first)
                frame.prologue = between;
            first = false;
            open = Block{c.primitive, {}};
            break;
        case Call::End:
            EXPECT_TRUE(open) << "end without begin";
            // The expectation above does not stop the function, so a stray End gets here with no
            // block to read.
            if (open)
                frame.blocks.emplace_back(between, *open);
            open.reset();
            // Cleared at End and not at Begin, because the block is stored together with the calls
            // before it only when it closes. Whatever comes next belongs to the following block.
            between.clear();
            break;
        case Call::Color:
        case Call::Normal:
        case Call::Vertex:
            if (open) {
                if (c.kind == Call::Color)
                    colour = Vec{c.a, c.b, c.c};
                else if (c.kind == Call::Normal)
                    normal = Vec{c.a, c.b, c.c};
                else {
                    open->vertices.push_back({{c.a, c.b, c.c}, colour, normal});
                    // Resetting both after each vertex is what makes a missing colour or normal
                    // visible: without it, one call would seem to accompany all later vertices.
                    colour.reset();
                    normal.reset();
                }
            } else {
                EXPECT_NE(c.kind, Call::Vertex) << "vertex outside begin/end";
                between.push_back(c);
            }
            break;
        default:
            EXPECT_FALSE(open) << "clear or matrix call inside begin/end";
            between.push_back(c);
        }
    }
    EXPECT_FALSE(open) << "frame ends inside begin/end";
    // With no Begin at all, the gathered calls have not been copied yet, as in a frame that only
    // clears. Calls after the last block of a frame that has blocks are dropped.
    if (first)
        frame.prologue = between;
    return frame;
}

// Holds a small plot that each test adjusts before drawing. The segment counts differ, 10 along x
// and 11 along y, so a mix-up of the axes changes the number of blocks or vertices.
class Renderer : public testing::Test {
protected:
    // A 10 x 11 grid over [0, 10] x [0, 11] (spacing 1), clamp -10..10, faces only, no
    // colours or normals.
    void SetUp() override {
        p.Xmin = 0, p.Xmax = 10, p.Ymin = 0, p.Ymax = 11;
        p.Zmin = -10, p.Zmax = 10, p.Zscale = 1;
        p.Xsegs = 10, p.Ysegs = 11;
        p.ShowFaces = true;
        p.ShowWires = false;
        p.ColourBands = false;
        p.Lighting = false;
    }
    // Covers the points of the current grid, one more than the segments on each axis. Set Xsegs
    // and Ysegs first, and write single heights afterwards, or this overwrites them.
    template <class F> void FillHeights(F f) {
        for (int i = 0; i <= p.Xsegs; ++i)
            for (int j = 0; j <= p.Ysegs; ++j)
                p.Heights[i][j] = static_cast<float>(f(i, j));
    }
    // Calls DrawStrips directly, so the choice by DrawMethod plays no part here;
    // FramesByDrawMethod tests that through SetupGLDraw.
    Frame Strips() {
        RecordingSink sink;
        DrawStrips(p, sink);
        return Parse(sink.calls);
    }
    Frame Cells() {
        RecordingSink sink;
        DrawCells(p, sink);
        return Parse(sink.calls);
    }
    // Where grid point (i, j) is drawn.
    Vec At(int i, int j) const {
        const reference::GridPoint g = reference::GridPointAt(p, i, j);
        return {g.x, g.y, g.z};
    }

    // The plot lives on the heap because it contains the whole height array. It must be declared
    // before the reference below, as members are initialised in declaration order.
    std::unique_ptr<PlotState> owner = std::make_unique<PlotState>();
    PlotState &p = *owner;
};

// Compares exactly, with no tolerance, so a position must be rounded just as the reference rounds
// it. A NaN coordinate would fail even against another NaN.
void ExpectSame(const Vec &actual, const Vec &expected) {
    EXPECT_EQ(actual.x, expected.x);
    EXPECT_EQ(actual.y, expected.y);
    EXPECT_EQ(actual.z, expected.z);
}

// The assertion protects the indexing below, but a failure leaves only this helper and the calling
// test goes on. White must be the third call even when the vertices bring their own colours.
void ExpectFrameStart(const std::vector<Call> &prologue) {
    ASSERT_GE(prologue.size(), 3u);
    EXPECT_EQ(prologue[0].kind, Call::Clear);
    EXPECT_EQ(prologue[1].kind, Call::ResetModelView);
    EXPECT_EQ(prologue[2].kind, Call::Color);
    EXPECT_EQ(prologue[2].a, 1.0f);
    EXPECT_EQ(prologue[2].b, 1.0f);
    EXPECT_EQ(prologue[2].c, 1.0f);
}

// ---------------------------------------------------------------------------------------
// Strips, cells, wires

TEST_F(Renderer, StripsRunOneQuadStripPerColumnPairAlternatingColumns) {
    FillHeights([](int i, int j) { return i + 0.25 * j; });
    const Frame f = Strips();
    ExpectFrameStart(f.prologue);
    ASSERT_EQ(f.blocks.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        const Block &b = f.blocks[i].second;
        EXPECT_EQ(b.primitive, Primitive::QuadStrip);
        // Two columns of 12 points each: 11 segments along y have 12 points.
        ASSERT_EQ(b.vertices.size(), 24u);
        for (int k = 0; k < 24; ++k) {
            // The remainder picks the column and the quotient the row: in strip 4, vertex 5 is
            // point (5, 2).
            ExpectSame(b.vertices[k].position, At(i + k % 2, k / 2));
            EXPECT_FALSE(b.vertices[k].colour);
            EXPECT_FALSE(b.vertices[k].normal);
        }
    }
}

// Thirteen segments give steps that binary fractions cannot hold exactly, so adding up a step, or
// working in float, could end in another last bit. The exact comparison demands that each position
// come from its own index, in double, with one rounding to float at the end.
TEST_F(Renderer, GridPositionsFollowTheRangesInDoubleRoundedOnce) {
    p.Xmin = -1, p.Xmax = 1, p.Ymin = 0.1, p.Ymax = 0.7;
    p.Xsegs = 13, p.Ysegs = 13;
    const Frame f = Strips();
    ASSERT_EQ(f.blocks.size(), 13u);
    for (int i = 0; i < 13; ++i)
        for (int k = 0; k < 28; ++k) {
            const Vec v = f.blocks[i].second.vertices[k].position;
            const int gi = i + k % 2, gj = k / 2;
            // The range is multiplied by the index before dividing, which matters for the last
            // bit. At index 13 this is -1 + 26 / 13, exactly the far bound 1.
            EXPECT_EQ(v.x, static_cast<float>(-1 + (2.0 * gi) / 13));
            EXPECT_EQ(v.y, static_cast<float>(0.1 + ((0.7 - 0.1) * gj) / 13));
        }
}

TEST_F(Renderer, CellsComeInColumnMajorOrderAsTwoTriangleStrips) {
    const Frame f = Cells();
    ExpectFrameStart(f.prologue);
    ASSERT_EQ(f.blocks.size(), 110u);
    // Block n and the cell (i, j) it draws.
    const int expected[][3] = {{0, 0, 0},  {1, 0, 1},  {10, 0, 10}, {11, 1, 0},
                               {12, 1, 1}, {57, 5, 2}, {109, 9, 10}};
    // Cells run along y first, so n = 11 i + j: block 57 is 5 * 11 + 2, cell (5, 2).
    for (const auto &[n, i, j] : expected) {
        const Block &b = f.blocks[n].second;
        EXPECT_EQ(b.primitive, Primitive::TriangleStrip);
        ASSERT_EQ(b.vertices.size(), 4u);
        // The order of a cell's vertices depends on its diagonal, so the cell is recognised by its
        // lowest x and y, which are the same for both orders.
        float minX = 1e9f, minY = 1e9f;
        for (const auto &v : b.vertices) {
            minX = std::min(minX, v.position.x);
            minY = std::min(minY, v.position.y);
        }
        EXPECT_EQ(minX, At(i, 0).x) << "cell " << n;
        EXPECT_EQ(minY, At(0, j).y) << "cell " << n;
    }
}

// The split of one cell by its corner heights A (0,0), B (1,0), C (1,1), D (0,1).
struct SplitCase {
    // Becomes the suffix of the test's name, so it must be unique in the suite and use only
    // letters, digits and underscores.
    const char *name;
    float a, b, c, d;
    double zmin;
    bool firstOrder; // B C A D, else C D B A
};

// Renderer is already a testing::Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class CellSplit : public Renderer, public testing::WithParamInterface<SplitCase> {};

// In a four-vertex strip the two triangles share the edge between the second and third vertices. B
// C A D therefore cuts along AC, and C D B A along BD.
TEST_P(CellSplit, ShorterDiagonalTiesToBDNaNToAC) {
    const SplitCase &k = GetParam();
    p.Zmin = k.zmin;
    p.Heights[0][0] = k.a, p.Heights[1][0] = k.b, p.Heights[1][1] = k.c, p.Heights[0][1] = k.d;
    // Cell (0, 0), the first drawn.
    const Frame f = Cells();
    ASSERT_EQ(f.blocks.size(), 110u);
    const auto &v = f.blocks[0].second.vertices;
    ASSERT_EQ(v.size(), 4u);
    const int order[2][4][2] = {{{1, 0}, {1, 1}, {0, 0}, {0, 1}}, {{1, 1}, {0, 1}, {1, 0}, {0, 0}}};
    const auto &o = order[k.firstOrder ? 0 : 1];
    for (int n = 0; n < 4; ++n) {
        // Only x and y are compared: they identify the corner, while in the NaN case the heights
        // could not pass an equality test.
        EXPECT_EQ(v[n].position.x, At(o[n][0], o[n][1]).x) << "corner " << n;
        EXPECT_EQ(v[n].position.y, At(o[n][0], o[n][1]).y) << "corner " << n;
    }
}

// With spacing 1, a diagonal's squared length is 2 plus the squared height difference. AcShorter
// has 2 for AC against 2 + 9 = 11 for BD, and BdShorter the reverse. RisingAlongXTie has 3 for
// both, so BD is taken. NaNDistance repeats the heights of BdShorter, so the NaN bound alone turns
// the choice to AC.
INSTANTIATE_TEST_SUITE_P(Diagonals, CellSplit,
                         testing::Values(SplitCase{"AcShorter", 0, 0, 0, 3, -10, true},
                                         SplitCase{"BdShorter", 0, 0, 3, 0, -10, false},
                                         SplitCase{"FlatTie", 0, 0, 0, 0, -10, false},
                                         SplitCase{"RisingAlongXTie", 0, 1, 1, 0, -10, false},
                                         // A NaN clamp bound makes every drawn height NaN.
                                         SplitCase{"NaNDistance", 0, 0, 3, 0, NaN, true}),
                         [](const auto &c) { return std::string(c.param.name); });

TEST_F(Renderer, HeightsRisingAlongXTieInEveryCell) {
    p.Xsegs = 10, p.Ysegs = 10, p.Xmin = -1.5, p.Xmax = 4, p.Ymax = 5.5;
    FillHeights([&](int i, int) { return p.Xmin + (p.Xmax - p.Xmin) * i / 10; });
    for (const auto &[before, b] : Cells().blocks) {
        // C D B A: the first vertex is the cell's far corner.
        EXPECT_GT(b.vertices[0].position.x, b.vertices[3].position.x);
        // This is the check that separates the two orders. B C A D also starts at a larger x than
        // it ends, but it runs from B at the lower y to D at the upper one.
        EXPECT_GT(b.vertices[0].position.y, b.vertices[3].position.y);
    }
}

TEST_F(Renderer, WiresDrawConstantXLinesThenConstantYLinesInGrey) {
    p.ShowFaces = false, p.ShowWires = true;
    const Frame f = Strips();
    ExpectFrameStart(f.prologue);
    ASSERT_EQ(f.blocks.size(), 11u + 12u);
    // The last call before the first line, after the white of the frame start, so this grey is the
    // colour in force when the lines begin.
    const auto &grey = f.blocks[0].first.back();
    EXPECT_EQ(grey.kind, Call::Color);
    EXPECT_EQ(grey.a, 0.5f);
    EXPECT_EQ(grey.b, 0.5f);
    EXPECT_EQ(grey.c, 0.5f);
    for (int i = 0; i <= 10; ++i) {
        const Block &b = f.blocks[i].second;
        EXPECT_EQ(b.primitive, Primitive::LineStrip);
        ASSERT_EQ(b.vertices.size(), 12u);
        for (int j = 0; j <= 11; ++j) {
            ExpectSame(b.vertices[j].position, At(i, j));
            EXPECT_FALSE(b.vertices[j].colour);
        }
    }
    for (int j = 0; j <= 11; ++j) {
        // The 11 lines of constant x come first, which gives the offset. These lines cross the 11
        // columns, while the earlier ones cross the 12 rows.
        const Block &b = f.blocks[11 + j].second;
        ASSERT_EQ(b.vertices.size(), 11u);
        for (int i = 0; i <= 10; ++i)
            ExpectSame(b.vertices[i].position, At(i, j));
    }
}

TEST_F(Renderer, WiresFollowTheFacesInBothMethodsAndCarryColoursAndNormals) {
    p.ShowWires = true, p.ColourBands = true, p.Lighting = true;
    const Frame strips = Strips(), cells = Cells();
    ASSERT_EQ(strips.blocks.size(), 10u + 23u);
    ASSERT_EQ(cells.blocks.size(), 110u + 23u);
    // Wires are the last 11 + 12 blocks in both frames, after 10 strips or 110 cells. Their
    // positions must agree exactly between the methods; for colours and normals only their
    // presence is checked.
    for (size_t n = 0; n < 23; ++n) {
        const Block &a = strips.blocks[10 + n].second, &b = cells.blocks[110 + n].second;
        ASSERT_EQ(a.vertices.size(), b.vertices.size());
        for (size_t k = 0; k < a.vertices.size(); ++k) {
            ExpectSame(a.vertices[k].position, b.vertices[k].position);
            EXPECT_TRUE(a.vertices[k].colour && a.vertices[k].normal);
        }
    }
}

TEST_F(Renderer, FramesByDrawMethod) {
    struct Case {
        int32_t method;
        size_t blocks;
        Primitive primitive;
    };
    for (const Case &c : {Case{0, 10, Primitive::QuadStrip}, Case{1, 110, Primitive::TriangleStrip},
                          Case{2, 0, {}}, Case{-1, 0, {}}}) {
        p.DrawMethod = c.method;
        RecordingSink sink;
        SetupGLDraw(p, sink);
        // An unknown method must not even clear, unlike a known method with nothing to show, which
        // still sends the three opening calls. The primitive in these rows is never read.
        if (c.blocks == 0) {
            EXPECT_TRUE(sink.calls.empty()) << "method " << c.method << " draws nothing at all";
            continue;
        }
        const Frame f = Parse(sink.calls);
        ASSERT_EQ(f.blocks.size(), c.blocks) << "method " << c.method;
        EXPECT_EQ(f.blocks[0].second.primitive, c.primitive);
    }
}

TEST_F(Renderer, NoFacesNoWiresOnlyClears) {
    p.ShowFaces = false;
    // The unary plus turns each lambda into a plain function pointer. Two lambdas have different
    // types, and the braced list needs a single one.
    for (auto draw : {+[](const PlotState &s, RecordingSink &k) { DrawStrips(s, k); },
                      +[](const PlotState &s, RecordingSink &k) { DrawCells(s, k); }}) {
        RecordingSink sink;
        draw(p, sink);
        ASSERT_EQ(sink.calls.size(), 3u);
        ExpectFrameStart(sink.calls);
    }
}

// ---------------------------------------------------------------------------------------
// Colours

TEST(BandColour, ChannelValues) {
    struct Case {
        double k, s;
        float expected;
    };
    // The expected values follow (1 - 2 frac(k s)) squared. For k 0.23 and s 0.5, the fraction is
    // 0.115 and 0.77 squared is 0.5929; for k 0.1 and s -1, the fraction is 0.9 and -0.8 squared
    // is 0.64.
    const Case cases[] = {
        {0.1, 0.5, 0.81f},
        {0.23, 0.5, 0.5929f},
        {0.5, 0.5, 0.25f},
        {0.1, 0.0, 1.0f},
        {0.5, 1.0, 0.0f},
        {0.5, 2.0, 1.0f},
        {0.1, 10.0, 1.0f},
        {0.1, 5.0, 0.0f},
        // Below zero the bands go on: frac(t) = t - floor(t).
        {0.1, -1.0, 0.64f},
        {0.23, -1.0, 0.2916f},
        {0.5, -1.0, 0.0f},
        {0.5, -2.0, 1.0f},
        {0.1, -5.0, 0.0f},
        {0.1, -10.0, 1.0f},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(BandColour(c.k, c.s), c.expected, 1e-6) << "k " << c.k << " s " << c.s;
}

TEST(BandColour, NegativeHeightsStayInRangeAndRepeatAcrossZero) {
    for (double k : BandFrequency) {
        // Lowering s by 1 / k lowers k s by one whole period. The step of 0.37 spreads the samples
        // over the bands, and the wider tolerance below allows for rounding in the shifted
        // argument.
        for (double s = -40; s <= 40; s += 0.37) {
            const float v = BandColour(k, s);
            EXPECT_GE(v, 0.0f) << "k " << k << " s " << s;
            EXPECT_LE(v, 1.0f) << "k " << k << " s " << s;
            // One period lower gives the same channel, whichever side of zero.
            EXPECT_NEAR(BandColour(k, s - 1 / k), v, 2e-5) << "k " << k << " s " << s;
        }
    }
}

TEST_F(Renderer, EveryVertexCarriesTheBandColourOfItsScaledHeight) {
    p.ColourBands = true;
    p.Zscale = 2;
    FillHeights([](int, int) { return 0.25; }); // s = 0.5
    p.Heights[1][2] = -0.5f;                    // s = -1
    for (const Frame &f : {Strips(), Cells()}) {
        for (const auto &[before, b] : f.blocks) {
            for (const auto &v : b.vertices) {
                ASSERT_TRUE(v.colour);
                // Neighbouring strips and cells repeat a grid point, so the odd point is found by
                // position, not by vertex number. Exact equality works because positions are the
                // same wherever the point is drawn.
                const bool low = v.position.x == At(1, 2).x && v.position.y == At(1, 2).y;
                EXPECT_NEAR(v.colour->x, low ? 0.64f : 0.81f, 1e-6);
                EXPECT_NEAR(v.colour->y, low ? 0.2916f : 0.5929f, 1e-6);
                EXPECT_NEAR(v.colour->z, low ? 0.0f : 0.25f, 1e-6);
            }
        }
    }
}

// The height 5 is drawn at Zmax 1, yet red comes from 5: 0.1 * 5 is half a period, which gives 0.
// The clamped height would give 0.8 squared, 0.64.
TEST_F(Renderer, ColoursFollowTheUnclampedHeight) {
    p.ColourBands = true;
    p.Zmin = -1, p.Zmax = 1;
    FillHeights([](int, int) { return 5.0; });
    const Frame f = Strips();
    const EmittedVertex &v = f.blocks[0].second.vertices[0];
    EXPECT_EQ(v.position.z, 1.0f);
    EXPECT_EQ(v.colour->x, 0.0f);
}

// ---------------------------------------------------------------------------------------
// Normals

TEST(SlopeFactors, ZScaleOverGridSpacing) {
    auto p = std::make_unique<PlotState>();
    p->Xmin = -10, p->Xmax = 10, p->Xsegs = 100, p->Ymin = 0, p->Ymax = 1, p->Ysegs = 10;
    p->Zscale = 2;
    // Along x the spacing is 20 / 100 = 0.2 and 2 / 0.2 = 10; along y it is 0.1 and the factor 20.
    EXPECT_FLOAT_EQ(reference::SlopeFactorX(*p), 10.0f);
    EXPECT_FLOAT_EQ(reference::SlopeFactorY(*p), 20.0f);
}

// Heights i^2 along x and 3 j^2 along y over spacing 0.5 with Zscale 2: slope factors 4.
TEST_F(Renderer, NormalsUseOneSidedDifferencesAtBordersAndCentralInside) {
    p.Xsegs = 10, p.Ysegs = 10, p.Xmax = 5, p.Ymax = 5, p.Zscale = 2;
    // Heights reach 400, far above Zmax 10, so normals taken from clamped heights would not match
    // either.
    FillHeights([](int i, int j) { return i * i + 3 * j * j; });
    const reference::FrameFactors ff = reference::ComputeFrameFactors(p);
    // The expected gradients below have this 4 written in, so the test stops here if the factor
    // differs.
    ASSERT_EQ(ff.SlopeX, 4.0f);
    ASSERT_EQ(ff.SlopeY, 4.0f);
    // Differences of i^2 at i = 0..10: one-sided 1, central ((i+1)^2 - (i-1)^2)/2 = 2i,
    // one-sided 100 - 81 at the far border.
    const float dx[11] = {1, 2, 4, 6, 8, 10, 12, 14, 16, 18, 19};
    const float dy[11] = {3, 6, 12, 18, 24, 30, 36, 42, 48, 54, 57};
    for (int i = 0; i <= 10; ++i) {
        for (int j = 0; j <= 10; ++j) {
            const float gx = 4 * dx[i], gy = 4 * dy[j];
            // The normal is (-gx, -gy, 1) divided by its length. At point (1, 0), gx is 8 and gy
            // 12, the length is the root of 209, about 14.46, and the normal's x is about -0.553.
            const double n = 1 / std::sqrt(double(gx) * gx + double(gy) * gy + 1);
            const reference::Vec3f v = reference::VertexNormal(p, ff, i, j);
            EXPECT_NEAR(v.x, -gx * n, 1e-6) << i << "," << j;
            EXPECT_NEAR(v.y, -gy * n, 1e-6) << i << "," << j;
            EXPECT_NEAR(v.z, n, 1e-6) << i << "," << j;
            EXPECT_NEAR(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z, 1.0, 1e-6);
        }
    }
    // The program's frame sends the same normals: strip i holds columns i and i + 1.
    p.Lighting = true;
    const Frame f = Strips();
    ASSERT_EQ(f.blocks.size(), 10u);
    for (int s = 0; s < 10; ++s) {
        const auto &vertices = f.blocks[s].second.vertices;
        ASSERT_EQ(vertices.size(), 22u);
        for (int k = 0; k < 22; ++k) {
            const int i = s + k % 2, j = k / 2;
            const float gx = 4 * dx[i], gy = 4 * dy[j];
            const double n = 1 / std::sqrt(double(gx) * gx + double(gy) * gy + 1);
            ASSERT_TRUE(vertices[k].normal);
            EXPECT_NEAR(vertices[k].normal->x, -gx * n, 1e-6) << i << "," << j;
            EXPECT_NEAR(vertices[k].normal->y, -gy * n, 1e-6) << i << "," << j;
            EXPECT_NEAR(vertices[k].normal->z, n, 1e-6) << i << "," << j;
        }
    }
}

// A slope of 100 gives a normal x of -100 / sqrt(10001), about -0.99995, at borders and inside
// alike. Heights clamped to 10 would be level from column 1 on, with x near 0 there.
TEST_F(Renderer, NormalsAreSentOnlyWithLightingAndIgnoreTheClamp) {
    FillHeights([](int i, int) { return 100.0 * i; }); // far above Zmax
    const Frame unlit = Strips();
    EXPECT_FALSE(unlit.blocks[0].second.vertices[0].normal);

    p.Lighting = true;
    const Frame lit = Strips();
    const reference::FrameFactors ff = reference::ComputeFrameFactors(p);
    for (const auto &[before, b] : lit.blocks) {
        for (const auto &v : b.vertices) {
            ASSERT_TRUE(v.normal);
            EXPECT_LT(v.normal->x, -0.99f) << "steep slope along x, drawn flat at Zmax";
            EXPECT_GT(v.normal->z, 0.0f);
        }
    }
    const reference::Vec3f n = reference::VertexNormal(p, ff, 1, 1);
    // Vertex 3 of the first strip is point (1, 1). Its normal equals the reference exactly while
    // its height 100 is drawn at 10, so one vertex shows both rules.
    EXPECT_EQ(lit.blocks[0].second.vertices[3].normal->x, n.x);
    EXPECT_EQ(lit.blocks[0].second.vertices[3].position.z, 10.0f);
}

// Equal x bounds make the grid spacing zero, so the slope factor divides by zero. No normal is
// compared; what counts is that every cell is still sent, with begin and end properly paired.
TEST_F(Renderer, EqualRangeBoundsGiveNonFiniteNormalsButTheFrameCompletes) {
    p.Xmax = p.Xmin;
    p.Lighting = true;
    FillHeights([](int, int j) { return j; });
    const Frame f = Cells();
    EXPECT_EQ(f.blocks.size(), 110u);
}

// ---------------------------------------------------------------------------------------
// Clamping

struct ClampCase {
    const char *name;
    float height;
    double zmin, zmax, zscale;
    float expected;
};

// Joins the parameter to the existing fixture in the same way as CellSplit.
class Clamp : public Renderer, public testing::WithParamInterface<ClampCase> {};

// The order matters whenever the scale is not 1: in ScaledAfterClamp, 15 is cut to 10 and then
// doubled to 20, while scaling first would give 30, cut to 10. Both the reference and the drawn
// vertex must show the expected value.
TEST_P(Clamp, UnscaledHeightClampedThenScaled) {
    const ClampCase &c = GetParam();
    p.Zmin = c.zmin, p.Zmax = c.zmax, p.Zscale = c.zscale;
    p.Heights[1][2] = c.height;
    EXPECT_EQ(reference::ClampedHeight(p, 1, 2), c.expected);
    // The vertex is drawn at that height: point (1, 2) is the first strip's sixth vertex.
    const Frame f = Strips();
    EXPECT_EQ(f.blocks[0].second.vertices[5].position.z, c.expected);
}

// The upper bound is applied first and the lower one last, so Zmin wins when the bounds are
// reversed: with 5 and 1, a height of 7 drops to 1 and then rises to 5.
INSTANTIATE_TEST_SUITE_P(
    Heights, Clamp,
    testing::Values(ClampCase{"Inside", 5, -10, 10, 1, 5}, ClampCase{"Above", 15, -10, 10, 1, 10},
                    ClampCase{"Below", -15, -10, 10, 1, -10},
                    ClampCase{"NaNGoesToZmin", NaN, -10, 10, 1, -10},
                    ClampCase{"ReversedBoundsGiveZmin", 0, 5, 1, 1, 5},
                    ClampCase{"ReversedBoundsAboveGiveZmin", 7, 5, 1, 1, 5},
                    ClampCase{"ScaledAfterClamp", 15, -10, 10, 2, 20},
                    ClampCase{"InsideScaled", 3, -10, 10, 2, 6},
                    // A fitted range around 9 + 0.01 x: bounds are unscaled heights.
                    ClampCase{"FittedOffsetSurface", 9.01f, 8.99, 9.02, 50, 9.01f * 50},
                    // A fitted range around 0.01 sin x with a large scale.
                    ClampCase{"FittedSmallSpread", 0.005f, -0.01, 0.01, 100, 0.5f},
                    ClampCase{"ZeroScaleFlattens", 7, -10, 10, 0, 0},
                    // A bound that replaces the height is a single-precision height
                    // before it is scaled.
                    ClampCase{"ZmaxRoundedBeforeScaling", 15, -10, 0.3, 3,
                              static_cast<float>(double(0.3f) * 3)},
                    ClampCase{"ZminRoundedBeforeScaling", -15, -0.01, 10, 5,
                              static_cast<float>(double(-0.01f) * 5)}),
    [](const auto &c) { return std::string(c.param.name); });

// Writes the clamp the other way round, scaling before the bounds, which must agree when the scale
// is 1. Zmin 2 with any of the upper bounds but 10 also covers reversed ranges.
TEST_F(Renderer, WithUnitScaleTheClampIsTheScaledOne) {
    for (double zmin : {-10.0, -0.3, 2.0})
        for (double zmax : {10.0, 0.7, 1.0})
            for (float h : {-20.0f, -1.0f, -0.31f, 0.0f, 0.69999f, 0.7f, 3.0f, 11.0f, NaN}) {
                p.Zmin = zmin, p.Zmax = zmax, p.Zscale = 1;
                p.Heights[0][0] = h;
                float z = static_cast<float>(1.0 * h);
                if (z > zmax)
                    z = static_cast<float>(zmax);
                // Negated rather than written as a less-than, so that NaN, which passes the upper
                // test untouched, is replaced by Zmin here. The exact comparison below thus never
                // meets a NaN.
                if (!(z >= zmin))
                    z = static_cast<float>(zmin);
                EXPECT_EQ(reference::ClampedHeight(p, 0, 0), z)
                    << h << " in " << zmin << ".." << zmax;
            }
}

} // namespace
} // namespace morlaine
