// The per-format pixel readers and writers of the primitives.
#include "rast/prims/pixel_access.h"

#include "rast/core/colour.h"

namespace ovr {
namespace {

uint32_t ReadNothing(const uint8_t*) { return 0; }

// Colour readers by format code 0..5; code 0 reads nothing.
constexpr ColourReader kColourReaders[6] = {
    &ReadNothing,
    &LoadColour<kFormat565>,
    &LoadColour<kFormat555>,
    &LoadColour<kFormat888>,
    &LoadColour<kFormatX888>,
    &LoadColour<kFormatA888>,
};

void ReadNothingRow(const uint8_t*, int64_t n, uint32_t* out) {
  for (int64_t i = 0; i < n; ++i) out[i] = 0;
}

// Row readers by format code 0..5, in the order of kColourReaders.
constexpr ColourRowReader kColourRowReaders[6] = {
    &ReadNothingRow,
    &LoadColourRow<kFormat565>,
    &LoadColourRow<kFormat555>,
    &LoadColourRow<kFormat888>,
    &LoadColourRow<kFormatX888>,
    &LoadColourRow<kFormatA888>,
};

void WriteNothing(uint8_t*, uint32_t) {}

void WriteNothingRow(uint8_t*, int64_t, const uint32_t*) {}

// Row writers by format code 0..5, in the order of kColourWriters.
constexpr ColourRowWriter kColourRowWriters[6] = {
    &WriteNothingRow,
    &StoreColourRow<kFormat565>,
    &StoreColourRow<kFormat555>,
    &StoreColourRow<kFormat888>,
    &StoreColourRow<kFormatX888>,
    &StoreColourRow<kFormatA888>,
};

using ColourWriter = void (*)(uint8_t* p, uint32_t colour);
constexpr ColourWriter kColourWriters[6] = {
    &WriteNothing,
    &WriteColourAs<kFormat565>,
    &WriteColourAs<kFormat555>,
    &WriteColourAs<kFormat888>,
    &WriteColourAs<kFormatX888>,
    &WriteColourAs<kFormatA888>,
};

}  // namespace

ColourReader ColourReaderFor(int32_t format) {
  return ValidFormat(format) ? kColourReaders[format] : &ReadNothing;
}

ColourRowReader ColourRowReaderFor(int32_t format) {
  return ValidFormat(format) ? kColourRowReaders[format] : &ReadNothingRow;
}

ColourRowWriter ColourRowWriterFor(int32_t format) {
  return ValidFormat(format) ? kColourRowWriters[format] : &WriteNothingRow;
}

void WriteColour(uint8_t* p, int32_t format, uint32_t colour) {
  if (ValidFormat(format)) kColourWriters[format](p, colour);
}

}  // namespace ovr
