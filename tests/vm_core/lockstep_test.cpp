// The traced loop against the plain loop, in lockstep over seeded random
// programs: counting loops (integer and float counters, nested, with jumps
// inside and out of their bodies, sub-routine calls and stack work),
// hand-backs, random budgets (0 and negative included) and host writes
// between calls, through the accessors and straight through the record's
// pointers, to variables (the 32-bit limits, NaN) and to code words. After
// every call both records must agree on the position, executed cycles, last
// state, every variable bit and the stack.
//
// ORVANE_SEED=<n> reruns from another seed; a failure names the seed, the
// case and the call, and ORVANE_SEED with that case's seed reruns it first.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "orvane/ov_vm.h"
#include "tests/cpu_level.h"
#include "tests/vm_core/vm_fixture.h"
#include "vm/memory/cpu.h"

namespace {

constexpr int32_t kVars = 8;        // variables of each table the programs use
constexpr int32_t kStack = 8;       // a small stack, so that it fills up
constexpr int32_t kCommand = 2000;  // a host command of one word
constexpr int32_t kEnd = 2001;      // the host restarts at 0
constexpr int kCases = 5000;
constexpr int kCallsPerCase = 14;

// A place the host may rewrite between calls: an opcode word that may take
// any opcode of its group (same operand words), or a variable's tag word.
struct Site {
  int32_t at;
  const std::vector<int32_t>* group;  // null: a tag word (index word follows)
};

// 32-bit draws from the standard engine (whose result type is wider here).
struct Rng {
  explicit Rng(uint32_t seed) : engine(seed) {}
  uint32_t operator()() { return static_cast<uint32_t>(engine()); }
  std::mt19937 engine;
};

const std::vector<int32_t> kIntArith = {OP_ADD_INT, OP_SUB_INT, OP_MUL_INT, OP_DIV_INT};
const std::vector<int32_t> kThreeRefs = {
    OP_ADD,       OP_SUB,          OP_MUL,     OP_DIV,     OP_AND,      OP_OR,      OP_XOR,
    OP_CMP_EQUAL, OP_CMP_NOTEQUAL, OP_CMP_LOW, OP_CMP_GRT, OP_CMP_LOWE, OP_CMP_GRTE};
const std::vector<int32_t> kCondJumps = {OP_JUMP_IF_GRT, OP_JUMP_IF_LOW, OP_JUMP_IF_NOTNEG};

int32_t RandomInt(Rng& rng) {
  static const int32_t specials[] = {
      0, 1, -1, 2, 7, INT32_MAX, INT32_MIN, INT32_MAX - 1, INT32_MIN + 1, 16777217};
  switch (rng() % 4) {
    case 0:
      return specials[rng() % std::size(specials)];
    case 1:
      return static_cast<int32_t>(rng());
    default:
      return static_cast<int32_t>(rng() % 40) - 8;
  }
}

float RandomFloat(Rng& rng) {
  static const float specials[] = {0.0f,        -0.0f,  1.0f,    -1.0f,    0.5f,
                                   2.75f,       -2.75f, NAN,     INFINITY, -INFINITY,
                                   16777216.0f, 3.0e9f, -3.0e9f, 1e-45f,   1e30f};
  switch (rng() % 4) {
    case 0:
      return specials[rng() % std::size(specials)];
    case 1:
      return std::bit_cast<float>(static_cast<uint32_t>(rng()));
    default:
      return static_cast<float>(static_cast<int32_t>(rng() % 80) - 16) * 0.5f;
  }
}

// Emits one random program: top-level items (straight instructions and
// counting loops), an end word, and a sub-routine.
class Generator {
 public:
  explicit Generator(uint32_t seed) : rng_(seed) {}

  std::vector<int32_t> Program() {
    const int items = 2 + static_cast<int>(rng_() % 4);
    for (int k = 0; k < items; ++k) {
      if (rng_() % 3 == 0)
        Straight(nullptr);
      else
        Loop();
    }
    w_.push_back(kEnd);
    sub_ = Here();
    Body(1 + rng_() % 3, nullptr);
    w_.push_back(OP_RETURN);
    w_.push_back(kEnd);
    for (const int32_t at : subCalls_) w_[static_cast<size_t>(at)] = sub_;
    return w_;
  }
  const std::vector<Site>& Sites() const { return sites_; }
  Rng& Random() { return rng_; }

 private:
  int32_t Here() const { return static_cast<int32_t>(w_.size()); }
  int32_t Index() { return static_cast<int32_t>(rng_() % kVars); }

  // A variable reference: mostly integer or float, now and then another tag
  // (read as a float, written to the float table).
  void Ref(bool canBeOther = true) {
    sites_.push_back({Here(), nullptr});
    const uint32_t r = rng_() % 20;
    w_.push_back(r < 10 ? VM_TAG_INT : (r < 19 || !canBeOther) ? VM_TAG_FLOAT : VM_TAG_OPAQUE);
    w_.push_back(Index());
  }
  void Op(int32_t op, const std::vector<int32_t>* group) {
    if (group != nullptr) sites_.push_back({Here(), group});
    w_.push_back(op);
  }
  template <class V>
  int32_t Pick(const V& v) {
    return v[rng_() % v.size()];
  }

  // A forward jump target, filled in when the block closes: one of the
  // later instructions or the block's end.
  struct Fixup {
    int32_t word;
    int32_t after;
  };

  // One instruction that a trace can take (or, now and then, one that it
  // cannot: the stack, a sub-routine call, a hand-back).
  void Straight(std::vector<Fixup>* jumps) {
    const uint32_t r = rng_() % 24;
    if (r < 3) {
      Op(OP_MOVE, nullptr);
      Ref(false);
      Ref(rng_() % 8 != 0);  // another source tag: the host moves it
    } else if (r < 7) {
      Op(Pick(kThreeRefs), &kThreeRefs);
      Ref();
      Ref();
      Ref();
    } else if (r < 10) {
      Op(Pick(kIntArith), &kIntArith);
      for (int k = 0; k < 3; ++k) w_.push_back(Index());
    } else if (r < 12) {
      Op(rng_() % 2 ? OP_INC : OP_DEC, nullptr);
      Ref();
    } else if (r == 12) {
      Op(OP_NOT, nullptr);
      Ref();
      Ref();
    } else if (r < 17 && jumps != nullptr) {
      Jump(jumps);
    } else if (r == 17) {
      Op(OP_PUSH, nullptr);
      Ref();
      Op(OP_POP_INT, nullptr);
      Ref();
    } else if (r == 18) {
      Op(OP_GOSUB, nullptr);
      subCalls_.push_back(Here());
      w_.push_back(0);
    } else if (r == 19 && rng_() % 3 == 0) {
      w_.push_back(kCommand);
    } else {
      Op(OP_ADD_INT, &kIntArith);
      for (int k = 0; k < 3; ++k) w_.push_back(Index());
    }
  }

  // A conditional (or plain) jump forward, inside the block or out of it.
  void Jump(std::vector<Fixup>* jumps) {
    const uint32_t r = rng_() % 5;
    if (r == 0) {
      Op(OP_IFNOT, nullptr);
      Ref();
    } else if (r == 1) {
      Op(rng_() % 2 ? OP_JUMPZ : OP_JUMPZ2, nullptr);
      Ref();
    } else if (r == 2) {
      Op(OP_GOTO, nullptr);
    } else {
      Op(Pick(kCondJumps), &kCondJumps);
      Ref();
      Ref();
    }
    jumps->push_back({Here(), static_cast<int32_t>(jumps->size())});
    w_.push_back(0);
  }

  // n instructions; the forward jumps among them land on a later
  // instruction or just past the block, or, when `out` is given, now and
  // then on a position the caller fills in (past its loop).
  void Body(uint32_t n, std::vector<int32_t>* out) {
    std::vector<Fixup> jumps;
    std::vector<int32_t> starts;
    for (uint32_t k = 0; k < n; ++k) {
      starts.push_back(Here());
      if (rng_() % 10 == 0 && depth_ < 2) {
        ++depth_;
        Loop();
        --depth_;
      } else {
        Straight(&jumps);
      }
    }
    starts.push_back(Here());
    for (const Fixup& f : jumps) {
      if (out != nullptr && rng_() % 4 == 0) {
        out->push_back(f.word);
        continue;
      }
      std::vector<int32_t> later;
      for (const int32_t s : starts)
        if (s > f.word) later.push_back(s);
      w_[static_cast<size_t>(f.word)] = later[rng_() % later.size()];
    }
  }

  // counter = start; body; OP_NEXT counter limit (a float counter jumps
  // back one word further, so its target is the word before the body).
  // Jumps in the body land inside it, on the OP_NEXT, or past the loop.
  void Loop() {
    const bool isFloat = rng_() % 3 == 0;
    const int32_t tag = isFloat ? VM_TAG_FLOAT : VM_TAG_INT;
    const int32_t counter = Index();
    Op(OP_MOVE, nullptr);
    w_.push_back(tag);
    w_.push_back(counter);
    Ref(false);
    const int32_t body = Here();
    std::vector<int32_t> out;
    Body(rng_() % 6, &out);
    Op(OP_NEXT, nullptr);
    w_.push_back(tag);
    w_.push_back(counter);
    Ref(false);
    w_.push_back(isFloat ? body - 1 : body);
    for (const int32_t at : out) w_[static_cast<size_t>(at)] = Here();
  }

  Rng rng_;
  std::vector<int32_t> w_;
  std::vector<Site> sites_;
  std::vector<int32_t> subCalls_;
  int32_t sub_ = 0;
  int depth_ = 0;
};

VM_Program* Load(const std::vector<int32_t>& words) {
  VM_Program* p = VM_AllocProgram(static_cast<int32_t>(words.size()), kStack, kVars, kVars);
  for (size_t k = 0; k < words.size(); ++k) p->code[k] = words[k];
  return p;
}

// The position the host resumes at after a hand-back at `pos`.
int32_t Resume(const VM_Program* p, int32_t pos) {
  switch (p->code[pos]) {
    case kCommand:
      return pos + 1;
    case OP_MOVE:
      return pos + 5;
    case OP_GOSUB:
      return pos + 2;
    case OP_RETURN:
      return pos + 1;
    default:
      return 0;
  }
}

// The same host write on both records, by accessor or by pointer.
void HostWrite(Rng& rng, const std::vector<Site>& sites, VM_Program* a, VM_Program* b) {
  const bool direct = rng() % 2 == 0;
  const uint32_t what = rng() % 4;
  const auto k = static_cast<int32_t>(rng() % kVars);
  if (what == 0) {
    const int32_t v = RandomInt(rng);
    for (VM_Program* p : {a, b}) {
      if (direct)
        p->ints[k] = v;
      else
        VM_PokeIntVariable(p, k, v);
    }
  } else if (what == 1) {
    const float v = RandomFloat(rng);
    for (VM_Program* p : {a, b}) {
      if (direct)
        std::memcpy(&p->floats[k], &v, sizeof v);
      else
        VM_PokeFloatVariable(p, k, v);
    }
  } else if (!sites.empty()) {
    const Site& s = sites[rng() % sites.size()];
    int32_t at = s.at, word;
    if (s.group != nullptr) {
      word = (*s.group)[rng() % s.group->size()];
    } else if (rng() % 2) {
      word = rng() % 2 ? VM_TAG_INT : VM_TAG_FLOAT;
    } else {
      ++at;  // the index word
      word = static_cast<int32_t>(rng() % kVars);
    }
    for (VM_Program* p : {a, b}) {
      if (direct)
        p->code[at] = word;
      else
        VM_PokeProgramMemory(p, at, word);
    }
  }
}

int32_t RandomBudget(Rng& rng) {
  switch (rng() % 8) {
    case 0:
      return -static_cast<int32_t>(rng() % 3);  // 0, -1, -2
    case 1:
      return INT32_MIN;
    case 2:
      return 1 + static_cast<int32_t>(rng() % 3);
    case 3:
    case 4:
      return 1 + static_cast<int32_t>(rng() % 60);
    default:
      return 1 + static_cast<int32_t>(rng() % 4000);
  }
}

// Everything a call may change, of one record, for comparison.
struct Seen {
  int32_t pos, cycles, state;
  std::vector<int32_t> ints;
  std::vector<uint32_t> floatBits;
  std::vector<vmtest::Item> stack;
  bool operator==(const Seen&) const = default;
};

Seen Look(const VM_Program* p, int32_t pos) {
  Seen s{pos, VM_GetExecutedCycles(p), VM_GetLastExecutionState(p), {}, {}, vmtest::StackItems(p)};
  for (int32_t k = 0; k < kVars; ++k) {
    s.ints.push_back(p->ints[k]);
    s.floatBits.push_back(std::bit_cast<uint32_t>(p->floats[k]));
  }
  return s;
}

std::string Show(const Seen& s) {
  std::string t = "pos " + std::to_string(s.pos);
  const auto add = [&t](const char* name, int64_t v) {
    t += name;
    t += std::to_string(v);
  };
  add(" cycles ", s.cycles);
  add(" state ", s.state);
  t += " ints";
  for (const int32_t v : s.ints) add(" ", v);
  t += " float bits";
  for (const uint32_t v : s.floatBits) add(" ", v);
  add(" stack items ", static_cast<int64_t>(s.stack.size()));
  return t;
}

// Runs one call on the record at a level that has traces or not.
int32_t RunAt(VM_Program* p, int32_t pc, int32_t budget, bool traces) {
  const ov_test::CpuScope level(ovm::Cpu(), vmtest::TraceLevel(traces));
  return VM_Execute(p, pc, budget);
}

uint32_t StartSeed() {
  const char* env = std::getenv("ORVANE_SEED");
  return env != nullptr ? static_cast<uint32_t>(std::strtoul(env, nullptr, 0)) : 20261225u;
}

TEST(Lockstep, TracedAndPlainLoopsAgreeOnRandomPrograms) {
  const uint32_t seed = StartSeed();
  std::printf("lockstep seed %u (ORVANE_SEED overrides)\n", seed);
  for (int c = 0; c < kCases; ++c) {
    const uint32_t caseSeed = seed + static_cast<uint32_t>(c) * 7919u;
    Generator gen(caseSeed);
    const std::vector<int32_t> words = gen.Program();
    Rng& rng = gen.Random();
    VM_Program* plain = Load(words);
    VM_Program* traced = Load(words);
    for (int32_t k = 0; k < kVars; ++k) {
      const int32_t i = RandomInt(rng);
      const float f = RandomFloat(rng);
      for (VM_Program* p : {plain, traced}) {
        p->ints[k] = i;
        p->floats[k] = f;
      }
    }
    int32_t pc = 0;
    for (int call = 0; call < kCallsPerCase; ++call) {
      const int32_t budget = RandomBudget(rng);
      const Seen want = Look(plain, RunAt(plain, pc, budget, false));
      const Seen got = Look(traced, RunAt(traced, pc, budget, true));
      ASSERT_EQ(got, want) << "seed " << caseSeed << " (case " << c << "), call " << call
                           << " from " << pc << " with budget " << budget
                           << "\n traced: " << Show(got) << "\n plain:  " << Show(want) << "\n"
                           << ov_asm::Disassemble(words.data(), static_cast<int32_t>(words.size()));
      pc = want.state == VM_STATE_HANDBACK ? Resume(plain, want.pos) : want.pos;
      if (rng() % 2 == 0) HostWrite(rng, gen.Sites(), plain, traced);
    }
    VM_DeleteProgram(plain);
    VM_DeleteProgram(traced);
  }
}

}  // namespace
