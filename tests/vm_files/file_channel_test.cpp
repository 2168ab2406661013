// Opening modes, names as given, end of file, positions, sizes and the
// folder services.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/vm_files/file_fixture.h"

namespace {

TEST_F(FileTest, OpenModesFindCreateAndEmptyFilesAsNamed) {
  EXPECT_EQ(VM_FileRead(Name("missing")), nullptr);
  EXPECT_EQ(VM_FileOpen(Name("missing")), nullptr);
  EXPECT_FALSE(Exists("missing"));

  void* w = VM_FileWrite(Name("made"));
  ASSERT_NE(w, nullptr);
  VM_FileWriteL(w, -1, 0x41424344);
  EXPECT_EQ(VM_FileClose(w), 0);
  EXPECT_EQ(Get("made"), "DCBA");

  // Reading only: writes are lost, the file stays as it was.
  void* r = VM_FileRead(Name("made"));
  VM_FileWriteB(r, -1, 'x');
  VM_FileWriteB(r, 2, 'y');
  EXPECT_EQ(VM_FileReadB(r, -1), 'D');
  VM_FileClose(r);
  EXPECT_EQ(Get("made"), "DCBA");

  // Reading and writing keeps the contents and overwrites in place.
  void* u = VM_FileOpen(Name("made"));
  VM_FileWriteB(u, 1, 'c');
  VM_FileClose(u);
  EXPECT_EQ(Get("made"), "DcBA");

  // Writing empties an existing file.
  w = VM_FileWrite(Name("made"));
  VM_FileClose(w);
  EXPECT_EQ(Get("made"), "");
}

TEST_F(FileTest, NamesAreUsedExactlyAsTheyStand) {
  // Characters a shell would act on are part of the name.
  const std::string odd = "a b;echo x|$(y)`z`*?'\"&>.txt";
  void* w = VM_FileWrite(Name(odd));
  ASSERT_NE(w, nullptr);
  VM_FileWriteB(w, -1, 7);
  VM_FileClose(w);
  EXPECT_EQ(Get(odd), "\x07");
  EXPECT_EQ(VM_FileExist(Name(odd)), 1);

  // A name held as a terminated string (bank type 3).
  const std::string path = Path(odd);
  const int32_t terminated = VM_TypedAlloc(static_cast<int32_t>(path.size()) + 1, 3, 0);
  std::memcpy(VM_BankPtr(terminated), path.data(), path.size());
  void* r = VM_FileRead(terminated);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(VM_FileReadB(r, -1), 7);
  VM_FileClose(r);
}

TEST_F(FileTest, NamesThatCannotNameTheFileOpenNothing) {
  Put("abc", "contents");
  std::filesystem::create_directory(Path("folder"));
  struct Case {
    const char* name;
    int32_t bank;
  } cases[] = {
      {"no bank", 0},
      {"a bank that is not a string", VM_Alloc(32)},
      {"an empty name", S("")},
      {"a 0 byte inside the name", S(Path("abc") + std::string("\0def", 4))},
      {"a 0 byte at the end of the name", S(Path("abc") + std::string(1, '\0'))},
      {"a folder", Name("folder")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(VM_FileRead(c.bank), nullptr);
    EXPECT_EQ(VM_FileOpen(c.bank), nullptr);
    EXPECT_EQ(VM_FileWrite(c.bank), nullptr);
    EXPECT_EQ(VM_FileExist(c.bank), 0);
    EXPECT_EQ(VM_FileSize(c.bank), 0);
  }
  // The file the name would have been cut to is untouched.
  EXPECT_EQ(Get("abc"), "contents");
}

TEST_F(FileTest, SizeAndExistence) {
  Put("sized", std::string(1234, 'q'));
  EXPECT_EQ(VM_FileSize(Name("sized")), 1234);
  EXPECT_EQ(VM_FileExist(Name("sized")), 1);
  Put("empty", "");
  EXPECT_EQ(VM_FileSize(Name("empty")), 0);
  EXPECT_EQ(VM_FileExist(Name("empty")), 1);
  EXPECT_EQ(VM_FileSize(Name("missing")), 0);
  EXPECT_EQ(VM_FileExist(Name("missing")), 0);

  // Beyond what a 32-bit result holds (a sparse file, no data written).
  std::error_code ec;
  std::ofstream(Path("huge")).close();
  std::filesystem::resize_file(Path("huge"), 3ull << 30, ec);
  if (!ec) {
    EXPECT_EQ(VM_FileSize(Name("huge")), INT32_MAX);
    void* h = VM_FileRead(Name("huge"));
    EXPECT_EQ(VM_FileReadB(h, INT32_MAX), 0);
    VM_FileClose(h);
  }
}

TEST_F(FileTest, EndOfFileLeavesThePositionAlone) {
  void* h = OpenWith("empty", "");
  EXPECT_EQ(VM_FileEOF(h), 1);
  VM_FileClose(h);

  h = OpenWith("two", "ab");
  EXPECT_EQ(VM_FileEOF(h), 0);
  EXPECT_EQ(VM_FilePos(h), 0);
  VM_FileReadB(h, -1);
  EXPECT_EQ(VM_FileEOF(h), 0);
  EXPECT_EQ(VM_FileReadB(h, -1), 'b');  // the peek took nothing
  EXPECT_EQ(VM_FileEOF(h), 1);
  VM_FileSetPos(h, 40);
  EXPECT_EQ(VM_FileEOF(h), 1);
  EXPECT_EQ(VM_FilePos(h), 40);
  // After a write at the end, reading and writing on the same stream.
  VM_FileSetPos(h, 2);
  VM_FileWriteB(h, -1, 'c');
  EXPECT_EQ(VM_FileEOF(h), 1);
  VM_FileSetPos(h, 1);
  EXPECT_EQ(VM_FileEOF(h), 0);
  VM_FileWriteB(h, -1, 'B');
  EXPECT_EQ(VM_FileEOF(h), 0);
  EXPECT_EQ(VM_FilePos(h), 2);
  VM_FileClose(h);
  EXPECT_EQ(Get("two"), "aBc");

  // A stream open for writing only.
  h = VM_FileWrite(Name("w"));
  EXPECT_EQ(VM_FileEOF(h), 1);
  VM_FileWriteL(h, -1, 5);
  EXPECT_EQ(VM_FileEOF(h), 1);
  VM_FileSetPos(h, 1);
  EXPECT_EQ(VM_FileEOF(h), 0);
  EXPECT_EQ(VM_FilePos(h), 1);
  VM_FileClose(h);

  // Reading a file to its end with a test before each byte.
  const std::string data = "the quick brown fox";
  h = OpenWith("loop", data);
  std::string read;
  while (!VM_FileEOF(h)) read.push_back(static_cast<char>(VM_FileReadB(h, -1)));
  EXPECT_EQ(read, data);
  VM_FileClose(h);
}

TEST_F(FileTest, SetPosRefusesNegativeOffsets) {
  void* h = OpenWith("p", "0123456789");
  EXPECT_EQ(VM_FileSetPos(h, 4), 0);
  EXPECT_EQ(VM_FilePos(h), 4);
  EXPECT_EQ(VM_FileSetPos(h, -2), 0);
  EXPECT_EQ(VM_FilePos(h), 4);
  EXPECT_EQ(VM_FileReadB(h, -1), '4');
  VM_FileClose(h);
}

// A seeded run of reads and writes at the current position and at given
// positions on one stream open for update, against a model of the bytes.
TEST_F(FileTest, MixedReadsAndWritesMatchAModel) {
  const uint32_t seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  std::string model(64, '\0');
  for (char& c : model) c = static_cast<char>(rng());
  void* h = OpenWith("mixed", model);
  int64_t pos = 0;
  for (int step = 0; step < 4000; ++step) {
    const bool write = rng() % 2;
    const bool here = rng() % 2;
    const int width = (rng() % 2) ? 1 : 4;
    const int64_t at = here ? pos : static_cast<int64_t>(rng() % 80);
    if (write) {
      const uint32_t v = static_cast<uint32_t>(rng());
      if (width == 1)
        VM_FileWriteB(h, here ? -1 : static_cast<int32_t>(at), static_cast<int32_t>(v));
      else
        VM_FileWriteL(h, here ? -1 : static_cast<int32_t>(at), static_cast<int32_t>(v));
      const auto where = static_cast<size_t>(at), bytes = static_cast<size_t>(width);
      if (model.size() < where + bytes) model.resize(where + bytes, '\0');
      model.replace(where, bytes, LittleEndian(v, width));
    } else {
      uint32_t expected = 0;
      for (int i = 0; i < width; ++i) {
        if (static_cast<size_t>(at + i) < model.size())
          expected |=
              static_cast<uint32_t>(static_cast<uint8_t>(model[static_cast<size_t>(at + i)]))
              << (8 * i);
      }
      const int32_t got = width == 1 ? VM_FileReadB(h, here ? -1 : static_cast<int32_t>(at))
                                     : VM_FileReadL(h, here ? -1 : static_cast<int32_t>(at));
      ASSERT_EQ(static_cast<uint32_t>(got), expected) << "step " << step;
    }
    // Writes move the position by their width, reads by what they found.
    if (here)
      pos += write ? width : std::clamp<int64_t>(static_cast<int64_t>(model.size()) - at, 0, width);
    ASSERT_EQ(VM_FilePos(h), pos) << "step " << step;
    if (rng() % 16 == 0) {
      pos = static_cast<int64_t>(rng() % 70);
      VM_FileSetPos(h, static_cast<int32_t>(pos));
    }
  }
  VM_FileClose(h);
  // Reads past the end never grew the model; the file is what was written.
  EXPECT_EQ(Get("mixed"), model);
}

// A seeded run of large and small transfers over a file several times the
// size of a channel's buffer, on one stream open for update, against a model:
// memory blocks larger than the buffer, bytes with an end test before each,
// lines and zero-terminated texts that straddle the buffer's edges, at the
// current position and at given ones, beyond the end too.
TEST_F(FileTest, TransfersAcrossTheBufferMatchAModel) {
  const uint32_t seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  std::string model(300000, '\0');
  for (char& c : model) c = static_cast<char>(rng() % 64);  // 13s and 0s every 64 bytes or so
  void* h = OpenWith("large", model);
  const int32_t text = S("");
  std::vector<uint8_t> mem(200000);
  int64_t pos = 0;
  // Bytes of the model from `at`, up to `n` of them (none beyond its end).
  auto from = [&](int64_t at, int64_t n) {
    const auto size = static_cast<int64_t>(model.size());
    return at >= size ? std::string()
                      : model.substr(static_cast<size_t>(at), static_cast<size_t>(n));
  };
  for (int step = 0; step < 600; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    const bool here = rng() % 2;
    const int64_t at = here ? pos : static_cast<int64_t>(rng() % (model.size() + 1000));
    const int32_t position = here ? -1 : static_cast<int32_t>(at);
    const auto size = static_cast<int64_t>(model.size());
    int64_t after = at;  // the position a transfer at the current one leaves
    switch (rng() % 5) {
      case 0: {  // a block of memory read
        const auto n = static_cast<int32_t>(rng() % mem.size());
        const int32_t got = VM_FileReadMem(h, position, mem.data(), n);
        const std::string expected = from(at, n);
        ASSERT_EQ(got, static_cast<int32_t>(expected.size()));
        ASSERT_EQ(std::string(mem.begin(), mem.begin() + got), expected);
        after = at + got;
        break;
      }
      case 1: {  // a block of memory written
        const auto n = static_cast<size_t>(rng() % mem.size());
        for (size_t i = 0; i < n; ++i) mem[i] = static_cast<uint8_t>(rng() % 64);
        VM_FileWriteMem(h, position, mem.data(), mem.data() + n);
        if (model.size() < static_cast<size_t>(at) + n) model.resize(static_cast<size_t>(at) + n);
        model.replace(static_cast<size_t>(at), n, reinterpret_cast<const char*>(mem.data()), n);
        after = at + static_cast<int64_t>(n);
        break;
      }
      case 2: {  // bytes, each after an end test, here only
        if (!here) continue;
        const auto n = static_cast<int64_t>(rng() % 3000);
        std::string got;
        for (int64_t i = 0; i < n && !VM_FileEOF(h); ++i)
          got.push_back(static_cast<char>(VM_FileReadB(h, -1)));
        ASSERT_EQ(got, from(at, n));
        after = at + static_cast<int64_t>(got.size());
        break;
      }
      case 3: {  // a line, ended by the first 13
        VM_FileReadStr(h, position, text);
        const size_t cr = at < size ? model.find('\r', static_cast<size_t>(at)) : std::string::npos;
        const std::string expected =
            from(at, (cr == std::string::npos ? size : static_cast<int64_t>(cr)) - at);
        ASSERT_EQ(Text(text), expected);
        after = at + static_cast<int64_t>(expected.size()) + 2;
        break;
      }
      default: {  // a zero-terminated text
        VM_FileReadCHR(h, position, text, 0);
        const size_t zero =
            at < size ? model.find('\0', static_cast<size_t>(at)) : std::string::npos;
        const std::string expected =
            from(at, (zero == std::string::npos ? size : static_cast<int64_t>(zero)) - at);
        ASSERT_EQ(Text(text), expected);
        after = zero == std::string::npos ? std::max(at, size) : static_cast<int64_t>(zero) + 1;
        break;
      }
    }
    if (here) pos = after;
    ASSERT_EQ(VM_FilePos(h), pos);
    if (rng() % 8 == 0) {
      pos = static_cast<int64_t>(rng() % model.size());
      VM_FileSetPos(h, static_cast<int32_t>(pos));
    }
  }
  EXPECT_EQ(VM_FileClose(h), 0);
  EXPECT_EQ(Get("large"), model);
}

// A file written and never closed still holds what was written once the
// process has ended (in a child process: the test's own goes on).
TEST_F(FileTest, WritesReachTheFileWhenTheProcessEndsWithoutAClose) {
  const int32_t name = Name("unclosed");
  const int32_t text = S("kept");
  EXPECT_EXIT(
      {
        void* h = VM_FileWrite(name);
        VM_FileWriteStr(h, -1, text);
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_EQ(Get("unclosed"), "kept\r\n");
}

// TMPDIR set for one scope, restored afterwards.
class ScopedTmpDir {
 public:
  explicit ScopedTmpDir(const char* value) {
    if (const char* old = std::getenv("TMPDIR")) old_ = old;
    if (value)
      setenv("TMPDIR", value, 1);
    else
      unsetenv("TMPDIR");
  }
  ~ScopedTmpDir() {
    if (old_)
      setenv("TMPDIR", old_->c_str(), 1);
    else
      unsetenv("TMPDIR");
  }

 private:
  std::optional<std::string> old_;
};

TEST_F(FileTest, TempFolderEndsWithASlash) {
  struct Case {
    const char* tmpdir;  // null: not set
    std::string folder;
  } cases[] = {
      {"/var/scratch", "/var/scratch/"},
      {"/var/scratch/", "/var/scratch/"},
      {"relative dir", "relative dir/"},
      {nullptr, "/tmp/"},
      {"", "/tmp/"},
  };
  for (const Case& c : cases) {
    ScopedTmpDir env(c.tmpdir);
    const int32_t s = S("x");
    VM_FileTempFolder(s);
    EXPECT_EQ(Text(s), c.folder) << (c.tmpdir ? c.tmpdir : "(unset)");
    EXPECT_GE(VM_StrBufferSize(s), 1024);
  }
  const std::string long_dir = "/" + std::string(1500, 'd');
  ScopedTmpDir env(long_dir.c_str());
  const int32_t s = S("");
  VM_FileTempFolder(s);
  EXPECT_EQ(Text(s), long_dir + "/");
  VM_FileTempFolder(0);  // no string: nothing happens
}

TEST_F(FileTest, ApplicationDataFolderOnlyMakesRoom) {
  const int32_t s = S("keep");
  VM_FileApplicationDataFolder(s);
  EXPECT_EQ(Text(s), "keep");
  EXPECT_GE(VM_StrBufferSize(s), 1024);
  const int32_t big = VM_NewOVStr(3000);
  VM_FileApplicationDataFolder(big);
  EXPECT_EQ(VM_StrBufferSize(big), 3000);
  const int32_t data = VM_Alloc(8);
  VM_FileApplicationDataFolder(data);
  EXPECT_EQ(VM_BankSize(data), 8);
  VM_FileApplicationDataFolder(0);
}

TEST_F(FileTest, ChdirMovesTheCurrentFolderAndFailsSilently) {
  const std::filesystem::path start = std::filesystem::current_path();
  Put("here", "rel");
  EXPECT_EQ(VM_CHDIR(dir_.c_str()), 0);
  EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::current_path(), dir_));
  void* h = VM_FileRead(S("here"));  // a relative name, from the new folder
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(VM_FileReadB(h, -1), 'r');
  VM_FileClose(h);
  EXPECT_EQ(VM_CHDIR(Path("no such folder").c_str()), 0);
  EXPECT_EQ(VM_CHDIR(nullptr), 0);
  EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::current_path(), dir_));
  std::filesystem::current_path(start);
}

}  // namespace
