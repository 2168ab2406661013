// File channels: the record behind a file handle, and the one place where
// the positioned-access rule is applied to a transfer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace ovm {

// The last kind of transfer on a stream. A stream open for update must be
// repositioned between a read and a write; the channel remembers which came
// last so that a run of reads (or writes) at the current position never
// seeks, and a switch seeks exactly once.
enum class FileDir : uint8_t { kNone, kRead, kWrite };

// What a file handle points to: the buffered stream and how it was opened.
struct FileChannel {
  std::FILE* stream = nullptr;
  bool canRead = false;
  bool canWrite = false;
  FileDir last = FileDir::kNone;
};

// The channel behind a handle (null stays null).
inline FileChannel* ChannelOf(void* handle) { return static_cast<FileChannel*>(handle); }

// Offsets of a stream, or -1 when it cannot tell.
int64_t StreamTell(std::FILE* stream);
// Moves a channel's stream to an absolute offset; false when refused.
bool ChannelSeek(FileChannel* ch, int64_t offset);

// One transfer under the positioned-access rule. A position of 0 or more
// seeks there first and returns to the old offset afterwards; a negative
// position transfers at the current offset, which then advances. The
// transfer runs only while the object converts to true: the handle is not
// null and the stream could be placed.
class FileAccess {
 public:
  // Inline for the common case, a run of one kind of transfer at the
  // current position; everything else goes through Begin and End.
  FileAccess(void* handle, int32_t position, FileDir dir) {
    FileChannel* ch = ChannelOf(handle);
    if (ch && position < 0 && ch->last == dir) {
      ch_ = ch;
      return;
    }
    Begin(ch, position, dir);
  }
  ~FileAccess() {
    if (ch_ && (restore_ >= 0 || leaveAt_ >= 0)) End();
  }
  FileAccess(const FileAccess&) = delete;
  FileAccess& operator=(const FileAccess&) = delete;

  explicit operator bool() const { return ch_ != nullptr; }
  std::FILE* Stream() const { return ch_->stream; }

  // Reads up to n bytes; returns the number read. End of file is silent.
  size_t Read(void* to, size_t n);
  // The next byte, or -1 at the end of the file.
  int ReadByte();
  // Writes n bytes; failures are silent.
  void Write(const void* from, size_t n);

  // For a transfer at the current offset: where the stream is left when it
  // is done, instead of where the transfer ended.
  void LeaveAt(int64_t offset) { leaveAt_ = offset; }

 private:
  void Begin(FileChannel* ch, int32_t position, FileDir dir);
  void End();

  FileChannel* ch_ = nullptr;
  int64_t restore_ = -1;  // offset to return to, for a position of 0 or more
  int64_t leaveAt_ = -1;
};

}  // namespace ovm
