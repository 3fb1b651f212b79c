// Vectors and meshes for the 3D scenes: a box, a sphere, a plane and a cone made of triangles,
// with the edges a modeller's wireframe views draw.
#pragma once

#include <array>
#include <cmath>
#include <vector>

namespace zelvane::render {

struct Vec3 {
    double x = 0, y = 0, z = 0;

    Vec3& operator+=(Vec3 o) {
        x += o.x, y += o.y, z += o.z;
        return *this;
    }
    friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
    friend Vec3 operator*(Vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
    friend Vec3 operator*(double s, Vec3 a) { return a * s; }
    friend Vec3 operator/(Vec3 a, double s) { return {a.x / s, a.y / s, a.z / s}; }
};

inline double dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double length(Vec3 a) {
    return std::sqrt(dot(a, a));
}
inline Vec3 normalized(Vec3 a) {
    double l = length(a);
    return l > 0 ? a / l : a;
}

// Triangles over shared vertices, counter-clockwise seen from outside. normals holds one normal
// per vertex for smooth shading; flat shading takes each triangle's own normal instead. edges are
// the lines a wireframe view draws (a box's 12 edges, a sphere's meridians and parallels), not
// every triangle side.
struct Mesh {
    std::vector<Vec3> vertices;
    std::vector<Vec3> normals;
    std::vector<std::array<int, 3>> triangles;
    std::vector<std::array<int, 2>> edges;
};

// An axis-aligned box between two opposite corners. Its corners are not shared between faces,
// so even smooth shading keeps the faces flat.
Mesh make_box(Vec3 corner_a, Vec3 corner_b);

// A sphere of `segments` meridians and `rings` bands between the poles (the poles on the z axis).
Mesh make_sphere(Vec3 centre, double radius, int segments, int rings);

// A flat rectangle at height z, facing up, from (x0, y0) to (x1, y1).
Mesh make_floor(double x0, double y0, double x1, double y1, double z);

// A cone from its apex to a circular base of radius at distance length along direction.
Mesh make_cone(Vec3 apex, Vec3 direction, double length, double radius, int segments);

// The mesh turned by angle_deg about a vertical axis through pivot.
Mesh rotated_z(const Mesh& mesh, double angle_deg, Vec3 pivot);

// The mesh turned by angle_deg about an axis through pivot (right-handed).
Mesh rotated(const Mesh& mesh, Vec3 axis, double angle_deg, Vec3 pivot);

// The mesh stretched by factors along x, y and z about pivot (a sphere becomes an ellipsoid);
// normals follow the surface.
Mesh scaled(const Mesh& mesh, Vec3 factors, Vec3 pivot);

} // namespace zelvane::render
