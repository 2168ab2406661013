// String banks: layout, lengths, capacities, growth, copies, memory transfer
// and the library's scratch banks.
#include <functional>

#include "tests/vm_strings/str_fixture.h"

namespace {

using Storage = StrTest;

TEST_F(Storage, NewStringIsAnEmptyTypeOneBankWithRoomForItsCapacity) {
  const struct {
    int32_t capacity, expectCapacity;
  } cases[] = {{10, 10}, {0, 0}, {-3, 0}, {1000, 1000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.capacity);
    const int32_t s = VM_NewOVStr(c.capacity);
    ASSERT_GT(s, 0);
    EXPECT_EQ(VM_BankSize(s), c.expectCapacity + 5);
    EXPECT_EQ(VM_BankType(s), 1);
    EXPECT_EQ(VM_BankStructure(s), 0);
    EXPECT_EQ(VM_StrLen(s), 0);
    EXPECT_EQ(VM_StrBufferSize(s), c.expectCapacity);
  }
}

TEST_F(Storage, StringFromTextHoldsExactlyTheText) {
  const int32_t s = VM_NewStrFromPtr("hello");
  EXPECT_EQ(Text(s), "hello");
  EXPECT_EQ(VM_StrBufferSize(s), 5);
  EXPECT_EQ(VM_PeekByte(s, 9), 0);  // the 0 byte after the characters
  const int32_t before = VM_UsedBankQuantity();
  EXPECT_EQ(VM_NewStrFromPtr(""), 0);
  EXPECT_EQ(VM_NewStrFromPtr(nullptr), 0);
  EXPECT_EQ(VM_UsedBankQuantity(), before);
  EXPECT_EQ(VM_StrLenNullTerm("abc\0def"), 3);
  EXPECT_EQ(VM_StrLenNullTerm(nullptr), 0);
}

// Every layout a bank can have, as the accessors see it.
TEST_F(Storage, LengthCapacityAndAddressesFollowTheBankType) {
  const int32_t counted = HostStr(1, "abc", 4);
  const int32_t counted2 = HostStr(2, "abcd", 0);
  const int32_t terminated = HostStr(3, "xy", 6);
  const int32_t data = DataBank(12, 'q');
  const struct {
    const char* name;
    int32_t bank, len, cap, charOffset;  // charOffset -1: no characters
  } cases[] = {
      {"type 1", counted, 3, 7, 4},    {"type 2", counted2, 4, 4, 4},
      {"type 3", terminated, 2, 9, 0}, {"data bank", data, 0, 12, -1},
      {"free number", 60, 0, 0, -1},   {"number 0", 0, 0, 0, -1},
      {"negative", -4, 0, 0, -1},      {"beyond table", 1 << 20, 0, 0, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(VM_StrLen(c.bank), c.len);
    EXPECT_EQ(VM_StrBufferSize(c.bank), c.cap);
    auto* base = static_cast<char*>(VM_BankPtr(c.bank));
    if (c.charOffset < 0) {
      EXPECT_EQ(VM_StrPtr(c.bank), nullptr);
      EXPECT_EQ(VM_StrFirstChrPtr(c.bank), nullptr);
    } else {
      EXPECT_EQ(VM_StrPtr(c.bank), base);
      EXPECT_EQ(VM_StrFirstChrPtr(c.bank), base + c.charOffset);
    }
  }
}

TEST_F(Storage, LengthWordOutOfRangeIsReadAsTheNearestValidLength) {
  const int32_t s = S("abcdef");
  VM_PokeInt(s, 0, 1000);
  EXPECT_EQ(VM_StrLen(s), 6);
  VM_PokeInt(s, 0, -7);
  EXPECT_EQ(VM_StrLen(s), 0);
  // Operations on it stay inside the bank.
  VM_PokeInt(s, 0, 1 << 30);
  const int32_t d = VM_NewOVStr(0);
  VM_StrUpper(s, d);
  EXPECT_EQ(Text(d), "ABCDEF");
  // A counted bank too small for its length word holds no string.
  const int32_t tiny = VM_TypedAlloc(3, 1, 0);
  EXPECT_EQ(VM_StrLen(tiny), 0);
  EXPECT_EQ(VM_StrBufferSize(tiny), 0);
  EXPECT_EQ(VM_StrFirstChrPtr(tiny), nullptr);
}

TEST_F(Storage, RefreshLenStoresTheLengthAndTheZeroByte) {
  const int32_t counted = S("hello");
  EXPECT_EQ(VM_StrRefreshLen(counted, 2), 2);
  EXPECT_EQ(Text(counted), "he");
  EXPECT_EQ(VM_PeekByte(counted, 4 + 2), 0);
  // Beyond the capacity: held to the capacity, nothing written past the bank.
  EXPECT_EQ(VM_StrRefreshLen(counted, 99), 5);
  EXPECT_EQ(VM_StrLen(counted), 5);

  const int32_t terminated = HostStr(3, "hello", 2);
  VM_StrRefreshLen(terminated, 3);
  EXPECT_EQ(Text(terminated), "hel");

  const int32_t data = DataBank(8, 'z');
  EXPECT_EQ(VM_StrRefreshLen(data, 2), 0);
  EXPECT_EQ(VM_NullStr(data), 0);
  EXPECT_EQ(Bytes(data), std::string(8, 'z'));
}

TEST_F(Storage, ResizeSetsLengthToCapacityWithZeroesBeyondTheOldLength) {
  const int32_t s = S("hello world");
  VM_StrRefreshLen(s, 5);  // "hello", old characters still in the buffer
  EXPECT_EQ(VM_ResizeStr(s, 20), 20);
  EXPECT_EQ(VM_BankSize(s), 25);
  EXPECT_EQ(VM_StrLen(s), 20);
  EXPECT_EQ(Text(s), std::string("hello") + std::string(15, '\0'));
  EXPECT_EQ(VM_ResizeStr(s, 3), 3);
  EXPECT_EQ(Text(s), "hel");
  EXPECT_EQ(VM_ResizeStr(s, -5), 0);
  EXPECT_EQ(VM_StrLen(s), 0);

  const int32_t terminated = HostStr(3, "abc");
  VM_ResizeStr(terminated, 10);
  EXPECT_EQ(VM_BankSize(terminated), 11);
  EXPECT_EQ(Text(terminated), "abc");

  const int32_t data = DataBank(8, 'z');
  VM_ResizeStr(data, 40);
  EXPECT_EQ(VM_BankSize(data), 8);
}

// Every string type, shrunk and grown from "abcdefgh" in a 24-byte bank: the
// bank becomes capacity + 5 (counted) or capacity + 1 (terminated) bytes,
// the characters that fit are kept, the rest are 0 bytes, and a 0 byte
// follows the capacity, so a terminated string still ends inside its bank.
TEST_F(Storage, ResizeOfEveryTypeKeepsTheCharactersThatFitAndEndsWithAZero) {
  const struct {
    int32_t type;
    int32_t capacity;
    const char* kept;  // characters still there
    int32_t length;    // VM_StrLen afterwards
  } cases[] = {
      {1, 3, "abc", 3},        {2, 3, "abc", 3},        {3, 3, "abc", 3},
      {1, 30, "abcdefgh", 30}, {2, 30, "abcdefgh", 30}, {3, 30, "abcdefgh", 8},
      {1, 0, "", 0},           {3, 0, "", 0},           {3, 23, "abcdefgh", 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << ", capacity " << c.capacity);
    const int32_t s = VM_TypedAlloc(24, c.type, 0);
    ASSERT_EQ(VM_PeekMemToStr(s, "abcdefgh", 8), 8);
    EXPECT_EQ(VM_ResizeStr(s, c.capacity), c.capacity);
    const bool counted = c.type != 3;
    std::string bank;
    if (counted) bank.append(reinterpret_cast<const char*>(&c.capacity), 4);
    bank += c.kept;
    bank.append(static_cast<size_t>(c.capacity) + 1 - std::strlen(c.kept), '\0');
    EXPECT_EQ(Bytes(s), bank);
    EXPECT_EQ(VM_StrLen(s), c.length);
    EXPECT_EQ(VM_StrBufferSize(s), counted ? c.capacity : c.capacity + 1);
  }
}

TEST_F(Storage, CopyStrToStrGrowsTheDestinationOnlyWhenNeeded) {
  const int32_t src = S("0123456789");
  const int32_t small = VM_NewOVStr(4);
  EXPECT_EQ(VM_CopyStrToStr(small, src), 10);
  EXPECT_EQ(Text(small), "0123456789");
  EXPECT_EQ(VM_StrBufferSize(small), 26);
  const int32_t big = VM_NewOVStr(50);
  EXPECT_EQ(VM_CopyStrToStr(big, src), 10);
  EXPECT_EQ(VM_StrBufferSize(big), 50);
  // Itself: nothing happens.
  EXPECT_EQ(VM_CopyStrToStr(src, src), 0);
  EXPECT_EQ(Text(src), "0123456789");
  // A destination that is not a string is left alone.
  const int32_t data = DataBank(8, 'z');
  EXPECT_EQ(VM_CopyStrToStr(data, src), 0);
  EXPECT_EQ(Bytes(data), std::string(8, 'z'));
  // Characters of a host string of any type are copied.
  EXPECT_EQ(VM_CopyStrToStr(small, HostStr(2, "two")), 3);
  EXPECT_EQ(Text(small), "two");
  EXPECT_EQ(VM_CopyStrToStr(small, HostStr(3, "three")), 5);
  EXPECT_EQ(Text(small), "three");
}

TEST_F(Storage, ClonesHoldACopySizedToTheSource) {
  const int32_t src = VM_NewOVStr(100);
  VM_PeekMemToStr(src, "abc", 3);
  const int32_t c = VM_CloneStr(src);
  ASSERT_GT(c, 0);
  EXPECT_NE(c, src);
  EXPECT_EQ(Text(c), "abc");
  EXPECT_EQ(VM_StrBufferSize(c), 3);
  EXPECT_EQ(VM_BankType(c), 1);
  EXPECT_EQ(VM_CloneStr(0), 0);
  const int32_t fromData = VM_CloneStr(DataBank(4, 'z'));
  EXPECT_EQ(VM_StrLen(fromData), 0);

  const struct {
    const char* in;
    const char* out;
  } names[] = {{" \t my file.txt \t ", "my file.txt"}, {"plain", "plain"}, {" \t ", ""}, {"", ""}};
  for (const auto& n : names) {
    SCOPED_TRACE(n.in);
    const int32_t f = VM_CloneFileNameStr(S(n.in));
    EXPECT_EQ(Text(f), n.out);
  }
}

TEST_F(Storage, PeekMemToStrCopiesMemoryAndGrowsWhenTheLengthReachesTheCapacity) {
  const struct {
    int32_t capacity, length;
    const char* memory;
    std::string expect;
    int32_t expectCapacity;
  } cases[] = {
      {10, 3, "abcdef", "abc", 10},
      {3, 3, "abcdef", "abc", 19},  // length not below the capacity: grows to length + 16
      {2, 0, "zero-ended", "zero-ended", 26},
      {10, 4, "a\0b\0", std::string("a\0b\0", 4), 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expect);
    const int32_t s = VM_NewOVStr(c.capacity);
    EXPECT_EQ(VM_PeekMemToStr(s, c.memory, c.length), static_cast<int32_t>(c.expect.size()));
    EXPECT_EQ(Text(s), c.expect);
    EXPECT_EQ(VM_StrBufferSize(s), c.expectCapacity);
  }
  EXPECT_EQ(VM_PeekMemToStr(0, "x", 1), 0);
  EXPECT_EQ(VM_PeekMemToStr(S("keep"), nullptr, 1), 0);
  const int32_t s = S("keep");
  EXPECT_EQ(VM_PeekMemToStr(s, "x", -1), 0);
  EXPECT_EQ(Text(s), "keep");
}

TEST_F(Storage, PokeStrToMemWritesUpToTheLimit) {
  const struct {
    int32_t limit;
    std::string expect;  // of the 8 bytes after the call, '#' untouched
  } cases[] = {
      {0, std::string("hello\0##", 8)},
      {3, "hel#####"},
      {9, "hello###"},
      {5, "hello###"},
      {-1, "########"},
  };
  const int32_t s = S("hello");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit);
    char memory[8];
    std::memset(memory, '#', sizeof memory);
    VM_PokeStrToMem(s, memory, c.limit);
    EXPECT_EQ(std::string(memory, 8), c.expect);
  }
  char memory[4] = {'#', '#', '#', '#'};
  VM_PokeStrToMem(0, memory, 0);
  VM_PokeStrToMem(s, nullptr, 0);
  EXPECT_EQ(std::string(memory, 4), "####");
}

TEST_F(Storage, CharacterCopiesTakeTheRangeInsideTypeOneStrings) {
  using Copy = void (*)(int32_t, int32_t, int32_t, void*);
  const struct {
    int32_t position, count;
    const char* expect;
  } cases[] = {
      {0, 3, "abc###"},  {4, 10, "ef####"}, {5, 1, "f#####"},  {6, 1, "######"},
      {-1, 3, "######"}, {2, 0, "######"},  {2, -2, "######"},
  };
  const int32_t s = S("abcdef");
  for (Copy copy : {Copy{VM_StrCopyChrsToPtr}, Copy{VM_StrMoveChrsToPtr}}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.position << "," << c.count);
      char memory[6];
      std::memset(memory, '#', sizeof memory);
      copy(s, c.position, c.count, memory);
      EXPECT_EQ(std::string(memory, 6), c.expect);
    }
    // Types 2 and 3 hand out nothing.
    char memory[2] = {'#', '#'};
    copy(HostStr(2, "xy"), 0, 2, memory);
    copy(HostStr(3, "xy"), 0, 2, memory);
    EXPECT_EQ(std::string(memory, 2), "##");
    // Into the same string, overlapping: copied as if through a buffer.
    const int32_t t = S("0123456789");
    copy(t, 0, 6, VM_StrFirstChrPtr(t) + 2);
    EXPECT_EQ(Text(t), "0101234589");
  }
}

// Each action leaves scratch banks behind; the host then releases them and
// hands their numbers to banks of its own. Repeating the action must give the
// right result again and leave the host's banks untouched.
TEST_F(Storage, ScratchBanksReleasedByTheHostAreNeverUsed) {
  const struct {
    const char* name;
    std::function<std::string()> act;
    std::string expect;
  } actions[] = {
      {"file name", [] { return Text(VM_CloneFileNameStr(S("  name\t"))); }, "name"},
      {"digits",
       [] {
         const int32_t d = S("");
         VM_StrDigitsL(d, 42, 5);
         return Text(d);
       },
       "00042"},
      {"split",
       [] {
         VM_StrSplit(S("ab, cd"), S(","));
         const int32_t d = S("");
         VM_StrSplit_FragStr(1, d);
         return Text(d) + std::to_string(VM_StrSplit_FragValL(0));
       },
       "cd0"},
      {"replace",
       [] {
         const int32_t d = S("");
         VM_StrReplace(S("aXbX"), S("X"), S("-"), 1, 0, 0, d);
         return Text(d);
       },
       "a-b-"},
  };
  for (const auto& a : actions) {
    SCOPED_TRACE(a.name);
    EXPECT_EQ(a.act(), a.expect);
    const std::vector<int32_t> scratch = ScratchBanks();
    ASSERT_FALSE(scratch.empty());
    std::vector<int32_t> hostBanks;
    for (int32_t b : scratch) {
      const int32_t size = VM_BankSize(b);
      const int32_t type = VM_BankType(b);
      VM_Free(b);
      const int32_t mine = VM_TypedAlloc(size, type, 0);
      ASSERT_EQ(mine, b);  // the freed number is handed out next
      std::memset(VM_BankPtr(mine), 0x5A, static_cast<size_t>(size));
      hostBanks.push_back(mine);
    }
    EXPECT_EQ(a.act(), a.expect);
    for (int32_t b : hostBanks) {
      EXPECT_EQ(VM_BankStructure(b), 0);
      EXPECT_EQ(Bytes(b), std::string(static_cast<size_t>(VM_BankSize(b)), '\x5A'));
    }
    // After the host frees everything the library starts afresh.
    VM_FreeALLBanks();
    EXPECT_EQ(a.act(), a.expect);
  }
}

TEST_F(Storage, ScratchStringsAreMadeWithTheirFirstCapacity) {
  VM_StrDigitsL(S(""), 1, 1);
  std::vector<int32_t> scratch = ScratchBanks();
  ASSERT_EQ(scratch.size(), 1u);
  EXPECT_EQ(VM_BankType(scratch[0]), 1);
  EXPECT_EQ(VM_StrBufferSize(scratch[0]), 1024);
  VM_FreeALLBanks();
  VM_StrSplit(S("7"), S(","));
  VM_StrSplit_FragValL(0);
  int32_t numberText = 0;
  for (int32_t b : ScratchBanks()) {
    if (VM_BankType(b) == 1) numberText = b;
  }
  EXPECT_EQ(VM_StrBufferSize(numberText), 128);
}

}  // namespace
