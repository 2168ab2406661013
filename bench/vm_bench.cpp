// The execute loop on four small programs: an integer counting loop, a float
// loop with typed arithmetic, a sub-routine loop and a function-call loop.
// Each row reports loop iterations per second ("<case>") or counted + free
// instructions per second ("<case> instructions"); ns_per_iter is the time
// of one loop iteration.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_common.h"
#include "orvane/ov_vm.h"
#include "tools/asm/asm.h"

namespace {

constexpr int32_t kIterations = 1000000;

struct LoopCase {
  const char* name;
  const char* text;  // i:1 / f:1 hold the limit, i:0 / f:0 the counter
  bool floatCounter;
  int instructions;  // per loop iteration, counted and free
};

const LoopCase kCases[] = {
    {"vm int loop",
     "loop: OP_ADD_INT 2 3 2\n"
     "      OP_NEXT i:0 i:1 @loop\n"
     "      .word 0\n",
     false, 2},
    {"vm float loop",
     "      OP_GOTO @body\n"
     "body: OP_ADD f:2 f:2 f:3\n"
     "      OP_MUL f:4 f:2 f:5\n"
     "      OP_SUB f:6 f:4 f:3\n"
     "      OP_NEXT f:0 f:1 @body-1\n"
     "      .word 0\n",
     true, 4},
    {"vm gosub loop",
     "loop: OP_GOSUB @sub\n"
     "      OP_NEXT i:0 i:1 @loop\n"
     "      .word 0\n"
     "sub:  OP_ADD_INT 2 3 2\n"
     "      OP_RETURN\n",
     false, 4},
    {"vm call loop",
     "loop: OP_CALL 2 1 i:2 i:3 @fn\n"
     "      OP_POP_LIST 1 i:2\n"
     "      OP_NEXT i:0 i:1 @loop\n"
     "      .word 0\n"
     "fn:   OP_POP_LIST 2 i:5 i:6\n"
     "      OP_ADD_INT 5 6 7\n"
     "      OP_CALL_RETURN i:7\n",
     false, 6},
};

VM_Program* Load(const LoopCase& c) {
  const ov_asm::Assembly a = ov_asm::Assemble(c.text);
  if (!a.ok()) {
    std::fprintf(stderr, "%s: %s\n", c.name, a.error.c_str());
    std::abort();
  }
  VM_Program* p = VM_AllocProgram(static_cast<int32_t>(a.words.size()), 64, 16, 16);
  for (std::size_t k = 0; k < a.words.size(); ++k)
    VM_PokeProgramMemory(p, static_cast<int32_t>(k), a.words[k]);
  return p;
}

void RunLoop(benchmark::State& state, const LoopCase& c, bool perInstruction) {
  VM_Program* p = Load(c);
  VM_PokeIntVariable(p, 3, 1);
  VM_PokeFloatVariable(p, 3, 0.5f);
  VM_PokeFloatVariable(p, 5, 1.0001f);
  for (auto _ : state) {
    if (c.floatCounter) {
      VM_PokeFloatVariable(p, 0, 1.0f);
      VM_PokeFloatVariable(p, 1, static_cast<float>(kIterations));
    } else {
      VM_PokeIntVariable(p, 0, 1);
      VM_PokeIntVariable(p, 1, kIterations);
    }
    VM_PokeIntVariable(p, 2, 0);
    const int32_t end = VM_Execute(p, 0, INT32_MAX);
    benchmark::DoNotOptimize(end);
    if (VM_GetLastExecutionState(p) != VM_STATE_HANDBACK) state.SkipWithError("loop did not end");
  }
  VM_DeleteProgram(p);
  state.counters["ns_per_iter"] = benchmark::Counter(
      kIterations, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  if (perInstruction)
    ov_bench::SetRate(state, double(kIterations) * c.instructions, 1e6, "Minstr/s");
  else
    ov_bench::SetRate(state, kIterations, 1e6, "Miter/s");
}

const int kRegistered = [] {
  for (const LoopCase& c : kCases) {
    ov_bench::Row(c.name, "ours", [&c](benchmark::State& s) {
      RunLoop(s, c, false);
    })->Unit(benchmark::kMillisecond);
    ov_bench::Row(std::string(c.name) + " instructions", "ours", [&c](benchmark::State& s) {
      RunLoop(s, c, true);
    })->Unit(benchmark::kMillisecond);
  }
  return 0;
}();

}  // namespace

BENCHMARK_MAIN();
