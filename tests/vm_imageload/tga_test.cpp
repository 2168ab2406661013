// TGA: the four image types with their depths and colour maps, packets that
// run across rows and past the top, the four row and column orders,
// refusals and short files.
#include "image_fixture.h"

TEST_F(ImageTest, TgaTypesAndDepths) {
  Bytes map24 = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60};  // two entries, blue green red
  Bytes map16 = {0x1F, 0x00, 0x00, 0x7C};              // blue 31; red 31
  Bytes map32;
  Put32(map32, 0x80112233);
  struct Case {
    const char* name;
    uint32_t type, w, h, bits, mapType, mapLength, mapBits;
    Bytes rest;  // colour map and pixels, bottom row first
    int32_t depth;
    Bytes expect;
  };
  auto words = [](std::initializer_list<uint32_t> ws) {
    Bytes b;
    for (uint32_t w : ws) Put32(b, w);
    return b;
  };
  auto cat = [](Bytes a, const Bytes& b) {
    Append(a, b);
    return a;
  };
  const Case cases[] = {
      {"true colour 24",
       2,
       2,
       2,
       24,
       0,
       0,
       0,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
       24,
       {9, 8, 7, 12, 11, 10, 3, 2, 1, 6, 5, 4}},
      {"true colour 16", 2, 1, 2, 16, 0, 0, 0, {1, 2, 3, 4}, 15, {3, 4, 1, 2}},
      {"true colour 32", 2, 1, 1, 32, 0, 0, 0, {1, 2, 3, 4}, 32, {1, 2, 3, 4}},
      // a colour map in front of true-colour pixels is passed over
      {"true colour with a map", 2, 1, 1, 24, 1, 2, 24, cat(map24, {7, 8, 9}), 24, {9, 8, 7}},
      // index 5 lies beyond the two-entry map and reads 0
      {"mapped 24", 1, 3, 1, 8, 1, 2, 24, cat(map24, {1, 0, 5}), 32,
       words({0x00605040, 0x00302010, 0})},
      {"mapped 32", 1, 1, 1, 8, 1, 1, 32, cat(map32, {0}), 32, words({0x80112233})},
      {"mapped 16", 1, 2, 1, 8, 1, 2, 16, cat(map16, {0, 1}), 32, words({0x000000FF, 0x00FF0000})},
      // packets run across rows: a run of 3 then 3 raw pixels fill a 3 x 2 image
      {"run-length true colour",
       10,
       3,
       2,
       24,
       0,
       0,
       0,
       {0x82, 1, 2, 3, 0x02, 4, 5, 6, 7, 8, 9, 10, 11, 12},
       24,
       {6, 5, 4, 9, 8, 7, 12, 11, 10, 3, 2, 1, 3, 2, 1, 3, 2, 1}},
      // the last packet runs past the top row and is cut there
      {"run-length past the top",
       10,
       2,
       1,
       16,
       0,
       0,
       0,
       {0xFF, 0xAB, 0xCD},
       15,
       {0xAB, 0xCD, 0xAB, 0xCD}},
      {"run-length mapped", 9, 2, 1, 8, 1, 2, 24, cat(map24, {0x81, 1}), 32,
       words({0x00605040, 0x00605040})},
  };
  for (const Case& c : cases) {
    const int32_t bank =
        Load(MakeTga(c.type, c.w, c.h, c.bits, c.mapType, c.mapLength, c.mapBits, c.rest));
    ASSERT_GT(bank, 0) << c.name << ": " << Failure();
    EXPECT_EQ(BankBytes(bank), c.expect) << c.name;
    EXPECT_EQ(VM_Image_QueryLastLoad(0), static_cast<int32_t>(c.w)) << c.name;
    EXPECT_EQ(VM_Image_QueryLastLoad(1), static_cast<int32_t>(c.h)) << c.name;
    EXPECT_EQ(VM_Image_QueryLastLoad(2), c.depth) << c.name;
    EXPECT_EQ(VM_Image_QueryLastLoad(3), 0) << c.name;
    VM_Free(bank);
  }
}

TEST_F(ImageTest, TgaRefusalsAndShortFiles) {
  Bytes withId = MakeTga(2, 1, 1, 24, 0, 0, 0, {1, 2, 3});
  withId[0] = 1;
  struct Case {
    const char* name;
    Bytes file;
  };
  const Case cases[] = {
      {"image ID present", withId},
      {"zero width", MakeTga(2, 0, 1, 24, 0, 0, 0, {1, 2, 3})},
      {"image type 3", MakeTga(3, 1, 1, 8, 0, 0, 0, {1})},
      {"true colour depth 8", MakeTga(2, 1, 1, 8, 0, 0, 0, {1})},
      {"mapped depth 16", MakeTga(1, 1, 1, 16, 1, 1, 24, {1, 2, 3, 0, 0})},
      {"colour map of 257 entries", MakeTga(1, 1, 1, 8, 1, 257, 24, Bytes(772))},
      {"colour map entry of 8 bits", MakeTga(1, 1, 1, 8, 1, 1, 8, {1, 0})},
      {"colour map ends early", MakeTga(1, 1, 1, 8, 1, 200, 24, Bytes(30))},
      {"pixels end early", MakeTga(2, 4, 4, 32, 0, 0, 0, Bytes(63))},
      {"run-length packet ends early", MakeTga(10, 4, 1, 24, 0, 0, 0, {0x03, 1, 2, 3, 4})},
      {"run-length runs out before the top", MakeTga(10, 4, 2, 24, 0, 0, 0, {0x83, 1, 2, 3})},
      {"header cut short", Bytes{0, 0, 2, 0, 0}},
      // 65535 x 65535 pixels cannot come from a 3-byte packet stream
      {"lying size", MakeTga(10, 65535, 65535, 32, 0, 0, 0, {0xFF, 1, 2, 3, 4})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Load(c.file), 0) << c.name;
    EXPECT_FALSE(Failure().empty()) << c.name;
    EXPECT_EQ(VM_Image_QueryLastLoad(2), 0) << c.name;
  }
}

// One 3 x 2 picture stored in each of the four orders the descriptor names,
// as true colour and colour-mapped pixels, raw and run-length packed.
TEST_F(ImageTest, TgaOriginsPlaceEveryPixel) {
  struct Origin {
    const char* name;
    uint32_t descriptor;
    size_t order[6];  // the file pixel at each result pixel, top row first
  };
  const Origin origins[] = {
      {"bottom left", 0x00, {3, 4, 5, 0, 1, 2}},
      {"top left", 0x20, {0, 1, 2, 3, 4, 5}},
      {"bottom right", 0x10, {5, 4, 3, 2, 1, 0}},
      {"top right", 0x30, {2, 1, 0, 5, 4, 3}},
      // the low four bits count alpha bits and move nothing
      {"top left with 8 alpha bits", 0x28, {0, 1, 2, 3, 4, 5}},
  };
  // True colour pixel i is blue 10 + i, green 20 + i, red 30 + i; map entry
  // i is blue 40 + i, green 50 + i, red 60 + i.
  Bytes raw24, map24, indices;
  std::vector<Bytes> out24, outMapped;
  for (uint8_t i = 0; i < 6; ++i) {
    Append(raw24, {uint8_t(10 + i), uint8_t(20 + i), uint8_t(30 + i)});
    Append(map24, {uint8_t(40 + i), uint8_t(50 + i), uint8_t(60 + i)});
    indices.push_back(i);
    out24.push_back({uint8_t(30 + i), uint8_t(20 + i), uint8_t(10 + i)});
    outMapped.push_back({uint8_t(40 + i), uint8_t(50 + i), uint8_t(60 + i), 0});
  }
  // Packed: raw pixels 0 and 1; a run of two across the row end (pixel 3
  // repeats pixel 2); raw pixel 4; a run of 50 from pixel 5 that the end of
  // the picture cuts short.
  auto packed = [](const Bytes& pixels, size_t size) {
    auto at = [&](size_t i) {
      return Bytes(pixels.begin() + ptrdiff_t(i * size),
                   pixels.begin() + ptrdiff_t((i + 1) * size));
    };
    Bytes b = {0x01};
    Append(b, at(0));
    Append(b, at(1));
    Append(b, {0x81});
    Append(b, at(2));
    Append(b, {0x00});
    Append(b, at(4));
    Append(b, {0x80 + 49});
    Append(b, at(5));
    return b;
  };
  auto repeat2 = [](std::vector<Bytes> v) {
    v[3] = v[2];
    return v;
  };
  struct Encoding {
    const char* name;
    uint32_t type, bits, mapType, mapLength, mapBits;
    Bytes rest;
    std::vector<Bytes> pixels;  // result bytes of each file pixel
  };
  const Encoding encodings[] = {
      {"true colour", 2, 24, 0, 0, 0, raw24, out24},
      {"colour-mapped", 1, 8, 1, 6, 24,
       [&] {
         Bytes b = map24;
         Append(b, indices);
         return b;
       }(),
       outMapped},
      {"run-length true colour", 10, 24, 0, 0, 0, packed(raw24, 3), repeat2(out24)},
      {"run-length colour-mapped", 9, 8, 1, 6, 24,
       [&] {
         Bytes b = map24;
         Append(b, packed(indices, 1));
         return b;
       }(),
       repeat2(outMapped)},
  };
  for (const Encoding& e : encodings) {
    for (const Origin& o : origins) {
      const int32_t bank = Load(
          MakeTga(e.type, 3, 2, e.bits, e.mapType, e.mapLength, e.mapBits, e.rest, o.descriptor));
      ASSERT_GT(bank, 0) << e.name << ", " << o.name << ": " << Failure();
      Bytes expect;
      for (size_t i : o.order) Append(expect, e.pixels[i]);
      EXPECT_EQ(BankBytes(bank), expect) << e.name << ", " << o.name;
      VM_Free(bank);
    }
  }
}
