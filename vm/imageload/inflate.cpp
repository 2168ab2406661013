// Inflate with a 64-bit bit buffer and two-level decoding tables.
//
// Table entry (32 bits):
//   bits 0-4    bits one lookup consumes: the whole code, plus the extra
//               bits of a length or distance, plus a second literal's code
//   bits 8-11   bits of the (first) code itself, below the extra bits; for
//               a link, the number of bits that index the second-level table
//   bit 12      literal           bit 13  a second literal follows the first
//   bit 14      link to a second-level table
//   bit 15      end of block (value 0) or invalid code (value 1)
//   bits 16-31  literal bytes (first in 16-23, second in 24-31), length or
//               distance base, precode symbol, or the link's start
// A length or distance is base + (bits below bit 0-4's count) >> bits 8-11,
// so one lookup yields it whole. Second-level entries count the first
// level's bits too, so a link needs no intermediate shift.
#include "vm/imageload/inflate.h"

#include <array>
#include <bit>
#include <cstring>
#include <memory>

#include "vm/imageload/checksums.h"
#include "vm/imageload/reader.h"
#include "vm/memory/cpu.h"

namespace ovm::imageload {
namespace {

constexpr uint32_t kLiteral = 1u << 12;
constexpr uint32_t kPair = 1u << 13;
constexpr uint32_t kLink = 1u << 14;
constexpr uint32_t kSpecial = 1u << 15;
constexpr uint32_t kEndBlock = kSpecial;
constexpr uint32_t kInvalid = kSpecial | (1u << 16);

constexpr uint32_t Consume(uint32_t e) { return e & 0x1F; }
constexpr uint32_t CodeBits(uint32_t e) { return (e >> 8) & 0xF; }
constexpr uint32_t Value(uint32_t e) { return e >> 16; }
constexpr uint32_t Entry(uint32_t value, uint32_t flags, uint32_t codeBits, uint32_t consume) {
  return (value << 16) | flags | (codeBits << 8) | consume;
}

constexpr int kMaxCodeBits = 15;
// The widest extra-bit fields: length symbol 284 and distance symbols 28, 29.
constexpr int kMaxLengthExtraBits = 5;
constexpr int kMaxDistanceExtraBits = 13;
constexpr int kLitSymbols = 288;
constexpr int kDistSymbols = 32;
constexpr int kPrecodeSymbols = 19;

// First-level index widths; longer codes go through second-level tables.
constexpr int kLitTableBits = 10;
constexpr int kDistTableBits = 8;
constexpr int kPrecodeTableBits = 7;

// Room for the first level plus one second-level table per symbol at most,
// each no larger than the longest code allows.
constexpr int kLitTableSize =
    (1 << kLitTableBits) + kLitSymbols * (1 << (kMaxCodeBits - kLitTableBits));
constexpr int kDistTableSize =
    (1 << kDistTableBits) + kDistSymbols * (1 << (kMaxCodeBits - kDistTableBits));
constexpr int kPrecodeTableSize = 1 << kPrecodeTableBits;

// The entry fields hold what they carry: a consume count (bits 0-4) of a
// code and its extra bits, a code length (bits 8-11) of the longest code, a
// value (bits 16-31) of every base and second-level table start.
static_assert(kMaxCodeBits + kMaxDistanceExtraBits < 32 && kMaxCodeBits < 16);
static_assert(kLitTableSize <= 0x10000 && kDistTableSize <= 0x10000);

// What each symbol decodes to before its code is placed: value, flags and
// extra-bit count; the table builder adds the code length.
struct SymbolEntries {
  std::array<uint32_t, kLitSymbols> lit{};
  std::array<uint32_t, kDistSymbols> dist{};
  std::array<uint32_t, kPrecodeSymbols> pre{};
  constexpr SymbolEntries() {
    constexpr uint16_t kLenBase[29] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                       15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                       67, 83, 99, 115, 131, 163, 195, 227, 258};
    constexpr uint8_t kLenExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    constexpr uint16_t kDistBase[30] = {
        1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
        193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    for (uint32_t s = 0; s < 256; ++s) lit[s] = Entry(s, kLiteral, 0, 0);
    lit[256] = kEndBlock;
    for (size_t s = 257; s < 286; ++s) lit[s] = Entry(kLenBase[s - 257], 0, 0, kLenExtra[s - 257]);
    lit[286] = lit[287] = kInvalid;
    for (uint32_t s = 0; s < 30; ++s) dist[s] = Entry(kDistBase[s], 0, 0, s < 4 ? 0 : s / 2 - 1);
    dist[30] = dist[31] = kInvalid;
    for (uint32_t s = 0; s < kPrecodeSymbols; ++s) pre[s] = Entry(s, 0, 0, 0);
  }
};
constexpr SymbolEntries kSymbols;

// Order in which the code-length code lengths are sent.
constexpr uint8_t kPrecodeOrder[kPrecodeSymbols] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                    11, 4,  12, 3, 13, 2, 14, 1, 15};

// Each byte with its bits in the opposite order.
struct ReversedBytes {
  std::array<uint8_t, 256> r{};
  constexpr ReversedBytes() {
    for (uint32_t b = 0; b < 256; ++b)
      for (int i = 0; i < 8; ++i) r[b] |= static_cast<uint8_t>(((b >> i) & 1) << (7 - i));
  }
};
constexpr ReversedBytes kReversed;

// The low len bits of code (len at most 16) in the opposite order.
uint32_t Reverse(uint32_t code, int len) {
  const uint32_t r16 = (uint32_t{kReversed.r[code & 0xFF]} << 8) | kReversed.r[(code >> 8) & 0xFF];
  return r16 >> (16 - len);
}

// A symbol's entry for a code of len bits.
constexpr uint32_t Placed(uint32_t symbol, uint32_t len) { return symbol + (len << 8) + len; }

// Where a first-level literal leaves room for a whole second literal code in
// the same index bits, the entry carries both. Runs from the top down so that
// the entry for the following bits (a lower index) is still a single one.
void PairLiterals(uint32_t* table, int tableBits) {
  for (uint32_t i = 1u << tableBits; i-- > 0;) {
    const uint32_t first = table[i];
    if (!(first & kLiteral)) continue;
    const uint32_t len = Consume(first);
    const uint32_t second = table[i >> len];
    if (!(second & kLiteral) || len + Consume(second) > static_cast<uint32_t>(tableBits)) continue;
    table[i] =
        Entry(Value(first) | (Value(second) << 8), kLiteral | kPair, len, len + Consume(second));
  }
}

// Builds a canonical Huffman decoding table from n code lengths. Entries no
// code reaches (an incomplete code) stay invalid. False for an
// over-subscribed set of lengths.
bool BuildTable(uint32_t* table, int tableBits, const uint8_t* lens, int n, const uint32_t* symbols,
                bool pairs = false) {
  int count[kMaxCodeBits + 1] = {};
  for (int s = 0; s < n; ++s) count[lens[s]]++;
  count[0] = 0;
  int left = 1;
  int maxLen = 0;
  for (int len = 1; len <= kMaxCodeBits; ++len) {
    left = (left << 1) - count[len];
    if (left < 0) return false;
    if (count[len]) maxLen = len;
  }
  // Symbols in canonical order: by length, then by symbol number.
  int offset[kMaxCodeBits + 2] = {};
  for (int len = 1; len <= kMaxCodeBits; ++len) offset[len + 1] = offset[len] + count[len];
  uint16_t sorted[kLitSymbols];
  for (int s = 0; s < n; ++s)
    if (lens[s]) sorted[offset[lens[s]]++] = static_cast<uint16_t>(s);

  const uint32_t firstSize = 1u << tableBits;
  for (uint32_t i = 0; i < firstSize; ++i) table[i] = kInvalid;

  uint32_t next = firstSize;  // start of the next second-level table
  uint32_t prefix = ~0u;      // first-level entry of the current second-level table
  uint32_t subStart = 0;
  int subBits = 0;
  uint32_t code = 0;  // the canonical code, first bit most significant
  int k = 0;
  for (int len = 1; len <= maxLen; ++len, code <<= 1) {
    for (int c = count[len]; c > 0; --c, ++k, ++code) {
      const uint32_t e = Placed(symbols[sorted[k]], static_cast<uint32_t>(len));
      const uint32_t rev = Reverse(code, len);
      if (len <= tableBits) {
        for (uint32_t i = rev; i < firstSize; i += 1u << len) table[i] = e;
        continue;
      }
      const uint32_t low = rev & (firstSize - 1);
      if (low != prefix) {
        // Size the new table so it holds every remaining code of this prefix.
        subBits = len - tableBits;
        int room = 1 << subBits;
        for (int l = len; l < maxLen; ++l) {
          room -= (l == len) ? c : count[l];
          if (room <= 0) break;
          ++subBits;
          room <<= 1;
        }
        subStart = next;
        next += 1u << subBits;
        for (uint32_t i = subStart; i < next; ++i) table[i] = kInvalid;
        table[low] = Entry(subStart, kLink, static_cast<uint32_t>(subBits),
                           static_cast<uint32_t>(tableBits));
        prefix = low;
      }
      for (uint32_t i = rev >> tableBits; i < (1u << subBits); i += 1u << (len - tableBits))
        table[subStart + i] = e;
    }
  }
  if (pairs) PairLiterals(table, tableBits);
  return true;
}

// The entry for the next code in buf, through a link when there is one.
template <int TableBits>
inline uint32_t Lookup(const uint32_t* table, uint64_t buf) {
  const uint32_t e = table[buf & ((1u << TableBits) - 1)];
  if (!(e & kLink)) return e;
  return table[Value(e) + (static_cast<uint32_t>(buf >> TableBits) & ((1u << CodeBits(e)) - 1))];
}

// A length or distance: the base plus the extra bits above the code. The
// shift takes bits 8-12 of the entry, where bit 12 (literal) is clear for
// lengths and distances: a 5-bit count the shift instruction masks itself.
inline uint32_t LengthOf(uint32_t e, uint64_t buf) {
  const uint32_t held = static_cast<uint32_t>(buf & ((uint64_t{1} << Consume(e)) - 1));
  return Value(e) + (held >> ((e >> 8) & 31));
}

// Longest match, the widest step of a fast match copy, and the bytes such a
// copy may write beyond its end: less than one step, or less than one 8-byte
// pattern store for the short distances.
constexpr uint32_t kMaxMatch = 258;
constexpr size_t kWidestCopyStep = 32;
constexpr size_t kCopyOvershoot = 32;
static_assert(kCopyOvershoot >= kWidestCopyStep - 1 && kCopyOvershoot >= 8 - 1);

// Room the fast loop keeps: two 8-byte word refills per round, and output
// for up to three literal pair stores (2 bytes each), or two and then a
// longest match with its overshoot. Inside these margins no symbol needs a bounds check.
constexpr ptrdiff_t kFastInMargin = 16;
constexpr ptrdiff_t kFastOutMargin = 4 + kMaxMatch + kCopyOvershoot;
static_assert(kFastInMargin >= 2 * sizeof(uint64_t));

// Bits a refill leaves held at least. Between two refills the fast loop
// decodes three literal or length codes, or a length and a distance with
// their extra bits: both fit.
constexpr int kRefillBits = 56;
static_assert(3 * kMaxCodeBits <= kRefillBits);
static_assert(kMaxCodeBits + kMaxLengthExtraBits + kMaxCodeBits + kMaxDistanceExtraBits <=
              kRefillBits);

// The refills load 8 input bytes as one word, and a literal pair stores its
// two bytes (first in bits 16-23 of the entry, so the low byte of the pair)
// as one 16-bit word: both take the bytes in little-endian order.
static_assert(std::endian::native == std::endian::little);

// Output the fast loop writes between two reports to a sink.
constexpr ptrdiff_t kSinkStretch = 32 << 10;

// For a distance below 8: the largest multiple of it up to 8.
constexpr uint8_t kPatternStep[8] = {0, 8, 8, 6, 8, 5, 6, 7};

// Copies Step bytes at a time from src to out until out reaches end.
template <size_t Step>
inline void CopySteps(uint8_t* out, const uint8_t* src, const uint8_t* end) {
  do {
    std::memcpy(out, src, Step);
    src += Step;
    out += Step;
  } while (out < end);
}

// Copies a match of len bytes from dist back, a word at a time, writing at
// most kCopyOvershoot bytes past the end; the caller guarantees the room.
inline void CopyMatchWide(uint8_t* out, uint32_t dist, uint32_t len) {
  const uint8_t* src = out - dist;
  uint8_t* const end = out + len;
  // The source lies at least one step back, so each step's bytes are final
  // before they are read and a plain non-overlapping copy does.
  if (dist >= kWidestCopyStep) {
    CopySteps<kWidestCopyStep>(out, src, end);
  } else if (dist >= 16) {
    CopySteps<16>(out, src, end);
  } else if (dist >= 8) {
    CopySteps<8>(out, src, end);
  } else {
    // A shorter distance repeats a pattern of dist bytes: make a word of
    // its first 8 bytes (by multiplication for 1, 2 and 4 bytes, else one
    // byte at a time), then store that word at steps of whole patterns.
    uint64_t w;
    if ((dist & (dist - 1)) == 0) {
      uint32_t unit = 0;
      std::memcpy(&unit, src, dist);
      w = uint64_t{unit} * (dist == 1   ? 0x0101010101010101ull
                            : dist == 2 ? 0x0001000100010001ull
                                        : 0x0000000100000001ull);
      std::memcpy(out, &w, 8);
    } else {
      for (int i = 0; i < 8; ++i) out[i] = src[i];
      std::memcpy(&w, out, 8);
    }
    if (len > 8) {
      const uint32_t step = kPatternStep[dist];
      for (uint8_t* p = out + step; p < end; p += step) std::memcpy(p, &w, 8);
    }
  }
}

// Decoder state for one stream. Bits are taken least significant first.
class Inflater {
 public:
  Inflater(const uint8_t* in, size_t inSize, uint8_t* out, size_t outSize, InflateSink* sink)
      : in_(in),
        inEnd_(in + inSize),
        inStart_(in),
        out_(out),
        outStart_(out),
        outEnd_(out + outSize),
        reported_(out),
        features_(Cpu().Features()),
        sink_(sink) {}

  InflateResult Run();

 private:
  // Makes at least kRefillBits (56) available. Past the end of the input zero
  // bytes are supplied and counted, so that consuming them can be detected.
  void Refill() {
    if ((features_ & ov_cpu::kWord) && inEnd_ - in_ >= 8) {
      bits_ |= LoadWord(in_) << count_;
      in_ += (63 - count_) >> 3;
      count_ |= 56;
      return;
    }
    while (count_ <= 56) {
      if (in_ < inEnd_)
        bits_ |= uint64_t{*in_++} << count_;
      else
        ++phantom_;
      count_ += 8;
    }
  }
  static uint64_t LoadWord(const uint8_t* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
  }
  // True when bits beyond the end of the input have been consumed.
  bool Overrun() const { return phantom_ * 8 > count_; }
  // A failure found while decoding bits past the end is a truncation.
  InflateStatus Failed(InflateStatus s) const { return Overrun() ? InflateStatus::Truncated : s; }
  uint32_t Peek(int n) const { return static_cast<uint32_t>(bits_ & ((uint64_t{1} << n) - 1)); }
  void Drop(uint32_t n) {
    bits_ >>= n;
    count_ -= n;
  }
  uint32_t Take(int n) {
    const uint32_t v = Peek(n);
    Drop(static_cast<uint32_t>(n));
    return v;
  }
  // Drops the bits up to the next byte boundary and gives the whole bytes
  // still held back to the input. False when that runs into the phantom bytes.
  bool AlignToByte() {
    Drop(count_ & 7);
    const uint32_t held = count_ >> 3;
    if (held < phantom_) return false;
    in_ -= held - phantom_;
    bits_ = 0;
    count_ = 0;
    phantom_ = 0;
    return true;
  }

  InflateStatus Stored();
  InflateStatus ReadDynamicTables();
  InflateStatus Codes();
  // How a run of the fast loop ended.
  enum class FastEnd { Block, Margin, Stretch };
  FastEnd FastCodes(InflateStatus* status);
  // The fast loop's body, compiled into each of the two forms below.
  [[gnu::always_inline]] inline FastEnd FastBody(InflateStatus* status);
  FastEnd FastCodesBase(InflateStatus* status);
#if defined(__x86_64__)
  // With the BMI2 variable shifts (shrx, bzhi), where the processor has them.
  [[gnu::target("bmi2")]] FastEnd FastCodesBmi2(InflateStatus* status);
#endif
  // Tells the sink that everything written so far is final.
  void Report() {
    reported_ = out_;
    if (sink_) sink_->Produced(static_cast<size_t>(out_ - outStart_));
  }
  InflateStatus CarefulCodes();

  const uint8_t* in_;
  const uint8_t* inEnd_;
  const uint8_t* inStart_;
  uint8_t* out_;
  uint8_t* outStart_;
  uint8_t* outEnd_;
  uint8_t* reported_;  // the end of the output last reported to the sink
  uint32_t features_;  // the feature word when the stream started
  InflateSink* sink_;
  uint64_t bits_ = 0;
  uint32_t count_ = 0;
  uint32_t phantom_ = 0;
  const uint32_t* lit_ = nullptr;
  const uint32_t* dist_ = nullptr;
  uint32_t litTable_[kLitTableSize];
  uint32_t distTable_[kDistTableSize];
};

// Fixed-code tables, built on first use.
struct FixedTables {
  uint32_t lit[kLitTableSize];
  uint32_t dist[kDistTableSize];
  FixedTables() {
    uint8_t lens[kLitSymbols];
    for (int s = 0; s < kLitSymbols; ++s) lens[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
    BuildTable(lit, kLitTableBits, lens, kLitSymbols, kSymbols.lit.data(), true);
    for (int s = 0; s < kDistSymbols; ++s) lens[s] = 5;
    BuildTable(dist, kDistTableBits, lens, kDistSymbols, kSymbols.dist.data());
  }
};
const FixedTables& Fixed() {
  static const FixedTables tables;
  return tables;
}

InflateStatus Inflater::Stored() {
  if (!AlignToByte()) return InflateStatus::Truncated;
  if (inEnd_ - in_ < 4) return InflateStatus::Truncated;
  const uint32_t len = in_[0] | (uint32_t{in_[1]} << 8);
  const uint32_t nlen = in_[2] | (uint32_t{in_[3]} << 8);
  in_ += 4;
  if (len != (nlen ^ 0xFFFF)) return InflateStatus::StoredLength;
  if (static_cast<size_t>(inEnd_ - in_) < len) return InflateStatus::Truncated;
  if (static_cast<size_t>(outEnd_ - out_) < len) return InflateStatus::OutputFull;
  if (len) std::memcpy(out_, in_, len);  // out_ may be null when there is no room
  in_ += len;
  out_ += len;
  return InflateStatus::Ok;
}

InflateStatus Inflater::ReadDynamicTables() {
  Refill();
  const int hlit = static_cast<int>(Take(5)) + 257;
  const int hdist = static_cast<int>(Take(5)) + 1;
  const int hclen = static_cast<int>(Take(4)) + 4;
  uint8_t preLens[kPrecodeSymbols] = {};
  for (int i = 0; i < hclen; ++i) {
    Refill();
    preLens[kPrecodeOrder[i]] = static_cast<uint8_t>(Take(3));
  }
  if (Overrun()) return InflateStatus::Truncated;
  uint32_t pre[kPrecodeTableSize];
  if (!BuildTable(pre, kPrecodeTableBits, preLens, kPrecodeSymbols, kSymbols.pre.data()))
    return InflateStatus::BadCodeLengths;

  uint8_t lens[kLitSymbols + kDistSymbols] = {};
  const int total = hlit + hdist;
  for (int i = 0; i < total;) {
    Refill();
    const uint32_t e = Lookup<kPrecodeTableBits>(pre, bits_);
    Drop(Consume(e));
    if (e & kSpecial) return Failed(InflateStatus::BadCodeLengths);
    const uint32_t sym = Value(e);
    if (sym < 16) {
      lens[i++] = static_cast<uint8_t>(sym);
      continue;
    }
    uint8_t value = 0;
    uint32_t repeat;
    if (sym == 16) {
      if (i == 0) return Failed(InflateStatus::BadCodeLengths);
      value = lens[i - 1];
      repeat = 3 + Take(2);
    } else if (sym == 17) {
      repeat = 3 + Take(3);
    } else {
      repeat = 11 + Take(7);
    }
    if (repeat > static_cast<uint32_t>(total - i)) return Failed(InflateStatus::BadCodeLengths);
    std::memset(lens + i, value, repeat);
    i += static_cast<int>(repeat);
  }
  if (Overrun()) return InflateStatus::Truncated;
  if (!BuildTable(litTable_, kLitTableBits, lens, hlit, kSymbols.lit.data(), true) ||
      !BuildTable(distTable_, kDistTableBits, lens + hlit, hdist, kSymbols.dist.data()))
    return InflateStatus::BadCodeLengths;
  lit_ = litTable_;
  dist_ = distTable_;
  return InflateStatus::Ok;
}

InflateStatus Inflater::Codes() {
  InflateStatus status = InflateStatus::Ok;
  if (features_ & ov_cpu::kWord) {
    FastEnd end;
    while ((end = FastCodes(&status)) == FastEnd::Stretch) Report();
    if (end == FastEnd::Block) return status;
  }
  return CarefulCodes();
}

// Marks each check that input can fail inside the fast loop: the state goes
// back to the decoder and the block ends with that status.
#define OV_INFLATE_SAFETY_CHECK(failed, failure) \
  do {                                           \
    if (failed) {                                \
      writeBack();                               \
      *status = (failure);                       \
      return FastEnd::Block;                     \
    }                                            \
  } while (0)

// The fast loop: the hot state in locals, 64-bit word refills, literal
// pairs, whole lengths from one lookup and word-wide match copies. It runs
// while the margins hold, and with a sink for one stretch of output at most;
// the state is written back whichever way it ends (Block sets the status).
Inflater::FastEnd Inflater::FastBody(InflateStatus* status) {
  if (inEnd_ - in_ < kFastInMargin || outEnd_ - out_ < kFastOutMargin) return FastEnd::Margin;
  const uint8_t* const inLimit = inEnd_ - kFastInMargin;
  uint8_t* const marginLimit = outEnd_ - kFastOutMargin;
  const bool stretch = sink_ && marginLimit - out_ > kSinkStretch;
  uint8_t* const outLimit = stretch ? out_ + kSinkStretch : marginLimit;
  const uint8_t* in = in_;
  uint8_t* out = out_;
  uint64_t bits = bits_;
  uint32_t count = count_;
  const uint32_t* const lit = lit_;
  const uint32_t* const dist = dist_;
  auto writeBack = [&] {
    in_ = in;
    out_ = out;
    bits_ = bits;
    count_ = count;
  };
  auto refill = [&] {
    bits |= LoadWord(in) << count;
    in += (63 - count) >> 3;
    count |= 56;
  };
  auto drop = [&](uint32_t n) {
    bits >>= n;
    count -= n;
  };
  // One or two literal bytes: both are stored, the pointer moves by the count.
  auto literals = [&](uint32_t e) {
    const auto two = static_cast<uint16_t>(Value(e));
    std::memcpy(out, &two, 2);
    out += 1 + ((e & kPair) >> 13);
  };

  // Each round starts with the next literal/length entry already looked up
  // and at least 56 bits held: after a match, the lookup runs before the
  // copy, so the two overlap.
  refill();
  uint32_t e = Lookup<kLitTableBits>(lit, bits);
  while (in <= inLimit && out <= outLimit) {
    if (e & kLiteral) {
      // At most 15 bits so far; a second code needs 15 more of the 56
      // (the budgets are checked next to kRefillBits).
      drop(Consume(e));
      literals(e);
      e = Lookup<kLitTableBits>(lit, bits);
      if (e & kLiteral) {
        // At most 30 bits so far; a third code fits the 56 as well.
        drop(Consume(e));
        literals(e);
        e = Lookup<kLitTableBits>(lit, bits);
        if (e & kLiteral) {
          drop(Consume(e));
          literals(e);
          refill();
          e = Lookup<kLitTableBits>(lit, bits);
          continue;
        }
      }
      // A refill adds bits above those held: the entry stays valid.
      refill();
    }
    if (e & kSpecial) {
      drop(Consume(e));
      writeBack();
      *status = Value(e) == 0 ? InflateStatus::Ok : InflateStatus::BadSymbol;
      return FastEnd::Block;
    }
    // A length (at most 15 + 5 bits) and a distance (15 + 13) fit the 56.
    const uint32_t len = LengthOf(e, bits);
    drop(Consume(e));
    const uint32_t d = Lookup<kDistTableBits>(dist, bits);
    const uint32_t back = LengthOf(d, bits);
    drop(Consume(d));
    OV_INFLATE_SAFETY_CHECK(d & kSpecial, InflateStatus::BadSymbol);
    OV_INFLATE_SAFETY_CHECK(back > static_cast<size_t>(out - outStart_),
                            InflateStatus::DistanceTooFar);
    refill();
    e = Lookup<kLitTableBits>(lit, bits);
    CopyMatchWide(out, back, len);
    out += len;
  }
  writeBack();
  return stretch && in <= inLimit ? FastEnd::Stretch : FastEnd::Margin;
}
#undef OV_INFLATE_SAFETY_CHECK

Inflater::FastEnd Inflater::FastCodesBase(InflateStatus* status) { return FastBody(status); }

#if defined(__x86_64__)
Inflater::FastEnd Inflater::FastCodesBmi2(InflateStatus* status) { return FastBody(status); }
#endif

Inflater::FastEnd Inflater::FastCodes(InflateStatus* status) {
#if defined(__x86_64__)
  if (features_ & ov_cpu::kBmi2) return FastCodesBmi2(status);
#endif
  return FastCodesBase(status);
}

// The careful loop, for the ends of the buffers and the plain form: byte
// refills, every bound checked, byte-at-a-time match copies.
InflateStatus Inflater::CarefulCodes() {
  for (;;) {
    Refill();
    const uint32_t e = Lookup<kLitTableBits>(lit_, bits_);
    if (e & kLiteral) {
      // Only the first literal of a pair: its own code's bits.
      Drop(CodeBits(e));
      if (out_ == outEnd_) return Failed(InflateStatus::OutputFull);
      *out_++ = static_cast<uint8_t>(Value(e));
      if (phantom_ && Overrun()) return InflateStatus::Truncated;
      continue;
    }
    if (e & kSpecial) {
      Drop(Consume(e));
      return Failed(Value(e) == 0 ? InflateStatus::Ok : InflateStatus::BadSymbol);
    }
    const uint32_t len = LengthOf(e, bits_);
    Drop(Consume(e));
    const uint32_t d = Lookup<kDistTableBits>(dist_, bits_);
    const uint32_t back = LengthOf(d, bits_);
    Drop(Consume(d));
    if (d & kSpecial) return Failed(InflateStatus::BadSymbol);
    if (Overrun()) return InflateStatus::Truncated;
    if (back > static_cast<size_t>(out_ - outStart_)) return InflateStatus::DistanceTooFar;
    if (len > static_cast<size_t>(outEnd_ - out_)) return InflateStatus::OutputFull;
    // Byte by byte, so that a match overlapping its own output repeats.
    const uint8_t* src = out_ - back;
    for (uint8_t* const end = out_ + len; out_ < end;) *out_++ = *src++;
  }
}

InflateResult Inflater::Run() {
  InflateResult r;
  bool last = false;
  while (!last) {
    Refill();
    last = Take(1) != 0;
    const uint32_t type = Take(2);
    if (Overrun()) {
      r.status = InflateStatus::Truncated;
      break;
    }
    if (type == 0) {
      r.status = Stored();
    } else if (type == 1) {
      lit_ = Fixed().lit;
      dist_ = Fixed().dist;
      r.status = Codes();
    } else if (type == 2) {
      r.status = ReadDynamicTables();
      if (r.status == InflateStatus::Ok) r.status = Codes();
    } else {
      r.status = InflateStatus::BadBlockType;
    }
    if (r.status != InflateStatus::Ok) break;
    // Small blocks are reported together, a stretch at a time.
    if (last || out_ - reported_ >= kSinkStretch) Report();
  }
  if (r.status == InflateStatus::Ok && !AlignToByte()) r.status = InflateStatus::Truncated;
  if (r.status != InflateStatus::Ok) Report();
  // Whole bytes still held in the bit buffer were not consumed.
  const uint32_t held = count_ >> 3;
  r.inUsed = static_cast<size_t>(in_ - inStart_) - (held > phantom_ ? held - phantom_ : 0);
  r.outWritten = static_cast<size_t>(out_ - outStart_);
  return r;
}

}  // namespace

const char* InflateStatusText(InflateStatus status) {
  static constexpr const char* kTexts[] = {
#define OV_INFLATE_TEXT(name, text) text,
      OV_INFLATE_STATUS_LIST(OV_INFLATE_TEXT)
#undef OV_INFLATE_TEXT
  };
  const auto i = static_cast<size_t>(status);
  return i < sizeof kTexts / sizeof kTexts[0] ? kTexts[i] : "?";
}

InflateResult InflateRaw(const uint8_t* in, size_t inSize, uint8_t* out, size_t outSize,
                         InflateSink* sink) {
  // The tables make the state large (about 57 KB): keep it off the stack.
  auto state = std::make_unique<Inflater>(in, inSize, out, outSize, sink);
  return state->Run();
}

namespace {

// Keeps the Adler-32 of the output as it becomes final, while it is still
// in the cache, and passes each stretch on to the caller's sink.
class AdlerSink final : public InflateSink {
 public:
  AdlerSink(const uint8_t* out, InflateSink* next) : out_(out), next_(next) {}
  void Produced(size_t end) override {
    adler_ = Adler32(adler_, out_ + done_, end - done_);
    done_ = end;
    if (next_) next_->Produced(end);
  }
  uint32_t Value() const { return adler_; }

 private:
  const uint8_t* out_;
  InflateSink* next_;
  size_t done_ = 0;
  uint32_t adler_ = 1;
};

}  // namespace

InflateResult InflateZlib(const uint8_t* in, size_t inSize, uint8_t* out, size_t outSize,
                          InflateSink* sink) {
  InflateResult r;
  if (inSize < 2) {
    r.status = InflateStatus::Truncated;
    return r;
  }
  const uint32_t cmf = in[0], flg = in[1];
  if ((cmf & 0x0F) != 8 || (cmf >> 4) > 7 || (flg & 0x20) != 0 || ((cmf << 8) | flg) % 31 != 0) {
    r.status = InflateStatus::BadHeader;
    return r;
  }
  AdlerSink adler(out, sink);
  r = InflateRaw(in + 2, inSize - 2, out, outSize, &adler);
  r.inUsed += 2;
  if (r.status != InflateStatus::Ok) return r;
  if (inSize - r.inUsed < 4) {
    r.status = InflateStatus::Truncated;
    return r;
  }
  const uint32_t want = LoadBE32(in + r.inUsed);
  r.inUsed += 4;
  if (adler.Value() != want) r.status = InflateStatus::BadChecksum;
  return r;
}

}  // namespace ovm::imageload
