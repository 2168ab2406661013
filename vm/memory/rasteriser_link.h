// The step of opening the bank manager that binds the rasteriser library.
#pragma once

#include <cstdint>

namespace ovm {

// Loads the rasteriser library and binds the functions OV_VM calls; 1 when
// it was loaded, 0 when not.
int32_t BindRasteriserLibrary();

// Releases what BindRasteriserLibrary took; safe when nothing was bound.
void ReleaseRasteriserLibrary();

}  // namespace ovm
