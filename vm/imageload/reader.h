// One reader for untrusted image files held in memory: the current position,
// the end, bounds-checked little- and big-endian reads, and a short failure
// reason that the load keeps for tests to assert on.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ovm::imageload {

// The decoders copy little-endian words of the files (32-bit pixels and
// palette entries, 16-bit pixels) into colour words and pixels as they
// stand, which are host words.
static_assert(std::endian::native == std::endian::little);

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), end_(size) {}

  size_t Pos() const { return pos_; }
  size_t Size() const { return end_; }
  size_t Left() const { return end_ - pos_; }
  const uint8_t* Data() const { return data_; }
  const uint8_t* Here() const { return data_ + pos_; }

  // Moves to an absolute offset; false (position unchanged) past the end.
  bool Seek(size_t pos) {
    if (pos > end_) return false;
    pos_ = pos;
    return true;
  }
  // Passes over n bytes; false (position unchanged) when fewer are left.
  bool Skip(uint64_t n) {
    if (n > Left()) return false;
    pos_ += static_cast<size_t>(n);
    return true;
  }
  // The next n bytes, or null (position unchanged) when fewer are left.
  const uint8_t* Take(uint64_t n) {
    if (n > Left()) return nullptr;
    const uint8_t* p = data_ + pos_;
    pos_ += static_cast<size_t>(n);
    return p;
  }

  bool U8(uint32_t* v) { return Read(v, 1, false); }
  bool U16(uint32_t* v) { return Read(v, 2, false); }
  bool U32(uint32_t* v) { return Read(v, 4, false); }
  bool I32(int32_t* v) {
    uint32_t u;
    if (!U32(&u)) return false;
    *v = static_cast<int32_t>(u);
    return true;
  }
  bool U32BE(uint32_t* v) { return Read(v, 4, true); }

 private:
  bool Read(uint32_t* v, size_t n, bool bigEndian) {
    if (n > Left()) return false;
    uint32_t x = 0;
    for (size_t i = 0; i < n; ++i) {
      const uint32_t b = data_[pos_ + i];
      x = bigEndian ? (x << 8) | b : x | (b << (8 * i));
    }
    pos_ += n;
    *v = x;
    return true;
  }

  const uint8_t* data_;
  size_t pos_ = 0;
  size_t end_;
};

// Big-endian 32-bit word at p (the caller has checked that 4 bytes exist).
inline uint32_t LoadBE32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

}  // namespace ovm::imageload
