/* startup_shutdown: the libraries started in their order and stopped in
 * reverse, with one bank allocated in between. */
#include <orvane/ov_rast.h>
#include <orvane/ov_vm.h>
#include <stdint.h>
#include <stdio.h>

int main(void) {
  /* 1. The bank table; 1 means OV_VM also found and bound OV_RAST. */
  if (VM_OpenMemoryManager(256) != 1) {
    fprintf(stderr, "startup_shutdown: the rasteriser library was not bound\n");
    VM_CloseMemoryManager();
    return 1;
  }
  /* 2. The rasteriser's tables. */
  RAST_Init_Lib();

  /* 3. Work: banks are numbered, 0 means none, -1 a failed allocation. */
  const int32_t bank = VM_Alloc(1024);
  if (bank <= 0) {
    fprintf(stderr, "startup_shutdown: no bank\n");
  } else {
    printf("bank %d holds %d bytes\n", bank, VM_BankSize(bank));
  }

  /* 4. Reverse order: the banks' data first, then the table. */
  VM_FreeALLBanks();
  VM_CloseMemoryManager();
  return bank > 0 ? 0 : 1;
}
