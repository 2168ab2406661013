// Moves, increments, typed and integer-only arithmetic, logic and
// comparisons: a table of the cases that matter and a seeded comparison
// with a plain model of the value rules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "tests/vm_core/vm_fixture.h"
#include "vm/core/opcodes.h"

namespace {

using vmtest::Vm;

// Short names for the tags, so that the tables below stay readable.
constexpr int32_t kInt = VM_TAG_INT;
constexpr int32_t kFlt = VM_TAG_FLOAT;
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// A variable operand: its tag and the value placed in its table.
struct Val {
  // Selects the variable table, and thereby how value is narrowed before it is stored.
  int32_t tag;
  // A double holds every int32 and every float exactly, so one field serves both tags.
  // F(16777217.0) still becomes 16777216 once RunOne puts it in the float table.
  double value;
};
// NaN and infinity at double precision (NAN and INFINITY are floats).
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

Val I(double v) { return {kInt, v}; }
Val F(double v) { return {kFlt, v}; }

// Writes the operand as the assembler expects it, for example "i:1" or "f:2".
std::string Ref(int32_t tag, int index) {
  return (tag == kInt ? "i:" : "f:") + std::to_string(index);
}

// Runs one three-operand instruction "OP dst(0) A(1) B(2)" (or the
// integer-only form "OP 1 2 0") and returns the destination's value.
struct Outcome {
  // Widened from the destination's own type, which loses nothing.
  double value;
  int32_t state;
  int32_t cycles;
  int32_t position;
};
// Operand k lives at index k of its table, so destination and sources never share a variable,
// whatever their tags. The shape string decides the text: two-operand instructions leave b out.
Outcome RunOne(const ovm::OpcodeInfo& op, int32_t dstTag, Val a, Val b) {
  const std::string shape = op.operands;
  std::string text = std::string(op.name) + " ";
  if (shape == "iii")
    text += "1 2 0";
  else if (shape == "vv")
    text += Ref(dstTag, 0) + " " + Ref(a.tag, 1);
  else
    text += Ref(dstTag, 0) + " " + Ref(a.tag, 1) + " " + Ref(b.tag, 2);
  // The zero word after the instruction is where a free instruction ends up: it does not use up
  // the budget of 1, so the run goes on and hands back there.
  Vm vm(text + "\n.word 0\n");
  const Val in[3] = {{dstTag, 0}, a, b};
  for (int k = 0; k < 3; ++k) {
    // The cast to float is where values that single precision cannot hold get rounded, as they
    // would be in a real variable.
    if (in[k].tag == kInt)
      vm.I(k) = static_cast<int32_t>(in[k].value);
    else
      vm.F(k) = static_cast<float>(in[k].value);
  }
  const int32_t pos = vm.Run(1);
  return {dstTag == kInt ? vm.I(0) : static_cast<double>(vm.F(0)), vm.State(), vm.Cycles(), pos};
}

const ovm::OpcodeInfo& Op(const char* name) {
  const ovm::OpcodeInfo* o = ovm::FindOpcode(std::string_view(name));
  EXPECT_NE(o, nullptr) << name;
  return *o;
}

// NaN compares unequal even to itself, so it needs its own branch. Zeros need the sign check
// because 0.0 == -0.0 is true. The hexfloat output shows differences that decimal digits would
// round away.
void ExpectSame(double got, double want, const std::string& what) {
  if (std::isnan(want)) {
    EXPECT_TRUE(std::isnan(got)) << what;
  } else {
    EXPECT_EQ(got, want) << std::hexfloat << got << " " << want << std::defaultfloat << " " << what;
    EXPECT_EQ(std::signbit(got), std::signbit(want)) << what << " (sign of zero)";
  }
}

TEST(Arithmetic, CasesThatMatter) {
  struct Row {
    const char* op;
    int32_t dst;
    // Rows for one-operand instructions such as OP_NOT fill b with a dummy I(0).
    Val a, b;
    double want;
  };
  // Worked examples: -2.9 is cut to -2, so subtracting 1 gives -3; 65536 * 65536 is 2^32, whose
  // low 32 bits are 0; 7.9 is cut to 7, and 7 & -2 is 6. Division cuts toward zero, and dividing
  // by zero gives 0, also for floats and for -0.0. The values around 16777216 are 2^24, from where
  // single precision can no longer hold every integer.
  const Row rows[] = {
      // each float operand is truncated before integer arithmetic
      {"OP_ADD", kInt, F(1.5), F(1.5), 2},
      {"OP_ADD", kFlt, F(1.5), F(1.5), 3.0},
      {"OP_SUB", kInt, F(-2.9), I(1), -3},
      {"OP_MUL", kInt, I(65536), I(65536), 0},  // wraps
      {"OP_MUL", kInt, I(kMax), I(2), -2},
      {"OP_DIV", kInt, I(7), I(-2), -3},
      {"OP_DIV", kInt, I(-7), I(2), -3},
      {"OP_DIV", kInt, I(5), I(0), 0},
      {"OP_DIV", kInt, F(5), F(0.5), 0},  // 0.5 truncates to 0
      {"OP_DIV", kInt, I(kMin), I(-1), kMin},
      {"OP_DIV", kFlt, F(1.0), F(-0.0), 0.0},
      {"OP_DIV", kFlt, F(1.0), F(0.0), 0.0},
      {"OP_DIV", kFlt, I(1), I(3), static_cast<double>(static_cast<float>(1.0 / 3.0))},
      {"OP_ADD", kFlt, I(16777217), I(0), 16777216.0},  // integer enters exactly, rounds once
      {"OP_ADD", kFlt, I(16777216), I(1), 16777216.0},
      {"OP_ADD_INT", kInt, I(kMax), I(1), kMin},
      {"OP_SUB_INT", kInt, I(kMin), I(1), kMax},
      {"OP_MUL_INT", kInt, I(-3), I(7), -21},
      {"OP_DIV_INT", kInt, I(5), I(0), 0},
      {"OP_DIV_INT", kInt, I(-9), I(4), -2},
      {"OP_DIV_INT", kInt, I(kMin), I(-1), kMin},
      {"OP_XOR", kFlt, I(6), I(3), 5.0},
      {"OP_AND", kInt, F(7.9), I(-2), 6},
      {"OP_OR", kInt, I(kMin), F(1.0), kMin + 1},
      {"OP_NOT", kInt, F(0.4), I(0), 1},
      {"OP_NOT", kFlt, I(-1), I(0), 0.0},
      {"OP_CMP_EQUAL", kInt, I(16777216), I(16777217), 1},  // single-precision compare
      {"OP_CMP_NOTEQUAL", kInt, I(16777216), I(16777218), 1},
      {"OP_CMP_LOW", kFlt, F(-0.0), F(0.0), 0.0},
      {"OP_CMP_LOWE", kInt, F(-0.0), F(0.0), 1},
      {"OP_CMP_GRT", kInt, F(2.5), I(2), 1},
      {"OP_CMP_GRTE", kFlt, I(2), F(2.5), 0.0},
      {"OP_CMP_EQUAL", kInt, F(kNaN), F(kNaN), 0},
      {"OP_CMP_NOTEQUAL", kInt, F(kNaN), F(kNaN), 1},
  };
  for (const Row& r : rows) {
    const Outcome o = RunOne(Op(r.op), r.dst, r.a, r.b);
    ExpectSame(
        o.value, r.want,
        std::string(r.op) + " " + std::to_string(r.a.value) + ", " + std::to_string(r.b.value));
  }
}

TEST(Arithmetic, MoveConvertsByTags) {
  struct Row {
    int32_t dst;
    Val src;
    double want;
  };
  // 3.0e9 does not fit in an int32. Its low 32 bits are kept, which is 3000000000 - 2^32 =
  // -1294967296, and NaN becomes 0.
  const Row rows[] = {
      {kInt, I(-5), -5},
      {kFlt, I(16777217), 16777216.0},
      {kInt, F(-2.9), -2},
      {kFlt, F(-2.9), static_cast<double>(static_cast<float>(-2.9))},
      {kInt, F(3.0e9), 3000000000.0 - 4294967296.0},
      {kInt, F(kNaN), 0},
  };
  for (const Row& r : rows) {
    const Outcome o = RunOne(Op("OP_MOVE"), r.dst, r.src, I(0));
    ExpectSame(o.value, r.want, "move of " + std::to_string(r.src.value));
  }
  // A float move copies all 32 bits, NaN payload included.
  Vm vm("OP_MOVE f:0 f:1\n.word 0\n");
  // A quiet NaN with extra low bits set. It is placed and read back with memcpy because a
  // comparison of NaN values could not tell whether the bits survived.
  const uint32_t payload = 0x7FC12345u;
  std::memcpy(&vm.F(1), &payload, 4);
  vm.Run(1);
  uint32_t copied = 0;
  std::memcpy(&copied, &vm.F(0), 4);
  EXPECT_EQ(copied, payload);
}

TEST(Arithmetic, MoveOfAHostManagedValueHandsBack) {
  // One source has the opaque tag, the other a tag number that is none of the known ones; both
  // must stop the run at the move itself.
  for (const char* src : {"h:1", "999:1"}) {
    Vm vm(std::string("OP_ADD_INT 0 0 0\nmv: OP_MOVE i:0 ") + src + "\n.word 0\n");
    vm.I(0) = 4;
    // The position is that of the move, not the one after it, so whoever takes over still has the
    // whole instruction to carry out.
    EXPECT_EQ(vm.Run(10), vm.At("mv")) << src;
    EXPECT_EQ(vm.State(), VM_STATE_HANDBACK);
    EXPECT_EQ(vm.I(0), 8);  // the add ran, the move did not
    EXPECT_EQ(vm.Cycles(), 0);
  }
}

TEST(Arithmetic, IncrementAndDecrement) {
  // Integers wrap at both ends of their range. The last float is 2^24, where adding 1 is lost in
  // rounding.
  Vm vm("OP_INC i:0\n OP_DEC i:1\n OP_INC f:0\n OP_DEC f:1\n OP_INC f:2\n .word 0\n");
  vm.I(0) = kMax;
  vm.I(1) = kMin;
  vm.F(0) = 0.5f;
  vm.F(1) = -0.25f;
  vm.F(2) = 16777216.0f;
  vm.Run(100);
  EXPECT_EQ(vm.I(0), kMin);
  EXPECT_EQ(vm.I(1), kMax);
  EXPECT_EQ(vm.F(0), 1.5f);
  EXPECT_EQ(vm.F(1), -1.25f);
  EXPECT_EQ(vm.F(2), 16777216.0f);  // single-precision result
  // Each increment and decrement costs one, and the word that ends the run costs nothing.
  EXPECT_EQ(vm.Cycles(), 5);
}

// ---- seeded comparison with a plain model of the value rules -------------

// Integer value of an operand: low 32 bits of the 64-bit truncation.
int64_t ModelInt(Val v) {
  if (v.tag == kInt) return static_cast<int32_t>(v.value);
  // Narrowed to float first, because that is what the variable holds when the instruction reads
  // it.
  const double f = static_cast<double>(static_cast<float>(v.value));
  // From 2^63 on the conversion to int64_t would be undefined, so such values, infinity included,
  // count as 0: 1.0e19 is one of them.
  if (std::isnan(f) || std::fabs(f) >= 9223372036854775808.0) return 0;
  // Goes through 64 bits so that values beyond int32 keep their low half: -3.0e9 becomes
  // -3000000000 + 2^32 = 1294967296.
  return static_cast<int32_t>(
      static_cast<uint32_t>(static_cast<int64_t>(std::trunc(f)) & 0xFFFFFFFF));
}
// An integer enters as an exact double, not as a float, so the only rounding is the one applied to
// the result.
double ModelFloat(Val v) {
  return v.tag == kInt ? static_cast<double>(static_cast<int32_t>(v.value))
                       : static_cast<double>(static_cast<float>(v.value));
}
// Keeps the low 32 bits. Sums and products of two int32 values fit in 64 bits, so the callers can
// compute without overflow and wrap afterwards.
int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v & 0xFFFFFFFF)); }

// Restates the value rules in ordinary 64-bit and double arithmetic. The first test that matches
// the name decides, so the integer cases have to come before the float versions of the same four
// operations.
double Model(const std::string& op, int32_t dst, Val a, Val b) {
  // Turns an integer result into what the destination can hold; a float one rounds, so 16777217
  // reads back as 16777216.
  auto asDst = [&](int64_t v) {
    return dst == kInt ? static_cast<double>(v) : static_cast<double>(static_cast<float>(v));
  };
  // The length test comes first because size() - 4 would wrap around for a shorter name.
  const bool intOnly = op.size() > 4 && op.substr(op.size() - 4) == "_INT";
  // For the four typed operations the destination decides, not the sources: 1.5 + 1.5 is 2 into an
  // integer but 3.0 into a float.
  if (intOnly ||
      ((op == "OP_ADD" || op == "OP_SUB" || op == "OP_MUL" || op == "OP_DIV") && dst == kInt)) {
    const int64_t x = ModelInt(a), y = ModelInt(b);
    const std::string base = intOnly ? op.substr(0, op.size() - 4) : op;
    if (base == "OP_ADD") return Wrap(x + y);
    if (base == "OP_SUB") return Wrap(x - y);
    if (base == "OP_MUL") return Wrap(x * y);
    // The 64-bit division lets kMin / -1 yield 2^31, which then wraps back to kMin.
    return y == 0 ? 0 : Wrap(x / y);
  }
  if (op == "OP_ADD" || op == "OP_SUB" || op == "OP_MUL" || op == "OP_DIV") {
    const double x = ModelFloat(a), y = ModelFloat(b);
    // Computed in double and rounded to float once below. The zero test also catches -0.0 and
    // gives a positive zero.
    double r = op == "OP_ADD"   ? x + y
               : op == "OP_SUB" ? x - y
               : op == "OP_MUL" ? x * y
                                : (y == 0.0 ? 0.0 : x / y);
    return static_cast<double>(static_cast<float>(r));
  }
  if (op == "OP_AND") return asDst(Wrap(ModelInt(a) & ModelInt(b)));
  if (op == "OP_OR") return asDst(Wrap(ModelInt(a) | ModelInt(b)));
  if (op == "OP_XOR") return asDst(Wrap(ModelInt(a) ^ ModelInt(b)));
  // A logical not on the integer value, so 0.4, cut to 0, gives 1.
  if (op == "OP_NOT") return asDst(ModelInt(a) == 0);
  // Comparisons use single precision even for two integers, so 16777216 and 16777217 are equal.
  const float x = static_cast<float>(ModelFloat(a)), y = static_cast<float>(ModelFloat(b));
  if (op == "OP_CMP_EQUAL") return asDst(x == y);
  if (op == "OP_CMP_NOTEQUAL") return asDst(x != y);
  if (op == "OP_CMP_LOW") return asDst(x < y);
  if (op == "OP_CMP_GRT") return asDst(x > y);
  if (op == "OP_CMP_LOWE") return asDst(x <= y);
  // Reached by every name not handled above, so an operation added to the list below needs its own
  // branch before this line.
  return asDst(x >= y);
}

// Mixes edge values, wide values and small ones, roughly 1 : 1 : 2. Adding or reordering a draw
// changes what every seed produces.
Val RandomVal(std::mt19937& rng, bool intOnly) {
  const int32_t tag = (intOnly || rng() % 2) ? kInt : kFlt;
  // The index below is taken modulo 8, and modulo 12 for the float list, so those numbers must
  // follow any change in length.
  const int32_t specialInts[] = {0, 1, -1, kMax, kMin, 16777217, -16777217, 65536};
  const double specialFloats[] = {0.0,          -0.0,   0.5,    -0.5, 2.9,       -2.9,
                                  2147483648.0, -3.0e9, 1.0e19, kNaN, kInfinity, 16777217.0};
  const unsigned pick = rng() % 4;
  if (tag == kInt) {
    if (pick == 0) return I(specialInts[rng() % 8]);
    if (pick == 1) return I(static_cast<int32_t>(rng()));
    return I(static_cast<int32_t>(rng() % 201) - 100);
  }
  if (pick == 0) return F(specialFloats[rng() % 12]);
  // A fraction from -0.5 up to just below 0.5, scaled by up to 2^79, which reaches values well
  // beyond the int64 range.
  if (pick == 1)
    return F(
        std::ldexp(static_cast<double>(rng()) / 4294967296.0 - 0.5, static_cast<int>(rng() % 80)));
  // Multiples of 1/8 between -125 and 125, which float holds exactly.
  return F((static_cast<int32_t>(rng() % 2001) - 1000) / 8.0);
}

TEST(Arithmetic, SeededComparisonWithTheModel) {
  const char* ops[] = {"OP_ADD",     "OP_SUB",      "OP_MUL",       "OP_DIV",          "OP_ADD_INT",
                       "OP_SUB_INT", "OP_MUL_INT",  "OP_DIV_INT",   "OP_AND",          "OP_OR",
                       "OP_XOR",     "OP_NOT",      "OP_CMP_EQUAL", "OP_CMP_NOTEQUAL", "OP_CMP_LOW",
                       "OP_CMP_GRT", "OP_CMP_LOWE", "OP_CMP_GRTE"};
  for (uint32_t seed = 1; seed <= 3000; ++seed) {
    // A fresh generator for each seed means a reported seed reproduces its case without running
    // the earlier ones.
    std::mt19937 rng(seed);
    const std::string op = ops[rng() % (sizeof ops / sizeof ops[0])];
    const bool intOnly = op.size() > 4 && op.substr(op.size() - 4) == "_INT";
    const int32_t dst = (intOnly || rng() % 2) ? kInt : kFlt;
    const Val a = RandomVal(rng, intOnly), b = RandomVal(rng, intOnly);
    const Outcome o = RunOne(Op(op.c_str()), dst, a, b);
    const double want = Model(op, dst, a, b);
    ExpectSame(o.value, want,
               "seed " + std::to_string(seed) + ": " + op + " " + std::to_string(a.value) + " " +
                   std::to_string(b.value));
    // Stops at the first failing seed, since one broken rule would otherwise fail hundreds of
    // them.
    if (::testing::Test::HasFailure()) break;
  }
}

// Moves and arithmetic never count; everything else in the list counts one.
TEST(Arithmetic, OnlyMovesAndArithmeticAreFree) {
  for (const ovm::OpcodeInfo& op : ovm::kOpcodes) {
    const std::string shape = op.operands;
    // RunOne can only build these three shapes; the others need targets, lists or counts.
    if (shape != "vv" && shape != "vvv" && shape != "iii") continue;
    const Outcome o = RunOne(op, kInt, I(1), I(1));
    EXPECT_EQ(o.cycles, op.free ? 0 : 1) << op.name;
    // a free one runs on to the hand-back right after it
    EXPECT_EQ(o.state, op.free ? VM_STATE_HANDBACK : VM_STATE_BUDGET) << op.name;
  }
}

}  // namespace
