// Fuzz target: inflate alone. The first byte picks the output room; the
// word-wide and plain forms must agree on the status and every byte written.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "vm/imageload/inflate.h"

using namespace ovm::imageload;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t room = size_t{data[0]} * 257;
  ++data;
  --size;
  std::vector<uint8_t> wide(room), plain(room);
  SetInflateWide(true);
  const InflateResult a = InflateRaw(data, size, wide.data(), wide.size());
  SetInflateWide(false);
  const InflateResult b = InflateRaw(data, size, plain.data(), plain.size());
  SetInflateWide(true);
  if (a.status != b.status || a.outWritten != b.outWritten || a.inUsed != b.inUsed) std::abort();
  if (a.outWritten > room || a.inUsed > size) std::abort();
  if (a.outWritten && std::memcmp(wide.data(), plain.data(), a.outWritten) != 0) std::abort();
  // The zlib form over the same bytes must not crash either.
  InflateZlib(data, size, wide.data(), wide.size());
  return 0;
}
