// Texts in files: lines ended by CR LF, zero-terminated and counted texts,
// and numbers written as lines.
#include <cstring>

#include "orvane/ov_vm.h"
#include "vm/files/file_channel.h"
#include "vm/strings/str_bank.h"

namespace ovm {
namespace {

constexpr char kLineEnd[2] = {13, 10};

// Lines are read in blocks of this many bytes; the string grows by
// kLineGrowth whenever no more than one block's room is left.
constexpr int32_t kLineBlock = 48;
constexpr int32_t kLineGrowth = 96;

// Capacity given to a string of capacity 0 before a zero-terminated text is
// read into it; it then doubles whenever full.
constexpr int32_t kFirstTextCapacity = 16;

// Reads a line into the number-text scratch string and returns it; 0 (and
// nothing read) for no file or when the string cannot be made.
int32_t ReadNumberLine(void* handle, int32_t position) {
  if (!handle) return 0;
  const int32_t text = NumberTextStr(1024);
  if (text) VM_FileReadStr(handle, position, text);
  return text;
}

}  // namespace
}  // namespace ovm

using ovm::FileAccess;
using ovm::StrView;
using ovm::ViewStr;

extern "C" {

OV_VM_API int32_t VM_FileReadStr(void* handle, int32_t position, int32_t string) {
  if (!ViewStr(string).IsStr()) return 0;
  FileAccess access(handle, position);
  if (!access) return 0;
  // The line's bytes up to the first 13, in blocks of kLineBlock bytes; the
  // string's room is checked before every block, the first only when the
  // stream is not at its end.
  int64_t n = 0;
  bool ended = false;  // the 13 was met
  StrView v = ViewStr(string);
  for (bool full = access->HasMore(); full && !ended;) {
    if (v.cap - n <= ovm::kLineBlock) {
      // Growing keeps only the characters inside the length.
      VM_StrRefreshLen(string, static_cast<int32_t>(n));
      const int64_t grown = int64_t{v.cap} + ovm::kLineGrowth;
      if (!ovm::StrReserve(string, grown, grown)) break;
      v = ViewStr(string);
    }
    const size_t got = access->ReadUntil(v.chars + n, ovm::kLineBlock, 13, &ended);
    n += static_cast<int64_t>(got);
    full = got == ovm::kLineBlock;
  }
  VM_StrRefreshLen(string, static_cast<int32_t>(n));
  // Reading on continues two bytes after the line, past its CR LF, even
  // where the line ended with the file: step over what is there, and move
  // on for the rest.
  int64_t skip = 2;
  if (ended) {
    --skip;
    if (access->ReadByte() >= 0) --skip;
  }
  if (skip > 0) access.LeaveAt(access->Tell() + skip);
  return 0;
}

OV_VM_API int32_t VM_FileReadCHR(void* handle, int32_t position, int32_t string, int32_t count) {
  FileAccess access(handle, position);
  if (!access) return 0;
  StrView v = ViewStr(string);
  if (!v.IsStr()) return 0;
  if (count > 0) {
    // Exactly count bytes asked for; the string grows to count + 16 when
    // count is not below its capacity.
    if (count >= v.cap && !ovm::StrReserve(string, int64_t{count} + 16, int64_t{count} + 16))
      return 0;
    const size_t got = access->Read(ViewStr(string).chars, static_cast<size_t>(count));
    VM_StrRefreshLen(string, static_cast<int32_t>(got));
    return 0;
  }
  // A zero-terminated text, read up to its 0 byte, which is consumed; the
  // capacity doubles whenever a further byte finds the string full.
  int64_t len = 0;
  for (;;) {
    bool ended = false;
    const auto room = static_cast<size_t>(v.cap - len);
    const size_t got = access->ReadUntil(v.chars + len, room, 0, &ended);
    len += static_cast<int64_t>(got);
    if (ended || got < room) break;
    const int c = access->ReadByte();
    if (c <= 0) break;
    VM_StrRefreshLen(string, static_cast<int32_t>(len));
    const int64_t grow = v.cap > 0 ? int64_t{v.cap} * 2 : ovm::kFirstTextCapacity;
    if (!ovm::StrReserve(string, len + 1, grow)) break;
    v = ViewStr(string);
    v.chars[len++] = static_cast<uint8_t>(c);
  }
  VM_StrRefreshLen(string, static_cast<int32_t>(len));
  return 0;
}

OV_VM_API int32_t VM_FileReadValueL(void* handle, int32_t position) {
  const int32_t text = ovm::ReadNumberLine(handle, position);
  return text ? VM_StrValL(text) : 0;
}

OV_VM_API float VM_FileReadValueF(void* handle, int32_t position) {
  const int32_t text = ovm::ReadNumberLine(handle, position);
  return text ? VM_StrValF(text) : 0.0f;
}

OV_VM_API int32_t VM_FileWriteStr(void* handle, int32_t position, int32_t string) {
  FileAccess access(handle, position);
  if (!access) return 0;
  const StrView v = ViewStr(string);
  if (v.IsStr()) access->Write(v.chars, static_cast<size_t>(v.len));
  access->Write(ovm::kLineEnd, sizeof ovm::kLineEnd);
  return 0;
}

OV_VM_API int32_t VM_FileWriteCHR(void* handle, int32_t position, int32_t string, int32_t count) {
  FileAccess access(handle, position);
  if (!access) return 0;
  const StrView v = ViewStr(string);
  const int32_t len = v.IsStr() ? v.len : 0;
  if (count > 0) {
    if (len > 0) access->Write(v.chars, static_cast<size_t>(count < len ? count : len));
    return 0;
  }
  if (len > 0) access->Write(v.chars, static_cast<size_t>(len));
  const uint8_t zero = 0;
  access->Write(&zero, 1);
  return 0;
}

}  // extern "C"
