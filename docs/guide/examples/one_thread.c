/* one_thread: a worker thread that never calls the libraries hands values
 * to the main thread, which alone runs the program and performs its
 * commands. */
#include <orvane/ov_vm.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>

enum { kTake = 3000, kPrint = 3001, kEnd = 3002 };

/* A mailbox of one value, guarded by the host's own lock. */
typedef struct Mailbox {
  pthread_mutex_t lock;
  pthread_cond_t changed;
  int full;
  int32_t value;
} Mailbox;

static Mailbox g_box = {PTHREAD_MUTEX_INITIALIZER, PTHREAD_COND_INITIALIZER, 0, 0};

static void Post(int32_t value) {
  pthread_mutex_lock(&g_box.lock);
  while (g_box.full) pthread_cond_wait(&g_box.changed, &g_box.lock);
  g_box.value = value;
  g_box.full = 1;
  pthread_cond_broadcast(&g_box.changed);
  pthread_mutex_unlock(&g_box.lock);
}

static int32_t Take(void) {
  pthread_mutex_lock(&g_box.lock);
  while (!g_box.full) pthread_cond_wait(&g_box.changed, &g_box.lock);
  const int32_t value = g_box.value;
  g_box.full = 0;
  pthread_cond_broadcast(&g_box.changed);
  pthread_mutex_unlock(&g_box.lock);
  return value;
}

/* The worker: its own work (here, the numbers 1 to 10), then 0 for the end. */
static void* Worker(void* unused) {
  (void)unused;
  for (int32_t k = 1; k <= 10; ++k) Post(k * k);
  Post(0);
  return NULL;
}

/* i:1 sums what take hands in until a 0 arrives, then prints the sum. */
/* clang-format off */
static const int32_t kCode[] = {
    kTake, VM_TAG_INT, 0,              /*  0: take i:0              */
    OP_JUMPZ, VM_TAG_INT, 0, 13,       /*  3: to 13 when i:0 is 0   */
    OP_ADD_INT, 0, 1, 1,               /*  7: i:1 = i:0 + i:1       */
    OP_GOTO, 0,                        /* 11: to 0                  */
    kPrint, VM_TAG_INT, 1,             /* 13: print i:1             */
    kEnd,                              /* 16: end                   */
};
/* clang-format on */

int main(void) {
  const int32_t words = (int32_t)(sizeof kCode / sizeof kCode[0]);
  VM_Program* program = VM_AllocProgram(words, 16, 8, 0);
  if (program == NULL) return 1;
  for (int32_t k = 0; k < words; ++k) VM_PokeProgramMemory(program, k, kCode[k]);

  pthread_t worker;
  if (pthread_create(&worker, NULL, Worker, NULL) != 0) return 1;

  /* Only this thread calls OV_VM: VM_Execute, and every command's calls. */
  int32_t pc = 0;
  int status = 0;
  for (;;) {
    pc = VM_Execute(program, pc, 100);
    if (VM_GetLastExecutionState(program) == VM_STATE_BUDGET) continue;
    const int32_t command = VM_PeekProgramMemory(program, pc);
    if (command == kTake) {
      /* Waiting here is the host's business; the core is not running. */
      VM_PokeIntVariable(program, VM_PeekProgramMemory(program, pc + 2), Take());
      pc += 3;
    } else if (command == kPrint) {
      printf("sum %d\n", VM_PeekIntVariable(program, VM_PeekProgramMemory(program, pc + 2)));
      pc += 3;
    } else {
      status = command == kEnd ? 0 : 1;
      break;
    }
  }
  pthread_join(worker, NULL);
  VM_DeleteProgram(program);
  return status;
}
