// Inflate: the DEFLATE decompressor (RFC 1951) and its zlib wrapper
// (RFC 1950), over a whole input stream into a bounded output buffer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ovm::imageload {

// Every way a stream can end: the enum and the names come from this list.
#define OV_INFLATE_STATUS_LIST(X)                         \
  X(Ok, "ok")                                             \
  X(Truncated, "input ends inside the stream")            \
  X(BadBlockType, "block type 3")                         \
  X(StoredLength, "stored block length check failed")     \
  X(BadCodeLengths, "bad code lengths")                   \
  X(BadSymbol, "code that names no symbol")               \
  X(DistanceTooFar, "distance beyond the output written") \
  X(OutputFull, "output runs past the buffer")            \
  X(BadHeader, "bad zlib header")                         \
  X(BadChecksum, "Adler-32 mismatch")

enum class InflateStatus : uint8_t {
#define OV_INFLATE_ENUM(name, text) name,
  OV_INFLATE_STATUS_LIST(OV_INFLATE_ENUM)
#undef OV_INFLATE_ENUM
};

// The text of a status.
const char* InflateStatusText(InflateStatus status);

struct InflateResult {
  InflateStatus status = InflateStatus::Ok;
  size_t inUsed = 0;      // input bytes consumed up to the end of the stream
  size_t outWritten = 0;  // output bytes produced
};

// Told of the output as it becomes final, in order and without gaps:
// Produced(end) means out[0 .. end) will not change again. The stretches
// come every few tens of kilobytes, so that a reader of the output finds
// it still in the cache; the last call covers everything written, also
// when the stream fails.
class InflateSink {
 public:
  virtual void Produced(size_t end) = 0;

 protected:
  ~InflateSink() = default;
};

// Decodes a raw DEFLATE stream into out[0 .. outSize).
InflateResult InflateRaw(const uint8_t* in, size_t inSize, uint8_t* out, size_t outSize,
                         InflateSink* sink = nullptr);

// Decodes a zlib stream: the two header bytes (deflate, no preset
// dictionary, valid check bits), the DEFLATE data and the Adler-32 of the
// output, which must match.
InflateResult InflateZlib(const uint8_t* in, size_t inSize, uint8_t* out, size_t outSize,
                          InflateSink* sink = nullptr);

// Each stream takes its forms from OV_VM's feature word (vm/memory/cpu.h)
// when it starts: kWord the word-wide fast loop (64-bit refills, 8-byte
// match copies), else the plain byte-at-a-time loop; with kBmi2 as well the
// fast loop's build that uses the BMI2 shift instructions. Every form gives
// the same output and the same failures.

}  // namespace ovm::imageload
