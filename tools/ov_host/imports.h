// The functions the reference host takes from the three libraries it loads
// at run time (libOV_VM.so, libOV_RAST.so and libov_memdisplay.so), looked
// up by their exported names. One list, one typed slot per name.
#pragma once

#include <cstdint>
#include <string>

#include "orvane/ov_memdisplay.h"
#include "orvane/ov_rast.h"
#include "orvane/ov_vm.h"

namespace ov_host {

// The libraries, in loading order; OV_VM binds OV_RAST by itself as well.
enum Library : int { kLibVM, kLibRast, kLibMemDisplay, kLibraryCount };

// clang-format off
// X(library, exported name)
#define OV_HOST_IMPORTS(X)                                                                     \
  X(kLibVM, VM_OpenMemoryManager) X(kLibVM, VM_CloseMemoryManager) X(kLibVM, VM_FreeALLBanks)  \
  X(kLibVM, GCF_INIT) X(kLibVM, VM_TypedAlloc) X(kLibVM, VM_Free) X(kLibVM, VM_BankPtr)        \
  X(kLibVM, VM_BankSize) X(kLibVM, VM_AllocProgram) X(kLibVM, VM_DeleteProgram)                \
  X(kLibVM, VM_PokeProgramMemory) X(kLibVM, VM_PokeIntVariable) X(kLibVM, VM_PeekIntVariable)  \
  X(kLibVM, VM_PokeFloatVariable) X(kLibVM, VM_PeekFloatVariable) X(kLibVM, VM_Execute)        \
  X(kLibVM, VM_GetLastExecutionState) X(kLibVM, VM_GetExecutedCycles)                          \
  X(kLibVM, VM_NewStrFromPtr) X(kLibVM, VM_Image_Load) X(kLibVM, VM_Image_QueryLastLoad)       \
  X(kLibVM, Timer) X(kLibVM, OV_ValidSurface) X(kLibVM, OV_SetCurrentSurface)                  \
  X(kLibVM, OV_GetCurrentSurface) X(kLibVM, OV_SurfaceSetViewport) X(kLibVM, OV_SurfaceWidth)  \
  X(kLibVM, OV_SurfaceHeight) X(kLibVM, OV_GetFXImagePtr) X(kLibVM, OV_Cls) X(kLibVM, OV_Dot)  \
  X(kLibVM, OV_Point) X(kLibVM, OV_Box) X(kLibVM, OV_ShadeBox) X(kLibVM, OV_Circle)            \
  X(kLibVM, OV_Ellipse) X(kLibVM, OV_Line) X(kLibVM, OV_ImageCreate) X(kLibVM, OV_ImageDelete) \
  X(kLibVM, OV_ImageBlt) X(kLibVM, OV_ImageBltFX) X(kLibVM, OV_ImageMaskColour)                \
  X(kLibVM, OV_MouseAquire) X(kLibVM, OV_MouseUpdateInputState) X(kLibVM, OV_MouseX)           \
  X(kLibVM, OV_MouseY) X(kLibVM, OV_MouseButton) X(kLibVM, OV_SetWindowTitle)                  \
  X(kLibVM, OV_GetWindowClose) X(kLibVM, OV_PositionWindow) X(kLibVM, OV_SizeWindow)           \
  X(kLibVM, OV_LockSurface) X(kLibVM, OV_UnLockSurface) X(kLibVM, OV_SurfacePTR)               \
  X(kLibVM, OV_SurfacePitch) X(kLibVM, OV_SurfaceFormat) X(kLibVM, VM_MeshTranslateToVertexCache) \
  X(kLibVM, VM_MeshVertexCache) X(kLibVM, OV_ImageFade) X(kLibVM, OV_ImageGreyScale)           \
  X(kLibVM, OV_ImageMirror) X(kLibVM, OV_ImageRGBMask) X(kLibVM, OV_ImagePhongMap)             \
  X(kLibVM, OV_ImageLight) X(kLibVM, OV_ImageBlur) X(kLibVM, OV_ImageScale)                    \
  X(kLibVM, OV_ImageScroll) X(kLibRast, RotateVertexListXYZ) X(kLibRast, RAST_Tri)             \
  X(kLibRast, RAST_Init_Lib) X(kLibRast, GCF_Retrieve) X(kLibRast, RAST_SetBuffer)             \
  X(kLibRast, RAST_SetSrcBuffer) X(kLibRast, RAST_SetBufferViewPort) X(kLibRast, RAST_Blit)    \
  X(kLibRast, OV_RGB) X(kLibRast, OV_Sin) X(kLibRast, OV_Cos)                                  \
  X(kLibRast, CRF_Load) X(kLibRast, CRF_DrawMode) X(kLibRast, CRF_Draw)                        \
  X(kLibRast, CRF_TextWidth)                                                                   \
  X(kLibMemDisplay, OVMD_CreateDevice) X(kLibMemDisplay, OVMD_DestroyDevice)                   \
  X(kLibMemDisplay, OVMD_CreateSurface) X(kLibMemDisplay, OVMD_Pixels)                         \
  X(kLibMemDisplay, OVMD_DescribeFormat) X(kLibMemDisplay, OVMD_CreateTextureDevice)           \
  X(kLibMemDisplay, OVMD_DestroyTextureDevice) X(kLibMemDisplay, OVMD_CreateWindow)            \
  X(kLibMemDisplay, OVMD_DestroyWindow)
// clang-format on

// The loaded libraries and a typed pointer per imported name.
class Imports {
 public:
  Imports() = default;
  Imports(const Imports&) = delete;
  Imports& operator=(const Imports&) = delete;
  ~Imports();

  // Opens the three libraries in dir and looks up every name; false with a
  // message naming the library or the missing function.
  bool Load(const std::string& dir, std::string& error);

#define OV_HOST_IMPORT_SLOT(library, name) decltype(&::name) name = nullptr;
  OV_HOST_IMPORTS(OV_HOST_IMPORT_SLOT)
#undef OV_HOST_IMPORT_SLOT

 private:
  void* handles_[kLibraryCount] = {};
};

// The file name of each library.
const char* LibraryFile(Library library);

// The folder to load the libraries from: `requested` when not empty, else the
// first of the executable's own folder, <exe>/../lib (an installed tree) and
// <exe>/../../lib (the build tree) that holds libOV_VM.so; empty when none.
std::string FindLibraryDir(const std::string& requested);

}  // namespace ov_host
