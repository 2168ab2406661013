// The operand decoder and the listing, driven by the operand shapes of the
// core opcode list.
#include <cstdio>

#include "tools/asm/asm.h"

namespace ov_asm {
namespace {

bool IsTag(int32_t w) { return w == VM_TAG_INT || w == VM_TAG_FLOAT || w == VM_TAG_OPAQUE; }

}  // namespace

bool Decode(const int32_t* words, int32_t count, int32_t position, Instruction& out) {
  out = Instruction{nullptr, position, 1, {}};
  if (position < 0 || position >= count) return false;
  out.info = ovm::FindOpcode(words[position]);
  if (out.info == nullptr) return true;
  int32_t p = position + 1;
  int32_t repeat = 0;
  // One operand of the given kind; false when it runs past the end.
  auto one = [&](char kind) {
    const int32_t width = kind == 'v' ? 2 : 1;
    if (p + width > count) return false;
    Operand o{kind, words[p], width == 2 ? words[p + 1] : 0};
    if (kind == 'n') repeat = o.a > 0 ? o.a : 0;
    out.operands.push_back(o);
    p += width;
    return true;
  };
  for (const char* s = out.info->operands; *s; ++s) {
    if (*s == '*') {
      ++s;
      for (int32_t k = 0; k < repeat; ++k)
        if (!one(*s)) return false;
    } else if (*s == '?') {
      ++s;
      while (p + 1 < count && IsTag(words[p])) one(*s);
    } else if (!one(*s)) {
      return false;
    }
  }
  out.length = p - position;
  return true;
}

std::string Statement(const Instruction& ins, const int32_t* words) {
  if (ins.info == nullptr) return ".word " + std::to_string(words[ins.position]);
  std::string s = ins.info->name;
  for (const Operand& o : ins.operands) {
    s += ' ';
    if (o.kind != 'v') {
      s += std::to_string(o.a);
      continue;
    }
    switch (o.a) {
      case VM_TAG_INT: s += "i:"; break;
      case VM_TAG_FLOAT: s += "f:"; break;
      case VM_TAG_OPAQUE: s += "h:"; break;
      default:
        s += std::to_string(o.a);
        s += ':';
    }
    s += std::to_string(o.b);
  }
  return s;
}

std::string Disassemble(const int32_t* words, int32_t count) {
  std::string listing;
  char pos[16];
  Instruction ins;
  for (int32_t p = 0; p < count;) {
    std::string text;
    if (Decode(words, count, p, ins)) {
      text = Statement(ins, words);
    } else {  // a truncated instruction: the rest is shown as data
      ins.length = count - p;
      text = ".word";
      for (int32_t k = p; k < count; ++k) {
        text += ' ';
        text += std::to_string(words[k]);
      }
    }
    std::snprintf(pos, sizeof pos, "%6d  ", p);
    listing += pos;
    listing += text;
    listing += '\n';
    p += ins.length;
  }
  return listing;
}

}  // namespace ov_asm
