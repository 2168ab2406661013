// Fuzz target: inflate alone. The first byte picks the output room; the
// word-wide form (with and without its BMI2 build, where the processor has
// it) and the plain form must agree on the status, the input used and every
// byte written, and a sink must only ever be shown final bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "vm/imageload/inflate.h"
#include "vm/memory/cpu.h"

using namespace ovm::imageload;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t room = size_t{data[0]} * 257;
  ++data;
  --size;
  std::vector<uint8_t> wide(room), plain(room), generic(room);
  ov_cpu::Selector& cpu = ovm::Cpu();
  cpu.disabled = 0;
  const InflateResult a = InflateRaw(data, size, wide.data(), wide.size());
  cpu.disabled = ov_cpu::kBmi2;
  const InflateResult c = InflateRaw(data, size, generic.data(), generic.size());
  cpu.disabled = ov_cpu::kAll;
  const InflateResult b = InflateRaw(data, size, plain.data(), plain.size());
  cpu.disabled = 0;
  if (a.status != b.status || a.outWritten != b.outWritten || a.inUsed != b.inUsed) std::abort();
  if (c.status != b.status || c.outWritten != b.outWritten || c.inUsed != b.inUsed) std::abort();
  if (a.outWritten > room || a.inUsed > size) std::abort();
  if (a.outWritten && std::memcmp(wide.data(), plain.data(), a.outWritten) != 0) std::abort();
  if (c.outWritten && std::memcmp(generic.data(), plain.data(), c.outWritten) != 0) std::abort();
  // The zlib form over the same bytes, with a sink that keeps a copy of
  // each stretch as it is reported: the copy must match the final output.
  struct Copier final : InflateSink {
    const uint8_t* out;
    std::vector<uint8_t> seen;
    void Produced(size_t end) override {
      if (end < seen.size()) std::abort();
      seen.insert(seen.end(), out + seen.size(), out + end);
    }
  } copier;
  copier.out = wide.data();
  const InflateResult z = InflateZlib(data, size, wide.data(), wide.size(), &copier);
  if (copier.seen.size() != z.outWritten) std::abort();
  if (z.outWritten && std::memcmp(copier.seen.data(), wide.data(), z.outWritten) != 0) std::abort();
  return 0;
}
