// The operand decoder and the listing, driven by the operand shapes of the
// core opcode list and of the caller's extra opcodes.
#include <cstdio>

#include "tools/asm/asm.h"

namespace ov_asm {
namespace {

bool IsTag(int32_t w) { return w == VM_TAG_INT || w == VM_TAG_FLOAT || w == VM_TAG_OPAQUE; }

const ovm::OpcodeInfo* FindCode(int32_t code, ExtraOpcodes extra) {
  if (const ovm::OpcodeInfo* info = ovm::FindOpcode(code)) return info;
  for (const ovm::OpcodeInfo& o : extra)
    if (o.code == code) return &o;
  return nullptr;
}

// Words of an operand of the given kind that starts at p: a text's count
// word and its text words; 0 when a text's count is out of range.
int32_t Width(char kind, const int32_t* words, int32_t p, int32_t count) {
  if (kind == 'v') return 2;
  if (kind != 's') return 1;
  if (p >= count || words[p] < 0 || words[p] > kMaxTextBytes) return 0;
  return 1 + (words[p] + 3) / 4;
}

}  // namespace

bool Decode(const int32_t* words, int32_t count, int32_t position, Instruction& out,
            ExtraOpcodes extra) {
  out = Instruction{nullptr, position, 1, {}};
  if (position < 0 || position >= count) return false;
  out.info = FindCode(words[position], extra);
  if (out.info == nullptr) return true;
  int32_t p = position + 1;
  int32_t repeat = 0;
  // One operand of the given kind; false when it runs past the end.
  auto one = [&](char kind) {
    const int32_t width = Width(kind, words, p, count);
    if (width == 0 || p + width > count) return false;
    Operand o{kind, words[p], width == 2 ? words[p + 1] : 0};
    if (kind == 's') o.b = p + 1;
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

std::string Text(const int32_t* words, const Operand& text) {
  std::string bytes;
  for (int32_t k = 0; k < text.a; ++k)
    bytes += static_cast<char>(static_cast<uint32_t>(words[text.b + k / 4]) >> (8 * (k % 4)));
  return bytes;
}

std::string Statement(const Instruction& ins, const int32_t* words) {
  if (ins.info == nullptr) return ".word " + std::to_string(words[ins.position]);
  std::string s = ins.info->name;
  for (const Operand& o : ins.operands) {
    s += ' ';
    if (o.kind == 's') {
      s += '"';
      for (const char c : Text(words, o)) {
        if (c == '"' || c == '\\') s += '\\';
        s += c == '\n' ? std::string("\\n") : std::string(1, c);
      }
      s += '"';
      continue;
    }
    if (o.kind != 'v') {
      s += std::to_string(o.a);
      continue;
    }
    switch (o.a) {
      case VM_TAG_INT:
        s += "i:";
        break;
      case VM_TAG_FLOAT:
        s += "f:";
        break;
      case VM_TAG_OPAQUE:
        s += "h:";
        break;
      default:
        s += std::to_string(o.a);
        s += ':';
    }
    s += std::to_string(o.b);
  }
  return s;
}

std::string Disassemble(const int32_t* words, int32_t count, ExtraOpcodes extra) {
  std::string listing;
  char pos[16];
  Instruction ins;
  for (int32_t p = 0; p < count;) {
    std::string text;
    if (Decode(words, count, p, ins, extra)) {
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
