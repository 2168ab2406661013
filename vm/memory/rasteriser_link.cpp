// The hook through which opening and closing the bank manager bind and
// release the rasteriser. Constant-initialised, so a registration made by
// another file's static initialiser is never overwritten.
#include "vm/memory/rasteriser_link.h"

namespace ovm {
namespace {

constinit RasteriserLink g_link;

}  // namespace

void RegisterRasteriserLink(int32_t (*bind)(), void (*release)()) {
  g_link.bind = bind;
  g_link.release = release;
}

int32_t BindRasteriserLibrary() { return g_link.bind ? g_link.bind() : 0; }

void ReleaseRasteriserLibrary() {
  if (g_link.release) g_link.release();
}

}  // namespace ovm
