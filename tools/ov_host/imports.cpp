// Loading the libraries with dlopen and binding the imported names.
#include "tools/ov_host/imports.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace ov_host {

namespace fs = std::filesystem;

// Finds the folder of the libraries, opens them and fills the table of function pointers the host
// calls through. FindLibraryDir's result goes to Load, which opens every library before binding
// names, since each name is looked up in its own library's handle. The pointers are valid only
// while the Imports object lives.
const char* LibraryFile(Library library) {
  static constexpr const char* kFiles[kLibraryCount] = {"libOV_VM.so", "libOV_RAST.so",
                                                        "libov_memdisplay.so"};
  return kFiles[library];
}

Imports::~Imports() {
  // Last loaded, first released: OV_VM may still hold OV_RAST until its
  // memory manager is closed, which the host does before this.
  for (int k = kLibraryCount - 1; k >= 0; --k)
    if (handles_[k] != nullptr) dlclose(handles_[k]);
}

// On failure the handles opened so far stay in handles_ for the destructor to close.
bool Imports::Load(const std::string& dir, std::string& error) {
  for (int k = 0; k < kLibraryCount; ++k) {
    const std::string path = (fs::path(dir) / LibraryFile(static_cast<Library>(k))).string();
    // RTLD_NOW makes unresolved functions fail here, not at a later call.
    handles_[k] = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handles_[k] == nullptr) {
      const char* why = dlerror();
      error = "cannot load " + path + (why ? std::string(": ") + why : std::string());
      return false;
    }
  }
#define OV_HOST_IMPORT_BIND(library, fn)                                   \
  fn = reinterpret_cast<decltype(&::fn)>(dlsym(handles_[library], #fn));   \
  if (fn == nullptr) {                                                     \
    error = std::string(LibraryFile(library)) + " does not export " + #fn; \
    return false;                                                          \
  }
  OV_HOST_IMPORTS(OV_HOST_IMPORT_BIND)
#undef OV_HOST_IMPORT_BIND
  return true;
}

std::string FindLibraryDir(const std::string& requested) {
  // Returned unchecked; a wrong folder shows up as an error from Load.
  if (!requested.empty()) return requested;
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  const fs::path here = exe.parent_path();
  // For /opt/x/bin/ov_host this tries /opt/x/bin, /opt/x/lib, then /opt/lib.
  for (const fs::path& dir : {here, here / ".." / "lib", here / ".." / ".." / "lib"})
    if (fs::exists(dir / LibraryFile(kLibVM), ec)) return dir.lexically_normal().string();
  return {};
}

}  // namespace ov_host
