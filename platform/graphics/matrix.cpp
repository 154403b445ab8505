/*
 * Builds and combines 4 x 4 matrices for points taken as row vectors. A point is multiplied from
 * the left, so translation sits in row 3, and in a product a x b the matrix a acts first. The
 * builders write every element of out, which therefore needs no earlier contents. The camera and
 * projection matrices are left-handed, with z growing away from the viewer.
 */
#include "platform/graphics/matrix.h"

#include <cmath>

namespace {

Vector3 subtract(const Vector3& a, const Vector3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

float dot(const Vector3& a, const Vector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vector3 cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Vector3 normalise(const Vector3& v) {
    float length = std::sqrt(dot(v, v));
    // A zero vector has no direction and is returned as it is, which avoids dividing by zero.
    if (length == 0.0f) {
        return v;
    }
    return {v.x / length, v.y / length, v.z / length};
}

} // namespace

void matrixIdentity(Matrix* out) {
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            out->m[row][column] = row == column ? 1.0f : 0.0f;
        }
    }
}

void matrixTranslation(Matrix* out, float x, float y, float z) {
    matrixIdentity(out);
    out->m[3][0] = x;
    out->m[3][1] = y;
    out->m[3][2] = z;
}

void matrixScaling(Matrix* out, float x, float y, float z) {
    matrixIdentity(out);
    out->m[0][0] = x;
    out->m[1][1] = y;
    out->m[2][2] = z;
}

void matrixRotationZ(Matrix* out, float angle) {
    float c = std::cos(angle);
    float s = std::sin(angle);
    matrixIdentity(out);
    // A quarter turn takes (1, 0) to (c, s) = (0, 1), from the x axis towards the y axis.
    out->m[0][0] = c;
    out->m[0][1] = s;
    out->m[1][0] = -s;
    out->m[1][1] = c;
}

void matrixMultiply(Matrix* out, const Matrix& a, const Matrix& b) {
    Matrix product; // out may alias a or b
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                sum += a.m[row][k] * b.m[k][column];
            }
            product.m[row][column] = sum;
        }
    }
    *out = product;
}

void matrixLookAtLH(Matrix* out, const Vector3& eye, const Vector3& target, const Vector3& up) {
    Vector3 zAxis = normalise(subtract(target, eye));
    Vector3 xAxis = normalise(cross(up, zAxis));
    // Already of unit length, as the cross product of two perpendicular unit vectors. If eye
    // equals target, or up is parallel to the view direction, the cross products vanish and the
    // matrix flattens space.
    Vector3 yAxis = cross(zAxis, xAxis);
    const Vector3 axes[3] = {xAxis, yAxis, zAxis};
    for (int column = 0; column < 3; ++column) {
        out->m[0][column] = axes[column].x;
        out->m[1][column] = axes[column].y;
        out->m[2][column] = axes[column].z;
        // Moves the eye to the origin, measured along the new axes.
        out->m[3][column] = -dot(axes[column], eye);
    }
    out->m[0][3] = 0.0f;
    out->m[1][3] = 0.0f;
    out->m[2][3] = 0.0f;
    out->m[3][3] = 1.0f;
}

void matrixOrthoOffCenterLH(Matrix* out, float left, float right, float bottom, float top,
                            float nearPlane, float farPlane) {
    matrixIdentity(out);
    // Each pair of bounds must differ, or a division by zero follows. With left 0 and right 640
    // the scale is 2/640 and the offset 640/-640 = -1, so x = 0 lands on -1 and x = 640 on 1.
    // Depth runs from 0 at nearPlane to 1 at farPlane.
    out->m[0][0] = 2.0f / (right - left);
    out->m[1][1] = 2.0f / (top - bottom);
    out->m[2][2] = 1.0f / (farPlane - nearPlane);
    out->m[3][0] = (left + right) / (left - right);
    out->m[3][1] = (top + bottom) / (bottom - top);
    out->m[3][2] = nearPlane / (nearPlane - farPlane);
}

// The result is not divided by w; a caller with a perspective matrix asks for w and divides
// itself. w may be null.
Vector3 transformPoint(const Vector3& point, const Matrix& matrix, float* w) {
    const float in[4] = {point.x, point.y, point.z, 1.0f};
    float result[4];
    for (int column = 0; column < 4; ++column) {
        result[column] = 0.0f;
        for (int k = 0; k < 4; ++k) {
            result[column] += in[k] * matrix.m[k][column];
        }
    }
    if (w) {
        *w = result[3];
    }
    return {result[0], result[1], result[2]};
}
