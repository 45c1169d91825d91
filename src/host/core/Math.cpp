/*
 * Builds affine maps from position, rotation and scale, and inverts them.
 */
#include "host/core/Math.h"

#include <numbers>

namespace mb {

// Divides the adjugate of the linear part by its determinant. A zero determinant yields an
// identity linear part with the negated translation.
Affine Affine::inverse() const {
    const float(&a)[3][3] = m;
    const float det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                      a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                      a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    Affine r;
    if (det == 0.0f) {
        // A zero scale collapses the space; keep positions finite rather than dividing by zero.
        r.t = t * -1.0f;
        return r;
    }
    const float inv = 1.0f / det;
    r.m[0][0] = (a[1][1] * a[2][2] - a[1][2] * a[2][1]) * inv;
    r.m[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) * inv;
    r.m[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) * inv;
    r.m[1][0] = (a[1][2] * a[2][0] - a[1][0] * a[2][2]) * inv;
    r.m[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) * inv;
    r.m[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) * inv;
    r.m[2][0] = (a[1][0] * a[2][1] - a[1][1] * a[2][0]) * inv;
    r.m[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) * inv;
    r.m[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) * inv;
    // Undoes the translation after the linear part is inverted. With scale 2 and t.x 10, x = 2
    // maps to 14; the inverse has 0.5 and -5, and 14 * 0.5 - 5 gives 2 again.
    r.t = r.applyLinear(t) * -1.0f;
    return r;
}

// Scale multiplies the columns, so it acts before the turn: at 90 degrees with scale.x 2, (1, 0)
// goes to (0, 2).
Affine Affine::trs(Vec3 position, float rotationZ, Vec3 scale) {
    // Most objects are not turned; skip the trigonometry for them.
    const double rad = rotationZ * std::numbers::pi / 180.0;
    const float c = rotationZ == 0 ? 1.0f : static_cast<float>(std::cos(rad));
    const float s = rotationZ == 0 ? 0.0f : static_cast<float>(std::sin(rad));
    Affine r;
    r.m[0][0] = c * scale.x;
    r.m[0][1] = -s * scale.y;
    r.m[1][0] = s * scale.x;
    r.m[1][1] = c * scale.y;
    r.m[2][2] = scale.z;
    r.t = position;
    return r;
}

}  // namespace mb
