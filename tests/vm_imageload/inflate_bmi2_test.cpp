// Inflate: the BMI2 form of the fast loop against the form for any
// processor, on seeded zlib streams, whole, corrupted and with the output
// room cut short (a failing case prints its seed).
#include <random>

#include "image_fixture.h"
#include "vm/imageload/inflate.h"

using ovm::imageload::InflateStatus;

namespace {

// Words from a small vocabulary (short codes, literal pairs, matches) broken
// by stretches of noise (long codes) and byte runs (overlapping matches).
Bytes WordsAndNoise(std::mt19937& rng, size_t n) {
  static const char* const kWords[] = {"the ", "bank ", "sprite ", "x", "zz ", "0123456789 ", "\n"};
  Bytes d;
  while (d.size() < n) {
    const auto k = rng() % 10;
    if (k < 6) {
      const char* w = kWords[rng() % 7];
      d.insert(d.end(), w, w + std::strlen(w));
    } else if (k < 8) {
      for (uint32_t i = rng() % 64; i > 0; --i) d.push_back(static_cast<uint8_t>(rng()));
    } else {
      d.insert(d.end(), rng() % 600, static_cast<uint8_t>(rng()));
    }
  }
  d.resize(n);
  return d;
}

// The zlib stream's deflate data decoded by one form of the fast loop.
Decoded Decode(const Bytes& z, size_t room, bool bmi2) {
  ovm::Cpu().disabled = bmi2 ? 0u : uint32_t{ov_cpu::kBmi2};
  return Raw(z.data() + 2, z.size() - 2, room);
}

}  // namespace

TEST(Inflate, Bmi2FormAgreesWithTheOther) {
  Zlib zlib;
  if (!zlib.Ok()) GTEST_SKIP() << "libz.so.1 not found";
  WideGuard guard;
  if (!(ovm::Cpu().probed & ov_cpu::kBmi2)) GTEST_SKIP() << "no BMI2 on this processor";
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    std::mt19937 rng(seed);
    const Bytes data = WordsAndNoise(rng, 1 + rng() % 90000);
    const Bytes z = zlib.Compress(data, 1 + static_cast<int>(seed % 9));
    for (int k = 0; k < 12; ++k) {
      Bytes in = z;
      if (k > 0 && k % 3 != 0) {
        const size_t at = 2 + rng() % (in.size() - 2);
        in[at] = static_cast<uint8_t>(in[at] ^ (1 + rng() % 255));
      }
      const size_t room = k % 2 ? rng() % (data.size() + 1) : data.size();
      const Decoded a = Decode(in, room, true);
      const Decoded b = Decode(in, room, false);
      if (k == 0) {
        ASSERT_EQ(a.status, InflateStatus::Ok) << "seed " << seed;
        ASSERT_EQ(a.out, data) << "seed " << seed;
      }
      ASSERT_EQ(a.status, b.status) << "seed " << seed << " case " << k;
      ASSERT_EQ(a.inUsed, b.inUsed) << "seed " << seed << " case " << k;
      ASSERT_EQ(a.out, b.out) << "seed " << seed << " case " << k;
    }
  }
}
