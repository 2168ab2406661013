// The step of opening the bank manager that binds the rasteriser library.
// The binding itself lives with the drawing code (vm/gfx), which registers
// its two entry points here; the memory area stays free of it, so a program
// that links the memory area alone opens the manager with no rasteriser.
#pragma once

#include <cstdint>

namespace ovm {

struct RasteriserLink {
  int32_t (*bind)() = nullptr;  // loads and binds; 1 when loaded, 0 when not
  void (*release)() = nullptr;  // releases what bind took
};

// Installs the binding's entry points (done once, by a static initialiser
// of the gfx area).
void RegisterRasteriserLink(int32_t (*bind)(), void (*release)());

// Loads the rasteriser library and binds the functions OV_VM calls; 1 when
// it was loaded, 0 when not (also when no binding is registered).
int32_t BindRasteriserLibrary();

// Releases what BindRasteriserLibrary took; safe when nothing was bound.
void ReleaseRasteriserLibrary();

}  // namespace ovm
