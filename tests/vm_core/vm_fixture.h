// A program assembled from text and loaded into a fresh record, with short
// accessors for variables and the stack.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "orvane/ov_vm.h"
#include "tools/asm/asm.h"
#include "vm/memory/cpu.h"

namespace vmtest {

// The disable mask of a level with or without traces, the rest as the run's.
inline uint32_t TraceLevel(bool traces) {
  // The mask is read at the call, so every bit but kTrace keeps its current value; a result kept
  // from earlier would miss later changes to the mask.
  const uint32_t now = ovm::Cpu().disabled;
  return traces ? now & ~ov_cpu::kTrace : now | ov_cpu::kTrace;
}

struct Item {
  int32_t kind;
  int32_t value;
  bool operator==(const Item&) const = default;
};

// GoogleTest finds this by argument-dependent lookup when a comparison of items fails, so it has
// to stay in the namespace of Item.
inline void PrintTo(const Item& i, std::ostream* os) {
  *os << "{kind " << i.kind << ", " << i.value << "}";
}

// The stack's items, bottom first.
inline std::vector<Item> StackItems(const VM_Program* p) {
  std::vector<Item> items;
  // An item takes three words, of which the second and third are read here: item 2 gives its kind
  // from word 7 and its value from word 8.
  for (int32_t k = 0; k < VM_GetStackCurrentSize(p); ++k)
    items.push_back({VM_Stack_Peek(p, 3 * k + 1), VM_Stack_Peek(p, 3 * k + 2)});
  return items;
}

class Vm {
 public:
  explicit Vm(std::string_view text, int32_t stackCapacity = 16, int32_t vars = 16)
      : assembly_(ov_asm::Assemble(text)) {
    // A failed assembly is only recorded, as the ASSERT macros cannot be used in a constructor;
    // the words there are still get loaded.
    EXPECT_TRUE(assembly_.ok()) << assembly_.error;
    const auto n = static_cast<int32_t>(assembly_.words.size());
    p_ = VM_AllocProgram(n, stackCapacity, vars, vars);
    for (int32_t k = 0; k < n; ++k)
      VM_PokeProgramMemory(p_, k, assembly_.words[static_cast<size_t>(k)]);
  }
  ~Vm() { VM_DeleteProgram(p_); }
  // The destructor deletes p_, so a copy would delete the same program twice.
  Vm(const Vm&) = delete;
  Vm& operator=(const Vm&) = delete;

  VM_Program* p() const { return p_; }
  int32_t Run(int32_t budget, int32_t pc = 0) { return VM_Execute(p_, pc, budget); }
  int32_t RunFrom(std::string_view label, int32_t budget) { return Run(budget, At(label)); }
  int32_t At(std::string_view label) const {
    const int32_t at = assembly_.Label(label);
    // A missing label fails the test but does not end it: the negative index is still returned,
    // and RunFrom passes it on.
    EXPECT_GE(at, 0) << "no label " << label;
    return at;
  }
  int32_t Cycles() const { return VM_GetExecutedCycles(p_); }
  int32_t State() const { return VM_GetLastExecutionState(p_); }

  int32_t& I(int32_t k) { return p_->ints[k]; }
  float& F(int32_t k) { return p_->floats[k]; }

  std::vector<Item> Stack() const { return StackItems(p_); }

 private:
  ov_asm::Assembly assembly_;
  VM_Program* p_ = nullptr;
};

}  // namespace vmtest
