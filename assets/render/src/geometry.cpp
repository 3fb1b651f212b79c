// The primitive meshes of the scenes and their wireframe edges.
#include "zelvane/render/geometry.h"

#include <algorithm>
#include <numbers>

namespace zelvane::render {

namespace {
// Builds boxes, spheres, floors and cones as triangle meshes with one normal per vertex and a
// separate edge list for line drawing, and makes turned or stretched copies of them. Flat faces
// get their own copies of the corners so that neighbours don't share normals, while neighbouring
// sphere triangles share vertices for smooth shading. Triangles and edges are indices into the
// vertex list, so the copying functions change positions and normals and leave the indices alone.
void add_quad(Mesh& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
    // a b c d counter-clockwise seen from outside; four own vertices with the face normal
    Vec3 n = normalized(cross(b - a, c - a));
    int base = static_cast<int>(m.vertices.size());
    for (Vec3 v : {a, b, c, d}) {
        m.vertices.push_back(v);
        m.normals.push_back(n);
    }
    m.triangles.push_back({base, base + 1, base + 2});
    m.triangles.push_back({base, base + 2, base + 3});
}
} // namespace

// Two opposite corners in either order will do, since they are sorted per axis. c[0] to c[3] go
// round the bottom with c[4] to c[7] above them; six faces give 24 vertices and 12 triangles.
Mesh make_box(Vec3 p, Vec3 q) {
    double x0 = std::min(p.x, q.x), x1 = std::max(p.x, q.x);
    double y0 = std::min(p.y, q.y), y1 = std::max(p.y, q.y);
    double z0 = std::min(p.z, q.z), z1 = std::max(p.z, q.z);
    Mesh m;
    Vec3 c[8] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0},
                 {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
    add_quad(m, c[0], c[3], c[2], c[1]); // bottom
    add_quad(m, c[4], c[5], c[6], c[7]); // top
    add_quad(m, c[0], c[1], c[5], c[4]); // front (-y)
    add_quad(m, c[1], c[2], c[6], c[5]); // right (+x)
    add_quad(m, c[2], c[3], c[7], c[6]); // back (+y)
    add_quad(m, c[3], c[0], c[4], c[7]); // left (-x)
    // the wireframe's corners: bottom face's vertices 0-3 are c0 c3 c2 c1, top's 4-7 are c4..c7
    const int bottom[4] = {0, 3, 2, 1}; // mesh vertex of c0, c1, c2, c3
    for (int i = 0; i < 4; ++i) {
        int j = (i + 1) % 4;
        m.edges.push_back({bottom[i], bottom[j]});
        m.edges.push_back({4 + i, 4 + j});
        m.edges.push_back({bottom[i], 4 + i});
    }
    return m;
}

// Each ring has segments + 1 vertices, the last at the place of the first, so the seam needs no
// wrap-around in the index. With 8 segments and 4 rings that makes 45 vertices and 48 triangles.
Mesh make_sphere(Vec3 centre, double radius, int segments, int rings) {
    segments = std::max(segments, 3);
    rings = std::max(rings, 2);
    Mesh m;
    // vertex (ring r, segment s) for r = 0 (north pole) .. rings (south pole)
    auto index = [segments](int r, int s) { return r * (segments + 1) + s; };
    for (int r = 0; r <= rings; ++r) {
        double theta = std::numbers::pi * r / rings;
        for (int s = 0; s <= segments; ++s) {
            double phi = 2 * std::numbers::pi * s / segments;
            Vec3 n{std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)};
            m.vertices.push_back(centre + n * radius);
            m.normals.push_back(n);
        }
    }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            int a = index(r, s), b = index(r + 1, s), c = index(r + 1, s + 1), d = index(r, s + 1);
            // At the north pole a and d coincide, and at the south pole b and c do, so the
            // triangle that would have no area is left out there.
            if (r != 0) m.triangles.push_back({a, b, d});
            if (r != rings - 1) m.triangles.push_back({b, c, d});
            m.edges.push_back({a, b});             // meridian
            if (r != 0) m.edges.push_back({a, d}); // parallel
        }
    return m;
}

Mesh make_floor(double x0, double y0, double x1, double y1, double z) {
    Mesh m;
    add_quad(m, {std::min(x0, x1), std::min(y0, y1), z}, {std::max(x0, x1), std::min(y0, y1), z},
             {std::max(x0, x1), std::max(y0, y1), z}, {std::min(x0, x1), std::max(y0, y1), z});
    m.edges = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};
    return m;
}

// direction points from the apex towards the base, which is left open.
Mesh make_cone(Vec3 apex, Vec3 direction, double length, double radius, int segments) {
    segments = std::max(segments, 3);
    Vec3 d = normalized(direction);
    // The cross product needs a helper that isn't parallel to d: z serves until d leans close to
    // it, then x takes over.
    Vec3 helper = std::abs(d.z) < 0.9 ? Vec3{0, 0, 1} : Vec3{1, 0, 0};
    Vec3 u = normalized(cross(d, helper)), v = cross(u, d);
    Vec3 base = apex + d * length;
    Mesh m;
    for (int s = 0; s < segments; ++s) {
        double a0 = 2 * std::numbers::pi * s / segments, a1 = 2 * std::numbers::pi * (s + 1) / segments;
        Vec3 p0 = base + (u * std::cos(a0) + v * std::sin(a0)) * radius;
        Vec3 p1 = base + (u * std::cos(a1) + v * std::sin(a1)) * radius;
        Vec3 n = normalized(cross(p0 - apex, p1 - apex));
        int i = static_cast<int>(m.vertices.size());
        for (Vec3 p : {apex, p0, p1}) {
            m.vertices.push_back(p);
            m.normals.push_back(n);
        }
        m.triangles.push_back({i, i + 1, i + 2});
        m.edges.push_back({i + 1, i + 2});
        // Thins out the lines from the apex: 16 segments give lines at 0, 4, 8 and 12, while 3
        // segments give one each.
        if (s % std::max(1, segments / 4) == 0) m.edges.push_back({i, i + 1});
    }
    return m;
}

Mesh rotated_z(const Mesh& mesh, double angle_deg, Vec3 pivot) {
    double a = angle_deg * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
    // Counter-clockwise seen from +z: 90 degrees takes (1, 0) to (0, 1). Normals are directions,
    // so they turn without the pivot.
    auto turn = [c, s](Vec3 v) { return Vec3{v.x * c - v.y * s, v.x * s + v.y * c, v.z}; };
    Mesh out = mesh;
    for (Vec3& v : out.vertices)
        v = pivot + turn(v - pivot);
    for (Vec3& n : out.normals)
        n = turn(n);
    return out;
}

Mesh rotated(const Mesh& mesh, Vec3 axis, double angle_deg, Vec3 pivot) {
    // Rodrigues' rotation formula
    Vec3 k = normalized(axis);
    double a = angle_deg * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
    auto turn = [k, c, s](Vec3 v) { return v * c + cross(k, v) * s + k * (dot(k, v) * (1 - c)); };
    Mesh out = mesh;
    for (Vec3& v : out.vertices)
        v = pivot + turn(v - pivot);
    for (Vec3& n : out.normals)
        n = turn(n);
    return out;
}

// The factors must not be zero, as normals are divided by them. Stretching x by 2 turns a slope's
// normal of (0.71, 0.71, 0) into (0.45, 0.89, 0), which is still square to the stretched surface.
Mesh scaled(const Mesh& mesh, Vec3 f, Vec3 pivot) {
    Mesh out = mesh;
    for (Vec3& v : out.vertices)
        v = pivot + Vec3{(v.x - pivot.x) * f.x, (v.y - pivot.y) * f.y, (v.z - pivot.z) * f.z};
    // normals transform with the inverse scale
    for (Vec3& n : out.normals)
        n = normalized(Vec3{n.x / f.x, n.y / f.y, n.z / f.z});
    return out;
}

} // namespace zelvane::render
