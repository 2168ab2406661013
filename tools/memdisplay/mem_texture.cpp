// Texture devices: a configurable list of texture formats, offered in order
// until the callback stops the enumeration.
#include <algorithm>
#include <new>

#include "mem_display.h"

namespace ovmd {
namespace {

int32_t EnumTextureFormats(OV_TextureDevice* self, OV_TextureFormatCallback callback,
                           void* context);

constexpr OV_TextureDeviceOps kTextureOps = {EnumTextureFormats};

struct MemTextureDevice {
  OV_TextureDevice base;  // first: the object is handed out as its base
  OV_PixelFormatDesc* formats;
  int32_t count;
  int32_t offered;
  int32_t enumerations;
};
static_assert(std::is_standard_layout_v<MemTextureDevice> && offsetof(MemTextureDevice, base) == 0,
              "a texture device is handed out as its first member");

MemTextureDevice* AsTextureDevice(const OV_TextureDevice* device) {
  if (!device || device->ops != &kTextureOps) return nullptr;
  return reinterpret_cast<MemTextureDevice*>(const_cast<OV_TextureDevice*>(device));
}

// Only OV_ENUM_CONTINUE asks for the next format; any other value stops.
int32_t EnumTextureFormats(OV_TextureDevice* self, OV_TextureFormatCallback callback,
                           void* context) {
  MemTextureDevice* d = AsTextureDevice(self);
  if (!d || !callback) return OV_ERR_INVALID;
  ++d->enumerations;
  d->offered = 0;
  for (int32_t i = 0; i < d->count; ++i) {
    const OV_PixelFormatDesc offered = d->formats[i];  // the callback cannot change the list
    ++d->offered;
    if (callback(&offered, context) != OV_ENUM_CONTINUE) break;
  }
  return OV_OK;
}

}  // namespace
}  // namespace ovmd

using namespace ovmd;

extern "C" {

OVMD_API OV_TextureDevice* OVMD_CreateTextureDevice(const OV_PixelFormatDesc* formats,
                                                    int32_t count) {
  if (count < 0 || (count > 0 && !formats)) return nullptr;
  auto* d = new (std::nothrow) MemTextureDevice{{&kTextureOps}, nullptr, count, 0, 0};
  if (!d) return nullptr;
  d->formats = new (std::nothrow) OV_PixelFormatDesc[static_cast<size_t>(count)];
  if (!d->formats) {
    delete d;
    return nullptr;
  }
  std::copy(formats, formats + count, d->formats);
  return &d->base;
}

OVMD_API void OVMD_DestroyTextureDevice(OV_TextureDevice* device) {
  MemTextureDevice* d = AsTextureDevice(device);
  if (!d) return;
  delete[] d->formats;
  delete d;
}

OVMD_API int32_t OVMD_TextureFormatsOffered(const OV_TextureDevice* device) {
  const MemTextureDevice* d = AsTextureDevice(device);
  return d ? d->offered : 0;
}

OVMD_API int32_t OVMD_TextureEnumerations(const OV_TextureDevice* device) {
  const MemTextureDevice* d = AsTextureDevice(device);
  return d ? d->enumerations : 0;
}

}  // extern "C"
