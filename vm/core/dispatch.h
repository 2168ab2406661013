// Dispatch macros of the execute loop, chosen once here: computed goto with
// g++ and clang, a plain switch otherwise (or with OV_VM_SWITCH_DISPATCH).
//
//   vmdispatch         enters the loop at the instruction under ip
//   vmcase(OP)         starts the body of opcode OP
//   vmbreak(OP)        ends it: a counted opcode consumes one unit of budget
//                      and stops the loop when none is left; then the
//                      instruction under ip is dispatched
//   vmnext(OP, word)   ends a free opcode whose body has already read the
//                      next opcode word (as part of a wide operand load)
//   vmredispatch       dispatches the instruction under ip, budget already
//                      taken (a case that ends on its own path)
//
// With computed goto every case ends in its own copy of the dispatch jump,
// so that the branch predictor learns each opcode's likely successor.
//
// The body of the loop expects the locals ip, remaining and dispatch_table
// (computed goto only) and the labels vm_handback and vm_stop.
#pragma once

#include <cstdint>

#include "vm/core/opcodes.h"

#if (defined(__GNUC__) || defined(__clang__)) && !defined(OV_VM_SWITCH_DISPATCH)
#define OVM_COMPUTED_GOTO 1
#else
#define OVM_COMPUTED_GOTO 0
#endif

namespace ovm {

// The computed-goto table is indexed by the opcode word itself, so that a
// dispatch is one load, one compare and one jump: slots 0 .. MaxOpcode(),
// every slot that is not a core opcode hands back, and every word at or
// past the end (negative words included, taken as unsigned) is clamped to
// the extra hand-back slot kDispatchSlots.
inline constexpr uint32_t kDispatchSlots = static_cast<uint32_t>(MaxOpcode()) + 1;

}  // namespace ovm

#define OVM_CONSUME_BUDGET(op)           \
  do {                                   \
    if constexpr (!::ovm::IsFree(op)) {  \
      if (--remaining == 0) [[unlikely]] \
        goto vm_stop;                    \
    }                                    \
  } while (0)

#if OVM_COMPUTED_GOTO

// Words past the table hand back. g++ (with cross-jumping off, see
// execute.cpp) keeps a compare-and-branch apart in every case; clang would
// merge the dispatch tails of all cases behind such a branch into one jump,
// so there the word is clamped to the hand-back slot without a branch.
#if defined(__clang__)
#define OVM_DISPATCH_WORD(word)                                                                \
  do {                                                                                         \
    const uint32_t vm_word_ = static_cast<uint32_t>(word);                                     \
    goto* dispatch_table[vm_word_ < ::ovm::kDispatchSlots ? vm_word_ : ::ovm::kDispatchSlots]; \
  } while (0)
#else
#define OVM_DISPATCH_WORD(word)                            \
  do {                                                     \
    const uint32_t vm_word_ = static_cast<uint32_t>(word); \
    if (vm_word_ >= ::ovm::kDispatchSlots) [[unlikely]]    \
      goto vm_handback;                                    \
    goto* dispatch_table[vm_word_];                        \
  } while (0)
#endif

#define vmdispatch OVM_DISPATCH_WORD(*ip);
#define vmredispatch OVM_DISPATCH_WORD(*ip)
#define vmcase(op) L_##op:
#define vmbreak(op)         \
  do {                      \
    OVM_CONSUME_BUDGET(op); \
    OVM_DISPATCH_WORD(*ip); \
  } while (0)
#define vmnext(op, word)                                              \
  do {                                                                \
    static_assert(::ovm::IsFree(op), "only free opcodes read ahead"); \
    OVM_DISPATCH_WORD(word);                                          \
  } while (0)

#else

#define vmdispatch \
  for (;;) switch (*ip)
#define vmredispatch continue
#define vmcase(op) case op:
#define vmbreak(op)       \
  OVM_CONSUME_BUDGET(op); \
  continue
#define vmnext(op, word)                                            \
  static_assert(::ovm::IsFree(op), "only free opcodes read ahead"); \
  static_cast<void>(word);                                          \
  continue

#endif
