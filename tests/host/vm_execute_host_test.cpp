// Loads libOV_VM.so from the build (ORVANE_LIBDIR) as a host does, finds the
// program, stack and execute functions by name, and runs a program with a
// call, a sub-routine and a hand-back through them.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "orvane/ov_vm.h"
#include "test_paths.h"

namespace {

// Each test gets its own handle on the library: SetUp opens it, Find turns an exported name into a
// typed function pointer, and TearDown closes it. Pointers from Find are valid only while that
// handle is open, so they must not outlive the test body. One test checks which names can be
// found, the other calls the found functions on a small program.
class VmLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string path = std::string(ov_test::LibraryDir()) + "/libOV_VM.so";
    // RTLD_NOW resolves the library's undefined functions here, so a missing dependency fails the
    // load instead of a later call. RTLD_LOCAL keeps its names out of the global scope, which
    // leaves dlsym on this handle as the way to reach them.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << dlerror();
  }
  void TearDown() override {
    // GoogleTest calls TearDown even after a fatal failure in SetUp, so the handle can still be
    // null here.
    if (handle_) dlclose(handle_);
  }
  // Fn is a function type, given as decltype of the header's declaration. That operand is never
  // evaluated, so naming the function there needs no link against the library.
  template <class Fn>
  Fn* Find(const char* name) {
    void* f = dlsym(handle_, name);
    EXPECT_NE(f, nullptr) << name << " is not exported";
    return reinterpret_cast<Fn*>(f);
  }
  void* handle_ = nullptr;
};

TEST_F(VmLibrary, ExportsTheCoreInterfaceAndHidesInternals) {
  for (const char* name : {"VM_AllocProgram",
                           "VM_DeleteProgram",
                           "VM_PokeProgramMemory",
                           "VM_PeekProgramMemory",
                           "VM_PokeIntVariable",
                           "VM_PeekIntVariable",
                           "VM_PokeFloatVariable",
                           "VM_PeekFloatVariable",
                           "VM_SetPC",
                           "VM_GetPC",
                           "VM_GetExecutedCycles",
                           "VM_GetLastExecutionState",
                           "VM_GetStackMaxSize",
                           "VM_GetStackCurrentSize",
                           "VM_Stack_Peek",
                           "VM_Stack_Push_Address",
                           "VM_Stack_Pop_Addr",
                           "VM_Stack_Pop_INT",
                           "VM_Stack_Push_Variable",
                           "VM_Execute"})
    EXPECT_NE(dlsym(handle_, name), nullptr) << name;
  // A lookup through a handle also searches the library's dependencies, so these names must be
  // missing there too.
  for (const char* hidden : {"VM_Stack_Pop_Float", "VM_Stack_Top_Kind"})
    EXPECT_EQ(dlsym(handle_, hidden), nullptr) << hidden << " should stay internal";
}

TEST_F(VmLibrary, HostRunsAProgramThroughTheExports) {
  auto alloc = Find<decltype(VM_AllocProgram)>("VM_AllocProgram");
  auto poke = Find<decltype(VM_PokeProgramMemory)>("VM_PokeProgramMemory");
  auto pokeInt = Find<decltype(VM_PokeIntVariable)>("VM_PokeIntVariable");
  auto peekInt = Find<decltype(VM_PeekIntVariable)>("VM_PeekIntVariable");
  auto execute = Find<decltype(VM_Execute)>("VM_Execute");
  auto state = Find<decltype(VM_GetLastExecutionState)>("VM_GetLastExecutionState");
  auto pushAddress = Find<decltype(VM_Stack_Push_Address)>("VM_Stack_Push_Address");
  auto popInt = Find<decltype(VM_Stack_Pop_INT)>("VM_Stack_Pop_INT");
  auto size = Find<decltype(VM_GetStackCurrentSize)>("VM_GetStackCurrentSize");
  auto destroy = Find<decltype(VM_DeleteProgram)>("VM_DeleteProgram");
  // Find records a missing name without stopping, so all ten lookups report before this line ends
  // the test, ahead of any call through a null pointer.
  ASSERT_FALSE(HasFailure());

  // 0: OP_CALL 1 1 i:0 @12   6: OP_POP_LIST 1 i:1   10: 3000 (host)   11: 3001 (host)
  // 12: OP_POP_LIST 1 i:2    16: OP_MUL_INT 2 2 3    20: OP_CALL_RETURN i:3
  // 23: OP_RETURN
  const int32_t words[] = {
      OP_CALL,    1,          1,          VM_TAG_INT, 0,    12,          OP_POP_LIST,
      1,          VM_TAG_INT, 1,          3000,       3001, OP_POP_LIST, 1,
      VM_TAG_INT, 2,          OP_MUL_INT, 2,          2,    3,           OP_CALL_RETURN,
      VM_TAG_INT, 3,          OP_RETURN};
  const int32_t n = sizeof words / sizeof words[0];
  VM_Program* p = alloc(n, 8, 4, 4);
  ASSERT_NE(p, nullptr);
  for (int32_t k = 0; k < n; ++k) poke(p, k, words[k]);
  pokeInt(p, 0, 12);
  // The call passes i:0 = 12 to word 12, where it is popped into i:2. The product 12 * 12 = 144
  // goes into i:3 and is handed back, then word 6 pops it into i:1. Word 10 holds 3000, a host
  // command, so execution stops and returns that position.
  EXPECT_EQ(execute(p, 0, 100), 10);
  EXPECT_EQ(state(p), VM_STATE_HANDBACK);
  EXPECT_EQ(peekInt(p, 1), 144);
  EXPECT_EQ(size(p), 0);
  // The host's own sub-routine call: push the return position (a word
  // index) and run the routine's OP_RETURN.
  EXPECT_EQ(pushAddress(p, 11), 1);
  // Starting at word 23 runs only OP_RETURN, which takes the pushed 11 as its target. Word 11
  // holds 3001, so control returns to the host there.
  EXPECT_EQ(execute(p, 23, 100), 11);
  EXPECT_EQ(state(p), VM_STATE_HANDBACK);
  // The return has used up the pushed position, so this pop meets an empty stack and gives 0.
  EXPECT_EQ(popInt(p), 0);
  destroy(p);
}

}  // namespace
