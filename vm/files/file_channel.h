// File channels: the buffered byte stream behind a file handle, and the one
// place where the positioned-access rule is applied to a transfer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace ovm {

// Bytes a channel buffers between its calls to the stream.
constexpr size_t kChannelBuffer = size_t{1} << 16;

// What a file handle points to: an open byte stream with one buffer in front
// of it. The stdio stream is unbuffered, so the channel's buffer is the only
// copy of bytes in flight and the channel always knows its own offset.
//
// The buffer holds, from file offset `base`, either bytes read ahead (mode
// kRead: buf[0 .. fill), the next one at buf[next]) or bytes waiting to be
// written (mode kWrite: buf[0 .. fill), next == fill). In both the current
// offset is base + next; with an empty buffer (kNone) it is base.
class FileChannel {
 public:
  FileChannel(std::FILE* stream, bool canRead, bool canWrite);
  ~FileChannel();
  FileChannel(const FileChannel&) = delete;
  FileChannel& operator=(const FileChannel&) = delete;

  // Writes what waits in every open channel, as the process ends: a program
  // that never closes its file still finds it written, as with a stream's
  // own buffer.
  static void FlushAll();

  // Writes what is waiting and closes the stream; false when either failed.
  bool Close();

  int64_t Tell() const { return base_ + static_cast<int64_t>(next_); }
  // Moves the current offset; false (and nothing changed) when negative. A
  // move inside the bytes read ahead keeps them.
  bool Seek(int64_t offset);
  // 1 when the current offset is at or beyond the end of the file.
  bool AtEnd() { return !HasBuffered() && AtEndSlow(); }
  // True when a byte can be read at the current offset (reads ahead).
  bool HasMore() { return HasBuffered() || Refill(); }

  // The next byte, or -1 at the end of the file (or when the file cannot be
  // read); the common case stays inline.
  int ReadByte() { return HasBuffered() ? TakeByte() : ReadByteSlow(); }
  // True when the next byte is already in the buffer; TakeByte then takes it.
  bool HasBuffered() const { return next_ < readEnd_; }
  uint8_t TakeByte() { return buf_[next_++]; }
  // Up to n bytes; returns the number read. End of file is silent.
  size_t Read(void* to, size_t n) {
    if (n <= Buffered()) {
      std::memcpy(to, buf_ + next_, n);
      next_ += n;
      return n;
    }
    return ReadSlow(static_cast<uint8_t*>(to), n);
  }
  // Up to `max` bytes, stopping after the first byte `stop`, which is
  // consumed but not stored. Returns the bytes stored; *stopped tells
  // whether `stop` was met.
  size_t ReadUntil(uint8_t* to, size_t max, uint8_t stop, bool* stopped);
  // Writes n bytes; failures are silent.
  void Write(const void* from, size_t n) {
    if (mode_ == Mode::kWrite && n <= kChannelBuffer - fill_) {
      Append(from, n);
      return;
    }
    WriteSlow(static_cast<const uint8_t*>(from), n);
  }

 private:
  enum class Mode : uint8_t { kNone, kRead, kWrite };
  enum class Op : uint8_t { kNone, kRead, kWrite };

  size_t Buffered() const { return next_ < readEnd_ ? readEnd_ - next_ : 0; }
  // Adds n bytes to those waiting to be written; the buffer has room.
  void Append(const void* from, size_t n) {
    std::memcpy(buf_ + fill_, from, n);
    fill_ += n;
    next_ = fill_;
  }

  // The rest of each inline call, kept out of line so that the inline part
  // stays a leaf.
  [[gnu::noinline]] bool AtEndSlow();
  [[gnu::noinline]] int ReadByteSlow();
  [[gnu::noinline]] size_t ReadSlow(uint8_t* to, size_t n);
  [[gnu::noinline]] void WriteSlow(const uint8_t* from, size_t n);
  // Empties the buffer (writing what waits); the offset stays. false when
  // the waiting bytes could not all be written.
  bool Settle();
  // Writes n bytes at the stream's offset; false when it fell short.
  bool PutAll(const uint8_t* from, size_t n);
  // Reads ahead from the current offset; false when nothing is left.
  bool Refill();
  // Puts the stream at `offset` for an operation of kind `op`: a seek when it
  // stands elsewhere or when an update stream turns between reading and
  // writing. false when the stream refuses.
  bool Place(int64_t offset, Op op);

  // Hot fields first: the byte loop reads only these two.
  size_t next_ = 0;
  size_t readEnd_ = 0;  // fill_ while reading, else 0: bytes below it can be read
  std::FILE* stream_;
  bool canRead_;
  bool canWrite_;
  Mode mode_ = Mode::kNone;
  Op lastOp_ = Op::kNone;
  size_t fill_ = 0;
  int64_t base_ = 0;
  int64_t streamAt_ = 0;  // the stream's own offset, -1 when unknown
  // The chain of open channels.
  static FileChannel* firstOpen_;
  FileChannel* prevOpen_ = nullptr;
  FileChannel* nextOpen_ = nullptr;
  uint8_t buf_[kChannelBuffer];
};

// The channel behind a handle (null stays null).
inline FileChannel* ChannelOf(void* handle) { return static_cast<FileChannel*>(handle); }

// One transfer under the positioned-access rule. A position of 0 or more
// moves there first and returns to the old offset afterwards; a negative
// position transfers at the current offset, which then advances. The
// transfer runs only while the object converts to true: the handle is not
// null and the offset could be set.
class FileAccess {
 public:
  FileAccess(void* handle, int32_t position) : ch_(ChannelOf(handle)) {
    if (ch_ && position >= 0) Begin(position);
  }
  ~FileAccess() {
    if (ch_ && (restore_ >= 0 || leaveAt_ >= 0)) End();
  }
  FileAccess(const FileAccess&) = delete;
  FileAccess& operator=(const FileAccess&) = delete;

  explicit operator bool() const { return ch_ != nullptr; }
  FileChannel* operator->() const { return ch_; }

  // For a transfer at the current offset: where the channel is left when it
  // is done, instead of where the transfer ended.
  void LeaveAt(int64_t offset) { leaveAt_ = offset; }

 private:
  void Begin(int32_t position);
  void End();

  FileChannel* ch_;
  int64_t restore_ = -1;  // offset to return to, for a position of 0 or more
  int64_t leaveAt_ = -1;
};

}  // namespace ovm
