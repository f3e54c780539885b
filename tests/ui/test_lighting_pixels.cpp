// The lights, the material and two-sided lighting as the screen shows them: the centre
// pixel of the main window's view over a plane, lit and unlit, seen from above and from
// below, with the colour bands on.
#include "render/frame_arrays.h"
#include "support/main_form_fixture.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace morlaine::test {
namespace {

// What fixed-function lighting gives a flat plane (normal (0, 0, 1)) of band colour c,
// from the state the program sets once at start:
//   global ambient   OpenGL's default 0.2; colour material makes the material's ambient
//                    and diffuse both c, emission stays 0;
//   light 0          direction L0 = (1, 1, 1)/sqrt 3, ambient 0.1, diffuse 0.7, specular 0.7;
//   light 1          direction L1 = -L0, ambient 0.1, diffuse 0.5, specular 0;
//   specular         (1, 1, 1) on front faces, OpenGL's default 0 on back faces,
//                    shininess 40; the viewer is at infinity on +z (no local viewer),
//                    and the model-view matrix is the identity, so all of it is
//                    computed in plot coordinates whatever the camera.
// Seen from above (front face, N = (0, 0, 1)):
//   N.L0 = 1/sqrt 3 = 0.57735, N.L1 < 0 (no diffuse from light 1);
//   H = normalised(L0 + (0, 0, 1)), N.H = 1.57735 / 1.77615 = 0.88807, N.H^40 = 0.00867;
//   colour = c (0.2 + 0.1 + 0.1 + 0.7 x 0.57735) + 0.7 x 0.00867 x 1
//          = 0.80415 c + 0.00607.
// Seen from below (back face): two-sided lighting turns the normal to (0, 0, -1), so
//   N.L0 < 0 and N.L1 = 0.57735; back specular is 0:
//   colour = c (0.2 + 0.1 + 0.1 + 0.5 x 0.57735) = 0.68868 c.
// Without two-sided lighting the back would be lit like the front (0.80 c), without the
// lights it would be 0.2 c, and without colour material a fixed grey; each is far from
// these values. Unlit, the colour is c itself, clamped to [0, 1].
// A plane tilted so that its normal is H itself (slope -1/(1 + sqrt 3) along x and y)
// shows the front specular highlight at full strength: N.L0 = 0.88807 and N.H = 1, so
// from above
//   colour = c (0.4 + 0.7 x 0.88807) + 0.7 = 1.02165 c + 0.7,
// and from below (normal -H, N.L1 = 0.88807, no specular) 0.84404 c.
// The camera centres the plot box, so the centre pixel looks at the plane's point above
// the origin, whose height is the case's height: c is the band colour of that height.
struct LightingCase {
    float Height;
    bool Lit;
    bool FromBelow;
    bool Tilted = false;
};

QColor Expected(const LightingCase &k) {
    const float s = k.Height; // Zscale 1
    const float c[3] = {BandColour(BandFrequency[0], s), BandColour(BandFrequency[1], s),
                        BandColour(BandFrequency[2], s)};
    double out[3];
    for (int ch = 0; ch < 3; ++ch) {
        double v = c[ch];
        if (k.Lit && !k.Tilted)
            v = k.FromBelow ? 0.68868 * v : 0.80415 * v + 0.00607;
        else if (k.Lit)
            v = k.FromBelow ? 0.84404 * v : 1.02165 * v + 0.7;
        out[ch] = std::clamp(v, 0.0, 1.0) * 255;
    }
    return QColor(int(std::lround(out[0])), int(std::lround(out[1])), int(std::lround(out[2])));
}

class LightingPixels : public MainFormTest {
protected:
    // A plane through height h above the origin, flat or facing the highlight, with the
    // z range centred on h; the camera tilted to look from below when asked.
    void Plane(const LightingCase &k) {
        PlotState &p = Plot();
        const double slope = k.Tilted ? -1 / (1 + std::sqrt(3.0)) : 0;
        for (int i = 0; i <= p.Xsegs; ++i)
            for (int j = 0; j <= p.Ysegs; ++j) {
                const double x = p.Xmin + (p.Xmax - p.Xmin) * i / p.Xsegs;
                const double y = p.Ymin + (p.Ymax - p.Ymin) * j / p.Ysegs;
                p.Heights[i][j] = static_cast<float>(k.Height + slope * (x + y));
            }
        NewHeightsGeneration(p);
        p.Zmin = k.Height - 10;
        p.Zmax = k.Height + 10;
        p.ViewRotX = k.FromBelow ? 180 - 60 : 60;
        form->SetupCamera();
    }
    QColor Centre() {
        const QImage img = GrabView();
        return img.pixelColor(img.width() / 2, img.height() / 2);
    }
};

TEST_F(LightingPixels, CentreColourOfAFlatPlaneFollowsTheLightsMaterialAndBothSides) {
    ASSERT_TRUE(Plot().ColourBands);
    ASSERT_FALSE(Plot().Lighting);
    const LightingCase cases[] = {
        {0, false, false},       {-1, false, false},     {0, false, true},
        {-1, false, true},       {0, true, false},       {-1, true, false},
        {0, true, true},         {-1, true, true},       {-1, false, false, true},
        {-1, true, false, true}, {-1, true, true, true},
    };
    for (const LightingCase &k : cases) {
        SCOPED_TRACE(testing::Message() << "height " << k.Height << (k.Lit ? " lit" : " unlit")
                                        << (k.FromBelow ? " from below" : " from above")
                                        << (k.Tilted ? " tilted" : " flat"));
        if (Plot().Lighting != k.Lit)
            QTest::mouseClick(Button("LightButton"), Qt::LeftButton);
        ASSERT_EQ(Plot().Lighting, k.Lit);
        Plane(k);
        const QColor got = Centre();
        const QColor want = Expected(k);
        EXPECT_NEAR(got.red(), want.red(), 3);
        EXPECT_NEAR(got.green(), want.green(), 3);
        EXPECT_NEAR(got.blue(), want.blue(), 3);
    }
}

} // namespace
} // namespace morlaine::test
