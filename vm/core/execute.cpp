// VM_Execute: the interpreter loop. One case per opcode of the core list;
// the position (ip), the budget and both variable tables live in locals for
// the whole call. Each case reads its operand words in one forward pass and
// leaves ip at the next instruction or at its jump target.
//
// Cached state: nothing here caches the stack, so the stack operations may
// run freely; the record's lastState and executedCycles are written back only
// at the two exits (vm_handback, vm_stop).
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "orvane/ov_vm.h"
#include "vm/core/dispatch.h"
#include "vm/core/program.h"
#include "vm/core/trace.h"
#include "vm/core/values.h"
#include "vm/memory/cpu.h"

namespace ovm {
namespace {

// Two adjacent code words read as one 64-bit load; `lo` is the word at the
// lower address. A variable reference is such a pair: (tag, index).
struct Words2 {
  uint64_t bits;
  int32_t lo() const {
    return static_cast<int32_t>(
        static_cast<uint32_t>(std::endian::native == std::endian::little ? bits : bits >> 32));
  }
  int32_t hi() const {
    return static_cast<int32_t>(
        static_cast<uint32_t>(std::endian::native == std::endian::little ? bits >> 32 : bits));
  }
  int32_t tag() const { return lo(); }
  int32_t index() const { return hi(); }
  bool isInt() const { return lo() == VM_TAG_INT; }
};
// Only words that every path of an instruction reads are loaded this way,
// so no load reaches past the words the instruction itself would read.
inline Words2 Load2(const int32_t* at) {
  Words2 w;
  std::memcpy(&w.bits, at, sizeof(w.bits));
  return w;
}

// The variable tables, with the value conversions of the core.
struct Vars {
  int32_t* ints;
  float* floats;

  // Integer value: the integer, or the float truncated.
  int32_t Int(Words2 ref) const {
    if (ref.isInt()) [[likely]]
      return ints[ref.index()];
    return TruncToInt(static_cast<double>(floats[ref.index()]));
  }
  // Float value at double precision (an integer enters exactly).
  double Double(Words2 ref) const {
    return ref.isInt() ? static_cast<double>(ints[ref.index()])
                       : static_cast<double>(floats[ref.index()]);
  }
  // Float value at single precision (an integer is rounded to nearest).
  float Single(Words2 ref) const {
    return ref.isInt() ? static_cast<float>(ints[ref.index()]) : floats[ref.index()];
  }
  void StoreInt(Words2 ref, int32_t v) const {
    if (ref.isInt()) [[likely]]
      ints[ref.index()] = v;
    else
      floats[ref.index()] = static_cast<float>(v);
  }
  void StoreFloat(Words2 ref, float f) const {
    if (ref.isInt())
      ints[ref.index()] = TruncToInt(static_cast<double>(f));
    else
      floats[ref.index()] = f;
  }
};

// The record's variable tables. The list cases read them from the record
// rather than from the loop's locals, which spares the loop a copy of both
// in memory at every call.
inline Vars Tables(const VM_Program* p) { return Vars{p->ints, p->floats}; }

// The list operations read and write only the stack and the variables, none
// of the loop's cached state. The stored-list ones (clear, restore) run out
// of line, which leaves the registers of VM_Execute to the position, the
// budget and the tables (g++ otherwise keeps the budget on the stack); the
// push and pop of calls stay inline, as calls are hot.
#if defined(__GNUC__) || defined(__clang__)
#define OVM_OUT_OF_LINE __attribute__((noinline))
#else
#define OVM_OUT_OF_LINE
#endif

// The push and pop of lists keep the stack's count in a local and store it
// once at the end: a count stored and loaded again at every item would put
// the memory round trip of one store and load on the path of each.

// The items of m >= 0 references, first to last, written from `at` on (the
// caller has made room for them and counts them).
inline void PutRefs(const VM_Program* p, VM_StackItem* at, const int32_t* refs, int32_t m) {
  for (int32_t k = 0; k < m; ++k, refs += 2) {
    const Words2 var = Load2(refs);
    at[k] = VariableItem(p, var.tag(), var.index());
  }
}

// VM_Stack_Push_Variable for each of n references, first to last. Once the
// stack is full every further push does nothing, so the first `room` of
// them are the ones that land.
inline void PushRefs(VM_Program* p, const int32_t* refs, int32_t n) {
  const int32_t count = p->stackCount;
  const int32_t room = p->stackCapacity - count;
  const int32_t m = n < room ? n : room;
  if (m <= 0) return;
  PutRefs(p, p->stackItems + count, refs, m);
  p->stackCount = count + m;
}

// Pops into each of n references, first to last, by the kind on top: an
// integer or float item into an integer or float variable (converted as
// needed); a host-managed entry takes a placeholder; anything else pops
// nothing.
inline void PopRefs(VM_Program* p, const Vars& vars, const int32_t* refs, int32_t n) {
  int32_t count = p->stackCount;
  const VM_StackItem* const items = p->stackItems;
  for (int32_t k = 0; k < n; ++k, refs += 2) {
    const Words2 var = Load2(refs);
    const int32_t kind = count > 0 ? items[count - 1].kind : -1;
    if (var.isInt()) {
      if (kind == VM_ITEM_INT || kind == VM_ITEM_FLOAT)
        vars.ints[var.index()] = items[--count].value;
    } else if (var.tag() == VM_TAG_FLOAT) {
      if (kind == VM_ITEM_INT || kind == VM_ITEM_FLOAT)
        vars.floats[var.index()] = static_cast<float>(items[--count].value);
    } else if (kind == VM_ITEM_OPAQUE) {
      --count;
    }
  }
  p->stackCount = count;
}

// Sets the integer and float variables of n references to 0.
OVM_OUT_OF_LINE void ClearRefs(Vars vars, const int32_t* refs, int32_t n) {
  for (int32_t k = 0; k < n; ++k, refs += 2) {
    const Words2 var = Load2(refs);
    if (var.isInt())
      vars.ints[var.index()] = 0;
    else if (var.tag() == VM_TAG_FLOAT)
      vars.floats[var.index()] = 0.0f;
  }
}

// The inverse of PushRefs: last reference first; a host-managed entry
// takes back its placeholder.
OVM_OUT_OF_LINE void RestoreRefs(VM_Program* p, Vars vars, const int32_t* refs, int32_t n) {
  for (int32_t k = n - 1; k >= 0; --k) {
    const Words2 var = Load2(refs + 2 * ptrdiff_t{k});
    if (var.isInt())
      vars.ints[var.index()] = PopInt(p);
    else if (var.tag() == VM_TAG_FLOAT)
      vars.floats[var.index()] = VM_Stack_Pop_Float(p);
    else
      PopPlaceholder(p);
  }
}

// Words taken by a count-prefixed list of n variable references.
inline int32_t ListWords(int32_t n) { return n > 0 ? 2 * n : 0; }

}  // namespace
}  // namespace ovm

// g++ merges the identical dispatch tails of the cases into one shared
// indirect jump (cross-jumping), which the branch predictor cannot learn;
// keep them apart. clang keeps them apart by itself (see dispatch.h).
#if defined(__GNUC__) && !defined(__clang__)
#define OVM_KEEP_DISPATCH_TAILS __attribute__((optimize("no-crossjumping")))
#else
#define OVM_KEEP_DISPATCH_TAILS
#endif

// OP_NEXT's jump back to target + offset, counted. With traces, the jump
// back of the OP_NEXT that jumped back last goes to the destination kept
// from then, confirmed by one predicted compare of the OP_NEXT's position
// instead of a load of its target word (the code cannot change during the
// call); and that second jump back in a row runs the loop as a trace
// (trace.h), built the first time and kept for the rest of the call. A body
// that cannot be traced is marked and left to the plain cases. The level is
// read only where a trace would be built: when it masks traces off, the
// rest of the call goes on in the plain loop, so that a call that never
// gets that far (a hand-back round trip) pays nothing for the choice. (A
// block, not do-while: the switch form's vmredispatch must reach the loop.)
#define OVM_LOOP_BACK(offset)                                                                      \
  {                                                                                                \
    if constexpr (kTraces) {                                                                       \
      if (ip == seen) [[likely]] {                                                                 \
        ip = seenDest;                                                                             \
        OVM_CONSUME_BUDGET(OP_NEXT);                                                               \
        if (seen != untraceable) {                                                                 \
          const TraceVars tvars_{program->ints, program->floats, Block(program).intCount,          \
                                 Block(program).floatCount};                                       \
          if (seen != traced) {                                                                    \
            if (!gCpu.Has(ov_cpu::kTrace))                                                         \
              return Run<false>(program, static_cast<int32_t>(ip - code), remaining);              \
            const bool built_ = BuildTrace(trace, code, tvars_, static_cast<int32_t>(seen - code), \
                                           static_cast<int32_t>(seenDest - code));                 \
            traced = built_ ? seen : nullptr;                                                      \
            if (!built_) untraceable = seen;                                                       \
          }                                                                                        \
          if (traced == seen) {                                                                    \
            const TraceExit exit_ = RunTrace(trace, tvars_, remaining);                            \
            ip = code + exit_.pos;                                                                 \
            remaining = exit_.remaining;                                                           \
            if (remaining == 0) goto vm_stop;                                                      \
          }                                                                                        \
        }                                                                                          \
        vmredispatch;                                                                              \
      }                                                                                            \
      seen = ip;                                                                                   \
      seenDest = code + ip[5] + (offset);                                                          \
      ip = seenDest;                                                                               \
    } else {                                                                                       \
      ip = code + ip[5] + (offset);                                                                \
    }                                                                                              \
    OVM_CONSUME_BUDGET(OP_NEXT);                                                                   \
    vmredispatch;                                                                                  \
  }

namespace ovm {
namespace {

// The library's feature word, held here so that a call reads it without a
// call of its own.
const ov_cpu::Selector& gCpu = Cpu();

// The loop of VM_Execute from position pc with remaining >= 1 units of
// budget. kTraces adds the trace layer at OP_NEXT's jump back; without it
// this is the plain loop, the oracle of the traced one. The traced loop is
// the call's entry: it puts the whole budget in the record's executedCycles,
// where it waits until the exit (which leaves one more register free for
// the loop); the plain loop takes the rest of a call from it.
//
// Without a record it only fills its dispatch table and returns pc.
// VM_AllocProgram has both loops do so before it hands out a record, so
// that a call with a record needs no check of the table.
template <bool kTraces>
OVM_KEEP_DISPATCH_TAILS int32_t Run(VM_Program* program, int32_t pc, int32_t remaining) {
#if OVM_COMPUTED_GOTO
  // Every slot that is not a core opcode hands back.
  static void* dispatch_table[kDispatchSlots + 1];
#endif
  if (program == nullptr) [[unlikely]] {
#if OVM_COMPUTED_GOTO
    for (void*& slot : dispatch_table) slot = &&vm_handback;
#define OVM_TABLE_ENTRY(name, code, operands, budget) dispatch_table[code] = &&L_##name;
    OV_VM_OPCODES(OVM_TABLE_ENTRY)
#undef OVM_TABLE_ENTRY
#endif
    return pc;
  }
  if constexpr (kTraces) program->executedCycles = remaining;

  // The cached state of the call, read from the record once.
  const int32_t* const code = program->code;
  const Vars vars{program->ints, program->floats};
  int32_t* const ints = vars.ints;
  float* const floats = vars.floats;
  const int32_t* ip = code + pc;
  // The trace layer's state for this call: the OP_NEXT seen jumping back
  // last and where it went, the one whose body cannot be traced, and the
  // one whose loop `trace` holds (null: none).
  [[maybe_unused]] const int32_t *seen = nullptr, *seenDest = nullptr;
  [[maybe_unused]] const int32_t *untraceable = nullptr, *traced = nullptr;
  [[maybe_unused]] Trace trace;

  vmdispatch {
    // ---- moves and arithmetic (free) --------------------------------------

    vmcase(OP_MOVE) {
      const Words2 dst = Load2(ip + 1);
      const Words2 src = Load2(ip + 3);
      if (src.isInt()) [[likely]] {
        vars.StoreInt(dst, ints[src.index()]);
      } else if (src.tag() == VM_TAG_FLOAT) {
        if (dst.isInt())
          ints[dst.index()] = TruncToInt(static_cast<double>(floats[src.index()]));
        else  // all 32 bits, NaN payloads included
          std::memcpy(&floats[dst.index()], &floats[src.index()], sizeof(float));
      } else {
        goto vm_handback;  // a host-managed value: the host moves it
      }
      ip += 5;
      vmbreak(OP_MOVE);
    }

    // Integer destination: a op b on the truncated operands, wrapping.
    // Float destination: a op b at double precision, rounded once to single.
    // With two float operands the single-precision operation gives the same
    // result: each of + - * / is correctly rounded, and double holds more
    // than twice the bits of single, so rounding twice cannot differ.
#define OVM_TYPED_ARITH(op, int_op, int_fn, float_fn, stem)                   \
  vmcase(op) {                                                                \
    const Words2 dst = Load2(ip + 1);                                         \
    const Words2 ra = Load2(ip + 3);                                          \
    const Words2 rb = Load2(ip + 5);                                          \
    if (dst.isInt()) {                                                        \
      const int32_t a = vars.Int(ra);                                         \
      const int32_t b = vars.Int(rb);                                         \
      ints[dst.index()] = int_fn(a, b);                                       \
    } else if (!ra.isInt() && !rb.isInt()) {                                  \
      floats[dst.index()] = float_fn(floats[ra.index()], floats[rb.index()]); \
    } else {                                                                  \
      const double a = vars.Double(ra);                                       \
      const double b = vars.Double(rb);                                       \
      floats[dst.index()] = static_cast<float>(float_fn(a, b));               \
    }                                                                         \
    ip += 7;                                                                  \
    vmbreak(op);                                                              \
  }
    OVM_ARITHMETIC(OVM_TYPED_ARITH)
#undef OVM_TYPED_ARITH

    // integer[d] = integer[a] op integer[b]; operands are bare indices. One
    // load takes d together with the next opcode word.
#define OVM_INT_ARITH(op, int_op, int_fn, float_fn, stem) \
  vmcase(int_op) {                                        \
    const Words2 dn = Load2(ip + 3);                      \
    ints[dn.lo()] = int_fn(ints[ip[1]], ints[ip[2]]);     \
    ip += 4;                                              \
    vmnext(int_op, dn.hi());                              \
  }
    OVM_ARITHMETIC(OVM_INT_ARITH)
#undef OVM_INT_ARITH

    // Integer: jump when 0. Float: jump when exactly 0.0 (either sign).
    vmcase(OP_IFNOT) {
      const Words2 v = Load2(ip + 1);
      const bool zero = v.isInt() ? ints[v.index()] == 0 : floats[v.index()] == 0.0f;
      ip = zero ? code + ip[3] : ip + 4;
      vmbreak(OP_IFNOT);
    }

    // ---- increment, decrement, logic and comparisons ---------------------

    // v = v op 1: wrapping for an integer, in single precision for a float.
#define OVM_STEP(op, int_fn, float_fn)                       \
  vmcase(op) {                                               \
    const Words2 v = Load2(ip + 1);                          \
    if (v.isInt())                                           \
      ints[v.index()] = int_fn(ints[v.index()], 1);          \
    else                                                     \
      floats[v.index()] = float_fn(floats[v.index()], 1.0f); \
    ip += 3;                                                 \
    vmbreak(op);                                             \
  }
    OVM_STEP(OP_INC, WrapAdd, FloatAdd)
    OVM_STEP(OP_DEC, WrapSub, FloatSub)
#undef OVM_STEP

    // dst = A op B, with A and B read as `read` gives them (the integer or
    // the single-precision value); the result is stored as an integer.
#define OVM_INT_RESULT(op, read, expr)       \
  vmcase(op) {                               \
    const Words2 dst = Load2(ip + 1);        \
    const auto a = vars.read(Load2(ip + 3)); \
    const auto b = vars.read(Load2(ip + 5)); \
    vars.StoreInt(dst, (expr));              \
    ip += 7;                                 \
    vmbreak(op);                             \
  }
#define OVM_LOGIC_CASE(op, oper, stem) OVM_INT_RESULT(op, Int, a oper b)
    OVM_LOGIC(OVM_LOGIC_CASE)
#undef OVM_LOGIC_CASE
    // comparisons at single precision: 1 when the relation holds, else 0
#define OVM_COMPARISON_CASE(op, oper, stem) OVM_INT_RESULT(op, Single, a oper b ? 1 : 0)
    OVM_COMPARISONS(OVM_COMPARISON_CASE)
#undef OVM_COMPARISON_CASE
#undef OVM_INT_RESULT

    // dst = 1 when the integer value of A is 0, else 0.
    vmcase(OP_NOT) {
      vars.StoreInt(Load2(ip + 1), vars.Int(Load2(ip + 3)) == 0 ? 1 : 0);
      ip += 5;
      vmbreak(OP_NOT);
    }

    // ---- jumps -----------------------------------------------------------

    vmcase(OP_GOTO) {
      ip = code + ip[1];
      vmbreak(OP_GOTO);
    }
    // Jump when the integer value of A is 0; the two opcodes are one
    // instruction, each with its own dispatch.
#define OVM_JUMP_IF_ZERO(op)                                   \
  vmcase(op) {                                                 \
    ip = vars.Int(Load2(ip + 1)) == 0 ? code + ip[3] : ip + 4; \
    vmbreak(op);                                               \
  }
    OVM_JUMP_IF_ZERO(OP_JUMPZ)
    OVM_JUMP_IF_ZERO(OP_JUMPZ2)
#undef OVM_JUMP_IF_ZERO
    vmcase(OP_JUMP_IF_GRT) {
      ip = vars.Single(Load2(ip + 1)) > vars.Single(Load2(ip + 3)) ? code + ip[5] : ip + 6;
      vmbreak(OP_JUMP_IF_GRT);
    }
    vmcase(OP_JUMP_IF_LOW) {
      ip = vars.Single(Load2(ip + 1)) < vars.Single(Load2(ip + 3)) ? code + ip[5] : ip + 6;
      vmbreak(OP_JUMP_IF_LOW);
    }
    // B occupies its two words but takes no part in the test.
    vmcase(OP_JUMP_IF_NOTNEG) {
      ip = vars.Single(Load2(ip + 1)) >= 0.0f ? code + ip[5] : ip + 6;
      vmbreak(OP_JUMP_IF_NOTNEG);
    }
    // Step S >= 0: past when C > L; S < 0: past when C < L; NaN: never.
    vmcase(OP_JUMP_IF_PAST) {
      const float s = vars.Single(Load2(ip + 1));
      const float c = vars.Single(Load2(ip + 3));
      const float l = vars.Single(Load2(ip + 5));
      const bool past = (s >= 0.0f && c > l) || (s < 0.0f && c < l);
      ip = past ? code + ip[7] : ip + 8;
      vmbreak(OP_JUMP_IF_PAST);
    }
    // v = integer value; 0 <= v < n jumps to target v, else continue after
    // the n targets.
    vmcase(OP_ON_JUMP) {
      const int32_t v = vars.Int(Load2(ip + 1));
      const int32_t n = ip[3];
      ip = (v >= 0 && v < n) ? code + ip[4 + v] : ip + 4 + (n > 0 ? n : 0);
      vmbreak(OP_ON_JUMP);
    }

    // Counting loop, step +1. Integer counter: v = counter + 1 (wrapping);
    // v > limit ends the loop with the counter unchanged, otherwise store v
    // and jump to target. Float counter: f = counter + 1.0 in single
    // precision, the same test (a NaN counter or limit is never past it, so
    // that loop goes on), and the loop goes on at target + 1. The jump back
    // is where the trace layer joins in (OVM_LOOP_BACK).
    vmcase(OP_NEXT) {
      const Words2 counter = Load2(ip + 1);
      if (counter.isInt()) [[likely]] {
        int32_t* const c = &ints[counter.index()];
        const int32_t v = WrapAdd(*c, 1);
        const int32_t limit = vars.Int(Load2(ip + 3));
        if (v <= limit) [[likely]] {
          *c = v;
          OVM_LOOP_BACK(0);
        }
      } else {
        float* const c = &floats[counter.index()];
        const float f = *c + 1.0f;
        if (!(f > vars.Single(Load2(ip + 3)))) [[likely]] {
          *c = f;
          OVM_LOOP_BACK(1);
        }
      }
      ip += 6;  // past the limit: the loop ends
      vmbreak(OP_NEXT);
    }

    // ---- stack, sub-routines and calls -------------------------------------
    // The stack lives in the record throughout: nothing of it is cached, so
    // its operations need no write-back.

    vmcase(OP_PUSH) {
      const Words2 v = Load2(ip + 1);
      PushVariable(program, v.tag(), v.index());
      ip += 3;
      vmbreak(OP_PUSH);
    }
    vmcase(OP_POP_INT) {
      vars.StoreInt(Load2(ip + 1), PopInt(program));
      ip += 3;
      vmbreak(OP_POP_INT);
    }
    vmcase(OP_POP_FLOAT) {
      vars.StoreFloat(Load2(ip + 1), VM_Stack_Pop_Float(program));
      ip += 3;
      vmbreak(OP_POP_FLOAT);
    }

    // A call whose return position cannot be pushed hands back at the call
    // with the stack unchanged, so that its return can never go astray.
    vmcase(OP_GOSUB) {
      if (program->stackCount >= program->stackCapacity) goto vm_handback;
      PushItem(program, VM_ITEM_ADDRESS, static_cast<int32_t>(ip + 2 - code));
      ip = code + ip[1];
      vmbreak(OP_GOSUB);
    }
    // A return without a usable return position on top (no address item,
    // or one outside the code) hands back at the return, stack unchanged.
    vmcase(OP_RETURN) {
      if (VM_Stack_Top_Kind(program) != VM_ITEM_ADDRESS) goto vm_handback;
      const int32_t ret = program->stackItems[program->stackCount - 1].value;
      if (static_cast<uint32_t>(ret) >= static_cast<uint32_t>(CodeWords(program))) goto vm_handback;
      --program->stackCount;
      ip = code + ret;
      vmbreak(OP_RETURN);
    }

    // Operands: nArgs, nResults, nArgs variables, target. Pushes the return
    // position, nResults (both as address items) and the arguments, first
    // to last, then jumps. Without room for all of them it hands back.
    vmcase(OP_CALL) {
      const Words2 counts = Load2(ip + 1);
      const int32_t nArgs = counts.lo() > 0 ? counts.lo() : 0;
      const int32_t count = program->stackCount;
      // room in 64 bits: nArgs comes from the code and may be near 2^31
      if (int64_t{program->stackCapacity} - count < int64_t{nArgs} + 2) goto vm_handback;
      const int32_t* args = ip + 3;
      const int32_t* after = args + 2 * ptrdiff_t{nArgs} + 1;
      VM_StackItem* const top = program->stackItems + count;
      top[0] = VM_StackItem{0, VM_ITEM_ADDRESS, static_cast<int32_t>(after - code)};
      top[1] = VM_StackItem{0, VM_ITEM_ADDRESS, counts.hi()};
      PutRefs(program, top + 2, args, nArgs);
      program->stackCount = count + 2 + nArgs;
      ip = code + args[2 * ptrdiff_t{nArgs}];
      vmbreak(OP_CALL);
    }
    // Pops nResults and the return position (both address items; otherwise
    // it hands back here with the stack unchanged), pushes the nResults
    // variables that follow the opcode, first to last, and returns.
    vmcase(OP_CALL_RETURN) {
      if (VM_Stack_Top_Kind(program) != VM_ITEM_ADDRESS ||
          KindBelowTop(program, 1) != VM_ITEM_ADDRESS)
        goto vm_handback;
      const int32_t ret = program->stackItems[program->stackCount - 2].value;
      if (static_cast<uint32_t>(ret) >= static_cast<uint32_t>(CodeWords(program))) goto vm_handback;
      const int32_t n = program->stackItems[program->stackCount - 1].value;
      program->stackCount -= 2;
      PushRefs(program, ip + 1, n);
      ip = code + ret;
      vmbreak(OP_CALL_RETURN);
    }

    vmcase(OP_POP_LIST) {
      const int32_t n = ip[1];
      PopRefs(program, Tables(program), ip + 2, n);
      ip += 2 + ListWords(n);
      vmbreak(OP_POP_LIST);
    }
    vmcase(OP_PUSH_LIST) {
      const int32_t n = ip[1];
      PushRefs(program, ip + 2, n);
      ip += 2 + ListWords(n);
      vmbreak(OP_PUSH_LIST);
    }

    // Stored lists: code[list] = count, then count variable references.
    vmcase(OP_CLEAR_LIST) {
      const int32_t* list = code + ip[1];
      ClearRefs(Tables(program), list + 1, list[0]);
      ip += 2;
      vmbreak(OP_CLEAR_LIST);
    }
    vmcase(OP_SAVE_LIST) {
      const int32_t* list = code + ip[1];
      PushRefs(program, list + 1, list[0]);
      ip += 2;
      vmbreak(OP_SAVE_LIST);
    }
    vmcase(OP_RESTORE_LIST) {
      const int32_t* list = code + ip[1];
      RestoreRefs(program, Tables(program), list + 1, list[0]);
      ip += 2;
      vmbreak(OP_RESTORE_LIST);
    }

#if !OVM_COMPUTED_GOTO
    default:
      goto vm_handback;
#endif
  }

  // The two exits: the only points where the call's cached state (the
  // position and the budget left) and its last state are written back to
  // the record.
vm_handback:
  program->executedCycles -= remaining;
  program->lastState = VM_STATE_HANDBACK;
  return static_cast<int32_t>(ip - code);
vm_stop:
  program->executedCycles -= remaining;
  program->lastState = VM_STATE_BUDGET;
  return static_cast<int32_t>(ip - code);
}

}  // namespace
}  // namespace ovm

// The traced loop; it goes on in the plain loop where it would first build
// a trace if the level masks traces off (ORVANE_CPU=notrace or plain).
// Without a record it returns pc.
extern "C" OV_VM_API int32_t VM_Execute(VM_Program* program, int32_t pc, int32_t budget) {
  if (budget < 1) [[unlikely]] {
    if (program != nullptr) {
      program->executedCycles = 0;
      program->lastState = VM_STATE_BUDGET;
    }
    return pc;
  }
  return ovm::Run<true>(program, pc, budget);
}

namespace ovm {

void FillDispatchTables() {
  static const bool filled = (Run<true>(nullptr, 0, 0), Run<false>(nullptr, 0, 0), true);
  static_cast<void>(filled);
}

}  // namespace ovm
