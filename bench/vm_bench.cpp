// The execute loop on the loops a program spends its time in: an integer
// counting loop, a three-instruction integer body, a float loop with typed
// arithmetic, a comparison and a conditional jump in the body, a sub-routine
// loop and a function-call loop; and the hand-back round trip (a command
// handed back, the host resuming at the next position). bench/lua_loop.rows
// runs the same loops in Lua 5.4 and LuaJIT's interpreter.
//
// Each loop row reports loop iterations per second ("<case>") or counted +
// free instructions per second ("<case> instructions"); ns_per_iter is the
// time of one loop iteration. "ours" is the execute loop as a host gets it
// (traces on), "ours-plain" the plain loop alone, a reference.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_common.h"
#include "orvane/ov_vm.h"
#include "tests/cpu_level.h"
#include "tools/asm/asm.h"
#include "vm/memory/cpu.h"

namespace {

constexpr int32_t kIterations = 1000000;
constexpr int32_t kCommand = 2000;  // a host command of one word

struct LoopCase {
  const char* name;
  const char* text;  // i:1 / f:1 hold the limit, i:0 / f:0 the counter
  bool floatCounter;
  int instructions;  // per loop iteration, counted and free
};

// Variables: i:3 = 1 (one), i:4 = 3, i:7 = kIterations / 2, f:3 = 0.5,
// f:5 = 1.0001; the sums start at 0.
const LoopCase kCases[] = {
    {"vm int loop",
     "loop: OP_ADD_INT 2 3 2\n"
     "      OP_NEXT i:0 i:1 @loop\n"
     "      .word 0\n",
     false, 2},
    {"vm int body loop",  // s += one; t = i * k; u += t
     "loop: OP_ADD_INT 2 3 2\n"
     "      OP_MUL_INT 0 4 5\n"
     "      OP_ADD_INT 6 5 6\n"
     "      OP_NEXT i:0 i:1 @loop\n"
     "      .word 0\n",
     false, 4},
    {"vm float loop",
     "      OP_GOTO @body\n"
     "body: OP_ADD f:2 f:2 f:3\n"
     "      OP_MUL f:4 f:2 f:5\n"
     "      OP_SUB f:6 f:4 f:3\n"
     "      OP_NEXT f:0 f:1 @body-1\n"
     "      .word 0\n",
     true, 4},
    {"vm compare loop",  // s += one; if s < half then u += one
     "loop: OP_ADD_INT 2 3 2\n"
     "      OP_CMP_LOW i:8 i:2 i:7\n"
     "      OP_IFNOT i:8 @skip\n"
     "      OP_ADD_INT 6 3 6\n"
     "skip: OP_NEXT i:0 i:1 @loop\n"
     "      .word 0\n",
     false, 5},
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

VM_Program* Load(const char* name, const char* text) {
  const ov_asm::Assembly a = ov_asm::Assemble(text);
  if (!a.ok()) {
    std::fprintf(stderr, "%s: %s\n", name, a.error.c_str());
    std::abort();
  }
  VM_Program* p = VM_AllocProgram(static_cast<int32_t>(a.words.size()), 64, 16, 16);
  for (std::size_t k = 0; k < a.words.size(); ++k)
    VM_PokeProgramMemory(p, static_cast<int32_t>(k), a.words[k]);
  return p;
}

// The level of a row: the library's own, or the plain loop.
uint32_t Level(bool plain) {
  return plain ? ovm::Cpu().disabled | ov_cpu::kTrace : ovm::Cpu().disabled;
}

void RunLoop(benchmark::State& state, const LoopCase& c, bool perInstruction, bool plain) {
  const ov_test::CpuScope level(ovm::Cpu(), Level(plain));
  VM_Program* p = Load(c.name, c.text);
  VM_PokeIntVariable(p, 3, 1);
  VM_PokeIntVariable(p, 4, 3);
  VM_PokeIntVariable(p, 7, kIterations / 2);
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
    VM_PokeIntVariable(p, 6, 0);
    VM_PokeFloatVariable(p, 2, 0.0f);
    const int32_t end = VM_Execute(p, 0, INT32_MAX);
    benchmark::DoNotOptimize(end);
    if (VM_GetLastExecutionState(p) != VM_STATE_HANDBACK) state.SkipWithError("loop did not end");
  }
  // every integer loop adds one to i:2 per pass
  if (!c.floatCounter && VM_PeekIntVariable(p, 2) != kIterations)
    state.SkipWithError("the loop body did not run every pass");
  VM_DeleteProgram(p);
  state.counters["ns_per_iter"] = benchmark::Counter(
      kIterations, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  if (perInstruction)
    ov_bench::SetRate(state, double(kIterations) * c.instructions, 1e6, "Minstr/s");
  else
    ov_bench::SetRate(state, kIterations, 1e6, "Miter/s");
}

// The host's side of a hand-back: each call runs OP_NEXT back to the
// command word and hands back there; the host resumes one word further.
void RunHandBack(benchmark::State& state, bool plain) {
  const ov_test::CpuScope level(ovm::Cpu(), Level(plain));
  VM_Program* p = Load("hand-back",
                       "cmd:  .word 2000\n"
                       "      OP_NEXT i:0 i:1 @cmd\n"
                       "      .word 0\n");
  for (auto _ : state) {
    VM_PokeIntVariable(p, 0, 1);
    VM_PokeIntVariable(p, 1, kIterations);
    int32_t pos = 0;
    for (int32_t k = 0; k < kIterations; ++k) {
      pos = VM_Execute(p, pos, 1000);
      if (VM_PeekProgramMemory(p, pos) == kCommand) ++pos;
    }
    benchmark::DoNotOptimize(pos);
    if (VM_PeekIntVariable(p, 0) != kIterations) state.SkipWithError("round trips were lost");
  }
  VM_DeleteProgram(p);
  state.counters["ns_per_iter"] = benchmark::Counter(
      kIterations, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  ov_bench::SetRate(state, kIterations, 1e6, "Mtrip/s");
}

const int kRegistered = [] {
  for (const bool plain : {false, true}) {
    const char* impl = plain ? "ours-plain" : "ours";
    for (const LoopCase& c : kCases) {
      ov_bench::Row(c.name, impl, [&c, plain](benchmark::State& s) {
        RunLoop(s, c, false, plain);
      })->Unit(benchmark::kMillisecond);
      ov_bench::Row(std::string(c.name) + " instructions", impl, [&c, plain](benchmark::State& s) {
        RunLoop(s, c, true, plain);
      })->Unit(benchmark::kMillisecond);
    }
    ov_bench::Row("vm hand-back round trip", impl, [plain](benchmark::State& s) {
      RunHandBack(s, plain);
    })->Unit(benchmark::kMillisecond);
  }
  return 0;
}();

}  // namespace

BENCHMARK_MAIN();
