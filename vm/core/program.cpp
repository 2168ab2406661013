// The program record: allocation, release, the host's accessors and the
// exported value-stack operations.
#include <cstdlib>
#include <new>

#include "orvane/ov_vm.h"
#include "vm/core/program.h"

namespace ovm {
namespace {

// A zero-filled array of n elements; a count of 0 still gives a valid block.
void* ZeroArray(int32_t n, std::size_t element) {
  // calloc may return null for a zero size, which VM_AllocProgram would take for a failed
  // allocation, so an empty table still gets one element.
  return std::calloc(n > 0 ? static_cast<std::size_t>(n) : 1u, element);
}

}  // namespace
}  // namespace ovm

extern "C" {

OV_VM_API VM_Program* VM_AllocProgram(int32_t codeWords, int32_t stackCapacity, int32_t intCount,
                                      int32_t floatCount) {
  if (codeWords < 0 || stackCapacity < 0 || intCount < 0 || floatCount < 0) return nullptr;
  ovm::FillDispatchTables();
  // Zero filling leaves the four array pointers null, so a partly built record can go to
  // VM_DeleteProgram, and it starts pc, stackCount and executedCycles at 0.
  auto* block = static_cast<ovm::ProgramBlock*>(std::calloc(1, sizeof(ovm::ProgramBlock)));
  if (block == nullptr) return nullptr;
  VM_Program* p = &block->record;
  p->code = static_cast<int32_t*>(ovm::ZeroArray(codeWords, sizeof(int32_t)));
  p->ints = static_cast<int32_t*>(ovm::ZeroArray(intCount, sizeof(int32_t)));
  p->floats = static_cast<float*>(ovm::ZeroArray(floatCount, sizeof(float)));
  p->stackItems = static_cast<VM_StackItem*>(ovm::ZeroArray(stackCapacity, sizeof(VM_StackItem)));
  // One failed array gives up the whole record; the arrays that did succeed are released, and free
  // ignores the null ones.
  if (!p->code || !p->ints || !p->floats || !p->stackItems) {
    VM_DeleteProgram(p);
    return nullptr;
  }
  p->stackCapacity = stackCapacity;
  p->lastState = VM_STATE_NEVER_RUN;
  // The sizes sit behind the public record, where only code that goes through ProgramBlock reaches
  // them.
  block->codeWords = codeWords;
  block->intCount = intCount;
  block->floatCount = floatCount;
  return p;
}

OV_VM_API void VM_DeleteProgram(VM_Program* program) {
  if (program == nullptr) return;
  std::free(program->code);
  std::free(program->ints);
  std::free(program->floats);
  std::free(program->stackItems);
  // The record is the block's first member, so both share one address; the pointer must therefore
  // be one that VM_AllocProgram returned.
  std::free(reinterpret_cast<ovm::ProgramBlock*>(program));
}

// Only null is tested; the caller keeps index within 0 .. codeWords - 1.
OV_VM_API void VM_PokeProgramMemory(VM_Program* program, int32_t index, int32_t value) {
  if (program && program->code) program->code[index] = value;
}
OV_VM_API int32_t VM_PeekProgramMemory(const VM_Program* program, int32_t index) {
  return (program && program->code) ? program->code[index] : 0;
}
OV_VM_API void VM_PokeIntVariable(VM_Program* program, int32_t index, int32_t value) {
  if (program && program->ints) program->ints[index] = value;
}
OV_VM_API int32_t VM_PeekIntVariable(const VM_Program* program, int32_t index) {
  return (program && program->ints) ? program->ints[index] : 0;
}
OV_VM_API void VM_PokeFloatVariable(VM_Program* program, int32_t index, float value) {
  if (program && program->floats) program->floats[index] = value;
}
OV_VM_API float VM_PeekFloatVariable(const VM_Program* program, int32_t index) {
  return (program && program->floats) ? program->floats[index] : 0.0f;
}

// Returns the position it was given, even when program is null and nothing is stored.
OV_VM_API int32_t VM_SetPC(VM_Program* program, int32_t pc) {
  if (program) program->pc = pc;
  return pc;
}
OV_VM_API int32_t VM_GetPC(const VM_Program* program) { return program ? program->pc : 0; }
OV_VM_API int32_t VM_GetExecutedCycles(const VM_Program* program) {
  return program ? program->executedCycles : 0;
}
OV_VM_API int32_t VM_GetLastExecutionState(const VM_Program* program) {
  return program ? program->lastState : VM_STATE_NEVER_RUN;
}
OV_VM_API int32_t VM_GetStackMaxSize(const VM_Program* program) {
  return program ? program->stackCapacity : 0;
}
OV_VM_API int32_t VM_GetStackCurrentSize(const VM_Program* program) {
  return program ? program->stackCount : 0;
}
// Views the stack as flat words, three per item counted from the bottom: wordIndex 7 is item 2,
// word 1, its kind.
OV_VM_API int32_t VM_Stack_Peek(const VM_Program* program, int32_t wordIndex) {
  if (!program || !program->stackItems) return 0;
  const VM_StackItem& item = program->stackItems[wordIndex / 3];
  switch (wordIndex % 3) {
    case 0:
      return item.reserved;
    case 1:
      return item.kind;
    default:
      return item.value;
  }
}

// Returns the item count after the push; a full stack drops the value and returns the unchanged
// count.
OV_VM_API int32_t VM_Stack_Push_Address(VM_Program* program, int32_t value) {
  return program ? ovm::PushItem(program, VM_ITEM_ADDRESS, value) : 0;
}
// An item of another kind stays on the stack and yields 0, the same result as a popped address of
// 0.
OV_VM_API int32_t VM_Stack_Pop_Addr(VM_Program* program) {
  return program ? ovm::PopAddr(program) : 0;
}
OV_VM_API int32_t VM_Stack_Pop_INT(VM_Program* program) {
  return program ? ovm::PopInt(program) : 0;
}
// Pushes the variable's present value, not a reference: a float holding 2.7 goes on as 2, and
// later writes to the variable leave the item alone. A full stack ignores the push.
OV_VM_API void VM_Stack_Push_Variable(VM_Program* program, int32_t tag, int32_t index) {
  if (program) ovm::PushVariable(program, tag, index);
}

}  // extern "C"
