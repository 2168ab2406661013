// The trace builder and its micro-op executor (trace.h holds the invariants
// both rely on).
#include "vm/core/trace.h"

#include <cstring>

#include "orvane/ov_vm.h"
#include "vm/core/dispatch.h"
#include "vm/core/values.h"

namespace ovm {
namespace {

// A variable reference of the code: tag word, index word.
struct Ref {
  int32_t tag;
  int32_t index;
  bool isInt() const { return tag == VM_TAG_INT; }
};

constexpr bool IsJump(UopKind k) {
  return k == UopKind::IfNotI || k == UopKind::IfNotF || k == UopKind::JumpZI ||
         k == UopKind::JumpGtF || k == UopKind::JumpLtF || k == UopKind::JumpNotNegF ||
         k == UopKind::Goto;
}

// Decodes one body into `t`. Every helper that cannot go on clears ok_, and
// the build fails at the end; slot numbers handed out after that are 0, so
// nothing is written out of bounds meanwhile.
class Builder {
 public:
  Builder(Trace& t, const int32_t* code, const TraceVars& vars) : t_(t), code_(code), vars_(vars) {
    t_.next = -1;
    t_.threaded = false;
    t_.uopCount = 0;
    t_.counter = t_.intAcc[0] = t_.intAcc[1] = t_.floatAcc[0] = t_.floatAcc[1] = -1;
    t_.intCount = t_.floatCount = t_.doubleCount = 0;
  }

  bool Build(int32_t next, int32_t dest) {
    if (dest < 0 || dest > next || next - dest > kTraceWords) return false;
    // start[k]: the first micro-op of the instruction at dest + k, -1 inside one
    int16_t start[kTraceWords + 1];
    std::memset(start, 0xff, sizeof(start));
    int32_t pos = dest;
    while (ok_ && pos < next) {
      start[pos - dest] = static_cast<int16_t>(t_.uopCount);
      pos = Instruction(pos, next);
    }
    if (!ok_ || pos != next) return false;
    start[next - dest] = static_cast<int16_t>(t_.uopCount);
    Next(next, dest);
    if (!ok_) return false;
    Registers();
    // The jumps: to the micro-op of an instruction of the body, or out.
    const int32_t bodyUops = t_.uopCount;
    for (int32_t k = 0; ok_ && k < bodyUops; ++k) {
      Uop& u = t_.uops[k];
      if (!IsJump(u.kind)) continue;
      const int32_t to = u.to;
      if (to >= dest && to <= next && start[to - dest] >= 0) {
        u.jump = moved_[start[to - dest]];
      } else {
        u.jump = t_.uopCount;
        Emit(UopKind::Exit, 0, 0, 0, to, to);
      }
    }
    if (!ok_) return false;
    t_.next = next;
    return true;
  }

 private:
  // d = d op b (the four operations) and the increments into a slot of
  // `table`: the forms an accumulator register takes.
  static bool IsAcc(const Uop& u, UopTable table) {
    const bool inTable = kUopTables[static_cast<uint8_t>(u.kind)].d == table;
    switch (u.kind) {
#define OVM_ACC_CASE(op, int_op, int_fn, float_fn, stem) \
  case UopKind::stem##I:                                 \
  case UopKind::stem##F:
      OVM_ARITHMETIC(OVM_ACC_CASE)
      return inTable && u.a == u.d;
      case UopKind::IncI:
      case UopKind::DecI:
      case UopKind::IncF:
      case UopKind::DecF:
        return inTable;
      default:
        return false;
    }
  }
  static UopKind AccForm(UopKind k) {
    switch (k) {
#define OVM_ACC_FORM(op, int_op, int_fn, float_fn, stem) \
  case UopKind::stem##I:                                 \
    return UopKind::stem##IA;                            \
  case UopKind::stem##F:                                 \
    return UopKind::stem##FA;
      OVM_ARITHMETIC(OVM_ACC_FORM)
      case UopKind::IncI:
        return UopKind::IncIA;
      case UopKind::DecI:
        return UopKind::DecIA;
      case UopKind::IncF:
        return UopKind::IncFA;
      default:
        return UopKind::DecFA;
    }
  }
#undef OVM_ACC_CASE
#undef OVM_ACC_FORM

  // The variable slot of a table with the most accumulator forms (not the
  // counter, nor `taken`), -1 for none.
  static int32_t Vote(const int32_t* votes, const int32_t* var, int32_t count, int32_t counter,
                      int32_t taken) {
    int32_t best = -1;
    for (int32_t k = 0; k < count; ++k)
      if (var[k] >= 0 && k != counter && k != taken && votes[k] > 0 &&
          (best < 0 || votes[k] > votes[best]))
        best = k;
    return best;
  }
  // Both accumulators of a table: the two slots with the most votes.
  static void Elect(int32_t* acc, const int32_t* votes, const int32_t* var, int32_t count,
                    int32_t counter) {
    acc[0] = Vote(votes, var, count, counter, -1);
    acc[1] = acc[0] < 0 ? -1 : Vote(votes, var, count, counter, acc[0]);
  }
  // Which accumulator (0: A, 1: B) holds the slot, -1 for none.
  static int32_t Which(const int32_t* acc, uint8_t slot) {
    return slot == acc[0] ? 0 : slot == acc[1] ? 1 : -1;
  }
  // Accumulator A's kind k as accumulator `which`'s.
  static UopKind Of(UopKind k, int32_t which) {
    return static_cast<UopKind>(static_cast<int>(k) + which * kAccumulatorSpan);
  }

  // Picks the held slots and rewrites the micro-ops for them: accumulator
  // forms become register forms; a general write of a held slot is
  // followed by its Fill. moved_[k] is micro-op k's new number.
  void Registers() {
    const Uop& next = t_.uops[t_.uopCount - 1];
    const bool floatLoop = next.kind == UopKind::NextF;
    t_.floatCounter = floatLoop;
    t_.counter = next.a;
    t_.limit = next.b;
    int32_t intVotes[kTraceSlots] = {}, floatVotes[kTraceSlots] = {};
    for (int32_t k = 0; k < t_.uopCount; ++k) {
      const Uop& u = t_.uops[k];
      if (IsAcc(u, UopTable::Int)) ++intVotes[u.d];
      if (IsAcc(u, UopTable::Float)) ++floatVotes[u.d];
    }
    const int32_t intCounter = floatLoop ? -1 : t_.counter;
    const int32_t floatCounter = floatLoop ? t_.counter : -1;
    Elect(t_.intAcc, intVotes, t_.intVar, t_.intCount, intCounter);
    Elect(t_.floatAcc, floatVotes, t_.floatVar, t_.floatCount, floatCounter);

    Uop out[kTraceUops];
    int32_t n = 0;
    const auto put = [&](const Uop& u) {
      if (n == kTraceUops)
        ok_ = false;
      else
        out[n++] = u;
    };
    const auto fill = [&](UopKind k, uint8_t slot) {
      put(Uop{nullptr, k, slot, slot, slot, 0, 0, 0});
    };
    for (int32_t k = 0; k < t_.uopCount; ++k) {
      moved_[k] = static_cast<int16_t>(n);
      Uop u = t_.uops[k];
      const int32_t intWhich = Which(t_.intAcc, u.d), floatWhich = Which(t_.floatAcc, u.d);
      if (IsAcc(u, UopTable::Int) && intWhich >= 0)
        u.kind = Of(AccForm(u.kind), intWhich);
      else if (IsAcc(u, UopTable::Float) && floatWhich >= 0)
        u.kind = Of(AccForm(u.kind), floatWhich);
      put(u);
      const UopTable writes = kUopTables[static_cast<uint8_t>(u.kind)].d;
      if (writes == UopTable::Int) {
        if (intWhich >= 0) fill(Of(UopKind::FillIA, intWhich), u.d);
        if (u.d == intCounter) fill(UopKind::FillIC, u.d);
      } else if (writes == UopTable::Float) {
        if (floatWhich >= 0) fill(Of(UopKind::FillFA, floatWhich), u.d);
        if (u.d == floatCounter) fill(UopKind::FillFC, u.d);
      }
    }
    if (!ok_) return;
    std::memcpy(t_.uops, out, sizeof(Uop) * static_cast<size_t>(n));
    t_.uopCount = n;
    t_.held = Quiet(intCounter, floatCounter);
  }

  // True when no micro-op but the register forms and the OP_NEXT touches a
  // held slot, the register forms read none but their own, and nothing
  // writes the limit: then the registers need no slot until the trace
  // leaves, and the limit can wait in a register too.
  bool Quiet(int32_t intCounter, int32_t floatCounter) const {
    const auto held = [&](UopTable table, uint8_t slot) {
      if (table == UopTable::Int) return Which(t_.intAcc, slot) >= 0 || slot == intCounter;
      if (table == UopTable::Float) return Which(t_.floatAcc, slot) >= 0 || slot == floatCounter;
      return false;
    };
    const Uop& next = t_.uops[t_.uopCount - 1];
    const UopTable limitTable = kUopTables[static_cast<uint8_t>(next.kind)].b;
    if (held(limitTable, next.b)) return false;
    for (int32_t k = 0; k + 1 < t_.uopCount; ++k) {
      const Uop& u = t_.uops[k];
      const UopTables& tables = kUopTables[static_cast<uint8_t>(u.kind)];
      if (held(tables.d, u.d) || held(tables.a, u.a) || held(tables.b, u.b)) return false;
      if (tables.d == limitTable && u.d == next.b) return false;
    }
    return true;
  }

  // Decodes the instruction at pos, which must end by `end`; the position
  // after it.
  int32_t Instruction(int32_t pos, int32_t end) {
    const int32_t* w = code_ + pos;
    const auto fits = [&](int32_t words) {
      if (pos + words > end) ok_ = false;
      return ok_;
    };
    const auto ref = [&](int32_t k) { return Ref{w[k], w[k + 1]}; };
    switch (w[0]) {
      case OP_MOVE: {
        if (!fits(5)) return pos;
        const Ref dst = ref(1), src = ref(3);
        if (src.isInt()) {
          if (dst.isInt())
            Emit(UopKind::MoveI, IntVar(src), 0, IntVar(dst));
          else
            Emit(UopKind::IntToFloat, IntVar(src), 0, FloatVar(dst));
        } else if (src.tag == VM_TAG_FLOAT) {
          if (dst.isInt())
            Emit(UopKind::FloatToInt, FloatVar(src), 0, IntVar(dst));
          else
            Emit(UopKind::MoveF, FloatVar(src), 0, FloatVar(dst));
        } else {
          ok_ = false;  // a host-managed value: the plain loop hands it back
        }
        return pos + 5;
      }
#define OVM_TRACE_ARITH(op, int_op, int_fn, float_fn, stem)                                \
  case op:                                                                                 \
    if (fits(7))                                                                           \
      Typed(UopKind::stem##I, UopKind::stem##F, UopKind::stem##D, ref(1), ref(3), ref(5)); \
    return pos + 7;                                                                        \
  case int_op:                                                                             \
    if (fits(4)) Emit(UopKind::stem##I, IntVar(w[1]), IntVar(w[2]), IntVar(w[3]));         \
    return pos + 4;
        OVM_ARITHMETIC(OVM_TRACE_ARITH)
#undef OVM_TRACE_ARITH
      case OP_INC:
      case OP_DEC: {
        if (!fits(3)) return pos;
        const Ref v = ref(1);
        const bool inc = w[0] == OP_INC;
        if (v.isInt())
          Emit(inc ? UopKind::IncI : UopKind::DecI, 0, 0, IntVar(v));
        else
          Emit(inc ? UopKind::IncF : UopKind::DecF, 0, 0, FloatVar(v));
        Emit(UopKind::Count, 0, 0, 0, pos + 3);
        return pos + 3;
      }
// dst = A op B with A and B read by `operand`, an integer result; counted.
#define OVM_TRACE_INT_RESULT(op, operand, kind)               \
  case op:                                                    \
    if (fits(7)) {                                            \
      const uint8_t a = operand(ref(3)), b = operand(ref(5)); \
      IntResult(UopKind::kind, a, b, ref(1));                 \
      Emit(UopKind::Count, 0, 0, 0, pos + 7);                 \
    }                                                         \
    return pos + 7;
#define OVM_TRACE_LOGIC(op, oper, stem) OVM_TRACE_INT_RESULT(op, IntOperand, stem##I)
// A comparison into an integer variable takes its operands as they are and
// counts itself; into a float one it goes through a temporary.
#define OVM_TRACE_COMPARISON(op, oper, stem)                                             \
  case op:                                                                               \
    if (!fits(7)) return pos;                                                            \
    if (ref(1).isInt()) {                                                                \
      const Ref a = ref(3), b = ref(5);                                                  \
      const UopKind k = a.isInt() ? (b.isInt() ? UopKind::stem##II : UopKind::stem##IF)  \
                                  : (b.isInt() ? UopKind::stem##FI : UopKind::stem##FF); \
      const uint8_t x = a.isInt() ? IntVar(a) : FloatVar(a);                             \
      const uint8_t y = b.isInt() ? IntVar(b) : FloatVar(b);                             \
      Emit(k, x, y, IntVar(ref(1)), pos + 7);                                            \
    } else {                                                                             \
      const uint8_t a = SingleOperand(ref(3)), b = SingleOperand(ref(5));                \
      IntResult(UopKind::stem##F, a, b, ref(1));                                         \
      Emit(UopKind::Count, 0, 0, 0, pos + 7);                                            \
    }                                                                                    \
    return pos + 7;
        OVM_LOGIC(OVM_TRACE_LOGIC)
        OVM_COMPARISONS(OVM_TRACE_COMPARISON)
#undef OVM_TRACE_LOGIC
#undef OVM_TRACE_COMPARISON
#undef OVM_TRACE_INT_RESULT
      case OP_NOT:
        if (fits(5)) {
          IntResult(UopKind::NotI, IntOperand(ref(3)), 0, ref(1));
          Emit(UopKind::Count, 0, 0, 0, pos + 5);
        }
        return pos + 5;
      case OP_IFNOT:
        if (fits(4)) {
          const Ref v = ref(1);
          if (v.isInt())
            Emit(UopKind::IfNotI, IntVar(v), 0, 0, pos + 4, w[3]);
          else
            Emit(UopKind::IfNotF, FloatVar(v), 0, 0, pos + 4, w[3]);
        }
        return pos + 4;
      case OP_JUMPZ:
      case OP_JUMPZ2:
        if (fits(4)) Emit(UopKind::JumpZI, IntOperand(ref(1)), 0, 0, pos + 4, w[3]);
        return pos + 4;
      case OP_GOTO:
        if (fits(2)) Emit(UopKind::Goto, 0, 0, 0, pos + 2, w[1]);
        return pos + 2;
      case OP_JUMP_IF_GRT:
      case OP_JUMP_IF_LOW:
        if (fits(6)) {
          const uint8_t a = SingleOperand(ref(1)), b = SingleOperand(ref(3));
          Emit(w[0] == OP_JUMP_IF_GRT ? UopKind::JumpGtF : UopKind::JumpLtF, a, b, 0, pos + 6,
               w[5]);
        }
        return pos + 6;
      case OP_JUMP_IF_NOTNEG:  // B takes no part in the test
        if (fits(6)) Emit(UopKind::JumpNotNegF, SingleOperand(ref(1)), 0, 0, pos + 6, w[5]);
        return pos + 6;
      default:
        ok_ = false;
        return pos;
    }
  }

  // The OP_NEXT at `next` (counter, limit, target) and its limit conversion,
  // which runs every pass, as the body may change the limit.
  void Next(int32_t next, int32_t dest) {
    const int32_t* w = code_ + next;
    const Ref counter{w[1], w[2]}, limit{w[3], w[4]};
    const int32_t at = next + 6;
    if (counter.isInt()) {
      if (w[5] != dest) ok_ = false;
      const uint8_t l = IntOperand(limit);
      Emit(UopKind::NextI, IntVar(counter), l, 0, at, dest);
    } else {
      if (w[5] + 1 != dest) ok_ = false;
      const uint8_t l = SingleOperand(limit);
      Emit(UopKind::NextF, FloatVar(counter), l, 0, at, dest);
    }
    t_.uops[t_.uopCount - 1].jump = 0;
  }

  // Typed arithmetic: an integer destination takes the integer values; a
  // float one takes two floats at single precision (rounding once either
  // way, see execute.cpp) or, with an integer operand, doubles.
  void Typed(UopKind ik, UopKind fk, UopKind dk, Ref dst, Ref a, Ref b) {
    if (dst.isInt()) {
      const uint8_t x = IntOperand(a), y = IntOperand(b);
      Emit(ik, x, y, IntVar(dst));
    } else if (!a.isInt() && !b.isInt()) {
      Emit(fk, FloatVar(a), FloatVar(b), FloatVar(dst));
    } else {
      const uint8_t x = DoubleOperand(a), y = DoubleOperand(b);
      Emit(dk, x, y, FloatVar(dst));
    }
  }

  // An integer result into dst: straight into an integer slot, or through
  // a temporary converted into a float slot.
  void IntResult(UopKind k, uint8_t a, uint8_t b, Ref dst) {
    if (dst.isInt()) {
      Emit(k, a, b, IntVar(dst));
      return;
    }
    const uint8_t tmp = Slot(t_.intVar, t_.intCount, -1);
    Emit(k, a, b, tmp);
    Emit(UopKind::IntToFloat, tmp, 0, FloatVar(dst));
  }

  // The integer value of an operand in an integer slot (a float truncated
  // into a temporary).
  uint8_t IntOperand(Ref r) {
    if (r.isInt()) return IntVar(r);
    const uint8_t tmp = Slot(t_.intVar, t_.intCount, -1);
    Emit(UopKind::FloatToInt, FloatVar(r), 0, tmp);
    return tmp;
  }
  // The single-precision value of an operand in a float slot.
  uint8_t SingleOperand(Ref r) {
    if (!r.isInt()) return FloatVar(r);
    const uint8_t tmp = Slot(t_.floatVar, t_.floatCount, -1);
    Emit(UopKind::IntToFloat, IntVar(r), 0, tmp);
    return tmp;
  }
  // The double value of an operand in a double slot.
  uint8_t DoubleOperand(Ref r) {
    const uint8_t tmp = DoubleSlot();
    if (r.isInt())
      Emit(UopKind::IntToDouble, IntVar(r), 0, tmp);
    else
      Emit(UopKind::FloatToDouble, FloatVar(r), 0, tmp);
    return tmp;
  }

  uint8_t IntVar(Ref r) { return IntVar(r.index); }
  uint8_t IntVar(int32_t index) {
    if (index < 0 || index >= vars_.intCount) ok_ = false;
    return Slot(t_.intVar, t_.intCount, index);
  }
  uint8_t FloatVar(Ref r) {
    if (r.index < 0 || r.index >= vars_.floatCount) ok_ = false;
    return Slot(t_.floatVar, t_.floatCount, r.index);
  }

  // The slot of variable `index` (found or added), or a new temporary for -1.
  uint8_t Slot(int32_t* var, int32_t& count, int32_t index) {
    if (!ok_) return 0;
    if (index >= 0)
      for (int32_t k = 0; k < count; ++k)
        if (var[k] == index) return static_cast<uint8_t>(k);
    if (count == kTraceSlots) {
      ok_ = false;
      return 0;
    }
    var[count] = index;
    return static_cast<uint8_t>(count++);
  }
  uint8_t DoubleSlot() {
    if (!ok_ || t_.doubleCount == kTraceSlots) {
      ok_ = false;
      return 0;
    }
    return static_cast<uint8_t>(t_.doubleCount++);
  }

  void Emit(UopKind k, uint8_t a, uint8_t b, uint8_t d, int32_t at = 0, int32_t to = 0) {
    if (!ok_) return;
    if (t_.uopCount == kTraceUops) {
      ok_ = false;
      return;
    }
    t_.uops[t_.uopCount++] = Uop{nullptr, k, a, b, d, 0, at, to};
  }

  Trace& t_;
  int16_t moved_[kTraceUops];
  const int32_t* code_;
  const TraceVars& vars_;
  bool ok_ = true;
};

}  // namespace

bool BuildTrace(Trace& t, const int32_t* code, const TraceVars& vars, int32_t next, int32_t dest) {
  Builder b(t, code, vars);
  return b.Build(next, dest);
}

// The executor: one case per micro-op kind, dispatched like the execute
// loop (computed goto, or a switch). u is the current micro-op.
#if OVM_COMPUTED_GOTO
#define ucase(kind) U_##kind:
#define ugo(next)      \
  do {                 \
    u = (next);        \
    goto * u->handler; \
  } while (0)
#define udispatch ugo(u);
#else
#define ucase(kind) case UopKind::kind:
#define ugo(next) \
  {               \
    u = (next);   \
    continue;     \
  }
#define udispatch \
  for (;;) switch (u->kind)
#endif
// Takes one unit of budget; with none left the trace stops at `stop`.
#define ucount(stop)        \
  do {                      \
    if (--remaining == 0) { \
      pos = (stop);         \
      goto leave;           \
    }                       \
  } while (0)
// A conditional jump: counted or free, to u->jump when cond holds. Not
// wrapped in do-while: in the switch form ugo's continue must reach the loop.
#define ujump(cond, counted)    \
  if (cond) {                   \
    if (counted) ucount(u->to); \
    ugo(uops + u->jump);        \
  }                             \
  if (counted) ucount(u->at);   \
  ugo(u + 1)

namespace {

// kHeld: the registers and the limit live in registers only (Trace::held);
// otherwise every register form writes through to its slot.
template <bool kHeld>
TraceExit Run(Trace& t, const TraceVars& vars, int32_t remaining) {
  int32_t si[kTraceSlots];
  float sf[kTraceSlots];
  double sd[kTraceSlots];
  for (int32_t k = 0; k < t.intCount; ++k)
    if (t.intVar[k] >= 0) si[k] = vars.ints[t.intVar[k]];
  for (int32_t k = 0; k < t.floatCount; ++k)  // all 32 bits, NaN payloads included
    if (t.floatVar[k] >= 0) std::memcpy(&sf[k], &vars.floats[t.floatVar[k]], sizeof(float));

#if OVM_COMPUTED_GOTO
  static void* const labels[] = {
#define OVM_UOP_LABEL(kind, d, a, b) &&U_##kind,
      OVM_UOPS(OVM_UOP_LABEL)
#undef OVM_UOP_LABEL
  };
  if (!t.threaded) {
    for (int32_t k = 0; k < t.uopCount; ++k)
      t.uops[k].handler = labels[static_cast<uint8_t>(t.uops[k].kind)];
    t.threaded = true;
  }
#endif
  // The registers: the counter (ic or fc) and the accumulators.
  int32_t ic = 0, ia = 0, ib = 0;
  float fc = 0.0f, fa = 0.0f, fb = 0.0f;
  if (t.floatCounter)
    fc = sf[t.counter];
  else
    ic = si[t.counter];
  if (t.intAcc[0] >= 0) ia = si[t.intAcc[0]];
  if (t.intAcc[1] >= 0) ib = si[t.intAcc[1]];
  if (t.floatAcc[0] >= 0) fa = sf[t.floatAcc[0]];
  if (t.floatAcc[1] >= 0) fb = sf[t.floatAcc[1]];
  const Uop* const uops = t.uops;
  // A held limit: nothing in the trace writes it.
  [[maybe_unused]] const int32_t il = kHeld && !t.floatCounter ? si[t.limit] : 0;
  [[maybe_unused]] const float fl = kHeld && t.floatCounter ? sf[t.limit] : 0.0f;
  const Uop* u = uops;
  int32_t pos = 0;

  udispatch {
#define OVM_UOP_ARITH(op, int_op, int_fn, float_fn, stem)        \
  ucase(stem##I) {                                               \
    si[u->d] = int_fn(si[u->a], si[u->b]);                       \
    ugo(u + 1);                                                  \
  }                                                              \
  ucase(stem##F) {                                               \
    sf[u->d] = float_fn(sf[u->a], sf[u->b]);                     \
    ugo(u + 1);                                                  \
  }                                                              \
  ucase(stem##D) {                                               \
    sf[u->d] = static_cast<float>(float_fn(sd[u->a], sd[u->b])); \
    ugo(u + 1);                                                  \
  }
    OVM_ARITHMETIC(OVM_UOP_ARITH)
#undef OVM_UOP_ARITH
    // The accumulators, written through to their slots unless held.
#define OVM_UOP_ACC(op, int_op, int_fn, float_fn, stem, R, ir, fr) \
  ucase(stem##I##R) {                                              \
    ir = int_fn(ir, si[u->b]);                                     \
    if constexpr (!kHeld) si[u->d] = ir;                           \
    ugo(u + 1);                                                    \
  }                                                                \
  ucase(stem##F##R) {                                              \
    fr = float_fn(fr, sf[u->b]);                                   \
    if constexpr (!kHeld) sf[u->d] = fr;                           \
    ugo(u + 1);                                                    \
  }
#define OVM_UOP_ACC_A(op, int_op, int_fn, float_fn, stem) \
  OVM_UOP_ACC(op, int_op, int_fn, float_fn, stem, A, ia, fa)
#define OVM_UOP_ACC_B(op, int_op, int_fn, float_fn, stem) \
  OVM_UOP_ACC(op, int_op, int_fn, float_fn, stem, B, ib, fb)
    OVM_ARITHMETIC(OVM_UOP_ACC_A)
    OVM_ARITHMETIC(OVM_UOP_ACC_B)
#undef OVM_UOP_ACC_A
#undef OVM_UOP_ACC_B
#undef OVM_UOP_ACC
#define OVM_UOP_STEPS(R, ir, fr)         \
  ucase(IncI##R) {                       \
    ir = WrapAdd(ir, 1);                 \
    if constexpr (!kHeld) si[u->d] = ir; \
    ugo(u + 1);                          \
  }                                      \
  ucase(DecI##R) {                       \
    ir = WrapSub(ir, 1);                 \
    if constexpr (!kHeld) si[u->d] = ir; \
    ugo(u + 1);                          \
  }                                      \
  ucase(IncF##R) {                       \
    fr += 1.0f;                          \
    if constexpr (!kHeld) sf[u->d] = fr; \
    ugo(u + 1);                          \
  }                                      \
  ucase(DecF##R) {                       \
    fr -= 1.0f;                          \
    if constexpr (!kHeld) sf[u->d] = fr; \
    ugo(u + 1);                          \
  }                                      \
  ucase(FillI##R) {                      \
    ir = si[u->d];                       \
    ugo(u + 1);                          \
  }                                      \
  ucase(FillF##R) {                      \
    fr = sf[u->d];                       \
    ugo(u + 1);                          \
  }
    OVM_UOP_STEPS(A, ia, fa)
    OVM_UOP_STEPS(B, ib, fb)
#undef OVM_UOP_STEPS
    ucase(FillIC) {
      ic = si[u->d];
      ugo(u + 1);
    }
    ucase(FillFC) {
      fc = sf[u->d];
      ugo(u + 1);
    }
#define OVM_UOP_LOGIC(op, oper, stem)  \
  ucase(stem##I) {                     \
    si[u->d] = si[u->a] oper si[u->b]; \
    ugo(u + 1);                        \
  }
    OVM_LOGIC(OVM_UOP_LOGIC)
#undef OVM_UOP_LOGIC
#define OVM_UOP_COMPARISON(op, oper, stem)     \
  ucase(stem##F) {                             \
    si[u->d] = sf[u->a] oper sf[u->b] ? 1 : 0; \
    ugo(u + 1);                                \
  }
    OVM_COMPARISONS(OVM_UOP_COMPARISON)
#undef OVM_UOP_COMPARISON
    // The counted comparisons into an integer slot, by operand tables.
#define OVM_UOP_COMPARE_AS(stem, oper, xy, x, y) \
  ucase(stem##xy) {                              \
    si[u->d] = (x)oper(y) ? 1 : 0;               \
    ucount(u->at);                               \
    ugo(u + 1);                                  \
  }
#define OVM_UOP_COMPARE_CASES(op, oper, stem)                                                    \
  OVM_UOP_COMPARE_AS(stem, oper, II, static_cast<float>(si[u->a]), static_cast<float>(si[u->b])) \
  OVM_UOP_COMPARE_AS(stem, oper, IF, static_cast<float>(si[u->a]), sf[u->b])                     \
  OVM_UOP_COMPARE_AS(stem, oper, FI, sf[u->a], static_cast<float>(si[u->b]))                     \
  OVM_UOP_COMPARE_AS(stem, oper, FF, sf[u->a], sf[u->b])
    OVM_COMPARISONS(OVM_UOP_COMPARE_CASES)
#undef OVM_UOP_COMPARE_CASES
#undef OVM_UOP_COMPARE_AS
    ucase(NotI) {
      si[u->d] = si[u->a] == 0 ? 1 : 0;
      ugo(u + 1);
    }
    ucase(MoveI) {
      si[u->d] = si[u->a];
      ugo(u + 1);
    }
    ucase(MoveF) {
      std::memcpy(&sf[u->d], &sf[u->a], sizeof(float));
      ugo(u + 1);
    }
    ucase(IntToFloat) {
      sf[u->d] = static_cast<float>(si[u->a]);
      ugo(u + 1);
    }
    ucase(FloatToInt) {
      si[u->d] = TruncToInt(static_cast<double>(sf[u->a]));
      ugo(u + 1);
    }
    ucase(IntToDouble) {
      sd[u->d] = static_cast<double>(si[u->a]);
      ugo(u + 1);
    }
    ucase(FloatToDouble) {
      sd[u->d] = static_cast<double>(sf[u->a]);
      ugo(u + 1);
    }
    ucase(IncI) {
      si[u->d] = WrapAdd(si[u->d], 1);
      ugo(u + 1);
    }
    ucase(DecI) {
      si[u->d] = WrapSub(si[u->d], 1);
      ugo(u + 1);
    }
    ucase(IncF) {
      sf[u->d] += 1.0f;
      ugo(u + 1);
    }
    ucase(DecF) {
      sf[u->d] -= 1.0f;
      ugo(u + 1);
    }
    ucase(Count) {
      ucount(u->at);
      ugo(u + 1);
    }
    ucase(IfNotI) { ujump(si[u->a] == 0, false); }
    ucase(IfNotF) { ujump(sf[u->a] == 0.0f, false); }
    ucase(JumpZI) { ujump(si[u->a] == 0, true); }
    ucase(JumpGtF) { ujump(sf[u->a] > sf[u->b], true); }
    ucase(JumpLtF) { ujump(sf[u->a] < sf[u->b], true); }
    ucase(JumpNotNegF) { ujump(sf[u->a] >= 0.0f, true); }
    ucase(Goto) { ujump(true, true); }
    // v = counter + 1 (wrapping, or in single precision); past the limit the
    // loop ends with the counter unchanged, and a NaN limit or counter is
    // never past it.
#define OVM_UOP_NEXT(kind, step, reg, held, slots)        \
  ucase(kind) {                                           \
    const auto v = step;                                  \
    if (!(v > (kHeld ? held : slots[u->b]))) [[likely]] { \
      reg = v;                                            \
      if constexpr (!kHeld) slots[u->a] = v;              \
      ucount(u->to);                                      \
      ugo(uops);                                          \
    }                                                     \
    --remaining;                                          \
    pos = u->at;                                          \
    goto leave;                                           \
  }
    OVM_UOP_NEXT(NextI, WrapAdd(ic, 1), ic, il, si)
    OVM_UOP_NEXT(NextF, fc + 1.0f, fc, fl, sf)
#undef OVM_UOP_NEXT
    ucase(Exit) {
      pos = u->to;
      goto leave;
    }
  }

leave:
  if constexpr (kHeld) {
    if (t.floatCounter)
      sf[t.counter] = fc;
    else
      si[t.counter] = ic;
    if (t.intAcc[0] >= 0) si[t.intAcc[0]] = ia;
    if (t.intAcc[1] >= 0) si[t.intAcc[1]] = ib;
    if (t.floatAcc[0] >= 0) sf[t.floatAcc[0]] = fa;
    if (t.floatAcc[1] >= 0) sf[t.floatAcc[1]] = fb;
  }
  for (int32_t k = 0; k < t.intCount; ++k)
    if (t.intVar[k] >= 0) vars.ints[t.intVar[k]] = si[k];
  for (int32_t k = 0; k < t.floatCount; ++k)
    if (t.floatVar[k] >= 0) std::memcpy(&vars.floats[t.floatVar[k]], &sf[k], sizeof(float));
  return TraceExit{pos, remaining};
}

}  // namespace

TraceExit RunTrace(Trace& t, const TraceVars& vars, int32_t remaining) {
  return t.held ? Run<true>(t, vars, remaining) : Run<false>(t, vars, remaining);
}

}  // namespace ovm
