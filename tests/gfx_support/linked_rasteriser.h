// The rasteriser binding filled from the rasteriser's objects linked into the
// test program (ov_rast_blit, ov_rast_prims, ov_rast_core, ov_rast_math), so
// the gfx tests draw through the same slots OV_VM uses, with no library file.
#pragma once

#include "orvane/ov_rast.h"
#include "vm/gfx/gfx.h"

namespace gfx_test {

// Every declared name in its slot; the names not built yet stay empty.
inline ovm::gfx::RasteriserBinding LinkedRasteriser() {
  ovm::gfx::RasteriserBinding table;
#define GFX_TEST_LINK_DECLARED(name) table.name = &::name;
#define GFX_TEST_LINK_PENDING(name)
#define GFX_TEST_LINK(name, declared, ret, params) GFX_TEST_LINK_##declared(name)
  OV_RAST_BINDING(GFX_TEST_LINK)
#undef GFX_TEST_LINK
#undef GFX_TEST_LINK_PENDING
#undef GFX_TEST_LINK_DECLARED
  return table;
}

}  // namespace gfx_test
