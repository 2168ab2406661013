// The rasteriser binding: one typed slot per rasteriser function OV_VM
// calls, filled by name from libOV_RAST.so when the bank manager opens and
// emptied when it closes. A slot whose name is not found stays empty, and
// every command that needs an empty slot does nothing.
#include <dlfcn.h>

#include <string>
#include <type_traits>

#include "vm/gfx/gfx.h"
#include "vm/memory/rasteriser_link.h"

#ifndef OV_RAST_SONAME
#define OV_RAST_SONAME "libOV_RAST.so.0"
#endif

namespace ovm::gfx {

RasteriserBinding g_rast;

// Every slot of a declared name has exactly the type of the declaration.
#define OV_GFX_CHECK_DECLARED(name)                                                   \
  static_assert(std::is_same_v<decltype(RasteriserBinding::name), decltype(&::name)>, \
                #name " slot differs from its declaration");
#define OV_GFX_CHECK_PENDING(name)
#define OV_GFX_CHECK(name, declared, ret, params) OV_GFX_CHECK_##declared(name)
OV_RAST_BINDING(OV_GFX_CHECK)
#undef OV_GFX_CHECK
#undef OV_GFX_CHECK_PENDING
#undef OV_GFX_CHECK_DECLARED

namespace {

constexpr int kOpenFlags = RTLD_NOW | RTLD_LOCAL;
// Tried in this order in the folder of the loaded libOV_VM.so, then by
// plain name (the library path and our RUNPATH).
constexpr const char* kFolderNames[] = {"libOV_RAST.so", OV_RAST_SONAME};
constexpr const char* kPlainNames[] = {OV_RAST_SONAME, "libOV_RAST.so"};

void* g_library = nullptr;

// Looks up the declared names; the names of rasteriser parts not built yet
// stay empty whatever the library exports.
void FillSlots(void* library) {
#define OV_GFX_LOOKUP_DECLARED(name) \
  g_rast.name = reinterpret_cast<decltype(g_rast.name)>(dlsym(library, #name));
#define OV_GFX_LOOKUP_PENDING(name)
#define OV_GFX_LOOKUP(name, declared, ret, params) OV_GFX_LOOKUP_##declared(name)
  OV_RAST_BINDING(OV_GFX_LOOKUP)
#undef OV_GFX_LOOKUP
#undef OV_GFX_LOOKUP_PENDING
#undef OV_GFX_LOOKUP_DECLARED
}

void Release() {
  if (g_library) dlclose(g_library);
  g_library = nullptr;
  g_rast = RasteriserBinding{};
}

int32_t Adopt(void* library) {
  if (!library) return 0;
  g_library = library;
  FillSlots(library);
  return 1;
}

// The folder (with its trailing '/') of the file this code was loaded from:
// libOV_VM.so, or the program that links the gfx area directly.
std::string OwnFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&OwnFolder), &info) == 0 || !info.dli_fname) return {};
  const std::string file = info.dli_fname;
  const size_t slash = file.rfind('/');
  return slash == std::string::npos ? std::string{} : file.substr(0, slash + 1);
}

void* OpenRasteriser() {
  const std::string folder = OwnFolder();
  if (!folder.empty()) {
    for (const char* name : kFolderNames) {
      if (void* library = dlopen((folder + name).c_str(), kOpenFlags)) return library;
    }
  }
  for (const char* name : kPlainNames) {
    if (void* library = dlopen(name, kOpenFlags)) return library;
  }
  return nullptr;
}

int32_t BindFromSearch() {
  Release();
  return Adopt(OpenRasteriser());
}

// Opening and closing the bank manager reach the binding through the memory
// area's hook.
struct LinkRegistration {
  LinkRegistration() { RegisterRasteriserLink(&BindFromSearch, &Release); }
};
const LinkRegistration g_registration;

}  // namespace

void BindRasteriserTable(const RasteriserBinding& table) {
  Release();
  g_rast = table;
}

int32_t BindRasteriserPath(const char* path) {
  Release();
  // An empty name would open the program itself.
  return path && *path ? Adopt(dlopen(path, kOpenFlags)) : 0;
}

}  // namespace ovm::gfx
