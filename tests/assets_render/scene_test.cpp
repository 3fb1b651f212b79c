// The 3D part: cameras and projection, the z-buffer, near-plane clipping and lighting.
#include "zelvane/render/draw.h"
#include "zelvane/render/scene.h"

#include <gtest/gtest.h>
#include "zelvane/test/case_name.h"

using namespace zelvane::render;

namespace {

struct ViewCase {
    const char* name;
    Camera camera;
    Vec3 step;  // a world step away from the target...
    int dx, dy; // ...and the screen direction it must take (sign only)
};
void PrintTo(const ViewCase& c, std::ostream* os) {
    *os << c.name;
}

class Views : public ::testing::TestWithParam<ViewCase> {};

TEST_P(Views, TargetAtViewportCentreAndAxesAsTheModellerShowsThem) {
    const auto& c = GetParam();
    Projector p(c.camera, {10, 20, 100, 80});
    auto centre = p.project(c.camera.target);
    ASSERT_TRUE(centre);
    EXPECT_NEAR(centre->x, 60, 1e-9);
    EXPECT_NEAR(centre->y, 60, 1e-9);
    auto moved = p.project(c.camera.target + c.step);
    ASSERT_TRUE(moved);
    auto sign = [](double v) { return v > 1e-9 ? 1 : v < -1e-9 ? -1 : 0; };
    EXPECT_EQ(sign(moved->x - centre->x), c.dx);
    EXPECT_EQ(sign(moved->y - centre->y), c.dy);
}

Camera perspective() {
    Camera c;
    c.eye = {0, -10, 0};
    c.target = {0, 0, 0};
    return c;
}

INSTANTIATE_TEST_SUITE_P(
    Cameras, Views,
    ::testing::Values(ViewCase{"TopXRight", Camera::top({5, 5, 0}, 20), {1, 0, 0}, 1, 0},
                      ViewCase{"TopYUp", Camera::top({5, 5, 0}, 20), {0, 1, 0}, 0, -1},
                      ViewCase{"FrontXRight", Camera::front({0, 0, 3}, 20), {1, 0, 0}, 1, 0},
                      ViewCase{"FrontZUp", Camera::front({0, 0, 3}, 20), {0, 0, 1}, 0, -1},
                      ViewCase{"LeftYTowardsTheViewerIsLeft", Camera::left({0, 0, 3}, 20), {0, 1, 0}, -1, 0},
                      ViewCase{"LeftZUp", Camera::left({0, 0, 3}, 20), {0, 0, 1}, 0, -1},
                      ViewCase{"PerspectiveXRight", perspective(), {1, 0, 0}, 1, 0},
                      ViewCase{"PerspectiveZUp", perspective(), {0, 0, 1}, 0, -1}),
    zelvane::test::case_name);

TEST(Projector, PointsBehindTheEyeAreNotProjected) {
    Projector p(perspective(), {0, 0, 100, 100});
    EXPECT_FALSE(p.project({0, -11, 0}));
    EXPECT_TRUE(p.project({0, -9, 0}));
}

Material plain(Colour c) {
    return {c, 1, 0, 0, 1, {}, false};
}

TEST(Render, NearerSurfaceWinsWhicheverIsDrawnFirst) {
    for (bool near_first : {true, false}) {
        Scene s;
        Object low{make_floor(-5, -5, 5, 5, 0), plain({1, 0, 0})};
        Object high{make_floor(-2, -2, 2, 2, 3), plain({0, 1, 0})};
        s.objects = near_first ? std::vector<Object>{high, low} : std::vector<Object>{low, high};
        Rendering r = render_scene(s, Camera::top({0, 0, 0}, 20), 40, 40);
        const int high_index = near_first ? 0 : 1;
        EXPECT_EQ(r.object_at[20 * 40 + 20], high_index) << "near first: " << near_first;
        EXPECT_EQ(r.image.at(20, 20), (Rgb{0, 255, 0}));
        EXPECT_EQ(r.object_at[12 * 40 + 12], 1 - high_index); // outside the small square only the low one
        EXPECT_EQ(r.object_at[0], -1);                        // the background beyond both
    }
}

TEST(Render, GroundReachingBehindTheEyeStaysBelowTheHorizon) {
    // a floor under and behind a camera looking level: without clipping at the near plane the
    // corners behind the eye would fold the floor up into the sky
    Scene s;
    s.objects.push_back({make_floor(-100, -100, 100, 100, 0), plain({1, 1, 1})});
    Camera c;
    c.eye = {0, 0, 1};
    c.target = {0, 10, 1};
    Rendering r = render_scene(s, c, 64, 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            bool floor = r.object_at[static_cast<std::size_t>(y) * 64 + x] == 0;
            if (y < 23) {
                EXPECT_FALSE(floor) << x << "," << y;
            } else if (y > 26) {
                EXPECT_TRUE(floor) << x << "," << y;
            }
        }
}

TEST(Render, SphereIsBrightestTowardsItsLightAndSmoothShadingHasNoFacets) {
    Scene s;
    s.objects.push_back({make_sphere({0, 0, 0}, 1, 24, 12), {{1, 1, 1}, 0.1, 0.9, 0, 1, {}, true}});
    s.lights.push_back({{10, -6, 0}, {1, 1, 1}}); // to the right of the camera
    Camera c = perspective();
    c.fov_deg = 20;
    Rendering r = render_scene(s, c, 81, 81);
    auto brightness = [&](int x, int y) { return r.image.at(x, y).r; };
    EXPECT_GT(brightness(60, 40), brightness(40, 40));
    EXPECT_GT(brightness(40, 40), brightness(20, 40));
    // along the equator the brightness never jumps as it would across flat facets
    int largest_jump = 0;
    for (int x = 28; x < 52; ++x)
        largest_jump = std::max(largest_jump, std::abs(brightness(x + 1, 40) - brightness(x, 40)));
    EXPECT_LT(largest_jump, 14);
}

TEST(Render, SupersamplingAveragesAnEdgePixel) {
    Scene s;
    s.objects.push_back({make_floor(0, -10, 10, 10, 0), plain({1, 1, 1})});
    // the floor's edge x = 0 runs down the middle of pixel 2 of a 5-pixel view
    Rendering r = render_scene(s, Camera::top({0, 0, 0}, 5), 5, 5, {4});
    EXPECT_EQ(r.image.at(0, 2), (Rgb{0, 0, 0}));
    EXPECT_EQ(r.image.at(4, 2), (Rgb{255, 255, 255}));
    EXPECT_NEAR(r.image.at(2, 2).r, 128, 2);
}

TEST(Wireframe, BoxShowsItsTwelveEdgesAsAnOutlineFromAbove) {
    Mesh box = make_box({-2, -2, 0}, {2, 2, 3});
    EXPECT_EQ(box.edges.size(), 12u);
    Canvas c(21, 21);
    draw_wireframe(c, Projector(Camera::top({0, 0, 0}, 21), {0, 0, 21, 21}), box, 15);
    // seen from above, the box is the square from -2 to 2 around the centre pixel 10
    EXPECT_EQ(c.at(8, 8), 15);
    EXPECT_EQ(c.at(12, 12), 15);
    EXPECT_EQ(c.at(10, 8), 15);
    EXPECT_EQ(c.at(10, 10), 0);
    EXPECT_EQ(c.at(6, 10), 0);
}

} // namespace
