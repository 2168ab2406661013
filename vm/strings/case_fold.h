// Byte tables of the string library, computed at compile time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace ovm {

using ByteTable = std::array<uint8_t, 256>;

// Each byte mapped through `map`.
template <class Map>
constexpr ByteTable MakeByteTable(Map map) {
  ByteTable t{};
  for (int c = 0; c < 256; ++c) t[static_cast<size_t>(c)] = static_cast<uint8_t>(map(c));
  return t;
}

// Every byte to itself.
inline constexpr ByteTable kIdentity = MakeByteTable([](int c) { return c; });

// Case fold: "a"-"z" onto "A"-"Z", every other byte to itself. The
// case-insensitive search compares bytes through it.
inline constexpr ByteTable kCaseFold =
    MakeByteTable([](int c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; });

// "A"-"Z" onto "a"-"z", every other byte to itself.
inline constexpr ByteTable kLowerCase =
    MakeByteTable([](int c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; });

}  // namespace ovm
