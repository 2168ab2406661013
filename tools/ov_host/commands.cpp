// The host's commands, each mapped onto the libraries' exports.
#include "tools/ov_host/commands.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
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

// The surface operand k names: 0 the screen, else an image; 0 with the
// reason in s.error when it is neither.
int32_t SurfaceOperand(Call& c, std::size_t k, const char* command) {
  const int32_t n = c.Int(k);
  const int32_t surface = n == 0 ? c.s.screen : n;
  if (c.s.lib.OV_ValidSurface(surface)) return surface;
  c.s.error =
      std::string(command) + ": " + std::to_string(n) + " is neither 0 (the screen) nor an image";
  return 0;
}

// Runs effect(surface) on the surface operand 0 names, or fails.
template <class Effect>
Step OnSurface(Call& c, const char* command, Effect&& effect) {
  const int32_t surface = SurfaceOperand(c, 0, command);
  if (surface == 0) return Step::kFail;
  effect(surface);
  return Step::kNext;
}

Step Target(Call& c) {
  return OnSurface(c, "target", [&](int32_t n) { c.s.lib.OV_SetCurrentSurface(n); });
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

// The file named by operand k, relative to the program's folder, as an
// OV_VM string; 0 with the reason (the command's name first) in s.error.
int32_t ProgramFileName(Call& c, std::size_t k, const char* command, fs::path& path) {
  const std::string name = c.Text(k);
  path = fs::path(name).is_absolute() ? fs::path(name) : fs::path(c.s.programDir) / name;
  std::error_code ec;
  if (name.empty() || name.find('\0') != std::string::npos || !fs::is_regular_file(path, ec)) {
    c.s.error = std::string(command) + ": no such file: " + path.string();
    return 0;
  }
  const int32_t text = c.s.lib.VM_NewStrFromPtr(path.c_str());
  if (text <= 0) c.s.error = std::string(command) + ": no bank for the file name";
  return text > 0 ? text : 0;
}

// Loads the file into a bank, then copies it into a new FX image of the
// screen's format with a solid rasteriser blit.
Step ImageLoad(Call& c) {
  Session& s = c.s;
  fs::path path;
  const int32_t text = ProgramFileName(c, 1, "imgload", path);
  if (text == 0) return Step::kFail;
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

// Locks the surface and makes its pixels the rasteriser's target, for the
// raw drawing calls; the caller unlocks it. False when it does not lock.
bool LockAsTarget(Session& s, int32_t surface) {
  if (s.lib.OV_LockSurface(surface) != 1) return false;
  s.lib.RAST_SetBuffer(s.lib.OV_SurfacePTR(surface), s.lib.OV_SurfacePitch(surface),
                       s.lib.OV_SurfaceFormat(surface));
  return true;
}

// ---- Meshes ---------------------------------------------------------------

// A host mesh: the mesh record, its vertex and face banks, and the model's
// own vertices in a fourth bank named by the record's first host word, which
// meshdraw turns into the vertex bank each time.
constexpr int32_t kVertexBytes = static_cast<int32_t>(sizeof(OV_MeshVertex));

// The bank's data when it holds at least bytes bytes, else null.
void* BankHolding(Session& s, int32_t bank, int64_t bytes) {
  void* p = s.lib.VM_BankPtr(bank);
  return p && s.lib.VM_BankSize(bank) >= bytes ? p : nullptr;
}

// Corner k of the cube is (+-size, +-size, +-size), bit 0 of k the sign of x,
// bit 1 of y, bit 2 of z. Each face runs so that (P1 - P0) x (P2 - P0)
// points out of the cube: it then turns anticlockwise on the screen when it
// faces the eye, and culling keeps it.
Step Cube(Call& c) {
  Session& s = c.s;
  const float size = c.Float(1);
  static constexpr int32_t kFaces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 4, 6, 2},
                                           {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}};
  static constexpr int32_t kColours[6] = {0xE04040, 0x40C040, 0x4060E0,
                                          0xE0C040, 0xC040C0, 0x40C0C0};
  const int32_t mesh = s.lib.VM_TypedAlloc(static_cast<int32_t>(sizeof(OV_MeshRecord)), 0, 0);
  const int32_t vertices = s.lib.VM_TypedAlloc(8 * kVertexBytes, 0, 0);
  const int32_t model = s.lib.VM_TypedAlloc(8 * kVertexBytes, 0, 0);
  const int32_t faces = s.lib.VM_TypedAlloc(6 * static_cast<int32_t>(sizeof(OV_MeshFace)), 0, 0);
  auto* r = static_cast<OV_MeshRecord*>(s.lib.VM_BankPtr(mesh));
  auto* m = static_cast<OV_MeshVertex*>(s.lib.VM_BankPtr(model));
  auto* f = static_cast<OV_MeshFace*>(s.lib.VM_BankPtr(faces));
  if (!r || !m || !f || !s.lib.VM_BankPtr(vertices)) {
    for (int32_t bank : {mesh, vertices, model, faces}) s.lib.VM_Free(bank);
    return c.Fail("cube: no banks for the mesh");
  }
  for (int32_t k = 0; k < 8; ++k) {
    m[k] = {k & 1 ? size : -size, k & 2 ? size : -size, k & 4 ? size : -size, {0, 0, 0}};
  }
  for (int32_t i = 0; i < 6; ++i) {
    f[i].corners = 4;
    for (int32_t k = 0; k < 4; ++k) f[i].corner[k] = {kFaces[i][k], 0, 0, kColours[i], 0};
  }
  r->host0[0] = model;
  r->numVertices = 8;
  r->vertexBank = vertices;
  r->numFaces = 6;
  r->faceBank = faces;
  r->cullBackFaces = 1;
  c.SetInt(0, mesh);
  return Step::kNext;
}

// The model turned (RotateVertexListXYZ) and moved distance along z, seen
// by a camera at the origin looking along z with a focal scale of the
// surface's height; the vertex cache's triangles filled with RAST_Tri on the
// current surface, locked for the drawing.
Step MeshDraw(Call& c) {
  Session& s = c.s;
  const int32_t mesh = c.Int(0);
  const auto* r =
      static_cast<const OV_MeshRecord*>(BankHolding(s, mesh, int64_t{sizeof(OV_MeshRecord)}));
  if (!r) return c.Fail("meshdraw: " + std::to_string(mesh) + " is not a mesh made by cube");
  const int64_t bytes = int64_t{r->numVertices} * kVertexBytes;
  const void* model = BankHolding(s, r->host0[0], bytes);
  void* vertices = BankHolding(s, r->vertexBank, bytes);
  if (r->numVertices < 0 || !model || !vertices)
    return c.Fail("meshdraw: " + std::to_string(mesh) + " does not hold its vertices");
  s.lib.RotateVertexListXYZ(model, kVertexBytes, vertices, kVertexBytes, 0, 0, c.Float(4),
                            c.Float(1), c.Float(2), c.Float(3), r->numVertices);

  const int32_t surface = s.lib.OV_GetCurrentSurface();
  const float width = static_cast<float>(s.lib.OV_SurfaceWidth(surface));
  const float height = static_cast<float>(s.lib.OV_SurfaceHeight(surface));
  OV_CameraRecord camera{};
  camera.mode = 0;
  camera.noRoll = 1;
  camera.scaleX = camera.scaleY = height;
  camera.centreX = width / 2;
  camera.centreY = height / 2;
  const int32_t entries = s.lib.VM_MeshTranslateToVertexCache(mesh, &camera);
  const auto* cache = static_cast<const OV_CacheVertex*>(s.lib.VM_MeshVertexCache().entries);

  if (!LockAsTarget(s, surface)) return c.Fail("meshdraw: cannot lock the surface");
  // Screen positions are finite; far outside the surface they only need to stay outside.
  const auto px = [](float v) {
    return static_cast<int32_t>(std::lround(std::clamp(v, -1e6f, 1e6f)));
  };
  for (int32_t t = 0; t + 2 < entries; t += 3) {
    const OV_CacheVertex* e = &cache[t];
    s.lib.RAST_Tri(px(e[0].screenX), px(e[0].screenY), px(e[1].screenX), px(e[1].screenY),
                   px(e[2].screenX), px(e[2].screenY), static_cast<uint32_t>(e[0].colour),
                   c.Int(5));
  }
  s.lib.OV_UnLockSurface(surface);
  return Step::kNext;
}

// ---- Fonts ------------------------------------------------------------------

Step FontLoad(Call& c) {
  Session& s = c.s;
  fs::path path;
  const int32_t name = ProgramFileName(c, 1, "font", path);
  if (name == 0) return Step::kFail;
  CRF_FontRecord* font = s.lib.CRF_Load(name);
  s.lib.VM_Free(name);
  if (font == nullptr) return c.Fail("font: " + path.string() + " is not a font file that loads");
  s.fonts.push_back(font);
  c.SetInt(0, static_cast<int32_t>(s.fonts.size()));
  return Step::kNext;
}

// The font operand k names, or null with the reason in s.error.
CRF_FontRecord* FontOperand(Call& c, std::size_t k, const char* command) {
  const int32_t n = c.Int(k);
  if (n >= 1 && static_cast<std::size_t>(n) <= c.s.fonts.size())
    return c.s.fonts[static_cast<std::size_t>(n) - 1];
  c.s.error = std::string(command) + ": " + std::to_string(n) + " is not a font loaded by font";
  return nullptr;
}

// The text's bytes, at most INT32_MAX of them.
int32_t TextLength(const std::string& text) {
  return static_cast<int32_t>(std::min<std::size_t>(text.size(), INT32_MAX));
}

// CRF_Draw writes through the rasteriser's target: the current surface,
// locked for the drawing; its viewport is already the rasteriser's.
Step DrawText(Call& c) {
  Session& s = c.s;
  CRF_FontRecord* font = FontOperand(c, 0, "text");
  if (font == nullptr) return Step::kFail;
  const int32_t mode = c.Int(5);
  if (mode < 0 || mode > 2)
    return c.Fail("text: draw mode " + std::to_string(mode) + " is not 0, 1 or 2");
  const std::string text = c.Text(3);
  if (text.empty()) return Step::kNext;
  const int32_t surface = s.lib.OV_GetCurrentSurface();
  if (!LockAsTarget(s, surface)) return c.Fail("text: cannot lock the surface");
  s.lib.CRF_DrawMode(font, mode);
  s.lib.CRF_Draw(font, text.data(), TextLength(text), c.Int(1), c.Int(2), c.Colour(4));
  s.lib.OV_UnLockSurface(surface);
  return Step::kNext;
}

Step MeasureText(Call& c) {
  CRF_FontRecord* font = FontOperand(c, 1, "textwidth");
  if (font == nullptr) return Step::kFail;
  const std::string text = c.Text(2);
  c.SetInt(0, text.empty() ? 0 : c.s.lib.CRF_TextWidth(font, text.data(), TextLength(text)));
  return Step::kNext;
}

// ---- Image effects ------------------------------------------------------------

// The image operand k names, or 0 with the reason in s.error.
int32_t ImageOperand(Call& c, std::size_t k, const char* command) {
  const int32_t n = c.Int(k);
  if (n != 0 && n != c.s.screen && c.s.lib.OV_ValidSurface(n)) return n;
  c.s.error = std::string(command) + ": " + std::to_string(n) + " is not an image";
  return 0;
}

Step Fade(Call& c) {
  return OnSurface(c, "fade", [&](int32_t n) { c.s.lib.OV_ImageFade(n, c.Float(1)); });
}

Step GreyScale(Call& c) {
  return OnSurface(c, "greyscale", [&](int32_t n) { c.s.lib.OV_ImageGreyScale(n); });
}

Step Mirror(Call& c) {
  return OnSurface(c, "mirror", [&](int32_t n) { c.s.lib.OV_ImageMirror(n, c.Int(1), c.Int(2)); });
}

Step RgbMask(Call& c) {
  return OnSurface(c, "rgbmask",
                   [&](int32_t n) { c.s.lib.OV_ImageRGBMask(n, c.Colour(1), c.Int(2)); });
}

Step PhongMap(Call& c) {
  return OnSurface(c, "phong", [&](int32_t n) {
    c.s.lib.OV_ImagePhongMap(n, c.Int(1), c.Int(2), c.Colour(3), c.Float(4), c.Float(5));
  });
}

Step Light(Call& c) {
  return OnSurface(c, "light", [&](int32_t n) {
    c.s.lib.OV_ImageLight(n, c.Int(1), c.Int(2), c.Float(3), c.Float(4));
  });
}

Step Blur(Call& c) {
  return OnSurface(c, "blur", [&](int32_t n) { c.s.lib.OV_ImageBlur(n, c.Float(1)); });
}

Step ImageScale(Call& c) {
  const int32_t image = ImageOperand(c, 1, "imgscale");
  if (image == 0) return Step::kFail;
  c.SetInt(0, c.s.lib.OV_ImageScale(image, c.Float(2), c.Float(3), c.Int(4)));
  return Step::kNext;
}

Step ImageScroll(Call& c) {
  const int32_t image = ImageOperand(c, 0, "imgscroll");
  if (image == 0) return Step::kFail;
  c.s.lib.OV_ImageScroll(image, c.Int(1), c.Int(2), c.Int(3));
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
