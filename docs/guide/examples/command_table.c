/* command_table: a host's own command list. Each command has a code, an
 * operand shape and a handler; the loop decodes a handed-back command's
 * operands by its shape and performs it through the libraries' exports. */
#include <orvane/ov_rast.h>
#include <orvane/ov_vm.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

/* An operand: a variable reference (tag, index) or a constant (word in tag). */
typedef struct Operand {
  int32_t tag, index;
} Operand;

enum { kMaxOperands = 8 };

typedef struct Call {
  VM_Program* program;
  Operand op[kMaxOperands];
} Call;

/* A variable operand's value: the integer table for VM_TAG_INT, the float
 * table (truncated toward zero) for VM_TAG_FLOAT. */
static int32_t Value(const Call* c, int k) {
  const Operand o = c->op[k];
  if (o.tag == VM_TAG_FLOAT) return (int32_t)VM_PeekFloatVariable(c->program, o.index);
  return VM_PeekIntVariable(c->program, o.index);
}

static void SetValue(const Call* c, int k, int32_t value) {
  const Operand o = c->op[k];
  if (o.tag == VM_TAG_FLOAT)
    VM_PokeFloatVariable(c->program, o.index, (float)value);
  else
    VM_PokeIntVariable(c->program, o.index, value);
}

/* ---- The commands: 0 to go on, 1 to stop, -1 for an error --------------- */

static int Let(const Call* c) { /* let v c: v = the constant */
  SetValue(c, 0, c->op[1].tag);
  return 0;
}

static int Rgb(const Call* c) { /* rgb v r g b: v = the colour word */
  SetValue(c, 0, (int32_t)OV_RGB(Value(c, 1), Value(c, 2), Value(c, 3)));
  return 0;
}

/* hex v: prints v through a string bank of OV_VM, freed again here. */
static int Hex(const Call* c) {
  const int32_t text = VM_NewOVStr(16);
  if (text <= 0) return -1;
  VM_StrHexL(text, Value(c, 0));
  printf("%.*s\n", VM_StrLen(text), VM_StrFirstChrPtr(text));
  VM_Free(text);
  return 0;
}

static int End(const Call* c) {
  (void)c;
  return 1;
}

/* The host's command list: code, shape (v a variable reference of two words,
 * c a constant word), handler. Codes must not be core opcodes. */
typedef struct Command {
  int32_t code;
  const char* shape;
  int (*perform)(const Call*);
} Command;

static const Command kCommands[] = {
    {3000, "vc", Let},
    {3001, "vvvv", Rgb},
    {3002, "v", Hex},
    {3003, "", End},
};

static const Command* FindCommand(int32_t code) {
  for (size_t k = 0; k < sizeof kCommands / sizeof kCommands[0]; ++k)
    if (kCommands[k].code == code) return &kCommands[k];
  return NULL;
}

/* 1 when code is one of the core's own opcodes (the list in ov_vm.h). */
static int IsCoreOpcode(int32_t code) {
  switch (code) {
#define CORE_CASE(name, value, operands, budget) case value:
    OV_VM_OPCODES(CORE_CASE)
#undef CORE_CASE
    return 1;
    default:
      return 0;
  }
}

/* Reads the operands at pc + 1 by the shape into call; the command's length
 * in words, or 0 when it would run past the code. */
static int32_t Decode(const Command* cmd, VM_Program* program, int32_t pc, int32_t words,
                      Call* call) {
  int32_t at = pc + 1;
  for (int k = 0; cmd->shape[k] != '\0'; ++k) {
    const int32_t need = cmd->shape[k] == 'v' ? 2 : 1;
    if (at + need > words) return 0;
    call->op[k].tag = VM_PeekProgramMemory(program, at);
    call->op[k].index = need == 2 ? VM_PeekProgramMemory(program, at + 1) : 0;
    at += need;
  }
  return at - pc;
}

/* clang-format off */
static const int32_t kCode[] = {
    3000, VM_TAG_INT, 0, 255,                     /*  0: let i:0 255      */
    3000, VM_TAG_INT, 1, 64,                      /*  4: let i:1 64       */
    3000, VM_TAG_FLOAT, 0, 64,                    /*  8: let f:0 64       */
    OP_ADD_INT, 1, 1, 2,                          /* 12: i:2 = i:1 + i:1  */
    3001, VM_TAG_INT, 3, VM_TAG_INT, 0,
          VM_TAG_INT, 2, VM_TAG_FLOAT, 0,         /* 16: rgb i:3 i:0 i:2 f:0 */
    3002, VM_TAG_INT, 3,                          /* 25: hex i:3          */
    3003,                                         /* 28: end              */
};
/* clang-format on */

int main(void) {
  if (VM_OpenMemoryManager(64) != 1) return 1; /* the string banks need the manager */
  RAST_Init_Lib();
  const int32_t words = (int32_t)(sizeof kCode / sizeof kCode[0]);
  VM_Program* program = VM_AllocProgram(words, 16, 8, 8);
  if (program == NULL) return 1;
  for (int32_t k = 0; k < words; ++k) VM_PokeProgramMemory(program, k, kCode[k]);

  int32_t pc = 0;
  int status = 0;
  for (;;) {
    pc = VM_Execute(program, pc, 1000);
    if (VM_GetLastExecutionState(program) == VM_STATE_BUDGET) continue;
    const int32_t code = pc >= 0 && pc < words ? VM_PeekProgramMemory(program, pc) : 0;
    const Command* cmd = FindCommand(code);
    Call call = {program, {{0, 0}}};
    const int32_t length = cmd ? Decode(cmd, program, pc, words, &call) : 0;
    if (length == 0) {
      fprintf(stderr, "command_table: %s %d at %d\n",
              IsCoreOpcode(code) ? "the core could not go on with opcode" : "unknown command", code,
              pc);
      status = 1;
      break;
    }
    const int step = cmd->perform(&call);
    if (step != 0) {
      status = step < 0 ? 1 : 0;
      break;
    }
    pc += length;
  }
  VM_DeleteProgram(program);
  VM_FreeALLBanks();
  VM_CloseMemoryManager();
  return status;
}
