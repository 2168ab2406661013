// Inflate: hand-made streams for each block kind and failure, every prefix
// of real streams, and the word-wide forms against the plain ones.
#include <random>

#include "image_fixture.h"
#include "vm/imageload/inflate.h"

using ovm::imageload::InflateStatus;
using ovm::imageload::InflateStatusText;
using ovm::imageload::InflateZlib;

namespace {

// Fixed-code block from a list of symbols; a pair {length sym, extra, extra
// bits, distance sym, extra, extra bits} is written for each match.
struct Sym {
  uint32_t sym;
  uint32_t extra = 0;
  int extraBits = 0;
  int dist = -1;  // distance symbol, or -1 for a literal / end
  uint32_t dextra = 0;
  int dextraBits = 0;
};
Bytes Fixed(const std::vector<Sym>& syms, bool final = true) {
  BitWriter w;
  w.Bits(final ? 1 : 0, 1);
  w.Bits(1, 2);
  for (const Sym& s : syms) {
    w.FixedSymbol(s.sym);
    w.Bits(s.extra, s.extraBits);
    if (s.dist >= 0) {
      w.FixedDistance(static_cast<uint32_t>(s.dist));
      w.Bits(s.dextra, s.dextraBits);
    }
  }
  return w.Done();
}

Bytes Text(const char* s) { return Bytes(s, s + std::strlen(s)); }

}  // namespace

TEST(Inflate, HandMadeStreams) {
  BitWriter dyn;  // dynamic block whose first code length repeats nothing
  dyn.Bits(1, 1);
  dyn.Bits(2, 2);
  dyn.Bits(0, 5);
  dyn.Bits(0, 5);
  dyn.Bits(0, 4);  // four code-length code lengths: 16, 17, 18, 0
  for (int i = 0; i < 4; ++i) dyn.Bits(2, 3);
  dyn.Code(1, 2);  // symbol 16 (codes in symbol order: 0, 16, 17, 18)
  dyn.Bits(0, 2);
  BitWriter over;  // every code-length code of length 1: over-subscribed
  over.Bits(1, 1);
  over.Bits(2, 2);
  over.Bits(0, 5);
  over.Bits(0, 5);
  over.Bits(15, 4);
  for (int i = 0; i < 19; ++i) over.Bits(1, 3);
  BitWriter type3;
  type3.Bits(1, 1);
  type3.Bits(3, 2);

  Bytes storedThenFixed = {0x00, 0x02, 0x00, 0xFD, 0xFF, 'h', 'i'};
  Append(storedThenFixed, Fixed({{'!'}, {256}}));

  struct Case {
    const char* name;
    Bytes in;
    InflateStatus status;
    Bytes out;  // expected output when the status is Ok
    size_t cap = 1 << 16;
  };
  const Case cases[] = {
      {"literals", Fixed({{'o'}, {'k'}, {256}}), InflateStatus::Ok, Text("ok")},
      // length 7 at distance 3 overlaps the bytes it writes
      {"overlapping match", Fixed({{'a'}, {'b'}, {'c'}, {261, 0, 0, 2}, {256}}), InflateStatus::Ok,
       Text("abcabcabca")},
      // length 11 (symbol 265, extra 0) and 258 (symbol 285) at distance 1
      {"run of one byte", Fixed({{'z'}, {265, 0, 1, 0}, {285, 0, 0, 0}, {256}}), InflateStatus::Ok,
       Bytes(270, 'z')},
      // distance 5 + 1 extra (symbol 4) after four bytes
      {"distance with extra bits",
       Fixed({{'1'}, {'2'}, {'3'}, {'4'}, {'5'}, {'6'}, {257, 0, 0, 4, 1, 1}, {256}}),
       InflateStatus::Ok, Text("123456123")},
      {"stored then fixed", storedThenFixed, InflateStatus::Ok, Text("hi!")},
      {"distance beyond output",
       Fixed({{'a'}, {257, 0, 0, 1}, {256}}),
       InflateStatus::DistanceTooFar,
       {}},
      {"distance symbol 30", Fixed({{'a'}, {257, 0, 0, 30}, {256}}), InflateStatus::BadSymbol, {}},
      {"length symbol 286", Fixed({{'a'}, {286}, {256}}), InflateStatus::BadSymbol, {}},
      {"block type 3", type3.Done(), InflateStatus::BadBlockType, {}},
      {"stored NLEN wrong",
       {0x01, 0x02, 0x00, 0xFC, 0xFF, 'h', 'i'},
       InflateStatus::StoredLength,
       {}},
      {"stored longer than input",
       {0x01, 0x09, 0x00, 0xF6, 0xFF, 'h', 'i'},
       InflateStatus::Truncated,
       {}},
      {"no final block", Fixed({{'a'}, {256}}, false), InflateStatus::Truncated, {}},
      {"repeat with no previous length", dyn.Done(), InflateStatus::BadCodeLengths, {}},
      {"over-subscribed code", over.Done(), InflateStatus::BadCodeLengths, {}},
      {"output full on a literal",
       Fixed({{'a'}, {'b'}, {'c'}, {256}}),
       InflateStatus::OutputFull,
       {},
       2},
      {"output full on a match",
       Fixed({{'a'}, {285, 0, 0, 0}, {256}}),
       InflateStatus::OutputFull,
       {},
       100},
  };
  for (bool wide : {true, false}) {
    WideGuard guard;
    SetWide(wide);
    for (const Case& c : cases) {
      const Decoded d = Raw(c.in, c.cap);
      EXPECT_EQ(d.status, c.status)
          << c.name << " (wide " << wide << "): " << InflateStatusText(d.status);
      if (c.status == InflateStatus::Ok) {
        EXPECT_EQ(d.out, c.out) << c.name;
        EXPECT_EQ(d.inUsed, c.in.size()) << c.name;
      }
    }
  }
}

TEST(Inflate, ZlibWrapperChecks) {
  const Bytes plain = Text("checked");
  const Bytes good = ZlibWrap(StoredDeflate(plain), plain);
  Bytes out(64);
  auto run = [&](const Bytes& in) {
    return InflateZlib(in.data(), in.size(), out.data(), out.size());
  };
  const auto ok = run(good);
  EXPECT_EQ(ok.status, InflateStatus::Ok);
  EXPECT_EQ(ok.outWritten, plain.size());
  EXPECT_EQ(ok.inUsed, good.size());

  struct Case {
    const char* name;
    size_t at;
    uint8_t value;
    InflateStatus status;
  };
  const Case cases[] = {
      {"method not deflate", 0, 0x77, InflateStatus::BadHeader},
      {"check bits", 1, 0x02, InflateStatus::BadHeader},
      {"preset dictionary", 1, 0x20, InflateStatus::BadHeader},  // 0x7820 is a multiple of 31
      {"Adler-32", good.size() - 1, static_cast<uint8_t>(good.back() ^ 1),
       InflateStatus::BadChecksum},
  };
  for (const Case& c : cases) {
    Bytes bad = good;
    bad[c.at] = c.value;
    EXPECT_EQ(run(bad).status, c.status) << c.name;
  }
  Bytes cut(good.begin(), good.end() - 2);  // the checksum cut short
  EXPECT_EQ(run(cut).status, InflateStatus::Truncated);
}

namespace {

// Data with literals, short and long repeats, runs and noise.
Bytes MixedData(std::mt19937& rng, size_t n) {
  Bytes d;
  std::uniform_int_distribution<int> kind(0, 3), byte(0, 255), len(1, 300);
  while (d.size() < n) {
    const int k = kind(rng), l = len(rng);
    for (int i = 0; i < l; ++i) {
      if (k == 0)
        d.push_back(static_cast<uint8_t>(byte(rng)));
      else if (k == 1)
        d.push_back(static_cast<uint8_t>('a' + byte(rng) % 4));
      else if (k == 2)
        d.push_back(static_cast<uint8_t>(l));
      else if (!d.empty())
        d.push_back(d[d.size() - 1 - static_cast<size_t>(byte(rng)) % d.size()]);
    }
  }
  d.resize(n);
  return d;
}

}  // namespace

TEST(Inflate, ZlibStreamsWideAndPlainAgree) {
  Zlib zlib;
  if (!zlib.Ok()) GTEST_SKIP() << "libz.so.1 not found";
  WideGuard guard;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    std::mt19937 rng(seed);
    const Bytes data = MixedData(rng, 1 + rng() % 70000);
    const Bytes z = zlib.Compress(data, static_cast<int>(seed % 10));
    Bytes wideOut(data.size()), plainOut(data.size());
    SetWide(true);
    const auto w = InflateZlib(z.data(), z.size(), wideOut.data(), wideOut.size());
    SetWide(false);
    const auto p = InflateZlib(z.data(), z.size(), plainOut.data(), plainOut.size());
    ASSERT_EQ(w.status, InflateStatus::Ok)
        << "seed " << seed << ": " << InflateStatusText(w.status);
    ASSERT_EQ(p.status, InflateStatus::Ok) << "seed " << seed;
    ASSERT_EQ(wideOut, data) << "seed " << seed;
    ASSERT_EQ(plainOut, data) << "seed " << seed;
    ASSERT_EQ(w.inUsed, z.size()) << "seed " << seed;

    // Corrupted copies, and output room cut short: both forms reach the same
    // status, consume the same input and write the same bytes.
    for (int k = 0; k < 20; ++k) {
      Bytes bad = z;
      const size_t at = 2 + rng() % (bad.size() - 2);
      if (k % 4 != 3) bad[at] = static_cast<uint8_t>(bad[at] ^ (1 + rng() % 255));
      const size_t room = k % 2 ? rng() % (data.size() + 1) : data.size();
      SetWide(true);
      const Decoded bw = Raw(bad.data() + 2, bad.size() - 2, room);
      SetWide(false);
      const Decoded bp = Raw(bad.data() + 2, bad.size() - 2, room);
      ASSERT_EQ(bw.status, bp.status) << "seed " << seed << " corruption " << k;
      ASSERT_EQ(bw.out.size(), bp.out.size()) << "seed " << seed << " corruption " << k;
      ASSERT_EQ(bw.inUsed, bp.inUsed) << "seed " << seed << " corruption " << k;
      ASSERT_EQ(bw.out, bp.out) << "seed " << seed << " corruption " << k;
    }
  }
}

TEST(Inflate, EveryPrefixIsTruncated) {
  Zlib zlib;
  if (!zlib.Ok()) GTEST_SKIP() << "libz.so.1 not found";
  std::mt19937 rng(7);
  const Bytes data = MixedData(rng, 3000);
  for (int level : {0, 1, 9}) {
    const Bytes z = zlib.Compress(data, level);
    const Bytes raw(z.begin() + 2, z.end() - 4);
    ASSERT_EQ(Raw(raw).out, data);
    for (size_t n = 0; n < raw.size(); ++n) {
      const Decoded d = Raw(Bytes(raw.begin(), raw.begin() + static_cast<ptrdiff_t>(n)));
      ASSERT_EQ(d.status, InflateStatus::Truncated)
          << "level " << level << " prefix " << n << ": " << InflateStatusText(d.status);
    }
  }
}

namespace {

// Records each stretch reported, with a copy of its bytes as they stood.
struct RecordingSink final : ovm::imageload::InflateSink {
  explicit RecordingSink(const uint8_t* output) : out(output) {}
  void Produced(size_t end) override {
    ends.push_back(end);
    const size_t from = seen.size();
    if (end >= from) seen.insert(seen.end(), out + from, out + end);
  }
  const uint8_t* out;
  std::vector<size_t> ends;
  Bytes seen;  // the bytes of each stretch when it was reported final
};

}  // namespace

TEST(Inflate, SinkSeesFinalStretchesInOrder) {
  Zlib zlib;
  if (!zlib.Ok()) GTEST_SKIP() << "libz.so.1 not found";
  WideGuard guard;
  std::mt19937 rng(23);
  const Bytes data = MixedData(rng, 300000);
  const Bytes z = zlib.Compress(data, 6);
  struct Case {
    const char* name;
    size_t inSize, room;
  };
  const Case cases[] = {
      {"whole stream", z.size(), data.size()},
      {"input cut short", z.size() / 2, data.size()},
      {"output room cut short", z.size(), data.size() / 3},
  };
  for (bool wide : {true, false}) {
    SetWide(wide);
    for (const Case& c : cases) {
      Bytes out(c.room);
      RecordingSink sink(out.data());
      const auto r = InflateZlib(z.data(), c.inSize, out.data(), out.size(), &sink);
      const std::string what = std::string(c.name) + (wide ? " (wide)" : " (plain)");
      ASSERT_FALSE(sink.ends.empty()) << what;
      EXPECT_TRUE(std::is_sorted(sink.ends.begin(), sink.ends.end())) << what;
      EXPECT_EQ(sink.ends.back(), r.outWritten) << what;
      // What the sink was shown never changed afterwards, and is the data.
      ASSERT_EQ(sink.seen.size(), r.outWritten) << what;
      EXPECT_TRUE(std::equal(sink.seen.begin(), sink.seen.end(), out.begin())) << what;
      EXPECT_TRUE(std::equal(sink.seen.begin(), sink.seen.end(), data.begin())) << what;
      if (c.inSize == z.size() && c.room == data.size()) {
        EXPECT_EQ(r.status, InflateStatus::Ok) << what;
        // The wide form reports as it goes, not only at the end.
        if (wide) {
          EXPECT_GT(sink.ends.size(), 2u) << what;
        }
      } else {
        EXPECT_NE(r.status, InflateStatus::Ok) << what;
      }
    }
  }
}

// Blocks far smaller than a stretch are reported together: a few calls for
// 3000 stored blocks of 100 bytes, each showing whole final bytes, the last
// covering the output.
TEST(Inflate, SinkJoinsSmallBlocks) {
  WideGuard guard;
  std::mt19937 rng(29);
  Bytes data(300000);
  for (auto& b : data) b = static_cast<uint8_t>(rng());
  const Bytes z = ZlibWrap(StoredDeflate(data, 100), data);
  for (bool wide : {true, false}) {
    SetWide(wide);
    Bytes out(data.size());
    RecordingSink sink(out.data());
    const auto r = InflateZlib(z.data(), z.size(), out.data(), out.size(), &sink);
    ASSERT_EQ(r.status, InflateStatus::Ok) << wide;
    EXPECT_EQ(sink.seen, data) << wide;
    ASSERT_FALSE(sink.ends.empty()) << wide;
    EXPECT_EQ(sink.ends.back(), data.size()) << wide;
    EXPECT_LT(sink.ends.size(), 30u) << wide;  // not one per block
  }
}
