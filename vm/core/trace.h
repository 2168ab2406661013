// Traces of counting loops: the fast layer over the execute loop.
//
// When the OP_NEXT at position `at` jumps back to its body at `dest` for the
// second time in one VM_Execute call, the body dest .. at is decoded once
// into micro-ops over a small file of slots (one slot per variable the body
// names, plus temporaries for the value conversions), and the loop goes on
// there until it leaves. A micro-op's next position is the next micro-op or
// one fixed in the trace, never a word loaded from the code, and each
// operand's tag is resolved once when the trace is built.
//
// The invariants the layer relies on and keeps, written once here:
//  1. Nothing outside this call can change the code or the variables while
//     it runs (the library is single-threaded and a traced body calls
//     nothing that touches them), so a trace decoded once stays true for the
//     rest of the call, and a variable held in a slot has no other writer.
//     Two references to one variable share one slot, so aliases stay exact.
//  2. Every exit writes every variable slot (held registers first) back to
//     its table before the execute loop goes on, so the loop and the host
//     see the variables as the plain loop would have left them, bit for bit.
//  3. Budget: the micro-op that ends a counted instruction takes one unit
//     and leaves the trace when none is left, at the position where the
//     plain loop stops; free instructions take none. A trace therefore ends
//     with the position, budget left and variables of the plain loop.
//  4. A trace lives on the stack of one call and dies with it: there is no
//     cache between calls, so whatever a host writes between calls (through
//     the accessors or straight through the record's pointers) is seen.
//
// A body holds only the instructions a trace can take (moves of integer and
// float values, arithmetic, logic, comparisons, increments, the conditional
// jumps and OP_GOTO); anything else (the stack, calls, hand-backs) leaves the
// loop to the plain cases. A jump inside the body goes to the micro-op of
// its target instruction; a jump anywhere else leaves the trace there.
#pragma once

#include <cstdint>

namespace ovm {

// The micro-op kinds, one list: X(kind, d, a, b) names the table of each
// slot operand (Int, Float, Double; None for an operand the kind does not
// have, or its register). OP_NEXT's kinds, the jumps but IfNot*, the
// comparisons into an integer slot (OVM_UOP_COMPARE) and Count take one unit
// of budget each.
//
// Registers: the loop's counter and, per table, two accumulators (the
// variables the body updates most through `d = d op b` or an increment) are
// held in registers for the whole trace. A trace whose other micro-ops
// never touch a held slot (and never write the limit) keeps them, and the
// limit, in registers only and stores them when it leaves; any other trace
// writes a register through to its slot at every change, so that the slot
// is always current, and follows a general write of a held slot with the
// Fill of its register.
// clang-format off
// The kinds of accumulator R (A or B) of each table: R = R op s[b] (slot d
// is R's), R = R +- 1, and its Fill after a general write: R = s[d].
#define OVM_UOP_ACCUMULATOR(X, R)                                                      \
  X(AddI##R, None, None, Int) X(SubI##R, None, None, Int)                              \
  X(MulI##R, None, None, Int) X(DivI##R, None, None, Int)                              \
  X(AddF##R, None, None, Float) X(SubF##R, None, None, Float)                          \
  X(MulF##R, None, None, Float) X(DivF##R, None, None, Float)                          \
  X(IncI##R, None, None, None) X(DecI##R, None, None, None)                            \
  X(IncF##R, None, None, None) X(DecF##R, None, None, None)                            \
  X(FillI##R, None, None, None) X(FillF##R, None, None, None)
// The comparisons into an integer slot, each counted: si[d] = x[a] op y[b]
// at single precision (an integer slot is rounded to single), 1 or 0, then
// one unit of budget; stem##xy with x, y the tables of a and b.
#define OVM_UOP_COMPARE(X, stem)                                                       \
  X(stem##II, Int, Int, Int) X(stem##IF, Int, Int, Float)                              \
  X(stem##FI, Int, Float, Int) X(stem##FF, Int, Float, Float)
#define OVM_UOPS(X)                                                                    \
  /* si[d] = si[a] op si[b]; sf[d] = sf[a] op sf[b]; sf[d] = sd[a] op sd[b] */          \
  X(AddI, Int, Int, Int) X(SubI, Int, Int, Int) X(MulI, Int, Int, Int) X(DivI, Int, Int, Int) \
  X(AddF, Float, Float, Float) X(SubF, Float, Float, Float)                            \
  X(MulF, Float, Float, Float) X(DivF, Float, Float, Float)                            \
  X(AddD, Float, Double, Double) X(SubD, Float, Double, Double)                        \
  X(MulD, Float, Double, Double) X(DivD, Float, Double, Double)                        \
  OVM_UOP_ACCUMULATOR(X, A) OVM_UOP_ACCUMULATOR(X, B)                                 \
  /* si[d] = si[a] op si[b]; NOT: si[d] = si[a] == 0 */                                \
  X(AndI, Int, Int, Int) X(OrI, Int, Int, Int) X(XorI, Int, Int, Int) X(NotI, Int, Int, None) \
  /* si[d] = sf[a] op sf[b], 1 or 0 */                                                 \
  X(EqF, Int, Float, Float) X(NeF, Int, Float, Float) X(LtF, Int, Float, Float)        \
  X(GtF, Int, Float, Float) X(LeF, Int, Float, Float) X(GeF, Int, Float, Float)        \
  OVM_UOP_COMPARE(X, Eq) OVM_UOP_COMPARE(X, Ne) OVM_UOP_COMPARE(X, Lt)                 \
  OVM_UOP_COMPARE(X, Gt) OVM_UOP_COMPARE(X, Le) OVM_UOP_COMPARE(X, Ge)                 \
  /* s[d] = s[a] within a table, or converted across */                                \
  X(MoveI, Int, Int, None) X(MoveF, Float, Float, None)                                \
  X(IntToFloat, Float, Int, None) X(FloatToInt, Int, Float, None)                      \
  X(IntToDouble, Double, Int, None) X(FloatToDouble, Double, Float, None)              \
  /* s[d] = s[d] +- 1 */                                                               \
  X(IncI, Int, None, None) X(DecI, Int, None, None)                                    \
  X(IncF, Float, None, None) X(DecF, Float, None, None)                                \
  X(FillIC, None, None, None) X(FillFC, None, None, None) /* C = s[d] */               \
  X(Count, None, None, None)       /* one unit of budget; stop at `at` when none is left */ \
  X(IfNotI, None, Int, None)       /* si[a] == 0: jump (free) */                       \
  X(IfNotF, None, Float, None)     /* sf[a] == 0.0: jump (free) */                     \
  X(JumpZI, None, Int, None)       /* si[a] == 0: jump */                              \
  X(JumpGtF, None, Float, Float)   /* sf[a] > sf[b]: jump */                           \
  X(JumpLtF, None, Float, Float)   /* sf[a] < sf[b]: jump */                           \
  X(JumpNotNegF, None, Float, None) /* sf[a] >= 0.0: jump */                           \
  X(Goto, None, None, None)        /* jump */                                          \
  /* v = C + 1 <= limit si[b]: C = v (slot a is C's), again; else leave */             \
  X(NextI, None, None, Int)                                                            \
  /* f = C + 1 not > limit sf[b]: C = f, again; else leave */                          \
  X(NextF, None, None, Float)                                                          \
  X(Exit, None, None, None)        /* leave the trace at `to` */
// clang-format on

enum class UopKind : uint8_t {
#define OVM_UOP_ENUM(kind, d, a, b) kind,
  OVM_UOPS(OVM_UOP_ENUM)
#undef OVM_UOP_ENUM
};

// Accumulator B's kinds follow A's in the same order.
inline constexpr int kAccumulatorSpan =
    static_cast<int>(UopKind::AddIB) - static_cast<int>(UopKind::AddIA);
static_assert(static_cast<int>(UopKind::FillFB) - static_cast<int>(UopKind::FillFA) ==
              kAccumulatorSpan);

// The tables of each kind's slot operands.
enum class UopTable : uint8_t { None, Int, Float, Double };
struct UopTables {
  UopTable d, a, b;
};
inline constexpr UopTables kUopTables[] = {
#define OVM_UOP_TABLES(kind, d, a, b) {UopTable::d, UopTable::a, UopTable::b},
    OVM_UOPS(OVM_UOP_TABLES)
#undef OVM_UOP_TABLES
};

// One micro-op. a, b, d are slot numbers in the table the kind names; a
// jump goes to micro-op `jump` (the taken side), and its stop position is
// `to` when taken and `at` (the next instruction) when not.
struct Uop {
  const void* handler;  // the executor's case for kind (filled on the first run)
  UopKind kind;
  uint8_t a, b, d;
  int32_t jump;
  int32_t at;
  int32_t to;
};

inline constexpr int32_t kTraceUops = 96;    // micro-ops of one trace, exits included
inline constexpr int32_t kTraceSlots = 32;   // slots of each table, temporaries included
inline constexpr int32_t kTraceWords = 384;  // longest body in code words
static_assert(kTraceSlots <= 256, "slot numbers are bytes");

// One decoded loop. Nothing is set before BuildTrace fills it, so that a
// call that never traces pays nothing for it.
struct Trace {
  int32_t next;   // position of the OP_NEXT it belongs to, -1 for none
  bool threaded;  // the handlers are filled
  int32_t uopCount;
  // The slots held in registers (-1: none): the counter, the integer and
  // the float accumulator.
  int32_t counter;
  int32_t intAcc[2], floatAcc[2];  // accumulators A and B
  int32_t limit;                   // the slot of OP_NEXT's limit
  bool floatCounter;               // the counter is a float variable
  bool held;                       // the registers and the limit live in registers only
  int32_t intCount, floatCount, doubleCount;
  int32_t intVar[kTraceSlots];    // variable of each integer slot, -1 for a temporary
  int32_t floatVar[kTraceSlots];  // the same for the float slots
  Uop uops[kTraceUops];
};

// The variable tables as a trace sees them: sizes bound every index the
// builder accepts.
struct TraceVars {
  int32_t* ints;
  float* floats;
  int32_t intCount;
  int32_t floatCount;
};

// Decodes the loop whose OP_NEXT at `next` jumps back to `dest`; false (and
// `t` unusable) when the body holds anything a trace cannot take.
bool BuildTrace(Trace& t, const int32_t* code, const TraceVars& vars, int32_t next, int32_t dest);

// Where a trace left and the budget left then (0: the call stops there).
struct TraceExit {
  int32_t pos;
  int32_t remaining;
};

// Runs the trace from its first micro-op with `remaining` >= 1 units of
// budget, until it leaves; every variable slot is written back. The first
// run fills the handlers.
TraceExit RunTrace(Trace& t, const TraceVars& vars, int32_t remaining);

}  // namespace ovm
