// A small assembler and disassembler for the core instruction set, for
// tests, benchmarks, tools and the example host.
//
// Source text, one statement per line, '#' starts a comment:
//
//   loop:  OP_ADD_INT 0 1 0            # bare integer-table indices
//          OP_NEXT i:3 f:2 @loop       # variables: i: int, f: float,
//                                      #   h: host-managed, or <tag>:<index>
//          OP_CALL 2 1 i:0 f:1 @func   # counts are written out
//          OP_CALL_RETURN i:5          # any number of variables
//   list:  .list i:0 f:1 h:2           # count word + references (stored list)
//          .word 2000 7 -1 @list       # raw words (e.g. a host command)
//
// Targets and list positions are @label, @label+k, @label-k or a number.
// Opcode names come from the core opcode list, and from a list of extra
// opcodes the caller passes (a host's commands), whose shapes may also use
//   s  a text "..." (escapes \" \\ \n): a byte-count word, then the bytes
//      four to a word, the first in the low byte
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vm/core/opcodes.h"

namespace ov_asm {

struct Assembly {
  std::vector<int32_t> words;
  std::map<std::string, int32_t, std::less<>> labels;  // name -> code position
  std::string error;                                   // empty when assembled
  bool ok() const { return error.empty(); }
  int32_t Label(std::string_view name) const;  // -1 when unknown
};

// Opcodes beyond the core's: name, code and operand shape ('free' unused).
using ExtraOpcodes = std::span<const ovm::OpcodeInfo>;

// The longest text an 's' operand may hold, in bytes.
inline constexpr int32_t kMaxTextBytes = 4096;

Assembly Assemble(std::string_view text, ExtraOpcodes extra = {});

// One code word written as a number (decimal, 0x hex or 0 octal), from
// INT32_MIN up to UINT32_MAX, the unsigned ones taken as their bits; false
// for anything else.
bool ParseNumber(std::string_view token, int32_t& out);

// One decoded operand: kind is the operand letter ('v', 'i', 't', 'l', 'c',
// 'n', 's'); a 'v' operand has its tag in a and its index in b, an 's'
// operand its byte count in a and the position of its first text word in b,
// the others their word in a.
struct Operand {
  char kind;
  int32_t a;
  int32_t b;
};

struct Instruction {
  const ovm::OpcodeInfo* info;  // null: a word that is not an opcode
  int32_t position;
  int32_t length;  // words, opcode included
  std::vector<Operand> operands;
};

// Decodes the instruction at position (a core opcode or one of extra);
// false when it runs past the end or a text's count is out of range. A
// run-time-counted list ('?v') takes the references whose tag words are
// variable tags.
bool Decode(const int32_t* words, int32_t count, int32_t position, Instruction& out,
            ExtraOpcodes extra = {});

// The bytes of a decoded 's' operand.
std::string Text(const int32_t* words, const Operand& text);

// Readable listing, one instruction per line: "<position>  <statement>",
// where the statement is in the assembler's syntax.
std::string Disassemble(const int32_t* words, int32_t count, ExtraOpcodes extra = {});

// One instruction's statement text, as in the listing.
std::string Statement(const Instruction& instruction, const int32_t* words);

}  // namespace ov_asm
