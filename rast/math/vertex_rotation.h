// Rotation matrices of the vertex-list transforms, built once per call from
// the degree sines and cosines rounded to single precision.
#pragma once

#include <cstdint>

namespace ovr {

// Rows of a 3 x 3 rotation; m[r][c] multiplies the vertex's component c.
struct Mat3 {
  float m[3][3];
};

// Rx(ax) * Ry(ay) * Rz(az) for order 0; for order 1, Rz(az) * Ry(ay) * Rx(ax),
// made as the transpose of the order-0 matrix of WrapAngle(360 - angle).
Mat3 RotationXYZ(float angleX, float angleY, float angleZ);
Mat3 RotationZYX(float angleX, float angleY, float angleZ);

// The inverse of a camera's orientation Rz * Ry * Rx: Rx(-ax) * Ry(-ay) *
// Rz(-az).
Mat3 CameraInverse(float angleX, float angleY, float angleZ);

// Perspective divide: (x * projX / z, y * projY / z) when z >= 1, else (0, 0);
// a NaN depth fails the test.
inline void Project(float x, float y, float z, float projX, float projY, float* sx, float* sy) {
  if (z >= 1.0f) {
    *sx = x * projX / z;
    *sy = y * projY / z;
  } else {
    *sx = 0.0f;
    *sy = 0.0f;
  }
}

}  // namespace ovr
