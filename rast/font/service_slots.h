// The rasteriser's own copies of OV_VM's services, filled by GCF_Retrieve.
// Each slot has the service's exact type, so a call through it is checked
// like a direct call; a slot is null until GCF_Retrieve has copied a table
// that holds the service. OV_RAST only reads the declarations of OV_VM's
// functions for their types and never links against them.
#pragma once

#include "common/gcf_slots.h"
#include "orvane/ov_vm.h"

namespace ovr {

struct ServiceSlots {
#define OVR_SERVICE_SLOT(slot, name) decltype(&::name) name = nullptr;
  OV_GCF_SLOTS(OVR_SERVICE_SLOT)
#undef OVR_SERVICE_SLOT
};

// The slots as GCF_Retrieve last filled them; the font code calls through
// these, e.g. Services().VM_Alloc(size).
const ServiceSlots& Services();

}  // namespace ovr
