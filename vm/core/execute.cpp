// VM_Execute: the interpreter loop. One case per opcode of the core list;
// the position (ip), the budget and both variable tables live in locals for
// the whole call. Each case reads its operand words in one forward pass and
// leaves ip at the next instruction or at its jump target.
//
// Cached state: nothing here caches the stack, so the stack operations may
// run freely; the record's lastState and executedCycles are written back only
// at the two exits (vm_handback, vm_stop).
#include <cstdint>
#include <cstring>

#include "orvane/ov_vm.h"
#include "vm/core/dispatch.h"
#include "vm/core/program.h"
#include "vm/core/values.h"

namespace ovm {
namespace {

// The variable tables; a reference is a pointer to its tag word, followed
// by its index word.
struct Vars {
  int32_t* ints;
  float* floats;

  // Integer value: the integer, or the float truncated.
  int32_t Int(const int32_t* ref) const {
    return ref[0] == VM_TAG_INT ? ints[ref[1]] : TruncToInt(floats[ref[1]]);
  }
  // Float value at double precision (an integer enters exactly).
  double Double(const int32_t* ref) const {
    return ref[0] == VM_TAG_INT ? static_cast<double>(ints[ref[1]])
                                : static_cast<double>(floats[ref[1]]);
  }
  // Float value at single precision (an integer is rounded to nearest).
  float Single(const int32_t* ref) const {
    return ref[0] == VM_TAG_INT ? static_cast<float>(ints[ref[1]]) : floats[ref[1]];
  }
  void StoreInt(const int32_t* ref, int32_t v) const {
    if (ref[0] == VM_TAG_INT)
      ints[ref[1]] = v;
    else
      floats[ref[1]] = static_cast<float>(v);
  }
  void StoreFloat(const int32_t* ref, float f) const {
    if (ref[0] == VM_TAG_INT)
      ints[ref[1]] = TruncToInt(f);
    else
      floats[ref[1]] = f;
  }
};

// Words taken by a count-prefixed list of n variable references.
inline int32_t ListWords(int32_t n) { return n > 0 ? 2 * n : 0; }

}  // namespace
}  // namespace ovm

// g++ merges the identical dispatch tails of the cases into one shared
// indirect jump, which the branch predictor cannot learn; keep them apart.
#if defined(__GNUC__) && !defined(__clang__)
#define OVM_KEEP_DISPATCH_TAILS __attribute__((optimize("no-crossjumping")))
#else
#define OVM_KEEP_DISPATCH_TAILS
#endif

extern "C" OV_VM_API OVM_KEEP_DISPATCH_TAILS int32_t VM_Execute(VM_Program* program, int32_t pc, int32_t budget) {
  using namespace ovm;
  if (program == nullptr) return pc;
  program->lastState = VM_STATE_BUDGET;
  if (budget < 1) {
    program->executedCycles = 0;
    return pc;
  }

  const int32_t* const code = program->code;
  const Vars vars{program->ints, program->floats};
  const int32_t codeWords = CodeWords(program);
  const int32_t* ip = code + pc;
  int32_t remaining = budget;

#if OVM_COMPUTED_GOTO
  // Filled on the first call: every gap of the opcode span hands back.
  static void* dispatch_table[kOpcodeSpan + 1];
  if (dispatch_table[0] == nullptr) {
    for (void*& slot : dispatch_table) slot = &&vm_handback;
#define OVM_TABLE_ENTRY(name, code, operands, budget) \
  dispatch_table[(code) - kFirstOpcode] = &&L_##name;
    OV_VM_OPCODES(OVM_TABLE_ENTRY)
#undef OVM_TABLE_ENTRY
  }
#endif

  vmdispatch {
    // ---- moves and typed arithmetic (free) --------------------------------

    vmcase(OP_MOVE) {
      const int32_t* dst = ip + 1;
      const int32_t* src = ip + 3;
      if (src[0] == VM_TAG_INT) {
        vars.StoreInt(dst, vars.ints[src[1]]);
      } else if (src[0] == VM_TAG_FLOAT) {
        if (dst[0] == VM_TAG_INT)
          vars.ints[dst[1]] = TruncToInt(vars.floats[src[1]]);
        else  // all 32 bits, NaN payloads included
          std::memcpy(&vars.floats[dst[1]], &vars.floats[src[1]], sizeof(float));
      } else {
        goto vm_handback;  // a host-managed value: the host moves it
      }
      ip += 5;
      vmbreak(OP_MOVE);
    }

    // Integer destination: a op b on the truncated operands, wrapping.
    // Float destination: a op b at double precision, rounded once to single.
#define OVM_TYPED_ARITH(op, int_expr, float_expr)          \
  vmcase(op) {                                             \
    const int32_t* dst = ip + 1;                           \
    if (dst[0] == VM_TAG_INT) {                            \
      const int32_t a = vars.Int(ip + 3);                  \
      const int32_t b = vars.Int(ip + 5);                  \
      vars.ints[dst[1]] = (int_expr);                      \
    } else {                                               \
      const double a = vars.Double(ip + 3);                \
      const double b = vars.Double(ip + 5);                \
      vars.floats[dst[1]] = static_cast<float>(float_expr); \
    }                                                      \
    ip += 7;                                               \
    vmbreak(op);                                           \
  }
    OVM_TYPED_ARITH(OP_ADD, WrapAdd(a, b), a + b)
    OVM_TYPED_ARITH(OP_SUB, WrapSub(a, b), a - b)
    OVM_TYPED_ARITH(OP_MUL, WrapMul(a, b), a * b)
    // Division by zero (of either sign) gives 0 or 0.0.
    OVM_TYPED_ARITH(OP_DIV, WrapDiv(a, b), b == 0.0 ? 0.0 : a / b)
#undef OVM_TYPED_ARITH

    // integer[d] = integer[a] op integer[b]; operands are bare indices.
#define OVM_INT_ARITH(op, fn)                                  \
  vmcase(op) {                                                 \
    vars.ints[ip[3]] = fn(vars.ints[ip[1]], vars.ints[ip[2]]); \
    ip += 4;                                                   \
    vmbreak(op);                                               \
  }
    OVM_INT_ARITH(OP_ADD_INT, WrapAdd)
    OVM_INT_ARITH(OP_SUB_INT, WrapSub)
    OVM_INT_ARITH(OP_MUL_INT, WrapMul)
    OVM_INT_ARITH(OP_DIV_INT, WrapDiv)
#undef OVM_INT_ARITH

    // Integer: jump when 0. Float: jump when exactly 0.0 (either sign).
    vmcase(OP_IFNOT) {
      const bool zero = ip[1] == VM_TAG_INT ? vars.ints[ip[2]] == 0 : vars.floats[ip[2]] == 0.0f;
      ip = zero ? code + ip[3] : ip + 4;
      vmbreak(OP_IFNOT);
    }

    // ---- increment, decrement, logic and comparisons ---------------------

    vmcase(OP_INC) {
      if (ip[1] == VM_TAG_INT)
        vars.ints[ip[2]] = WrapAdd(vars.ints[ip[2]], 1);
      else
        vars.floats[ip[2]] += 1.0f;
      ip += 3;
      vmbreak(OP_INC);
    }
    vmcase(OP_DEC) {
      if (ip[1] == VM_TAG_INT)
        vars.ints[ip[2]] = WrapSub(vars.ints[ip[2]], 1);
      else
        vars.floats[ip[2]] -= 1.0f;
      ip += 3;
      vmbreak(OP_DEC);
    }

    // dst = A op B, with A and B read as `read` gives them (the integer or
    // the single-precision value); the result is stored as an integer.
#define OVM_INT_RESULT(op, read, expr)  \
  vmcase(op) {                          \
    const auto a = vars.read(ip + 3);   \
    const auto b = vars.read(ip + 5);   \
    vars.StoreInt(ip + 1, (expr));      \
    ip += 7;                            \
    vmbreak(op);                        \
  }
    OVM_INT_RESULT(OP_AND, Int, a & b)
    OVM_INT_RESULT(OP_OR, Int, a | b)
    OVM_INT_RESULT(OP_XOR, Int, a ^ b)
    // comparisons at single precision: 1 when the relation holds, else 0
    OVM_INT_RESULT(OP_CMP_EQUAL, Single, a == b ? 1 : 0)
    OVM_INT_RESULT(OP_CMP_NOTEQUAL, Single, a != b ? 1 : 0)
    OVM_INT_RESULT(OP_CMP_LOW, Single, a < b ? 1 : 0)
    OVM_INT_RESULT(OP_CMP_GRT, Single, a > b ? 1 : 0)
    OVM_INT_RESULT(OP_CMP_LOWE, Single, a <= b ? 1 : 0)
    OVM_INT_RESULT(OP_CMP_GRTE, Single, a >= b ? 1 : 0)
#undef OVM_INT_RESULT

    // dst = 1 when the integer value of A is 0, else 0.
    vmcase(OP_NOT) {
      vars.StoreInt(ip + 1, vars.Int(ip + 3) == 0 ? 1 : 0);
      ip += 5;
      vmbreak(OP_NOT);
    }

    // ---- jumps -----------------------------------------------------------

    vmcase(OP_GOTO) {
      ip = code + ip[1];
      vmbreak(OP_GOTO);
    }
    vmcase(OP_JUMPZ) {
      ip = vars.Int(ip + 1) == 0 ? code + ip[3] : ip + 4;
      vmbreak(OP_JUMPZ);
    }
    vmcase(OP_JUMPZ2) {
      ip = vars.Int(ip + 1) == 0 ? code + ip[3] : ip + 4;
      vmbreak(OP_JUMPZ2);
    }
    vmcase(OP_JUMP_IF_GRT) {
      ip = vars.Single(ip + 1) > vars.Single(ip + 3) ? code + ip[5] : ip + 6;
      vmbreak(OP_JUMP_IF_GRT);
    }
    vmcase(OP_JUMP_IF_LOW) {
      ip = vars.Single(ip + 1) < vars.Single(ip + 3) ? code + ip[5] : ip + 6;
      vmbreak(OP_JUMP_IF_LOW);
    }
    // B occupies its two words but takes no part in the test.
    vmcase(OP_JUMP_IF_NOTNEG) {
      ip = vars.Single(ip + 1) >= 0.0f ? code + ip[5] : ip + 6;
      vmbreak(OP_JUMP_IF_NOTNEG);
    }
    // Step S >= 0: past when C > L; S < 0: past when C < L; NaN: never.
    vmcase(OP_JUMP_IF_PAST) {
      const float s = vars.Single(ip + 1);
      const float c = vars.Single(ip + 3);
      const float l = vars.Single(ip + 5);
      const bool past = (s >= 0.0f && c > l) || (s < 0.0f && c < l);
      ip = past ? code + ip[7] : ip + 8;
      vmbreak(OP_JUMP_IF_PAST);
    }
    // v = integer value; 0 <= v < n jumps to target v, else continue after
    // the n targets.
    vmcase(OP_ON_JUMP) {
      const int32_t v = vars.Int(ip + 1);
      const int32_t n = ip[3];
      ip = (v >= 0 && v < n) ? code + ip[4 + v] : ip + 4 + (n > 0 ? n : 0);
      vmbreak(OP_ON_JUMP);
    }

    // Counting loop, step +1. Integer counter: v = counter + 1 (wrapping);
    // v > limit ends the loop with the counter unchanged, otherwise store v
    // and jump to target. Float counter: f = counter + 1.0 in single
    // precision, same test, and the loop goes on at target + 1.
    vmcase(OP_NEXT) {
      if (ip[1] == VM_TAG_INT) {
        const int32_t v = WrapAdd(vars.ints[ip[2]], 1);
        const int32_t limit = vars.Int(ip + 3);
        if (v > limit) {
          ip += 6;
        } else {
          vars.ints[ip[2]] = v;
          ip = code + ip[5];
        }
      } else {
        const float f = vars.floats[ip[2]] + 1.0f;
        const float limit = vars.Single(ip + 3);
        if (f > limit) {
          ip += 6;
        } else {
          vars.floats[ip[2]] = f;
          ip = code + ip[5] + 1;
        }
      }
      vmbreak(OP_NEXT);
    }

    // ---- stack, sub-routines and calls -------------------------------------

    vmcase(OP_PUSH) {
      PushVariable(program, ip[1], ip[2]);
      ip += 3;
      vmbreak(OP_PUSH);
    }
    vmcase(OP_POP_INT) {
      vars.StoreInt(ip + 1, PopInt(program));
      ip += 3;
      vmbreak(OP_POP_INT);
    }
    vmcase(OP_POP_FLOAT) {
      vars.StoreFloat(ip + 1, VM_Stack_Pop_Float(program));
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
      if (ret < 0 || ret >= codeWords) goto vm_handback;
      --program->stackCount;
      ip = code + ret;
      vmbreak(OP_RETURN);
    }

    // Operands: nArgs, nResults, nArgs variables, target. Pushes the return
    // position, nResults (both as address items) and the arguments, first
    // to last, then jumps. Without room for all of them it hands back.
    vmcase(OP_CALL) {
      const int32_t nArgs = ip[1] > 0 ? ip[1] : 0;
      const int32_t* args = ip + 3;
      const int32_t* after = args + 2 * nArgs + 1;
      if (program->stackCapacity - program->stackCount < 2 + nArgs) goto vm_handback;
      PushItem(program, VM_ITEM_ADDRESS, static_cast<int32_t>(after - code));
      PushItem(program, VM_ITEM_ADDRESS, ip[2]);
      for (int32_t k = 0; k < nArgs; ++k) PushVariable(program, args[2 * k], args[2 * k + 1]);
      ip = code + args[2 * nArgs];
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
      if (ret < 0 || ret >= codeWords) goto vm_handback;
      const int32_t n = program->stackItems[program->stackCount - 1].value;
      program->stackCount -= 2;
      for (int32_t k = 0; k < n; ++k) PushVariable(program, ip[1 + 2 * k], ip[2 + 2 * k]);
      ip = code + ret;
      vmbreak(OP_CALL_RETURN);
    }

    // Pops into each listed variable, first to last, by the kind on top:
    // an integer or float item into an integer or float variable (converted
    // as needed); a host-managed entry takes a placeholder; anything else
    // pops nothing.
    vmcase(OP_POP_LIST) {
      const int32_t n = ip[1];
      const int32_t* ref = ip + 2;
      for (int32_t k = 0; k < n; ++k, ref += 2) {
        const int32_t kind = VM_Stack_Top_Kind(program);
        if (ref[0] == VM_TAG_INT) {
          if (kind == VM_ITEM_INT || kind == VM_ITEM_FLOAT) vars.ints[ref[1]] = PopValue(program);
        } else if (ref[0] == VM_TAG_FLOAT) {
          if (kind == VM_ITEM_INT)
            vars.floats[ref[1]] = static_cast<float>(PopValue(program));
          else if (kind == VM_ITEM_FLOAT)
            vars.floats[ref[1]] = VM_Stack_Pop_Float(program);
        } else {
          PopPlaceholder(program);
        }
      }
      ip += 2 + ListWords(n);
      vmbreak(OP_POP_LIST);
    }
    vmcase(OP_PUSH_LIST) {
      const int32_t n = ip[1];
      const int32_t* ref = ip + 2;
      for (int32_t k = 0; k < n; ++k, ref += 2) PushVariable(program, ref[0], ref[1]);
      ip += 2 + ListWords(n);
      vmbreak(OP_PUSH_LIST);
    }

    // Stored lists: code[list] = count, then count variable references.
    vmcase(OP_CLEAR_LIST) {
      const int32_t* list = code + ip[1];
      const int32_t n = list[0];
      for (int32_t k = 0; k < n; ++k) {
        const int32_t* ref = list + 1 + 2 * k;
        if (ref[0] == VM_TAG_INT)
          vars.ints[ref[1]] = 0;
        else if (ref[0] == VM_TAG_FLOAT)
          vars.floats[ref[1]] = 0.0f;
      }
      ip += 2;
      vmbreak(OP_CLEAR_LIST);
    }
    vmcase(OP_SAVE_LIST) {
      const int32_t* list = code + ip[1];
      const int32_t n = list[0];
      for (int32_t k = 0; k < n; ++k) PushVariable(program, list[1 + 2 * k], list[2 + 2 * k]);
      ip += 2;
      vmbreak(OP_SAVE_LIST);
    }
    // The inverse of OP_SAVE_LIST: last entry first; a host-managed entry
    // takes back its placeholder.
    vmcase(OP_RESTORE_LIST) {
      const int32_t* list = code + ip[1];
      const int32_t n = list[0];
      for (int32_t k = n - 1; k >= 0; --k) {
        const int32_t* ref = list + 1 + 2 * k;
        if (ref[0] == VM_TAG_INT)
          vars.ints[ref[1]] = PopInt(program);
        else if (ref[0] == VM_TAG_FLOAT)
          vars.floats[ref[1]] = VM_Stack_Pop_Float(program);
        else
          PopPlaceholder(program);
      }
      ip += 2;
      vmbreak(OP_RESTORE_LIST);
    }

#if !OVM_COMPUTED_GOTO
    default:
      goto vm_handback;
#endif
  }

vm_handback:
  program->lastState = VM_STATE_HANDBACK;
vm_stop:
  program->executedCycles = budget - remaining;
  return static_cast<int32_t>(ip - code);
}
