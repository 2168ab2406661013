// The check of an assembled program before it runs: the core does not
// validate operands, so an index outside the variable tables or a jump into
// the middle of an instruction would read or write outside the program.
#include <set>

#include "tools/ov_host/commands.h"
#include "tools/ov_host/host.h"

namespace ov_host {
namespace {

class Checker {
 public:
  Checker(const std::vector<int32_t>& code, std::string& error) : code_(code), error_(error) {}

  bool Run() {
    const int32_t n = static_cast<int32_t>(code_.size());
    // Pass 1: instruction starts, stored lists found through the list
    // operands that point at them, and every operand's range.
    for (int32_t p = 0; p < n;) {
      if (lists_.count(p)) {
        const int32_t count = code_[static_cast<std::size_t>(p)];
        p += 1 + 2 * (count > 0 ? count : 0);
        continue;
      }
      ov_asm::Instruction ins;
      if (!ov_asm::Decode(code_.data(), n, p, ins, kCommandOpcodes))
        return Fail(p, "the instruction runs past the end of the program");
      if (ins.info == nullptr)
        return Fail(p, "word " + std::to_string(code_[static_cast<std::size_t>(p)]) +
                           " is neither a core instruction nor a host command");
      starts_.insert(p);
      if (!Operands(ins)) return false;
      p += ins.length;
    }
    // Pass 2: every jump lands on an instruction.
    for (const Jump& j : jumps_)
      if (!starts_.count(j.target))
        return Fail(j.from, "jumps to position " + std::to_string(j.target) +
                                ", which is not the start of an instruction");
    return true;
  }

 private:
  struct Jump {
    int32_t from, target;
  };

  bool Fail(int32_t position, const std::string& why) {
    error_ = "position " + std::to_string(position) + ": " + why;
    return false;
  }

  bool Variable(int32_t position, int32_t tag, int32_t index) {
    if (index >= 0 && index < kVariables) return true;
    return Fail(position, std::string(tag == VM_TAG_INT ? "integer" : "float") + " variable " +
                              std::to_string(index) + " is outside 0 to " +
                              std::to_string(kVariables - 1));
  }

  // A list stored at `at`: a count, then that many variable references.
  bool List(int32_t position, int32_t at) {
    if (lists_.count(at)) return true;
    const int64_t n = static_cast<int64_t>(code_.size());
    if (at < 0 || at >= n) return Fail(position, "the list position is outside the program");
    const int32_t count = code_[static_cast<std::size_t>(at)];
    if (count > 0 && at + 1 + 2 * int64_t{count} > n)
      return Fail(position, "the list at " + std::to_string(at) + " runs past the end");
    for (int32_t k = 0; k < count; ++k) {
      const std::size_t w = static_cast<std::size_t>(at) + 1 + 2 * static_cast<std::size_t>(k);
      if (!Variable(position, code_[w], code_[w + 1])) return false;
    }
    // Lists are found as the check walks forward, so one stands after the
    // first instruction that names it.
    if (at <= position)
      return Fail(position, "the list at " + std::to_string(at) +
                                " must stand after the first instruction that names it");
    lists_.insert(at);
    return true;
  }

  bool Operands(const ov_asm::Instruction& ins) {
    const int32_t p = ins.position;
    const bool core = ovm::FindOpcode(ins.info->code) != nullptr;
    for (std::size_t k = 0; k < ins.operands.size(); ++k) {
      const ov_asm::Operand& o = ins.operands[k];
      switch (o.kind) {
        case 'v':
          if (!Variable(p, o.a, o.b)) return false;
          break;
        case 'i':
          if (!Variable(p, VM_TAG_INT, o.a)) return false;
          break;
        case 't': {
          // A loop step on a float counter goes on one word past its target.
          const bool floatStep = ins.info->code == OP_NEXT && ins.operands[0].a != VM_TAG_INT;
          jumps_.push_back({p, floatStep ? o.a + 1 : o.a});
          break;
        }
        case 'l':
          if (!List(p, o.a)) return false;
          break;
        case 'n':
          if (!core && o.a < 0) return Fail(p, "a count below 0");
          break;
        default:
          break;
      }
    }
    return true;
  }

  const std::vector<int32_t>& code_;
  std::string& error_;
  std::set<int32_t> starts_;
  std::set<int32_t> lists_;
  std::vector<Jump> jumps_;
};

}  // namespace

bool CheckProgram(const std::vector<int32_t>& code, std::string& error) {
  return Checker(code, error).Run();
}

}  // namespace ov_host
