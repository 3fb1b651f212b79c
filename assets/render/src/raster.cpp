// The shaded renderer: triangles clipped at the near plane, rasterised with a z-buffer and
// perspective-correct interpolation, lit per pixel (ambient, Lambert diffuse, Blinn specular).
#include "zelvane/render/scene.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zelvane::render {

namespace {

// Draws a scene's triangles into an enlarged sample grid and averages that down to the picture,
// with an object number and a depth for each pixel. A triangle is taken to eye space, cut at the
// near plane unless the view is flat, split into a fan and filled sample by sample. World
// positions and normals travel with the vertices through cutting and interpolation, so lighting
// works in world space. Background and infinite depths must be in place before the first triangle,
// because the depth test compares against them.
struct Vertex {
    Vec3 eye;    // eye-space position
    Vec3 world;  // world position, for lighting
    Vec3 normal; // world normal
};

// Each array has one entry per sample, at y * width + x. object is -1 and depth infinite where no
// triangle has landed.
struct Target {
    int width, height;
    std::vector<Colour> colour;
    std::vector<float> depth;
    std::vector<int> object;
};

Vertex lerp(const Vertex& a, const Vertex& b, double t) {
    return {a.eye + (b.eye - a.eye) * t, a.world + (b.world - a.world) * t, a.normal + (b.normal - a.normal) * t};
}

// Sutherland-Hodgman against z = near in eye space.
std::vector<Vertex> clip_near(const std::array<Vertex, 3>& tri, double near) {
    // Ends with 0, 3 or 4 vertices: two corners behind the plane leave a triangle, one leaves a
    // quad.
    std::vector<Vertex> out;
    for (int i = 0; i < 3; ++i) {
        const Vertex& a = tri[i];
        const Vertex& b = tri[(i + 1) % 3];
        bool ain = a.eye.z >= near, bin = b.eye.z >= near;
        if (ain) out.push_back(a);
        // A crossing edge has different depths at its ends, so the divisor isn't zero. Depths 1
        // and 3 with near at 2 give t = 0.5.
        if (ain != bin) out.push_back(lerp(a, b, (near - a.eye.z) / (b.eye.z - a.eye.z)));
    }
    return out;
}

// v points from the surface towards the eye.
Colour shade(const Scene& scene, const Material& m, Vec3 p, Vec3 n, Vec3 v) {
    if (dot(n, v) < 0) n = -n; // both sides of open surfaces are lit as seen
    Colour c{m.colour.r * m.ambient * scene.ambient_light.r, m.colour.g * m.ambient * scene.ambient_light.g,
             m.colour.b * m.ambient * scene.ambient_light.b};
    for (const Light& light : scene.lights) {
        Vec3 l = light.directional ? normalized(-light.direction) : normalized(light.position - p);
        // Nothing caps the sum here: strong lights can take it above 1, and to_byte clamps once
        // the samples are averaged.
        double diffuse = std::max(0.0, dot(n, l)) * m.diffuse;
        double specular = 0;
        // Without the dot test, a light behind the surface could still leave a highlight.
        if (m.specular > 0 && dot(n, l) > 0)
            specular = m.specular * std::pow(std::max(0.0, dot(n, normalized(l + v))), m.shininess);
        c.r += light.colour.r * (m.colour.r * diffuse + m.specular_colour.r * specular);
        c.g += light.colour.g * (m.colour.g * diffuse + m.specular_colour.g * specular);
        c.b += light.colour.b * (m.colour.b * diffuse + m.specular_colour.b * specular);
    }
    return c;
}

void raster_triangle(Target& t, const Projector& proj, const Scene& scene, int object_index, const Vertex& a,
                     const Vertex& b, const Vertex& c, Vec3 face_normal) {
    const Material& m = scene.objects[static_cast<std::size_t>(object_index)].material;
    const bool perspective = !proj.camera().orthographic;
    ScreenPoint s[3] = {proj.eye_to_screen(a.eye), proj.eye_to_screen(b.eye), proj.eye_to_screen(c.eye)};
    // Twice the signed area. Its sign follows the winding, and dividing by it below makes the
    // weights positive inside for either winding.
    double area = (s[1].x - s[0].x) * (s[2].y - s[0].y) - (s[2].x - s[0].x) * (s[1].y - s[0].y);
    if (std::abs(area) < 1e-12) return;
    int x0 = std::max(0, static_cast<int>(std::floor(std::min({s[0].x, s[1].x, s[2].x}))));
    int x1 = std::min(t.width - 1, static_cast<int>(std::ceil(std::max({s[0].x, s[1].x, s[2].x}))));
    int y0 = std::max(0, static_cast<int>(std::floor(std::min({s[0].y, s[1].y, s[2].y}))));
    int y1 = std::min(t.height - 1, static_cast<int>(std::ceil(std::max({s[0].y, s[1].y, s[2].y}))));
    // perspective-correct weights divide by eye depth
    double w[3] = {1, 1, 1};
    if (perspective) {
        w[0] = 1 / a.eye.z;
        w[1] = 1 / b.eye.z;
        w[2] = 1 / c.eye.z;
    }
    const Vertex* v[3] = {&a, &b, &c};
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            double px = x + 0.5, py = y + 0.5;
            double l0 = ((s[1].x - px) * (s[2].y - py) - (s[2].x - px) * (s[1].y - py)) / area;
            double l1 = ((s[2].x - px) * (s[0].y - py) - (s[0].x - px) * (s[2].y - py)) / area;
            double l2 = 1 - l0 - l1;
            // Weights of exactly 0 count as inside, so a sample on an edge shared by two triangles
            // isn't lost between them.
            if (l0 < 0 || l1 < 0 || l2 < 0) continue;
            double q[3] = {l0 * w[0], l1 * w[1], l2 * w[2]};
            double sum = q[0] + q[1] + q[2];
            // Weighting by 1 / z undoes the perspective: halfway on screen between depths 1 and 3
            // the depth is 1.5, not 2. In flat views the weights are 1 and the result is plain
            // linear interpolation.
            double depth = (q[0] * a.eye.z + q[1] * b.eye.z + q[2] * c.eye.z) / sum;
            std::size_t at =
                static_cast<std::size_t>(y) * static_cast<std::size_t>(t.width) + static_cast<std::size_t>(x);
            // On a tie the sample drawn first stays.
            if (depth >= t.depth[at]) continue;
            Vec3 p{}, n{};
            for (int i = 0; i < 3; ++i) {
                p += v[i]->world * (q[i] / sum);
                n += v[i]->normal * (q[i] / sum);
            }
            n = m.smooth ? normalized(n) : face_normal;
            t.depth[at] = static_cast<float>(depth);
            t.object[at] = object_index;
            const Camera& cam = proj.camera();
            Vec3 view = normalized(cam.orthographic ? cam.eye - cam.target : cam.eye - p);
            t.colour[at] = shade(scene, m, p, n, view);
        }
}

std::uint8_t to_byte(double v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0.0, 1.0) * 255 + 0.5);
}

} // namespace

Rendering render_scene(const Scene& scene, const Camera& camera, int width, int height, RenderOptions options) {
    const int ss = std::max(1, options.supersample);
    Target t{width * ss, height * ss, {}, {}, {}};
    const std::size_t count = static_cast<std::size_t>(t.width) * static_cast<std::size_t>(t.height);
    t.colour.resize(count);
    t.depth.assign(count, std::numeric_limits<float>::infinity());
    t.object.assign(count, -1);
    for (int y = 0; y < t.height; ++y) {
        // f goes from 0 in the top row to 1 in the bottom one; a single row takes the top colour
        // and avoids dividing by zero.
        double f = t.height > 1 ? static_cast<double>(y) / (t.height - 1) : 0;
        Colour bg{scene.background_top.r + (scene.background_bottom.r - scene.background_top.r) * f,
                  scene.background_top.g + (scene.background_bottom.g - scene.background_top.g) * f,
                  scene.background_top.b + (scene.background_bottom.b - scene.background_top.b) * f};
        std::fill_n(t.colour.begin() + static_cast<std::ptrdiff_t>(y) * t.width, t.width, bg);
    }

    // The viewport counts samples, not output pixels: 320 by 200 with a supersample of 3 is drawn
    // at 960 by 600.
    Projector proj(camera, {0, 0, t.width, t.height});
    for (std::size_t oi = 0; oi < scene.objects.size(); ++oi) {
        const Mesh& mesh = scene.objects[oi].mesh;
        for (const auto& tri : mesh.triangles) {
            std::array<Vertex, 3> vs;
            for (int k = 0; k < 3; ++k) {
                auto i = static_cast<std::size_t>(tri[static_cast<std::size_t>(k)]);
                Vec3 n = i < mesh.normals.size() ? mesh.normals[i] : Vec3{};
                vs[static_cast<std::size_t>(k)] = {proj.to_eye(mesh.vertices[i]), mesh.vertices[i], n};
            }
            Vec3 face = normalized(cross(vs[1].world - vs[0].world, vs[2].world - vs[0].world));
            Vec3 avg = vs[0].normal + vs[1].normal + vs[2].normal;
            // Vertex normals decide which side is outside, so a mesh mirrored by a negative scale
            // still gets an outward face normal. Without vertex normals avg is zero and the
            // winding decides.
            if (dot(face, avg) < 0) face = -face;
            std::vector<Vertex> poly =
                camera.orthographic ? std::vector<Vertex>(vs.begin(), vs.end()) : clip_near(vs, camera.near_plane);
            // Fans out from the first vertex: a quad gives 0 1 2 and 0 2 3. The pieces share the
            // face normal taken before the cut.
            for (std::size_t k = 1; k + 1 < poly.size(); ++k)
                raster_triangle(t, proj, scene, static_cast<int>(oi), poly[0], poly[k], poly[k + 1], face);
        }
    }

    Rendering out{RgbImage(width, height), std::vector<int>(static_cast<std::size_t>(width) * height, -1),
                  std::vector<float>(static_cast<std::size_t>(width) * height)};
    const double samples = ss * ss;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            Colour sum{};
            for (int sy = 0; sy < ss; ++sy)
                for (int sx = 0; sx < ss; ++sx) {
                    const Colour& c = t.colour[static_cast<std::size_t>(y * ss + sy) * t.width + (x * ss + sx)];
                    sum.r += c.r;
                    sum.g += c.g;
                    sum.b += c.b;
                }
            out.image.at(x, y) = {to_byte(sum.r / samples), to_byte(sum.g / samples), to_byte(sum.b / samples)};
            // Averaged object numbers would mean nothing, so number and depth come from one sample
            // near the middle: offset 1, 1 for a supersample of 2 or 3.
            std::size_t centre = static_cast<std::size_t>(y * ss + ss / 2) * t.width + (x * ss + ss / 2);
            std::size_t at = static_cast<std::size_t>(y) * width + x;
            out.object_at[at] = t.object[centre];
            out.depth[at] = t.depth[centre];
        }
    return out;
}

} // namespace zelvane::render
