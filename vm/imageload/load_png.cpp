// PNG: chunks, the zlib image data, the row filters and the conversion of
// non-interlaced images of every colour type at bit depths 1 to 8.
#include <cstring>

#include "vm/imageload/checksums.h"
#include "vm/imageload/image_load.h"
#include "vm/imageload/inflate.h"
#include "vm/imageload/png_filters.h"

namespace ovm::imageload {
namespace {

constexpr uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};

constexpr uint32_t ChunkType(const char (&name)[5]) {
  return (uint32_t(uint8_t(name[0])) << 24) | (uint32_t(uint8_t(name[1])) << 16) |
         (uint32_t(uint8_t(name[2])) << 8) | uint32_t(uint8_t(name[3]));
}
constexpr uint32_t kIHDR = ChunkType("IHDR");
constexpr uint32_t kPLTE = ChunkType("PLTE");
constexpr uint32_t kTRNS = ChunkType("tRNS");
constexpr uint32_t kIDAT = ChunkType("IDAT");
constexpr uint32_t kIEND = ChunkType("IEND");

// Longest chunk the format allows.
constexpr uint32_t kMaxChunk = 0x7FFFFFFF;

// A deflate stream yields at most 1032 bytes per input byte (258-byte
// matches of one-bit codes); a header that asks for more cannot be filled.
constexpr uint64_t kMaxInflateRatio = 1032;

// Palette entries beyond the ones PLTE gives read as opaque black.
constexpr uint32_t kResetPaletteEntry = 0xFF000000u;

struct Chunk {
  uint32_t type = 0;
  uint32_t length = 0;
  const uint8_t* data = nullptr;
};

struct Header {
  uint32_t width = 0, height = 0;
  const PngFormat* format = nullptr;
  uint64_t rowBytes = 0;  // filtered row without its filter byte
  size_t bpp = 1;         // bytes per complete pixel, for the filters
};

// Unfilters and converts each row as soon as the inflate has made it final,
// while it is still in the cache. The filtered rows stay as they are (later
// matches copy from them); each row is unfiltered in one of two row
// buffers, the one above it in the other.
class RowConverter final : public InflateSink {
 public:
  RowConverter(const Header& h, const uint32_t* palette, const uint8_t* filtered, uint8_t* rows,
               uint32_t* out)
      : h_(h),
        palette_(palette),
        filtered_(filtered),
        rows_(rows),
        out_(out),
        rowBytes_(static_cast<size_t>(h.rowBytes)) {}

  void Produced(size_t end) override {
    const size_t stride = rowBytes_ + 1;
    while (done_ < h_.height && (done_ + 1) * stride <= end) {
      const uint8_t* src = filtered_ + done_ * stride;
      uint8_t* row = rows_ + (done_ & 1) * rowBytes_;
      const uint8_t* prev = done_ == 0 ? nullptr : rows_ + ((done_ + 1) & 1) * rowBytes_;
      UnfilterRowFrom(src[0], row, src + 1, prev, rowBytes_, h_.bpp);
      h_.format->convert(row, out_ + done_ * h_.width, h_.width, palette_);
      ++done_;
    }
  }

 private:
  const Header& h_;
  const uint32_t* palette_;
  const uint8_t* filtered_;
  uint8_t* rows_;
  uint32_t* out_;
  size_t rowBytes_;
  size_t done_ = 0;  // rows converted
};

class PngDecoder {
 public:
  explicit PngDecoder(Reader& file) : file_(file) {
    for (uint32_t& e : palette_) e = kResetPaletteEntry;
  }
  int32_t Decode();

 private:
  // Reads the next chunk's header and data and passes over its CRC.
  bool NextChunk(Chunk* c);
  bool CheckCrc(const Chunk& c);
  int32_t ReadHeader(const Chunk& c);
  int32_t DecodeImage(const Chunk& first);

  Reader& file_;
  bool haveHeader_ = false;
  bool havePalette_ = false;
  Header h_;
  uint32_t palette_[256];
};

bool PngDecoder::NextChunk(Chunk* c) {
  uint32_t type;
  if (!file_.U32BE(&c->length) || !file_.U32BE(&type)) {
    Fail("file ends inside a chunk header");
    return false;
  }
  c->type = type;
  if (c->length > kMaxChunk || uint64_t{c->length} + 4 > file_.Left()) {
    Fail("chunk runs past the file");
    return false;
  }
  c->data = file_.Take(c->length);
  file_.Skip(4);
  return true;
}

bool PngDecoder::CheckCrc(const Chunk& c) {
  // The CRC covers the type and the data; it follows the data.
  const uint8_t* typeBytes = c.data - 4;
  if (Crc32(0, typeBytes, uint64_t{c.length} + 4) != LoadBE32(c.data + c.length)) {
    Fail("chunk CRC mismatch");
    return false;
  }
  return true;
}

int32_t PngDecoder::ReadHeader(const Chunk& c) {
  if (haveHeader_) return Fail("second IHDR");
  if (c.length != 13) return Fail("IHDR length");
  const uint8_t* p = c.data;
  h_.width = LoadBE32(p);
  h_.height = LoadBE32(p + 4);
  const uint32_t bitDepth = p[8], colourType = p[9];
  if (h_.width < 1 || h_.height < 1 || h_.width > kMaxChunk || h_.height > kMaxChunk)
    return Fail("unsupported header: size");
  if (p[10] != 0 || p[11] != 0 || p[12] != 0)
    return Fail("unsupported header: compression, filter or interlace");
  h_.format = FindPngFormat(colourType, bitDepth);
  if (!h_.format) return Fail("unsupported header: colour type or bit depth");
  const uint64_t bitsPerPixel = uint64_t{h_.format->channels} * h_.format->bitDepth;
  h_.rowBytes = (uint64_t{h_.width} * bitsPerPixel + 7) / 8;
  h_.bpp = bitsPerPixel >= 8 ? static_cast<size_t>(bitsPerPixel / 8) : 1;
  // The filtered rows and the result must each fit a bank.
  if (h_.rowBytes + 1 > kMaxBankBytes || h_.height > kMaxBankBytes / (h_.rowBytes + 1) ||
      h_.width > kMaxBankBytes / 4 / h_.height)
    return Fail("image too large");
  haveHeader_ = true;
  return 1;
}

int32_t PngDecoder::DecodeImage(const Chunk& first) {
  if (!haveHeader_) return Fail("IDAT before IHDR");
  if (h_.format->colourType == 3 && !havePalette_) return Fail("palette image without PLTE");
  if (!CheckCrc(first)) return 0;

  // Consecutive IDAT chunks form one stream; join them when there are several.
  const uint8_t* stream = first.data;
  uint64_t streamSize = first.length;
  OwnedBank joined;
  const size_t restart = file_.Pos();
  size_t joinedCount = 1;
  for (;;) {
    const size_t at = file_.Pos();
    Chunk c;
    if (!NextChunk(&c) || c.type != kIDAT) {
      file_.Seek(at);
      break;
    }
    if (!CheckCrc(c)) return 0;
    streamSize += c.length;
    ++joinedCount;
  }
  if (joinedCount > 1) {
    if (!joined.AllocForOverwrite(streamSize)) return Fail("image data too large");
    uint8_t* out = joined.Data();
    std::memcpy(out, first.data, first.length);
    out += first.length;
    file_.Seek(restart);
    for (size_t i = 1; i < joinedCount; ++i) {
      Chunk c;
      NextChunk(&c);
      std::memcpy(out, c.data, c.length);
      out += c.length;
    }
    stream = joined.Data();
  }

  const uint64_t filteredSize = h_.height * (h_.rowBytes + 1);
  if (filteredSize > streamSize * kMaxInflateRatio)
    return Fail("image data too short for the header");
  // A successful stream writes every filtered byte and so every row of the
  // result; each row buffer is filled before it is read. On failure the
  // banks go unread.
  OwnedBank filtered, rows, result;
  if (!filtered.AllocForOverwrite(filteredSize) || !rows.AllocForOverwrite(2 * h_.rowBytes) ||
      !result.AllocForOverwrite(uint64_t{h_.width} * h_.height * 4))
    return Fail("bank allocation failed");
  RowConverter converter(h_, palette_, filtered.Data(), rows.Data(),
                         reinterpret_cast<uint32_t*>(result.Data()));
  const InflateResult z = InflateZlib(stream, static_cast<size_t>(streamSize), filtered.Data(),
                                      static_cast<size_t>(filteredSize), &converter);
  if (z.status != InflateStatus::Ok) return Fail(InflateStatusText(z.status));
  if (z.outWritten != filteredSize) return Fail("image data does not fill the image");
  g_lastLoad = {static_cast<int32_t>(h_.width), static_cast<int32_t>(h_.height), kDepth32, 0};
  return result.Release();
}

int32_t PngDecoder::Decode() {
  for (;;) {
    Chunk c;
    if (!NextChunk(&c)) return 0;
    switch (c.type) {
      case kIHDR:
        if (!CheckCrc(c) || !ReadHeader(c)) return 0;
        break;
      case kPLTE: {
        if (!CheckCrc(c)) return 0;
        const uint32_t n = c.length / 3 < 256 ? c.length / 3 : 256;
        for (uint32_t i = 0; i < n; ++i) {
          const uint8_t* rgb = c.data + 3 * size_t{i};
          palette_[i] = 0xFF000000u | (uint32_t{rgb[0]} << 16) | (uint32_t{rgb[1]} << 8) | rgb[2];
        }
        havePalette_ = true;
        break;
      }
      case kTRNS: {
        if (!CheckCrc(c)) return 0;
        const uint32_t n = c.length < 256 ? c.length : 256;
        for (uint32_t i = 0; i < n; ++i)
          palette_[i] = (palette_[i] & 0x00FFFFFFu) | (uint32_t{c.data[i]} << 24);
        break;
      }
      case kIDAT:
        return DecodeImage(c);
      case kIEND:
        return Fail("no image data before IEND");
      default:
        break;  // ancillary and unknown chunks are passed over
    }
  }
}

}  // namespace

int32_t LoadPng(Reader& file) {
  const size_t start = file.Pos();
  const uint8_t* sig = file.Take(sizeof kSignature);
  if (!sig || std::memcmp(sig, kSignature, sizeof kSignature) != 0) {
    file.Seek(start);
    return Fail("not a PNG file");
  }
  g_lastLoad = {};
  PngDecoder decoder(file);
  return decoder.Decode();
}

}  // namespace ovm::imageload
