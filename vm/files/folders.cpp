// The process's current folder, and the folders reported into strings.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "orvane/ov_vm.h"
#include "vm/strings/str_bank.h"

namespace ovm {
namespace {

// Room a folder string is given before a path is written into it.
constexpr int32_t kFolderCapacity = 1024;

// The folder for temporary files: TMPDIR when it is set and not empty,
// else /tmp, with a trailing '/'.
std::string TempFolder() {
  const char* env = std::getenv("TMPDIR");
  std::string path = (env && *env) ? env : "/tmp";
  if (path.back() != '/') path.push_back('/');
  return path;
}

}  // namespace
}  // namespace ovm

extern "C" {

OV_VM_API int32_t VM_CHDIR(const char* path) {
  if (path) {
    std::error_code ec;
    std::filesystem::current_path(path, ec);
  }
  return 0;
}

OV_VM_API void VM_FileTempFolder(int32_t string) {
  if (!ovm::ViewStr(string).IsStr()) return;
  const std::string path = ovm::TempFolder();
  if (static_cast<int64_t>(path.size()) > ovm::kMaxStrLen) return;
  const auto len = static_cast<int32_t>(path.size());
  ovm::StrWriteText(string, path.data(), len, std::max(len, ovm::kFolderCapacity));
}

OV_VM_API void VM_FileApplicationDataFolder(int32_t string) {
  const ovm::StrView v = ovm::ViewStr(string);
  if (!v.IsStr() || v.cap >= ovm::kFolderCapacity) return;
  // Growing sets the length to the new capacity; the old text is kept.
  if (ovm::StrReserve(string, ovm::kFolderCapacity, ovm::kFolderCapacity))
    VM_StrRefreshLen(string, v.len);
}

}  // extern "C"
