// The core service table across the two shared libraries, loaded with
// dlopen as a host loads them: GCF_INIT's slots, calls through them, and
// the rasteriser's own copies of them.
//
// The rasteriser keeps its service slots hidden inside libOV_RAST.so, so
// this program also links the rasteriser's slot code (the font area) to look
// at the copies; that copy takes the table of the loaded libOV_VM.so.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "orvane/ov_vm.h"
#include "orvane/ov_rast.h"
#include "rast/font/service_slots.h"
#include "test_paths.h"

namespace {

// Every filled slot by name, from the one list.
struct SlotName {
  int slot;
  const char* name;
};
#define HOST_SLOT_NAME(slot, name) {slot, #name},
const SlotName kSlots[] = {OV_GCF_SLOTS(HOST_SLOT_NAME)};
#undef HOST_SLOT_NAME

// Opens a library of the build by path.
void* OpenLibrary(const char* file) {
  const std::filesystem::path path = std::filesystem::path(ov_test::LibraryDir()) / file;
  return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

class HostTable : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    vm_ = OpenLibrary("libOV_VM.so");
    rast_ = OpenLibrary("libOV_RAST.so");
  }
  static void TearDownTestSuite() {
    if (rast_) dlclose(rast_);
    if (vm_) dlclose(vm_);
  }

  void SetUp() override {
    ASSERT_NE(vm_, nullptr) << "libOV_VM.so not found";
    ASSERT_NE(rast_, nullptr) << "libOV_RAST.so not found";
    auto init = Vm<decltype(&::GCF_INIT)>("GCF_INIT");
    ASSERT_NE(init, nullptr);
    table_ = init();
    ASSERT_NE(table_, nullptr);
    ASSERT_GE(Vm<decltype(&::VM_OpenMemoryManager)>("VM_OpenMemoryManager")(64), 0);
  }
  void TearDown() override {
    GCF_Retrieve(nullptr);
    if (!vm_) return;
    Vm<decltype(&::VM_FreeALLBanks)>("VM_FreeALLBanks")();
    Vm<decltype(&::VM_CloseMemoryManager)>("VM_CloseMemoryManager")();
  }

  // An export of OV_VM under its own type.
  template <class F>
  static F Vm(const char* name) {
    return reinterpret_cast<F>(dlsym(vm_, name));
  }

  static inline void* vm_ = nullptr;
  static inline void* rast_ = nullptr;
  GCF_Function* table_ = nullptr;
};

TEST_F(HostTable, EveryServiceSitsInItsSlotAndTheRestAreNull) {
  auto init = Vm<decltype(&::GCF_INIT)>("GCF_INIT");
  const std::vector<GCF_Function> first(table_, table_ + GCF_TABLE_SLOTS);
  EXPECT_EQ(init(), table_);
  EXPECT_EQ(std::vector<GCF_Function>(table_, table_ + GCF_TABLE_SLOTS), first);

  std::vector<bool> named(GCF_TABLE_SLOTS, false);
  for (const SlotName& s : kSlots) {
    void* exported = dlsym(vm_, s.name);
    ASSERT_NE(exported, nullptr) << s.name;
    EXPECT_EQ(reinterpret_cast<void*>(table_[s.slot]), exported) << s.name;
    named[static_cast<size_t>(s.slot)] = true;
  }
  int filled = 0;
  for (int i = 0; i < GCF_TABLE_SLOTS; ++i) {
    if (table_[i]) ++filled;
    if (!named[static_cast<size_t>(i)]) {
      EXPECT_EQ(table_[i], nullptr) << "slot " << i;
    }
  }
  EXPECT_EQ(filled, GCF_FILLED_SLOTS);
}

TEST_F(HostTable, SlotsFollowTheThirtyTwoBitOffsets) {
  // Groups by byte offset in the 32-bit layout, each slot 4 bytes on.
  struct Group {
    int offset, count;
  } groups[] = {{800, 5}, {880, 19}, {1200, 50}, {1600, 25}};
  for (const Group& g : groups) {
    const int first = g.offset / 4;
    for (int i = 0; i < g.count; ++i) EXPECT_NE(table_[first + i], nullptr) << g.offset + 4 * i;
    EXPECT_EQ(table_[first - 1], nullptr) << g.offset - 4;
    EXPECT_EQ(table_[first + g.count], nullptr) << g.offset + 4 * g.count;
  }
  struct Anchor {
    int offset;
    const char* name;
  } anchors[] = {{800, "VM_Alloc"},        {804, "VM_TypedAlloc"},   {816, "VM_Resize"},
                 {884, "VM_BankPtr"},      {952, "VM_PeekFloat"},    {1200, "VM_NewOVStr"},
                 {1376, "VM_StrCmpEqual"}, {1396, "VM_StrCmpLowE"},  {1600, "VM_FileOpen"},
                 {1656, "VM_FileReadCHR"}, {1696, "VM_FileWriteMem"}};
  for (const Anchor& a : anchors) {
    EXPECT_EQ(reinterpret_cast<void*>(table_[a.offset / 4]), dlsym(vm_, a.name)) << a.offset;
  }
  EXPECT_EQ(table_[820 / 4], nullptr);
}

TEST_F(HostTable, CallsThroughTheTableReachTheLibrary) {
  auto alloc = reinterpret_cast<decltype(&::VM_Alloc)>(table_[200]);
  auto free_bank = reinterpret_cast<decltype(&::VM_Free)>(table_[202]);
  const int32_t bank = alloc(16);
  ASSERT_GT(bank, 0);
  EXPECT_EQ(Vm<decltype(&::VM_BankExist)>("VM_BankExist")(bank), 1);
  EXPECT_EQ(Vm<decltype(&::VM_BankSize)>("VM_BankSize")(bank), 16);
  free_bank(bank);
  EXPECT_EQ(Vm<decltype(&::VM_BankExist)>("VM_BankExist")(bank), 0);
}

// Stands in for VM_Alloc in a changed table.
int g_fake_calls = 0;
int32_t FakeAlloc(int32_t) {
  ++g_fake_calls;
  return 777;
}

TEST_F(HostTable, TheRasteriserKeepsTheValuesItRetrieved) {
  // The exported receiving side takes the table (and null) as a host passes it.
  auto exported_retrieve =
      reinterpret_cast<decltype(&::GCF_Retrieve)>(dlsym(rast_, "GCF_Retrieve"));
  ASSERT_NE(exported_retrieve, nullptr);
  exported_retrieve(table_);
  exported_retrieve(nullptr);

  const ovr::ServiceSlots& s = ovr::Services();
  GCF_Retrieve(nullptr);
#define HOST_EXPECT_EMPTY(slot, name) EXPECT_EQ(s.name, nullptr) << #name;
  OV_GCF_SLOTS(HOST_EXPECT_EMPTY)
#undef HOST_EXPECT_EMPTY

  GCF_Retrieve(table_);
#define HOST_EXPECT_COPY(slot, name) \
  EXPECT_EQ(reinterpret_cast<void*>(s.name), reinterpret_cast<void*>(table_[slot])) << #name;
  OV_GCF_SLOTS(HOST_EXPECT_COPY)
#undef HOST_EXPECT_COPY

  const int32_t bank = s.VM_Alloc(24);
  ASSERT_GT(bank, 0);
  EXPECT_EQ(Vm<decltype(&::VM_BankSize)>("VM_BankSize")(bank), 24);
  EXPECT_EQ(s.VM_BankPtr(bank), Vm<decltype(&::VM_BankPtr)>("VM_BankPtr")(bank));

  // A change to the table does not reach the rasteriser ...
  table_[200] = reinterpret_cast<GCF_Function>(&FakeAlloc);
  g_fake_calls = 0;
  const int32_t real = s.VM_Alloc(8);
  EXPECT_EQ(g_fake_calls, 0);
  EXPECT_EQ(Vm<decltype(&::VM_BankExist)>("VM_BankExist")(real), 1);
  // ... until it is retrieved again.
  GCF_Retrieve(table_);
  EXPECT_EQ(s.VM_Alloc(8), 777);
  EXPECT_EQ(g_fake_calls, 1);

  // GCF_INIT stores the services again.
  EXPECT_EQ(Vm<decltype(&::GCF_INIT)>("GCF_INIT")(), table_);
  EXPECT_EQ(reinterpret_cast<void*>(table_[200]), dlsym(vm_, "VM_Alloc"));
  GCF_Retrieve(table_);
  EXPECT_NE(s.VM_Alloc(8), 777);
}

TEST_F(HostTable, TheRasteriserReadsAndWritesFilesThroughItsSlots) {
  GCF_Retrieve(table_);
  const ovr::ServiceSlots& s = ovr::Services();
  std::string dir = (std::filesystem::temp_directory_path() / "ov_gcf_XXXXXX").string();
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  const std::string path = dir + "/font.bin";

  // The steps a font file takes: a name made into a string, typed values
  // and raw memory, positions, and texts read back.
  const int32_t name = s.VM_NewOVStr(0);
  s.VM_PeekMemToStr(name, path.c_str(), 0);
  void* out = s.VM_FileWrite(name);
  ASSERT_NE(out, nullptr);
  const char magic[] = "OVF1";
  s.VM_FileWriteMem(out, -1, magic, magic + 4);
  s.VM_FileWriteW(out, -1, 0xBEEF);
  s.VM_FileWriteL(out, -1, -123456);
  const int32_t header = s.VM_FilePos(out);
  s.VM_FileWriteW(out, 4, 0x0102);  // patched by position
  EXPECT_EQ(s.VM_FilePos(out), header);
  EXPECT_EQ(s.VM_FileClose(out), 0);

  void* in = s.VM_FileRead(name);
  ASSERT_NE(in, nullptr);
  const int32_t text = s.VM_NewOVStr(8);
  s.VM_FileReadCHR(in, -1, text, 4);
  const int32_t expected = s.VM_NewOVStr(8);
  s.VM_PeekMemToStr(expected, "OVF1", 4);
  EXPECT_EQ(s.VM_StrCmpEqual(text, expected), 1);
  EXPECT_EQ(s.VM_FileReadW(in, -1), 0x0102);
  EXPECT_EQ(s.VM_FileReadL(in, -1), -123456);
  EXPECT_EQ(s.VM_FileReadL(in, -1), 0);  // at the end
  s.VM_FileSetPos(in, 4);
  EXPECT_EQ(s.VM_FileReadW(in, -1), 0x0102);
  EXPECT_EQ(s.VM_FileReadL(in, 6), -123456);
  EXPECT_EQ(s.VM_FilePos(in), 6);
  const int32_t bank = s.VM_Alloc(4);
  EXPECT_EQ(s.VM_FileReadMem(in, 0, s.VM_BankPtr(bank), 4), 4);
  EXPECT_EQ(std::memcmp(s.VM_BankPtr(bank), magic, 4), 0);
  EXPECT_EQ(s.VM_FileClose(in), 0);
  s.VM_Free(bank);
  EXPECT_EQ(Vm<decltype(&::VM_BankExist)>("VM_BankExist")(bank), 0);

  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace
