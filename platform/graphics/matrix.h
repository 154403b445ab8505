// 4x4 float matrices in the row-vector convention: a point is a row vector
// multiplied from the left, so a product a x b applies a first, then b.
#pragma once

struct Vector3 {
    float x, y, z;
};

struct Matrix {
    float m[4][4]; // m[row][column]; the translation sits in row 3
};

void matrixIdentity(Matrix* out);
void matrixTranslation(Matrix* out, float x, float y, float z);
void matrixScaling(Matrix* out, float x, float y, float z);
// Turns +x toward +y by angle radians.
void matrixRotationZ(Matrix* out, float angle);
// out = a x b; out may be a or b.
void matrixMultiply(Matrix* out, const Matrix& a, const Matrix& b);

// A left-handed view: the eye looks toward the target, up gives +y.
void matrixLookAtLH(Matrix* out, const Vector3& eye, const Vector3& target, const Vector3& up);
// A left-handed orthographic projection of the box onto x, y in [-1, 1] and
// depth in [0, 1] from the near to the far plane.
void matrixOrthoOffCenterLH(Matrix* out, float left, float right, float bottom, float top,
                            float nearPlane, float farPlane);

// The row vector (x, y, z, 1) times the matrix; w is returned separately.
Vector3 transformPoint(const Vector3& point, const Matrix& matrix, float* w = nullptr);
