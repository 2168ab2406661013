// GCF_Retrieve: copies OV_VM's service addresses into the rasteriser.
#include "rast/font/service_slots.h"

#include "orvane/ov_rast.h"

namespace ovr {
namespace {
ServiceSlots g_services;
}  // namespace

const ServiceSlots& Services() { return g_services; }

}  // namespace ovr

extern "C" OV_RAST_API void GCF_Retrieve(const void* table) {
  ovr::ServiceSlots& s = ovr::g_services;
  if (!table) {
    s = ovr::ServiceSlots{};
    return;
  }
  // The table holds untyped addresses; each goes back to its service's type.
  const GCF_Function* slots = static_cast<const GCF_Function*>(table);
#define OVR_COPY_SLOT(slot, name) s.name = reinterpret_cast<decltype(s.name)>(slots[slot]);
  OV_GCF_SLOTS(OVR_COPY_SLOT)
#undef OVR_COPY_SLOT
}
