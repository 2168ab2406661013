// The host's commands, each mapped onto the libraries' exports.
#include "tools/ov_host/commands.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "tools/ov_host/host.h"
#include "vm/core/values.h"

namespace ov_host {

// ---- Operands -------------------------------------------------------------

// A value operand with tag 1069 reads the integer table, any other tag the
// float table; a result goes the same way.
int32_t Call::Int(std::size_t k) const {
  const ov_asm::Operand& o = ins_.operands[k];
  if (o.a == VM_TAG_INT) return s.lib.VM_PeekIntVariable(s.program, o.b);
  return ovm::TruncToInt(static_cast<double>(s.lib.VM_PeekFloatVariable(s.program, o.b)));
}

float Call::Float(std::size_t k) const {
  const ov_asm::Operand& o = ins_.operands[k];
  if (o.a == VM_TAG_INT) return static_cast<float>(s.lib.VM_PeekIntVariable(s.program, o.b));
  return s.lib.VM_PeekFloatVariable(s.program, o.b);
}

void Call::SetInt(std::size_t k, int32_t value) const {
  const ov_asm::Operand& o = ins_.operands[k];
  if (o.a == VM_TAG_INT)
    s.lib.VM_PokeIntVariable(s.program, o.b, value);
  else
    s.lib.VM_PokeFloatVariable(s.program, o.b, static_cast<float>(value));
}

void Call::SetFloat(std::size_t k, float value) const {
  const ov_asm::Operand& o = ins_.operands[k];
  if (o.a == VM_TAG_INT)
    s.lib.VM_PokeIntVariable(s.program, o.b, ovm::TruncToInt(static_cast<double>(value)));
  else
    s.lib.VM_PokeFloatVariable(s.program, o.b, value);
}

std::string Call::Text(std::size_t k) const {
  return ov_asm::Text(s.code.data(), ins_.operands[k]);
}

Step Call::Fail(const std::string& why) const {
  s.error = why;
  return Step::kFail;
}

namespace {

namespace fs = std::filesystem;

// The largest image the commands make: 16384 on a side, 2^26 pixels.
constexpr int32_t kMaxImageSide = 16384;
constexpr int64_t kMaxImagePixels = int64_t{1} << 26;

// A new FX image of the screen's format, or 0 with the reason in s.error.
int32_t CreateImage(Session& s, int32_t width, int32_t height) {
  if (width < 1 || height < 1 || width > kMaxImageSide || height > kMaxImageSide ||
      int64_t{width} * height > kMaxImagePixels) {
    s.error = "an image of " + std::to_string(width) + " x " + std::to_string(height) +
              " pixels is out of range (1 to " + std::to_string(kMaxImageSide) + " a side, " +
              std::to_string(kMaxImagePixels) + " pixels)";
    return 0;
  }
  const int32_t image = s.lib.OV_ImageCreate(s.screen, width, height, s.depth, OV_IMAGE_FX);
  if (image <= 0) {
    s.error = "cannot create an image of " + std::to_string(width) + " x " + std::to_string(height);
    return 0;
  }
  return image;
}

// The loaded bank's layout: format code and bytes a pixel by its depth.
int32_t LoadedFormat(int32_t depth) {
  switch (depth) {
    case 32:
      return 5;  // colour words 0xAARRGGBB
    case 24:
      return 3;  // bytes R, G, B
    case 15:
      return 2;  // x-5-5-5 words
    default:
      return 0;
  }
}

// ---- The commands -----------------------------------------------------------

Step End(Call&) { return Step::kStop; }

Step Let(Call& c) {
  c.SetInt(0, c.Word(1));
  return Step::kNext;
}

Step Print(Call& c) {
  std::string line = c.Text(0);
  char value[32];
  for (std::size_t k = 2; k < c.Count(); ++k) {
    if (c.Operand(k).a == VM_TAG_INT)
      std::snprintf(value, sizeof value, " %" PRId32, c.Int(k));
    else
      std::snprintf(value, sizeof value, " %g", static_cast<double>(c.Float(k)));
    line += value;
  }
  line += '\n';
  std::fputs(line.c_str(), stdout);
  return Step::kNext;
}

Step Cls(Call& c) {
  c.s.lib.OV_Cls(c.Colour(0));
  return Step::kNext;
}

Step Dot(Call& c) {
  c.s.lib.OV_Dot(c.Int(0), c.Int(1), c.Colour(2), c.Int(3));
  return Step::kNext;
}

Step Point(Call& c) {
  c.SetInt(0, static_cast<int32_t>(c.s.lib.OV_Point(c.Int(1), c.Int(2))));
  return Step::kNext;
}

Step Box(Call& c) {
  c.s.lib.OV_Box(c.Int(0), c.Int(1), c.Int(2), c.Int(3), c.Colour(4), c.Int(5));
  return Step::kNext;
}

Step ShadeBox(Call& c) {
  c.s.lib.OV_ShadeBox(c.Int(0), c.Int(1), c.Int(2), c.Int(3), c.Colour(4), c.Colour(5), c.Colour(6),
                      c.Colour(7), c.Int(8), 0);
  return Step::kNext;
}

Step Circle(Call& c) {
  c.s.lib.OV_Circle(c.Int(0), c.Int(1), c.Int(2), c.Colour(3), c.Int(4));
  return Step::kNext;
}

Step Ellipse(Call& c) {
  c.s.lib.OV_Ellipse(c.Int(0), c.Int(1), c.Int(2), c.Int(3), c.Colour(4), c.Int(5));
  return Step::kNext;
}

Step Line(Call& c) {
  c.s.lib.OV_Line(c.Float(0), c.Float(1), c.Float(2), c.Float(3), c.Colour(4), c.Int(5));
  return Step::kNext;
}

// The viewport is stored in the surface's record; making the surface current
// again hands it to the rasteriser as well.
Step Viewport(Call& c) {
  const int32_t current = c.s.lib.OV_GetCurrentSurface();
  c.s.lib.OV_SurfaceSetViewport(current, c.Int(0), c.Int(1), c.Int(2), c.Int(3));
  c.s.lib.OV_SetCurrentSurface(current);
  return Step::kNext;
}

Step Target(Call& c) {
  const int32_t n = c.Int(0);
  const int32_t surface = n == 0 ? c.s.screen : n;
  if (!c.s.lib.OV_ValidSurface(surface))
    return c.Fail("target: " + std::to_string(n) + " is neither 0 (the screen) nor an image");
  c.s.lib.OV_SetCurrentSurface(surface);
  return Step::kNext;
}

Step Rgb(Call& c) {
  c.SetInt(0, static_cast<int32_t>(c.s.lib.OV_RGB(c.Int(1), c.Int(2), c.Int(3))));
  return Step::kNext;
}

Step Sin(Call& c) {
  c.SetFloat(0, c.s.lib.OV_Sin(c.Float(1)));
  return Step::kNext;
}

Step Cos(Call& c) {
  c.SetFloat(0, c.s.lib.OV_Cos(c.Float(1)));
  return Step::kNext;
}

Step ImageNew(Call& c) {
  const int32_t image = CreateImage(c.s, c.Int(1), c.Int(2));
  if (image == 0) return c.Fail("imgnew: " + c.s.error);
  c.SetInt(0, image);
  return Step::kNext;
}

// Loads the file into a bank, then copies it into a new FX image of the
// screen's format with a solid rasteriser blit.
Step ImageLoad(Call& c) {
  Session& s = c.s;
  const std::string name = c.Text(1);
  const fs::path path =
      fs::path(name).is_absolute() ? fs::path(name) : fs::path(s.programDir) / name;
  std::error_code ec;
  if (name.empty() || name.find('\0') != std::string::npos || !fs::is_regular_file(path, ec))
    return c.Fail("imgload: no such file: " + path.string());
  const int32_t text = s.lib.VM_NewStrFromPtr(path.c_str());
  if (text <= 0) return c.Fail("imgload: no bank for the file name");
  const int32_t bank = s.lib.VM_Image_Load(text);
  s.lib.VM_Free(text);
  if (bank <= 0)
    return c.Fail("imgload: " + path.string() + " is not a PNG, BMP or TGA image that loads");

  const int32_t width = s.lib.VM_Image_QueryLastLoad(0);
  const int32_t height = s.lib.VM_Image_QueryLastLoad(1);
  const int32_t format = LoadedFormat(s.lib.VM_Image_QueryLastLoad(2));
  const int64_t rowBytes = int64_t{width} * BytesPerPixel(format);
  const void* pixels = s.lib.VM_BankPtr(bank);
  if (format == 0 || width < 1 || height < 1 || rowBytes > INT32_MAX || pixels == nullptr ||
      rowBytes * height > s.lib.VM_BankSize(bank)) {
    s.lib.VM_Free(bank);
    return c.Fail("imgload: " + path.string() + " loaded as a bank that does not hold its pixels");
  }
  const int32_t image = CreateImage(s, width, height);
  const OV_FXBlock* fx = image ? s.lib.OV_GetFXImagePtr(image) : nullptr;
  if (fx == nullptr || fx->fxPresent == 0) {
    s.lib.VM_Free(bank);
    return c.Fail("imgload: " + path.string() + ": " + s.error);
  }
  s.lib.RAST_SetSrcBuffer(const_cast<void*>(pixels), static_cast<int32_t>(rowBytes), format);
  s.lib.RAST_SetBuffer(fx->fxPixels, fx->fxPitch, fx->fxFormat);
  s.lib.RAST_SetBufferViewPort(0, 0, width, height);
  s.lib.RAST_Blit(0, 0, width, height, 0, 0, 0, 0);
  // The rasteriser's viewport back to the current surface's.
  s.lib.OV_SetCurrentSurface(s.lib.OV_GetCurrentSurface());
  s.lib.VM_Free(bank);
  c.SetInt(0, image);
  return Step::kNext;
}

Step ImageSize(Call& c) {
  c.SetInt(0, c.s.lib.OV_SurfaceWidth(c.Int(2)));
  c.SetInt(1, c.s.lib.OV_SurfaceHeight(c.Int(2)));
  return Step::kNext;
}

Step ImageFree(Call& c) {
  c.s.lib.OV_ImageDelete(c.Int(0));
  return Step::kNext;
}

Step Blit(Call& c) {
  c.s.lib.OV_ImageBlt(c.Int(0), c.Int(1), c.Int(2), 0);
  return Step::kNext;
}

Step MaskedBlit(Call& c) {
  c.s.lib.OV_ImageBlt(c.Int(0), c.Int(1), c.Int(2), 1);
  return Step::kNext;
}

Step EffectBlit(Call& c) {
  c.s.lib.OV_ImageBltFX(c.Int(0), c.Int(1), c.Int(2), c.Int(3), 0, c.Int(4), c.Int(5), c.Int(6), 0);
  return Step::kNext;
}

Step Mask(Call& c) {
  c.s.lib.OV_ImageMaskColour(c.Int(0), c.Colour(1));
  return Step::kNext;
}

Step Present(Call&) { return Step::kFrame; }

// A fixed frame time makes the clock a count of frames, so runs repeat.
Step TimerMs(Call& c) {
  const Session& s = c.s;
  const uint32_t ms = s.options.fixedMs > 0 ? static_cast<uint32_t>(s.frames * s.options.fixedMs)
                                            : s.lib.Timer() - s.startMs;
  c.SetInt(0, static_cast<int32_t>(ms));
  return Step::kNext;
}

Step Mouse(Call& c) {
  c.s.lib.OV_MouseUpdateInputState(c.s.screen);
  c.SetInt(0, c.s.lib.OV_MouseX(c.s.screen));
  c.SetInt(1, c.s.lib.OV_MouseY(c.s.screen));
  c.SetInt(2, c.s.lib.OV_MouseButton(c.s.screen));
  return Step::kNext;
}

Step Title(Call& c) {
  const int32_t text = c.s.lib.VM_NewStrFromPtr(c.Text(0).c_str());
  if (text <= 0) return c.Fail("title: no bank for the text");
  c.s.lib.OV_SetWindowTitle(c.s.window, text);
  c.s.lib.VM_Free(text);
  return Step::kNext;
}

Step Closed(Call& c) {
  c.SetInt(0, c.s.lib.OV_GetWindowClose(c.s.window));
  return Step::kNext;
}

Step WindowPos(Call& c) {
  c.s.lib.OV_PositionWindow(c.s.window, c.Int(0), c.Int(1));
  return Step::kNext;
}

Step WindowSize(Call& c) {
  c.s.lib.OV_SizeWindow(c.s.window, c.Int(0), c.Int(1));
  return Step::kNext;
}

std::string ShapeHelp(const char* name, const char* operands) {
  return operands[0] ? std::string(name) + " " + operands : std::string(name);
}

}  // namespace

Step Perform(Call& call, int32_t code) {
  switch (code) {
#define OV_HOST_COMMAND_CASE(name, code, shape, handler, operands, what) \
  case code:                                                             \
    return handler(call);
    OV_HOST_COMMANDS(OV_HOST_COMMAND_CASE)
#undef OV_HOST_COMMAND_CASE
    default:
      return call.Fail("not a host command");
  }
}

std::string HelpRow(const std::string& head, const std::string& text, std::size_t column) {
  constexpr std::size_t kWidth = 100;
  std::string row = "  " + head;
  row += row.size() + 1 < column ? std::string(column - row.size(), ' ')
                                 : "\n" + std::string(column, ' ');
  std::size_t used = column;
  for (std::size_t k = 0; k < text.size();) {
    const std::size_t end = std::min(text.find(' ', k), text.size());
    const std::size_t word = end - k;
    if (used > column && used + 1 + word > kWidth) {
      row += "\n" + std::string(column, ' ');
      used = column;
    } else if (used > column) {
      row += ' ';
      ++used;
    }
    row.append(text, k, word);
    used += word;
    k = end + 1;
  }
  return row + "\n";
}

std::string CommandListing() {
  std::string t;
#define OV_HOST_COMMAND_LINE(name, code, shape, handler, operands, what) \
  t += HelpRow(ShapeHelp(#name, operands), std::to_string(code) + "  " + what, 46);
  OV_HOST_COMMANDS(OV_HOST_COMMAND_LINE)
#undef OV_HOST_COMMAND_LINE
  return t;
}

std::string CommandMarkdown() {
  std::string t = "| command | code | what it does |\n|---|---|---|\n";
#define OV_HOST_COMMAND_ROW(name, code, shape, handler, operands, what) \
  t += "| `" + ShapeHelp(#name, operands) + "` | " + std::to_string(code) + " | " + what + " |\n";
  OV_HOST_COMMANDS(OV_HOST_COMMAND_ROW)
#undef OV_HOST_COMMAND_ROW
  return t;
}

}  // namespace ov_host
