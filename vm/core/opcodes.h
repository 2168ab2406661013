// The core instruction set as constant tables, generated from the one opcode
// list in ov_vm.h: names, operand shapes, budget class and a dense lookup by
// opcode. The execute loop, the assembler and the disassembler all read it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "orvane/ov_vm.h"

namespace ovm {

struct OpcodeInfo {
  const char* name;
  int32_t code;
  const char* operands;  // operand letters, see OV_VM_OPCODES
  bool free;             // never consumes budget
};

inline constexpr bool FREE = true;
inline constexpr bool COUNTED = false;

inline constexpr OpcodeInfo kOpcodes[] = {
#define OVM_OPCODE_INFO(name, code, operands, budget) {#name, code, operands, budget},
    OV_VM_OPCODES(OVM_OPCODE_INFO)
#undef OVM_OPCODE_INFO
};
inline constexpr std::size_t kOpcodeCount = sizeof(kOpcodes) / sizeof(kOpcodes[0]);

constexpr int32_t MinOpcode() {
  int32_t m = kOpcodes[0].code;
  for (const OpcodeInfo& o : kOpcodes) m = o.code < m ? o.code : m;
  return m;
}
constexpr int32_t MaxOpcode() {
  int32_t m = kOpcodes[0].code;
  for (const OpcodeInfo& o : kOpcodes) m = o.code > m ? o.code : m;
  return m;
}

// Opcodes occupy codes kFirstOpcode .. kFirstOpcode + kOpcodeSpan - 1.
inline constexpr int32_t kFirstOpcode = MinOpcode();
inline constexpr uint32_t kOpcodeSpan = static_cast<uint32_t>(MaxOpcode() - MinOpcode() + 1);

// Slot of each code in the span: index into kOpcodes + 1, 0 for a gap.
struct OpcodeSlots {
  uint8_t slot[kOpcodeSpan] = {};
  constexpr OpcodeSlots() {
    for (std::size_t i = 0; i < kOpcodeCount; ++i)
      slot[kOpcodes[i].code - kFirstOpcode] = static_cast<uint8_t>(i + 1);
  }
};
inline constexpr OpcodeSlots kOpcodeSlots{};
static_assert(kOpcodeCount < 255, "slots are bytes");

// The description of an opcode, or null when the core does not implement it.
constexpr const OpcodeInfo* FindOpcode(int32_t code) {
  const uint32_t k = static_cast<uint32_t>(code) - static_cast<uint32_t>(kFirstOpcode);
  if (k >= kOpcodeSpan || kOpcodeSlots.slot[k] == 0) return nullptr;
  return &kOpcodes[kOpcodeSlots.slot[k] - 1];
}

constexpr const OpcodeInfo* FindOpcode(std::string_view name) {
  for (const OpcodeInfo& o : kOpcodes)
    if (name == o.name) return &o;
  return nullptr;
}

constexpr bool IsFree(int32_t code) {
  const OpcodeInfo* o = FindOpcode(code);
  return o != nullptr && o->free;
}

// Every listed code is distinct (a duplicate would leave a slot overwritten).
constexpr bool CodesDistinct() {
  for (std::size_t i = 0; i < kOpcodeCount; ++i)
    if (FindOpcode(kOpcodes[i].code) != &kOpcodes[i]) return false;
  return true;
}
static_assert(CodesDistinct(), "opcode codes must be distinct");

}  // namespace ovm
