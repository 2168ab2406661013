// Dispatch macros of the execute loop, chosen once here: computed goto with
// g++ and clang, a plain switch otherwise (or with OV_VM_SWITCH_DISPATCH).
//
//   vmdispatch   enters the loop at the instruction under ip
//   vmcase(OP)   starts the body of opcode OP
//   vmbreak(OP)  ends it: a counted opcode consumes one unit of budget and
//                stops the loop when none is left; then the next instruction
//                is dispatched
//
// The body of the loop expects the locals ip, remaining and dispatch_table
// (computed goto only) and the labels vm_handback and vm_stop.
#pragma once

#include "vm/core/opcodes.h"

#if (defined(__GNUC__) || defined(__clang__)) && !defined(OV_VM_SWITCH_DISPATCH)
#define OVM_COMPUTED_GOTO 1
#else
#define OVM_COMPUTED_GOTO 0
#endif

#define OVM_CONSUME_BUDGET(op)                 \
  do {                                         \
    if constexpr (!::ovm::IsFree(op)) {        \
      if (--remaining == 0) goto vm_stop;      \
    }                                          \
  } while (0)

#if OVM_COMPUTED_GOTO

// Codes outside the span map to the extra last slot, which hands back; the
// clamp is branch-free so that each case keeps its own short indirect jump.
#define OVM_JUMP_NEXT()                                                          \
  do {                                                                           \
    uint32_t vm_slot_ =                                                          \
        static_cast<uint32_t>(*ip) - static_cast<uint32_t>(::ovm::kFirstOpcode); \
    vm_slot_ = vm_slot_ < ::ovm::kOpcodeSpan ? vm_slot_ : ::ovm::kOpcodeSpan;    \
    goto* dispatch_table[vm_slot_];                                              \
  } while (0)

#define vmdispatch OVM_JUMP_NEXT();
#define vmcase(op) L_##op:
#define vmbreak(op)          \
  do {                       \
    OVM_CONSUME_BUDGET(op);  \
    OVM_JUMP_NEXT();         \
  } while (0)

#else

#define vmdispatch \
  for (;;)         \
    switch (*ip)
#define vmcase(op) case op:
#define vmbreak(op)   \
  OVM_CONSUME_BUDGET(op); \
  continue

#endif
