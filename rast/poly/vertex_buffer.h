// The vertex buffer that every polygon routine reads: five arrays of eight
// 32-bit entries, vertex i being entry i of each array. The flat, Gouraud and
// textured polygons and the scene replay all fill and read this one buffer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ovr {

inline constexpr int32_t kMaxPolyVertices = 8;

struct VertexBuffer {
  int32_t x[kMaxPolyVertices];       // destination column of each vertex
  int32_t y[kMaxPolyVertices];       // destination row
  int32_t colour[kMaxPolyVertices];  // 0x00RRGGBB of Gouraud polygons; top byte ignored
  int32_t u[kMaxPolyVertices];       // texture column
  int32_t v[kMaxPolyVertices];       // texture row
};

// Byte distance from one attribute array to the next.
inline constexpr int32_t kVertexBufferModulo = kMaxPolyVertices * sizeof(int32_t);

static_assert(offsetof(VertexBuffer, x) == 0 * size_t{kVertexBufferModulo});
static_assert(offsetof(VertexBuffer, y) == 1 * size_t{kVertexBufferModulo});
static_assert(offsetof(VertexBuffer, colour) == 2 * size_t{kVertexBufferModulo});
static_assert(offsetof(VertexBuffer, u) == 3 * size_t{kVertexBufferModulo});
static_assert(offsetof(VertexBuffer, v) == 4 * size_t{kVertexBufferModulo});
static_assert(sizeof(VertexBuffer) == 5 * size_t{kVertexBufferModulo});

extern VertexBuffer gVertexBuffer;

}  // namespace ovr
