// Built without SDL2: no window, every run is headless.
#include "tools/ov_host/host.h"

namespace ov_host {

std::unique_ptr<Frontend> MakeWindowedFrontend(const Options&, std::string& error) {
  error = "built without SDL2, so there is no window";
  return nullptr;
}

bool WindowedFrontendBuilt() { return false; }

}  // namespace ov_host
