// Opening and closing file channels, and their position, end and size.
#include "vm/files/file_channel.h"

#include <climits>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>

#include "orvane/ov_vm.h"
#include "vm/strings/str_bank.h"

namespace ovm {
namespace {
// Reads up to this many bytes go byte by byte.
constexpr size_t kSmallRead = 4;
}  // namespace

int64_t StreamTell(std::FILE* stream) { return std::ftell(stream); }

bool ChannelSeek(FileChannel* ch, int64_t offset) {
  if (offset < 0 || offset > LONG_MAX) return false;
  if (std::fseek(ch->stream, static_cast<long>(offset), SEEK_SET) != 0) return false;
  ch->last = FileDir::kNone;
  return true;
}

void FileAccess::Begin(FileChannel* ch, int32_t position, FileDir dir) {
  if (!ch) return;
  if (position >= 0) {
    const int64_t here = StreamTell(ch->stream);
    if (here < 0 || !ChannelSeek(ch, position)) return;
    restore_ = here;
  } else if (ch->last != FileDir::kNone && ch->last != dir) {
    // Switching between reading and writing: reposition where we stand.
    if (std::fseek(ch->stream, 0, SEEK_CUR) != 0) return;
  }
  ch->last = dir;
  ch_ = ch;
}

void FileAccess::End() {
  if (restore_ >= 0) {
    ChannelSeek(ch_, restore_);
  } else if (leaveAt_ >= 0) {
    ChannelSeek(ch_, leaveAt_);
  }
}

size_t FileAccess::Read(void* to, size_t n) {
  if (n == 0) return 0;
  if (n <= kSmallRead) {
    // Typed values: a few getc calls cost much less than one fread.
    auto* out = static_cast<uint8_t*>(to);
    size_t got = 0;
    for (int c; got < n && (c = std::getc(ch_->stream)) != EOF;)
      out[got++] = static_cast<uint8_t>(c);
    if (got < n) std::clearerr(ch_->stream);
    return got;
  }
  const size_t got = std::fread(to, 1, n, ch_->stream);
  if (got < n) std::clearerr(ch_->stream);  // the end of the file is not an error here
  return got;
}

int FileAccess::ReadByte() {
  const int c = std::getc(ch_->stream);
  if (c == EOF) {
    std::clearerr(ch_->stream);
    return -1;
  }
  return c;
}

void FileAccess::Write(const void* from, size_t n) {
  if (n == 0) return;
  if (std::fwrite(from, 1, n, ch_->stream) < n) std::clearerr(ch_->stream);
}

namespace {

int32_t Saturate(int64_t v) { return v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v); }

// The file name held by string bank `name`. False when it holds no string,
// or a 0 byte: the operating system would take the name as ending there and
// open another file than the one named.
bool FileNameOf(int32_t name, std::string* out) {
  const StrView v = ViewStr(name);
  if (!v.IsStr() || v.len == 0) return false;
  if (std::memchr(v.chars, 0, static_cast<size_t>(v.len))) return false;
  out->assign(reinterpret_cast<const char*>(v.chars), static_cast<size_t>(v.len));
  return true;
}

// Opens the named file in `mode` as it stands (no shell, no expansion). A
// folder is refused: it reads as no file.
std::FILE* OpenNamed(int32_t name, const char* mode) {
  std::string path;
  if (!FileNameOf(name, &path)) return nullptr;
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return nullptr;
  return std::fopen(path.c_str(), mode);
}

void* OpenChannel(int32_t name, const char* mode, bool canRead, bool canWrite) {
  std::FILE* stream = OpenNamed(name, mode);
  if (!stream) return nullptr;
  FileChannel* ch = new (std::nothrow) FileChannel;
  if (!ch) {
    std::fclose(stream);
    return nullptr;
  }
  ch->stream = stream;
  ch->canRead = canRead;
  ch->canWrite = canWrite;
  return ch;
}

// Offset of the end of a channel's stream, leaving its position unchanged;
// -1 when the stream cannot seek.
int64_t EndOffset(FileChannel* ch) {
  const int64_t here = StreamTell(ch->stream);
  if (here < 0 || std::fseek(ch->stream, 0, SEEK_END) != 0) return -1;
  const int64_t end = StreamTell(ch->stream);
  ChannelSeek(ch, here);
  return end;
}

}  // namespace
}  // namespace ovm

using ovm::ChannelOf;
using ovm::FileChannel;

extern "C" {

OV_VM_API void* VM_FileOpen(int32_t name) { return ovm::OpenChannel(name, "rb+", true, true); }
OV_VM_API void* VM_FileRead(int32_t name) { return ovm::OpenChannel(name, "rb", true, false); }
OV_VM_API void* VM_FileWrite(int32_t name) { return ovm::OpenChannel(name, "wb", false, true); }

OV_VM_API int32_t VM_FileClose(void* handle) {
  FileChannel* ch = ChannelOf(handle);
  if (!ch) return 0;
  const int rc = std::fclose(ch->stream);
  delete ch;
  return rc == 0 ? 0 : -1;
}

OV_VM_API int32_t VM_FileEOF(void* handle) {
  FileChannel* ch = ChannelOf(handle);
  if (!ch) return 0;
  if (ch->canRead) {
    // Peek one byte: keeps the stream's buffer, where seeking to the end
    // and back would drop it on every test of a read loop.
    ovm::FileAccess access(handle, -1, ovm::FileDir::kRead);
    if (access) {
      const int c = std::getc(ch->stream);
      if (c != EOF) {
        std::ungetc(c, ch->stream);
        return 0;
      }
      const bool atEnd = std::feof(ch->stream) != 0;
      std::clearerr(ch->stream);
      if (atEnd) return 1;
    }
  }
  const int64_t here = ovm::StreamTell(ch->stream);
  const int64_t end = ovm::EndOffset(ch);
  return (here >= 0 && end >= 0 && here >= end) ? 1 : 0;
}

OV_VM_API int32_t VM_FilePos(void* handle) {
  FileChannel* ch = ChannelOf(handle);
  if (!ch) return 0;
  const int64_t here = ovm::StreamTell(ch->stream);
  return here < 0 ? 0 : ovm::Saturate(here);
}

OV_VM_API int32_t VM_FileSetPos(void* handle, int32_t offset) {
  FileChannel* ch = ChannelOf(handle);
  if (ch) ovm::ChannelSeek(ch, offset);
  return 0;
}

OV_VM_API int32_t VM_FileSize(int32_t name) {
  std::FILE* stream = ovm::OpenNamed(name, "rb");
  if (!stream) return 0;
  int64_t end = -1;
  if (std::fseek(stream, 0, SEEK_END) == 0) end = ovm::StreamTell(stream);
  std::fclose(stream);
  return end < 0 ? 0 : ovm::Saturate(end);
}

OV_VM_API int32_t VM_FileExist(int32_t name) {
  std::FILE* stream = ovm::OpenNamed(name, "r");
  if (!stream) return 0;
  std::fclose(stream);
  return 1;
}

}  // extern "C"
