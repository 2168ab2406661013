// The shortcuts of the execute loop: the dispatch table indexed by the
// opcode word, typed arithmetic on two floats done in single precision,
// and operands read in pairs right up to the end of the code.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "tests/vm_core/vm_fixture.h"
#include "vm/core/dispatch.h"
#include "vm/core/opcodes.h"

namespace {

using vmtest::Vm;

// Every word that is not a core opcode hands back at once, wherever it
// falls in the table, just past it or far outside it.
TEST(FastPaths, EveryWordOutsideTheOpcodeListHandsBack) {
  std::vector<int64_t> words;
  for (int64_t w = 0; w <= ovm::kDispatchSlots + 2; ++w) words.push_back(w);
  for (int64_t w : {int64_t{-1}, int64_t{-1003}, int64_t{INT32_MIN}, int64_t{INT32_MAX},
                    int64_t{65536 + 1116}, int64_t{0x10000000} + 1053})
    words.push_back(w);
  int checked = 0;
  for (int64_t w : words) {
    const auto word = static_cast<int32_t>(w);
    if (ovm::FindOpcode(word) != nullptr) continue;
    Vm vm("OP_INC i:0\nstart: .word " + std::to_string(word) + "\n OP_INC i:0\n");
    ASSERT_EQ(vm.RunFrom("start", 10), vm.At("start")) << "word " << word;
    EXPECT_EQ(vm.State(), VM_STATE_HANDBACK) << "word " << word;
    EXPECT_EQ(vm.Cycles(), 0) << "word " << word;
    ++checked;
  }
  EXPECT_EQ(checked, static_cast<int>(words.size() - ovm::kOpcodeCount));
}

// Typed arithmetic into a float from two float variables must give the
// float of the double-precision result, bit for bit (NaN: any NaN).
float DoubleModel(int32_t op, float a, float b) {
  const double x = static_cast<double>(a), y = static_cast<double>(b);
  switch (op) {
    case OP_ADD:
      return static_cast<float>(x + y);
    case OP_SUB:
      return static_cast<float>(x - y);
    case OP_MUL:
      return static_cast<float>(x * y);
    default:
      return y == 0.0 ? 0.0f : static_cast<float>(x / y);
  }
}

float RandomFloat(std::mt19937& rng) {
  static const float specials[] = {
      0.0f,        -0.0f,           1.0f,          -1.0f,          0.5f,     3.0f,      1e-45f,
      -1e-45f,     1.17549435e-38f, 3.4028235e38f, -3.4028235e38f, INFINITY, -INFINITY, NAN,
      16777216.0f, 16777217.0f,     0.1f,          1.0f / 3.0f};
  switch (rng() % 3) {
    case 0:
      return specials[rng() % std::size(specials)];
    case 1:
      return std::bit_cast<float>(static_cast<uint32_t>(rng()));  // any bits at all
    default:
      return std::ldexp(static_cast<float>(rng() % 2000000) - 1e6f,
                        static_cast<int>(rng() % 60) - 30);
  }
}

TEST(FastPaths, TwoFloatArithmeticMatchesDoublePrecisionRoundedOnce) {
  const int32_t ops[] = {OP_ADD, OP_SUB, OP_MUL, OP_DIV};
  const char* names[] = {"OP_ADD", "OP_SUB", "OP_MUL", "OP_DIV"};
  for (int k = 0; k < 4; ++k) {
    Vm vm(std::string(names[k]) + " f:2 f:0 f:1\n .word 0\n");
    for (uint32_t seed = 1; seed <= 4000; ++seed) {
      std::mt19937 rng(seed);
      const float a = RandomFloat(rng), b = RandomFloat(rng);
      vm.F(0) = a;
      vm.F(1) = b;
      vm.Run(1);
      const float want = DoubleModel(ops[k], a, b);
      const float got = vm.F(2);
      if (std::isnan(want)) {
        EXPECT_TRUE(std::isnan(got)) << names[k] << " seed " << seed;
      } else {
        EXPECT_EQ(std::bit_cast<uint32_t>(got), std::bit_cast<uint32_t>(want))
            << names[k] << " seed " << seed << ": " << a << ", " << b;
      }
    }
  }
}

// With an integer operand the arithmetic stays at double precision: each
// row is a case where rounding the integer to single precision first would
// give another result (checked below, so that every row tells).
TEST(FastPaths, AnIntegerOperandKeepsDoublePrecision) {
  struct Row {
    int32_t op;
    const char* text;
    bool intFirst;
    int32_t i;
    float f;
  };
  const Row rows[] = {
      {OP_SUB, "OP_SUB f:2 i:0 f:1", true, 16777217, 1.0f},
      {OP_SUB, "OP_SUB f:2 f:1 i:0", false, 16777217, 1.0f},
      {OP_ADD, "OP_ADD f:2 i:0 f:1", true, 16777217, -1.0f},
      {OP_MUL, "OP_MUL f:2 i:0 f:1", true, 16777217, 3.0f},
      {OP_DIV, "OP_DIV f:2 i:0 f:1", true, 16777221, 3.0f},
      {OP_DIV, "OP_DIV f:2 i:0 f:1", true, 16777217, 9.0f},
  };
  for (const Row& r : rows) {
    Vm vm(std::string(r.text) + "\n .word 0\n");
    vm.I(0) = r.i;
    vm.F(1) = r.f;
    vm.Run(1);
    const double i = r.i, f = static_cast<double>(r.f);
    const double x = r.intFirst ? i : f, y = r.intFirst ? f : i;
    const float want = static_cast<float>(r.op == OP_ADD   ? x + y
                                          : r.op == OP_SUB ? x - y
                                          : r.op == OP_MUL ? x * y
                                                           : x / y);
    const auto xs = static_cast<float>(x), ys = static_cast<float>(y);
    const float single = r.op == OP_ADD   ? xs + ys
                         : r.op == OP_SUB ? xs - ys
                         : r.op == OP_MUL ? xs * ys
                                          : xs / ys;
    ASSERT_NE(want, single) << r.text << ": the row does not tell the two apart";
    EXPECT_EQ(vm.F(2), want) << r.text;
  }
}

// Programs that end exactly with their last instruction (no word after it):
// when the budget ends there, nothing past the code may be read (the
// sanitizer build checks the reads). Each row gives the code, the budget,
// the position returned and the executed cycles.
TEST(FastPaths, CodeThatEndsOnACountedInstruction) {
  struct Row {
    const char* text;
    int32_t budget;
    int32_t at;  // -1: the end of the code
    int32_t cycles;
    int32_t counter;  // i:0 afterwards
  };
  const Row rows[] = {
      {"OP_INC i:0", 1, -1, 1, 1},
      {"OP_ADD_INT 0 1 0\n OP_INC i:0", 1, -1, 1, 5},
      {"OP_MOVE i:2 i:1\n OP_DEC i:0", 1, -1, 1, -1},
      {"loop: OP_NEXT i:0 i:1 @loop", 3, 0, 3, 3},  // jumps back every time
      {"OP_NEXT i:0 i:3 0", 1, -1, 1, 0},           // limit 0: ends at once
      {"OP_NEXT f:0 f:1 0", 1, 1, 1, 0},            // float loop: target + 1
      {"OP_GOTO 0", 4, 0, 4, 0},
      {"OP_JUMPZ i:3 0", 2, 0, 2, 0},
      {"OP_GOSUB @sub\n OP_INC i:0\nsub: OP_RETURN", 3, 5, 3, 1},
  };
  for (const Row& r : rows) {
    Vm vm(r.text);
    vm.I(1) = 4;
    vm.F(1) = 2.0f;
    const auto end = static_cast<int32_t>(ov_asm::Assemble(r.text).words.size());
    EXPECT_EQ(vm.Run(r.budget), r.at < 0 ? end : r.at) << r.text;
    EXPECT_EQ(vm.Cycles(), r.cycles) << r.text;
    EXPECT_EQ(vm.State(), VM_STATE_BUDGET) << r.text;
    EXPECT_EQ(vm.I(0), r.counter) << r.text;
  }
}

}  // namespace
