// A host that links neither library: it loads libOV_VM.so from the path it
// is given (and, when given one, libOV_RAST.so, to start the rasteriser and
// set its ink alpha as a host does), opens the bank manager, draws on FX
// images through a few commands and prints what it found, one key=value a
// line. The binding tests run it in folders of their choosing.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "orvane/ov_rast.h"
#include "orvane/ov_vm.h"

namespace {

void* g_vm = nullptr;

template <class F>
F* Find(void* library, const char* name) {
  void* f = dlsym(library, name);
  if (!f) {
    std::printf("missing=%s\n", name);
    std::fflush(stdout);
    std::_Exit(3);
  }
  return reinterpret_cast<F*>(f);
}
#define VM(name) Find<decltype(::name)>(g_vm, #name)

// Pixel (x, y) of a format-4 FX image.
uint32_t PixelOf(int32_t image, int32_t x, int32_t y) {
  const OV_FXBlock* fx = VM(OV_GetFXImagePtr)(image);
  if (!fx || !fx->fxPixels) return 0xDEADDEAD;
  uint32_t v = 0;
  std::memcpy(&v, static_cast<const uint8_t*>(fx->fxPixels) + y * fx->fxPitch + 4 * x, 4);
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s libOV_VM.so [libOV_RAST.so]\n", argv[0]);
    return 2;
  }
  g_vm = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!g_vm) {
    std::printf("load=0\n");
    return 2;
  }
  void* rast = argc > 2 ? dlopen(argv[2], RTLD_NOW | RTLD_LOCAL) : nullptr;
  if (argc > 2 && !rast) {
    std::printf("load=0\n");
    return 2;
  }
  if (rast) Find<decltype(::RAST_Init_Lib)>(rast, "RAST_Init_Lib")();

  std::printf("open=%d\n", VM(VM_OpenMemoryManager)(64));
  const int32_t screen = VM(VM_TypedAlloc)(static_cast<int32_t>(sizeof(ScreenRecord)), 8, 0);
  auto* s = static_cast<ScreenRecord*>(VM(VM_BankPtr)(screen));
  s->size = {64, 64, 32};
  s->viewport = {0, 0, 64, 64};
  s->lock.format = 4;
  s->type.kind = OV_KIND_VIDEO;
  const int32_t a = VM(OV_ImageCreate)(screen, 8, 8, 32, OV_IMAGE_FX);
  const int32_t b = VM(OV_ImageCreate)(screen, 8, 8, 32, OV_IMAGE_FX);
  const int32_t c = VM(OV_ImageCreate)(screen, 8, 8, 32, OV_IMAGE_FX);
  std::printf("images=%d\n", a > 0 && b > 0 && c > 0 ? 1 : 0);

  VM(OV_SetCurrentSurface)(a);
  VM(OV_Box)(0, 0, 4, 4, 0x00FF00, 2);
  std::printf("box=%08X\n", PixelOf(a, 1, 1));
  VM(OV_Dot)(6, 6, 0x0000FF, 0);
  std::printf("dot=%08X\n", PixelOf(a, 6, 6));
  VM(OV_SurfaceCopyRect)(a, 0, 0, 8, 8, b, 0, 0, 0);
  std::printf("copy=%08X\n", PixelOf(b, 1, 1));
  if (rast) {
    // Half the ink alpha, set through the host's own handle, then a filled
    // white box in the alpha ink on black.
    auto setAlpha = Find<decltype(::RAST_SetInkAlpha)>(rast, "RAST_SetInkAlpha");
    setAlpha(128);
    VM(OV_SetCurrentSurface)(c);
    VM(OV_Box)(0, 0, 8, 8, 0xFFFFFF, 16 | 2);
    std::printf("alpha=%08X\n", PixelOf(c, 2, 2));
    setAlpha(255);
  }
  VM(OV_SetCurrentSurface)(0);
  VM(VM_FreeALLBanks)();
  VM(VM_CloseMemoryManager)();
  std::printf("done=1\n");
  return 0;
}
