// The program record's private extension and the value-stack operations
// that the execute loop and the exported functions share.
#pragma once

#include <cstdint>

#include "orvane/ov_vm.h"
#include "vm/core/values.h"

namespace ovm {

// VM_AllocProgram hands out the record as the head of this block, so the
// loop knows the code size (to refuse return positions outside the code)
// and the table sizes (a loop trace takes only indices inside them).
struct ProgramBlock {
  VM_Program record;
  int32_t codeWords;
  int32_t intCount;
  int32_t floatCount;
};

inline const ProgramBlock& Block(const VM_Program* program) {
  return *reinterpret_cast<const ProgramBlock*>(program);
}

inline int32_t CodeWords(const VM_Program* program) { return Block(program).codeWords; }

// Fills the execute loops' dispatch tables, once; VM_AllocProgram calls it
// before it hands out a record.
void FillDispatchTables();

inline int32_t PushItem(VM_Program* p, int32_t kind, int32_t value) {
  if (p->stackCount < p->stackCapacity) {
    p->stackItems[p->stackCount] = VM_StackItem{0, kind, value};
    ++p->stackCount;
  }
  return p->stackCount;
}

// Kind of the top item, -1 when the stack is empty.
inline int32_t VM_Stack_Top_Kind(const VM_Program* p) {
  return p->stackCount > 0 ? p->stackItems[p->stackCount - 1].kind : -1;
}

// Kind of the item `depth` places below the top (0 = top), -1 if absent.
inline int32_t KindBelowTop(const VM_Program* p, int32_t depth) {
  return p->stackCount > depth ? p->stackItems[p->stackCount - 1 - depth].kind : -1;
}

inline int32_t PopValue(VM_Program* p) { return p->stackItems[--p->stackCount].value; }

inline int32_t PopAddr(VM_Program* p) {
  return VM_Stack_Top_Kind(p) == VM_ITEM_ADDRESS ? PopValue(p) : 0;
}

// Takes integer and address items.
inline int32_t PopInt(VM_Program* p) {
  const int32_t kind = VM_Stack_Top_Kind(p);
  return (kind == VM_ITEM_INT || kind == VM_ITEM_ADDRESS) ? PopValue(p) : 0;
}

inline float VM_Stack_Pop_Float(VM_Program* p) {
  return VM_Stack_Top_Kind(p) == VM_ITEM_FLOAT ? static_cast<float>(PopValue(p)) : 0.0f;
}

// Removes a host-managed placeholder from the top, if one is there.
inline void PopPlaceholder(VM_Program* p) {
  if (VM_Stack_Top_Kind(p) == VM_ITEM_OPAQUE) --p->stackCount;
}

// The item a variable pushes. Integer tag: the integer; float tag: the
// float truncated; anything else (host-managed or unknown): a placeholder of
// value 0.
inline VM_StackItem VariableItem(const VM_Program* p, int32_t tag, int32_t index) {
  if (tag == VM_TAG_INT) return VM_StackItem{0, VM_ITEM_INT, p->ints[index]};
  if (tag == VM_TAG_FLOAT)
    return VM_StackItem{0, VM_ITEM_FLOAT, TruncToInt(static_cast<double>(p->floats[index]))};
  return VM_StackItem{0, VM_ITEM_OPAQUE, 0};
}

inline void PushVariable(VM_Program* p, int32_t tag, int32_t index) {
  if (p->stackCount >= p->stackCapacity) return;
  p->stackItems[p->stackCount] = VariableItem(p, tag, index);
  ++p->stackCount;
}

}  // namespace ovm
