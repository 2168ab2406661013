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

// Moves bytes between callers and an unbuffered stdio stream through one 64 KiB buffer, which
// holds either bytes read ahead or bytes waiting to be written; changing from one use to the other
// goes through Settle. Reads that run out of buffered bytes reach Refill, writes that do not fit
// reach WriteSlow, and both rely on Place to seek only when the stream is not already where the
// transfer starts. Open channels form a linked list, so waiting bytes can still be written at
// process exit. The exported functions open channels by string bank name and turn handles back
// into channels.
FileChannel* FileChannel::firstOpen_ = nullptr;

FileChannel::FileChannel(std::FILE* stream, bool canRead, bool canWrite)
    : stream_(stream), canRead_(canRead), canWrite_(canWrite), nextOpen_(firstOpen_) {
  if (nextOpen_) nextOpen_->prevOpen_ = this;
  firstOpen_ = this;
}

// Only unlinks the channel: writing the waiting bytes and closing the stream belong to Close,
// which must run first.
FileChannel::~FileChannel() {
  if (prevOpen_) prevOpen_->nextOpen_ = nextOpen_;
  if (nextOpen_) nextOpen_->prevOpen_ = prevOpen_;
  if (firstOpen_ == this) firstOpen_ = nextOpen_;
}

void FileChannel::FlushAll() {
  for (FileChannel* ch = firstOpen_; ch; ch = ch->nextOpen_) ch->Settle();
}

namespace {
// Runs FlushAll when the library's statics go, at the end of the process.
struct FlushAtExit {
  FlushAtExit() = default;
  FlushAtExit(const FlushAtExit&) = delete;
  FlushAtExit& operator=(const FlushAtExit&) = delete;
  // firstOpen_ is a plain pointer with constant initialization, so the list is still readable
  // during static destruction.
  ~FlushAtExit() { FileChannel::FlushAll(); }
} gFlushAtExit;
}  // namespace

bool FileChannel::Place(int64_t offset, Op op) {
  // C requires a repositioning between reading and writing on an update stream, even when the
  // offset is already right.
  const bool turning = lastOp_ != Op::kNone && lastOp_ != op;
  if (offset != streamAt_ || turning) {
    if (offset > LONG_MAX || std::fseek(stream_, static_cast<long>(offset), SEEK_SET) != 0) {
      // No valid offset equals -1, so the next Place is forced to seek.
      streamAt_ = -1;
      return false;
    }
    streamAt_ = offset;
  }
  lastOp_ = op;
  return true;
}

bool FileChannel::Settle() {
  bool written = true;
  if (mode_ == Mode::kWrite && fill_ > 0) {
    written = Place(base_, Op::kWrite) && PutAll(buf_, fill_);
  }
  // Waiting bytes are stepped over even if writing them failed. Unread bytes are dropped: with
  // base_ 0, next_ 10 and 65536 bytes read, base_ becomes 10 while the stream stands at 65536, so
  // the next Place seeks back.
  base_ += static_cast<int64_t>(next_);
  next_ = fill_ = readEnd_ = 0;
  mode_ = Mode::kNone;
  return written;
}

bool FileChannel::PutAll(const uint8_t* from, size_t n) {
  const size_t put = std::fwrite(from, 1, n, stream_);
  if (put == n) {
    streamAt_ += static_cast<int64_t>(n);
    return true;
  }
  // A short write leaves the stream's offset uncertain, and a lingering error flag would outlive
  // this transfer.
  std::clearerr(stream_);
  streamAt_ = -1;
  return false;
}

bool FileChannel::Refill() {
  Settle();
  if (!canRead_ || !Place(base_, Op::kRead)) return false;
  const size_t got = std::fread(buf_, 1, kChannelBuffer, stream_);
  if (got < kChannelBuffer) std::clearerr(stream_);  // the end of the file is not an error here
  streamAt_ = base_ + static_cast<int64_t>(got);
  mode_ = Mode::kRead;
  fill_ = readEnd_ = got;
  return got > 0;
}

bool FileChannel::Seek(int64_t offset) {
  if (offset < 0) return false;
  // The end of the buffered bytes counts as inside: with base_ 100 and fill_ 50, offset 150 sets
  // next_ to 50 and the next read refills from there.
  if (mode_ == Mode::kRead && offset >= base_ && offset <= base_ + static_cast<int64_t>(fill_)) {
    next_ = static_cast<size_t>(offset - base_);
    return true;
  }
  Settle();
  base_ = offset;
  return true;
}

bool FileChannel::AtEndSlow() {
  if (canRead_) return !Refill();
  // A stream open for writing only: compare with the offset of its end.
  Settle();
  // Settle has already written the waiting bytes, so they count towards this end.
  if (std::fseek(stream_, 0, SEEK_END) != 0) {
    streamAt_ = -1;
    return false;
  }
  const int64_t end = std::ftell(stream_);
  streamAt_ = end;
  // The seek just made serves as the repositioning, so a read or a write may follow.
  lastOp_ = Op::kNone;
  return end >= 0 && base_ >= end;
}

int FileChannel::ReadByteSlow() { return Refill() ? TakeByte() : -1; }

size_t FileChannel::ReadSlow(uint8_t* to, size_t n) {
  size_t got = Buffered();
  if (got > 0) std::memcpy(to, buf_ + next_, got);
  next_ += got;
  // With 1000 bytes buffered and n = 100000, the remaining 99000 bypass the buffer; with n =
  // 60000, the remaining 59000 go through Refill.
  if (n - got >= kChannelBuffer) {
    // A large read goes straight into the caller's memory.
    Settle();
    if (!canRead_ || !Place(base_, Op::kRead)) return got;
    const size_t direct = std::fread(to + got, 1, n - got, stream_);
    if (direct < n - got) std::clearerr(stream_);
    base_ += static_cast<int64_t>(direct);
    streamAt_ = base_;
    return got + direct;
  }
  while (got < n && Refill()) {
    const size_t take = fill_ < n - got ? fill_ : n - got;
    std::memcpy(to + got, buf_, take);
    next_ = take;
    got += take;
  }
  return got;
}

size_t FileChannel::ReadUntil(uint8_t* to, size_t max, uint8_t stop, bool* stopped) {
  *stopped = false;
  size_t got = 0;
  while (got < max && HasMore()) {
    const size_t room = max - got;
    // HasMore has ensured read mode, where fill_ equals readEnd_. The span ends at the buffer's
    // end or at max, so a stop byte just after max stored bytes stays unread.
    const size_t span = fill_ - next_ < room ? fill_ - next_ : room;
    const uint8_t* from = buf_ + next_;
    const void* hit = std::memchr(from, stop, span);
    const size_t take = hit ? static_cast<size_t>(static_cast<const uint8_t*>(hit) - from) : span;
    std::memcpy(to + got, from, take);
    got += take;
    next_ += take;
    if (hit) {
      ++next_;
      *stopped = true;
      break;
    }
  }
  return got;
}

void FileChannel::WriteSlow(const uint8_t* from, size_t n) {
  if (!canWrite_ || n == 0) return;
  // With 60000 bytes waiting, 10000 more exceed 65536, so the old ones are written first and the
  // new ones start an empty buffer.
  if (mode_ != Mode::kWrite || fill_ + n > kChannelBuffer) Settle();
  if (n >= kChannelBuffer) {
    // A large write goes straight from the caller's memory.
    if (Place(base_, Op::kWrite)) PutAll(from, n);
    // The offset advances by n even when the write failed, as it does for buffered writes.
    base_ += static_cast<int64_t>(n);
    return;
  }
  mode_ = Mode::kWrite;
  Append(from, n);
}

bool FileChannel::Close() {
  const bool written = Settle();
  // fclose stands first in the condition so that the stream is closed even after a failed write.
  return std::fclose(stream_) == 0 && written;
}

void FileAccess::Begin(int32_t position) {
  // The old offset is taken before Seek changes it. On failure the null ch_ makes the access
  // convert to false and keeps the destructor from calling End.
  const int64_t here = ch_->Tell();
  if (!ch_->Seek(position)) {
    ch_ = nullptr;
    return;
  }
  restore_ = here;
}

void FileAccess::End() { ch_->Seek(restore_ >= 0 ? restore_ : leaveAt_); }

namespace {

// An offset of 3000000000 is reported as 2147483647 instead of wrapping to a negative number.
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
  // The error_code overload does not throw; if the check itself fails, fopen decides.
  if (std::filesystem::is_directory(path, ec)) return nullptr;
  return std::fopen(path.c_str(), mode);
}

void* OpenChannel(int32_t name, const char* mode, bool canRead, bool canWrite) {
  std::FILE* stream = OpenNamed(name, mode);
  if (!stream) return nullptr;
  // The channel buffers; a second buffer in the stream would only copy twice.
  FileChannel* ch = nullptr;
  // setvbuf must precede any other operation on the stream. If it or the allocation fails, ch
  // stays null and the stream is closed below.
  if (std::setvbuf(stream, nullptr, _IONBF, 0) == 0)
    ch = new (std::nothrow) FileChannel(stream, canRead, canWrite);
  if (!ch) std::fclose(stream);
  return ch;
}

}  // namespace
}  // namespace ovm

using ovm::ChannelOf;
using ovm::FileChannel;

extern "C" {

// "rb+" needs an existing file and keeps its contents, whereas "wb" below creates the file or
// empties it.
OV_VM_API void* VM_FileOpen(int32_t name) { return ovm::OpenChannel(name, "rb+", true, true); }
OV_VM_API void* VM_FileRead(int32_t name) { return ovm::OpenChannel(name, "rb", true, false); }
OV_VM_API void* VM_FileWrite(int32_t name) { return ovm::OpenChannel(name, "wb", false, true); }

OV_VM_API int32_t VM_FileClose(void* handle) {
  FileChannel* ch = ChannelOf(handle);
  if (!ch) return 0;
  const bool closed = ch->Close();
  // The handle is invalid from here on, even when closing reported -1.
  delete ch;
  return closed ? 0 : -1;
}

OV_VM_API int32_t VM_FileEOF(void* handle) {
  FileChannel* ch = ChannelOf(handle);
  return (ch && ch->AtEnd()) ? 1 : 0;
}

OV_VM_API int32_t VM_FilePos(void* handle) {
  FileChannel* ch = ChannelOf(handle);
  return ch ? ovm::Saturate(ch->Tell()) : 0;
}

OV_VM_API int32_t VM_FileSetPos(void* handle, int32_t offset) {
  // A negative offset leaves the position alone, and the result is 0 either way.
  if (FileChannel* ch = ChannelOf(handle)) ch->Seek(offset);
  return 0;
}

// Measures through a separate stream, so bytes still waiting in an open channel are not counted.
// An empty file and one that cannot be opened both give 0.
OV_VM_API int32_t VM_FileSize(int32_t name) {
  std::FILE* stream = ovm::OpenNamed(name, "rb");
  if (!stream) return 0;
  int64_t end = -1;
  if (std::fseek(stream, 0, SEEK_END) == 0) end = std::ftell(stream);
  std::fclose(stream);
  return end < 0 ? 0 : ovm::Saturate(end);
}

// Tests by opening for reading, so a file that exists but cannot be read gives 0, as does a
// folder.
OV_VM_API int32_t VM_FileExist(int32_t name) {
  std::FILE* stream = ovm::OpenNamed(name, "r");
  if (!stream) return 0;
  std::fclose(stream);
  return 1;
}

}  // extern "C"
