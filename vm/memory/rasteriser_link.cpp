// No rasteriser binding is built into OV_VM yet: the library is reported as
// not loaded, so opening the bank manager returns 0.
#include "vm/memory/rasteriser_link.h"

namespace ovm {

int32_t BindRasteriserLibrary() { return 0; }

void ReleaseRasteriserLibrary() {}

}  // namespace ovm
