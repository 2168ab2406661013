// The AVX2 texel runs of the fast comparisons: eight overlap pixels per
// step on 32-bit sources, each lane's texel gathered from its 16.16 u and v
// at the byte offset (v >> 16) * pitch + (u >> 16) * 4.
#include "rast/collision/collision.h"

#if defined(__x86_64__)
#include <immintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "rast/core/avx2_begin.h"

namespace ovr {
namespace {

constexpr int64_t kMaxRun = int64_t{1} << 20;  // keeps (n - 1) * step within 64 bits

bool In32(int64_t x) { return x >= INT32_MIN && x <= INT32_MAX; }

// Whether every u, v and texel offset of n pixels of the walk fits 32 bits.
// u and v are linear in the pixel, so their ends bound them; with them in
// 32 bits a texel column or row is below 2^15 in magnitude, so the offset
// fits at once when the pitch is below 2^16 - 4, and is bounded by the sum
// of its two terms' largest magnitudes otherwise.
bool Fits(const TexSource& s, const TexWalk& w, int64_t n) {
  if (n > kMaxRun || !In32(w.du) || !In32(w.dv)) return false;
  const int64_t u1 = w.u + w.du * (n - 1), v1 = w.v + w.dv * (n - 1);
  if (!In32(w.u) || !In32(w.v) || !In32(u1) || !In32(v1)) return false;
  if (s.pitch > -65532 && s.pitch < 65532) return true;
  const int64_t col = std::max(std::abs(w.u >> 16), std::abs(u1 >> 16));
  const int64_t row = std::max(std::abs(w.v >> 16), std::abs(v1 >> 16));
  return row * std::abs(s.pitch) + col * 4 <= INT32_MAX;
}

// One side of a run: its walk eight pixels at a time, the texels of the
// lanes in `live` read and tested against the mask colour.
class Side {
 public:
  Side(const TexSource& s, const TexWalk& w, int64_t n)
      : s_(s),
        u_(w.u),
        du_(w.du),
        lo_(std::min(w.u, w.u + (n - 1) * w.du) >> 16),
        hi_(std::max(w.u, w.u + (n - 1) * w.du) >> 16),
        row_(w.dv == 0 && w.du >= -65536 && w.du <= 65536 ? s.pixels + (w.v >> 16) * s.pitch
                                                          : nullptr) {
    const __m256i k = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i du = _mm256_set1_epi32(static_cast<int32_t>(w.du));
    const __m256i dv = _mm256_set1_epi32(static_cast<int32_t>(w.dv));
    u = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(w.u)), _mm256_mullo_epi32(k, du));
    v = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(w.v)), _mm256_mullo_epi32(k, dv));
    du8 = _mm256_slli_epi32(du, 3);
    dv8 = _mm256_slli_epi32(dv, 3);
  }

  // The lanes of `live` (the first `count` lanes) whose texel is opaque.
  __m256i Opaque(__m256i live, int64_t count) const {
    const __m256i texel = row_ ? AlongRow(count) : Gathered(live);
    const __m256i clear = _mm256_cmpeq_epi32(
        _mm256_and_si256(texel, _mm256_set1_epi32(static_cast<int32_t>(s_.bits))),
        _mm256_set1_epi32(static_cast<int32_t>(s_.mask)));
    return _mm256_andnot_si256(clear, live);
  }
  void Step() {
    u = _mm256_add_epi32(u, du8);
    v = _mm256_add_epi32(v, dv8);
    u_ += 8 * du_;
  }

 private:
  // Anywhere in the source: each lane gathered from its own offset.
  __m256i Gathered(__m256i live) const {
    const __m256i offset =
        _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srai_epi32(v, 16),
                                            _mm256_set1_epi32(static_cast<int32_t>(s_.pitch))),
                         _mm256_slli_epi32(_mm256_srai_epi32(u, 16), 2));
    return _mm256_mask_i32gather_epi32(_mm256_setzero_si256(),
                                       reinterpret_cast<const int*>(s_.pixels), offset, live, 1);
  }
  // On one texel row, stepping at most one texel a pixel: the run reads
  // every texel from lo_ to hi_, and eight pixels read at most eight
  // neighbours, loaded at once from within lo_ .. hi_.
  __m256i AlongRow(int64_t count) const {
    // Forwards with eight texels left, lane 0's texel is the lowest of
    // eight to load; otherwise the eight end at the run's last texel, or,
    // in a run of fewer, only those the lanes reach are loaded.
    int64_t start = u_ >> 16;
    if (du_ < 0 || start + 7 > hi_) {
      const int64_t first = start, last = (u_ + (count - 1) * du_) >> 16;
      start = std::min({first, last, hi_ - 7});
      if (start < lo_) {
        start = std::min(first, last);
        const __m256i reach =
            _mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int32_t>(std::abs(last - first) + 1)),
                               _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        return InLaneOrder(
            _mm256_maskload_epi32(reinterpret_cast<const int*>(row_ + start * 4), reach), start);
      }
    }
    return InLaneOrder(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row_ + start * 4)),
                       start);
  }
  // Eight neighbouring texels from column `start` put in lane order.
  __m256i InLaneOrder(__m256i near, int64_t start) const {
    return _mm256_permutevar8x32_epi32(
        near,
        _mm256_sub_epi32(_mm256_srai_epi32(u, 16), _mm256_set1_epi32(static_cast<int32_t>(start))));
  }

  const TexSource& s_;
  int64_t u_, du_;      // lane 0's u
  int64_t lo_, hi_;     // the run's first and last texel columns
  const uint8_t* row_;  // the texel row, when the walk stays on one
  __m256i u, v, du8, dv8;
};

// The lanes k .. k + 7 that lie before n, and their count.
__m256i Live(int64_t count) {
  const __m256i k = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  return _mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int32_t>(count)), k);
}

}  // namespace

bool PairRunAvx2(const TexSource& a, const TexWalk& wa, const TexSource& b, const TexWalk& wb,
                 int64_t n, bool* handled) {
  *handled = Fits(a, wa, n) && Fits(b, wb, n);
  if (!*handled) return false;
  Side sa(a, wa, n), sb(b, wb, n);
  for (int64_t k = 0; k < n; k += 8, sa.Step(), sb.Step()) {
    const int64_t count = std::min<int64_t>(n - k, 8);
    // b's texels only under a's opaque ones (a gather reads no others);
    // one branch per eight pixels, taken only on a hit.
    const __m256i both = sb.Opaque(sa.Opaque(Live(count), count), count);
    if (!_mm256_testz_si256(both, both)) return true;
  }
  return false;
}

bool FilledRunAvx2(const TexSource& t, const TexWalk& w, int64_t n, bool* handled) {
  *handled = Fits(t, w, n);
  if (!*handled) return false;
  Side st(t, w, n);
  for (int64_t k = 0; k < n; k += 8, st.Step()) {
    const int64_t count = std::min<int64_t>(n - k, 8);
    const __m256i opaque = st.Opaque(Live(count), count);
    if (!_mm256_testz_si256(opaque, opaque)) return true;
  }
  return false;
}

}  // namespace ovr

#include "rast/core/avx2_end.h"

#else

namespace ovr {

// No AVX2 runs on this processor family: the scalar runs serve.
bool PairRunAvx2(const TexSource&, const TexWalk&, const TexSource&, const TexWalk&, int64_t,
                 bool* handled) {
  *handled = false;
  return false;
}
bool FilledRunAvx2(const TexSource&, const TexWalk&, int64_t, bool* handled) {
  *handled = false;
  return false;
}

}  // namespace ovr

#endif
