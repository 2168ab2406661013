// OV_VM's feature word.
#include "vm/memory/cpu.h"

namespace ovm {

ov_cpu::Selector& Cpu() {
  static ov_cpu::Selector selector;
  return selector;
}

}  // namespace ovm
