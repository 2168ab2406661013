// The process-wide bank table.
#include "vm/memory/banks.h"

namespace ovm {

BankTable g_banks;

}  // namespace ovm
