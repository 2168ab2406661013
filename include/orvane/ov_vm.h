/*
 * Orvane run-time: OV_VM, the interpreter and its data services.
 *
 * Plain C interface, usable from C and C++. Every function named here is
 * exported from libOV_VM.so under exactly this name.
 */
#ifndef ORVANE_OV_VM_H
#define ORVANE_OV_VM_H

#include <stddef.h>
#include <stdint.h>

#include "orvane/ov_platform.h"

/* The one place the project's version is kept (CMake reads it from here). */
#define ORVANE_VERSION_STRING "0.1.0"

#if defined(OV_VM_BUILDING)
#define OV_VM_API __attribute__((visibility("default")))
#else
#define OV_VM_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ==== Program record, value stack and execute loop ======================= */

/* Value-stack item kinds (word 1 of an item). */
#define VM_ITEM_ADDRESS 1 /* a code position (word index) or a call count */
#define VM_ITEM_INT 2     /* a signed 32-bit integer */
#define VM_ITEM_FLOAT 3   /* a float variable's value truncated to an integer */
#define VM_ITEM_OPAQUE 4  /* placeholder for a host-managed variable, value 0 */

/* Variable type tags: the first word of a variable reference. */
#define VM_TAG_INT 1069    /* integer table */
#define VM_TAG_FLOAT 1070  /* float table */
#define VM_TAG_OPAQUE 1071 /* host-managed; the core holds no value */

/* The core instruction set, one line per opcode:
 *   X(name, code, operands, budget)
 * operands, one letter per operand in stream order:
 *   v  variable reference (tag word, index word)
 *   i  integer-table index (one word, no tag)
 *   t  target: absolute code position
 *   l  list position: code position of {count, count variable references}
 *   c  a plain count word
 *   n  a count word that sets how often the following '*' operand repeats
 *   *x operand x repeated by the last n
 *   ?x operand x repeated by a count taken from the stack at run time
 * budget: FREE instructions never consume budget, COUNTED ones consume one.
 * Any other opcode is handed back to the host. */
#define OV_VM_OPCODES(X)                     \
  X(OP_MOVE, 1003, "vv", FREE)               \
  X(OP_GOTO, 1034, "t", COUNTED)             \
  X(OP_GOSUB, 1035, "t", COUNTED)            \
  X(OP_RETURN, 1036, "", COUNTED)            \
  X(OP_JUMPZ, 1047, "vt", COUNTED)           \
  X(OP_JUMPZ2, 1048, "vt", COUNTED)          \
  X(OP_NEXT, 1053, "vvt", COUNTED)           \
  X(OP_INC, 1055, "v", COUNTED)              \
  X(OP_DEC, 1056, "v", COUNTED)              \
  X(OP_PUSH, 1060, "v", COUNTED)             \
  X(OP_POP_INT, 1061, "v", COUNTED)          \
  X(OP_POP_FLOAT, 1062, "v", COUNTED)        \
  X(OP_IFNOT, 1084, "vt", FREE)              \
  X(OP_CALL, 1086, "nc*vt", COUNTED)         \
  X(OP_CALL_RETURN, 1087, "?v", COUNTED)     \
  X(OP_ON_JUMP, 1089, "vn*t", COUNTED)       \
  X(OP_POP_LIST, 1090, "n*v", COUNTED)       \
  X(OP_PUSH_LIST, 1091, "n*v", COUNTED)      \
  X(OP_CLEAR_LIST, 1092, "l", COUNTED)       \
  X(OP_RESTORE_LIST, 1093, "l", COUNTED)     \
  X(OP_SAVE_LIST, 1094, "l", COUNTED)        \
  X(OP_AND, 1095, "vvv", COUNTED)            \
  X(OP_OR, 1096, "vvv", COUNTED)             \
  X(OP_XOR, 1097, "vvv", COUNTED)            \
  X(OP_NOT, 1098, "vv", COUNTED)             \
  X(OP_CMP_EQUAL, 1099, "vvv", COUNTED)      \
  X(OP_CMP_NOTEQUAL, 1100, "vvv", COUNTED)   \
  X(OP_CMP_LOW, 1101, "vvv", COUNTED)        \
  X(OP_CMP_GRT, 1102, "vvv", COUNTED)        \
  X(OP_CMP_LOWE, 1103, "vvv", COUNTED)       \
  X(OP_CMP_GRTE, 1104, "vvv", COUNTED)       \
  X(OP_JUMP_IF_GRT, 1105, "vvt", COUNTED)    \
  X(OP_JUMP_IF_LOW, 1106, "vvt", COUNTED)    \
  X(OP_JUMP_IF_NOTNEG, 1107, "vvt", COUNTED) \
  X(OP_JUMP_IF_PAST, 1108, "vvvt", COUNTED)  \
  X(OP_ADD_INT, 1116, "iii", FREE)           \
  X(OP_ADD, 1117, "vvv", FREE)               \
  X(OP_SUB_INT, 1118, "iii", FREE)           \
  X(OP_SUB, 1119, "vvv", FREE)               \
  X(OP_MUL_INT, 1120, "iii", FREE)           \
  X(OP_MUL, 1121, "vvv", FREE)               \
  X(OP_DIV_INT, 1122, "iii", FREE)           \
  X(OP_DIV, 1123, "vvv", FREE)

#define OV_VM_OPCODE_ENUM_ENTRY(name, code, operands, budget) name = code,
enum { OV_VM_OPCODES(OV_VM_OPCODE_ENUM_ENTRY) };
#undef OV_VM_OPCODE_ENUM_ENTRY

/* Outcomes kept in lastState. */
#define VM_STATE_NEVER_RUN (-1)
#define VM_STATE_HANDBACK 0
#define VM_STATE_BUDGET 1

typedef struct VM_StackItem {
  int32_t reserved; /* always 0 */
  int32_t kind;     /* VM_ITEM_* */
  int32_t value;
} VM_StackItem;

/* A program: code words, the two variable tables and the value stack. */
typedef struct VM_Program {
  int32_t* code;
  int32_t* ints;
  float* floats;
  int32_t stackCapacity;
  int32_t stackCount;
  VM_StackItem* stackItems;
  int32_t pc;             /* kept for the host; VM_Execute does not use it */
  int32_t executedCycles; /* counted instructions of the last VM_Execute */
  int32_t lastState;      /* VM_STATE_* of the last VM_Execute */
} VM_Program;

#if defined(__cplusplus) && UINTPTR_MAX == 0xFFFFFFFFFFFFFFFFu
static_assert(sizeof(VM_StackItem) == 12, "VM_StackItem layout");
static_assert(offsetof(VM_StackItem, kind) == 4, "VM_StackItem layout");
static_assert(offsetof(VM_StackItem, value) == 8, "VM_StackItem layout");
static_assert(offsetof(VM_Program, code) == 0, "VM_Program layout");
static_assert(offsetof(VM_Program, ints) == 8, "VM_Program layout");
static_assert(offsetof(VM_Program, floats) == 16, "VM_Program layout");
static_assert(offsetof(VM_Program, stackCapacity) == 24, "VM_Program layout");
static_assert(offsetof(VM_Program, stackCount) == 28, "VM_Program layout");
static_assert(offsetof(VM_Program, stackItems) == 32, "VM_Program layout");
static_assert(offsetof(VM_Program, pc) == 40, "VM_Program layout");
static_assert(offsetof(VM_Program, executedCycles) == 44, "VM_Program layout");
static_assert(offsetof(VM_Program, lastState) == 48, "VM_Program layout");
static_assert(sizeof(VM_Program) == 56, "VM_Program layout");
#endif

/* Program lifetime: all arrays zero-filled; null when allocation fails or
 * a count is negative. */
OV_VM_API VM_Program* VM_AllocProgram(int32_t codeWords, int32_t stackCapacity, int32_t intCount,
                                      int32_t floatCount);
OV_VM_API void VM_DeleteProgram(VM_Program* program);

/* Host accessors; indices are not checked against the allocated sizes. */
OV_VM_API void VM_PokeProgramMemory(VM_Program* program, int32_t index, int32_t value);
OV_VM_API int32_t VM_PeekProgramMemory(const VM_Program* program, int32_t index);
OV_VM_API void VM_PokeIntVariable(VM_Program* program, int32_t index, int32_t value);
OV_VM_API int32_t VM_PeekIntVariable(const VM_Program* program, int32_t index);
OV_VM_API void VM_PokeFloatVariable(VM_Program* program, int32_t index, float value);
OV_VM_API float VM_PeekFloatVariable(const VM_Program* program, int32_t index);
OV_VM_API int32_t VM_SetPC(VM_Program* program, int32_t pc);
OV_VM_API int32_t VM_GetPC(const VM_Program* program);
OV_VM_API int32_t VM_GetExecutedCycles(const VM_Program* program);
OV_VM_API int32_t VM_GetLastExecutionState(const VM_Program* program);
OV_VM_API int32_t VM_GetStackMaxSize(const VM_Program* program);
OV_VM_API int32_t VM_GetStackCurrentSize(const VM_Program* program);
/* Word wordIndex of the item array: item k is words 3k (0), 3k+1 (kind),
 * 3k+2 (value). */
OV_VM_API int32_t VM_Stack_Peek(const VM_Program* program, int32_t wordIndex);

/* Value stack. A push on a full stack is dropped; a pop that finds no item
 * of a kind it takes returns 0 and leaves the stack unchanged. */
OV_VM_API int32_t VM_Stack_Push_Address(VM_Program* program, int32_t value);
OV_VM_API int32_t VM_Stack_Pop_Addr(VM_Program* program);
OV_VM_API int32_t VM_Stack_Pop_INT(VM_Program* program);
OV_VM_API void VM_Stack_Push_Variable(VM_Program* program, int32_t tag, int32_t index);

/* Runs from position pc until budget counted instructions have run
 * (lastState 1; a budget below 1 runs none) or it hands back (lastState 0)
 * at an instruction the core does not perform, or at one of its own it
 * cannot go on with (a move of a host-managed variable, a return with no
 * return position in the code, a call or sub-routine call with no room on
 * the value stack); returns the position where it stopped. */
OV_VM_API int32_t VM_Execute(VM_Program* program, int32_t pc, int32_t budget);

/* ==== Index lists ========================================================= */

/* An index list is one flat block of int32 words: a four-word header (0,
 * free head, used head, last item number n) and n + 1 four-word item records
 * (status, number, prev, next). Links are word offsets into the block; -1 is
 * no item. Functions take and return item numbers, not links. */
OV_VM_API int32_t* LinkList_Create(int32_t n);
OV_VM_API void LinkList_Delete(int32_t* list);
OV_VM_API int32_t LinkList_GetListSize(const int32_t* list);
OV_VM_API int32_t LinkList_GetFreeItem(const int32_t* list);
OV_VM_API int32_t LinkList_GetFirstItem(const int32_t* list);
OV_VM_API int32_t LinkList_GetPreviousItem(const int32_t* list, int32_t item);
OV_VM_API int32_t LinkList_GetNextItem(const int32_t* list, int32_t item);
OV_VM_API int32_t LinkList_Convert_Index_To_Element(const int32_t* list, int32_t item);
OV_VM_API void LinkList_SetPreviousLink(int32_t* list, int32_t item, int32_t previous);
OV_VM_API void LinkList_SetNextLink(int32_t* list, int32_t item, int32_t next);
OV_VM_API void LinkList_SetFreeListPointer(int32_t* list, int32_t item);
OV_VM_API void LinkList_AddItem(int32_t* list, int32_t item);
OV_VM_API int32_t LinkList_ItemStatus(const int32_t* list, int32_t item);
OV_VM_API void LinkList_FreeItem(int32_t* list, int32_t item);
OV_VM_API int32_t LinkList_GetLastFreeItem(const int32_t* list);
/* Returns the grown list (new items at the end of the free chain) and frees
 * the old one; null when it cannot be allocated (the old list stays valid). */
OV_VM_API int32_t* LinkList_Expand(int32_t* list, int32_t extra);

/* ==== Banks and raw memory ================================================ */

/* Banks: numbered, typed, reference-counted blocks of zeroed bytes. Number 0
 * means no bank; a number is valid when it is below the table size and holds
 * data. Invalid numbers make a call do nothing and return 0. */

/* Manager lifetime; open returns 1 when the rasteriser library was bound. */
OV_VM_API int32_t VM_OpenMemoryManager(int32_t size);
OV_VM_API void VM_CloseMemoryManager(void);
OV_VM_API int32_t VM_MMCacheSize(void);

/* Allocation and release; allocation returns the bank number or -1 */
OV_VM_API int32_t VM_TypedAlloc(int32_t size, int32_t type, int32_t structure);
OV_VM_API int32_t VM_Alloc(int32_t size);
OV_VM_API void VM_Resize(int32_t bank, int32_t newSize);
OV_VM_API void VM_Free(int32_t bank);
OV_VM_API void VM_IncBankRef(int32_t bank);
OV_VM_API void VM_DecBankRef(int32_t bank);
OV_VM_API int32_t VM_FreeALLBanks(void);
OV_VM_API int32_t VM_FreeFromPtr(const void* pointer);
OV_VM_API void VM_SwapBankPtrs(int32_t a, int32_t b);

/* Queries */
OV_VM_API int32_t VM_BankExist(int32_t bank);
OV_VM_API void* VM_BankPtr(int32_t bank);
OV_VM_API int32_t VM_BankSize(int32_t bank);
OV_VM_API int32_t VM_BankType(int32_t bank);
OV_VM_API int32_t VM_BankStructure(int32_t bank);
OV_VM_API int32_t VM_BankRef(int32_t bank);
OV_VM_API int32_t VM_UsedBankQuantity(void);

/* Contents: byte offsets inside the bank are the caller's duty */
OV_VM_API void VM_ClearBank(int32_t bank, int32_t value);
OV_VM_API void VM_FillBank(int32_t bank, int32_t start, int32_t end, int32_t value);
OV_VM_API int32_t VM_CopyBankBytes(int32_t srcBank, int32_t start, int32_t end, int32_t dstBank,
                                   int32_t dstOffset);
OV_VM_API int32_t VM_CloneBank(int32_t bank);
OV_VM_API void VM_PokeByte(int32_t bank, int32_t offset, int32_t value);
OV_VM_API int32_t VM_PeekByte(int32_t bank, int32_t offset);
OV_VM_API void VM_PokeWord(int32_t bank, int32_t offset, int32_t value);
OV_VM_API int32_t VM_PeekWord(int32_t bank, int32_t offset);
OV_VM_API void VM_PokeInt(int32_t bank, int32_t offset, int32_t value);
OV_VM_API int32_t VM_PeekInt(int32_t bank, int32_t offset);
OV_VM_API void VM_PokeFloat(int32_t bank, int32_t offset, float value);
OV_VM_API float VM_PeekFloat(int32_t bank, int32_t offset);
OV_VM_API void VM_PokeBankRef(int32_t bank, int32_t offset, int32_t refBank);

/* Integer arrays: element i at byte 104 + 4 * i of the bank */
OV_VM_API void VM_PokeArrayInt(int32_t bank, int32_t index, int32_t value);
OV_VM_API int32_t VM_PeekArrayInt(int32_t bank, int32_t index);

/* Sorts of plain arrays, ascending, lo and hi inclusive */
OV_VM_API void VM_SortArrayI(int32_t* array, int32_t lo, int32_t hi);
OV_VM_API void VM_SortArrayF(float* array, int32_t lo, int32_t hi);
/* array holds pointers to records {key, value}; the records' contents move */
OV_VM_API void VM_SortIntList(int32_t** array, int32_t lo, int32_t hi);

/* Raw memory blocks (no banks) */
OV_VM_API void* OV_AllocMem(int32_t size);
OV_VM_API void OV_FreeMem(void* pointer);
OV_VM_API int32_t OV_MemSize(const void* pointer);
OV_VM_API void* OV_ResizeMem(void* pointer, int32_t size);
OV_VM_API int32_t OV_CopyMemory(const void* source, void* destination, int32_t length);
OV_VM_API void OV_PokeIntRect(void* pointer, int32_t a, int32_t b, int32_t c, int32_t d);
OV_VM_API void OVp_PokeINT(void* pointer, int32_t value);
OV_VM_API void OV_PokeWord(void* pointer, int32_t value);
OV_VM_API void OV_PokeByte(void* pointer, int32_t value);
OV_VM_API int32_t OV_PeekINT(const void* pointer);
OV_VM_API int32_t OV_PeekWord(const void* pointer);
OV_VM_API int32_t OV_PeekByte(const void* pointer);

/* ==== Core service table ================================================== */

/* The table through which command libraries reach OV_VM's services: 1000
 * slots, each as wide as an address, holding a function address or null.
 * Slot k corresponds to byte offset 4k of the table's 32-bit layout. The
 * filled slots: 200-204 memory (VM_Alloc, VM_TypedAlloc, VM_Free,
 * VM_FreeFromPtr, VM_Resize), 220-238 banks, 300-349 strings and 400-424
 * files, in the order of their declarations' families below. A caller casts
 * a slot back to the function's own type before calling it. */
#define GCF_TABLE_SLOTS 1000
#define GCF_FILLED_SLOTS 99
typedef void (*GCF_Function)(void);

/* Stores the service addresses (the same values on every call) and returns
 * the table, which stays valid while OV_VM is loaded. */
OV_VM_API GCF_Function* GCF_INIT(void);

/* ==== Strings ============================================================= */

/* A string is a bank number of a string bank: type 1 or 2 hold an int32
 * length, the characters and one 0 byte; type 3 holds characters ended by
 * the first 0 byte. Any other bank is not a string: length 0, no characters.
 * Operations that write a destination grow it as needed and do nothing when
 * it is not a string bank. */

/* Storage and accessors */
OV_VM_API int32_t VM_NewOVStr(int32_t capacity);
OV_VM_API int32_t VM_NewStrFromPtr(const char* text);
OV_VM_API int32_t VM_StrLenNullTerm(const char* text);
OV_VM_API int32_t VM_StrLen(int32_t string);
OV_VM_API int32_t VM_StrBufferSize(int32_t string);
OV_VM_API int32_t VM_StrRefreshLen(int32_t string, int32_t length);
OV_VM_API int32_t VM_ResizeStr(int32_t string, int32_t capacity);
OV_VM_API void* VM_StrPtr(int32_t string);
OV_VM_API char* VM_StrFirstChrPtr(int32_t string);
OV_VM_API int32_t VM_NullStr(int32_t string);
OV_VM_API int32_t VM_CopyStrToStr(int32_t destination, int32_t source);
OV_VM_API int32_t VM_CloneStr(int32_t source);
OV_VM_API int32_t VM_CloneFileNameStr(int32_t source);

/* Transfer between strings and plain memory */
OV_VM_API int32_t VM_PeekMemToStr(int32_t string, const void* memory, int32_t length);
OV_VM_API void VM_PokeStrToMem(int32_t string, void* memory, int32_t limit);
OV_VM_API void VM_StrCopyChrsToPtr(int32_t string, int32_t position, int32_t count, void* memory);
OV_VM_API void VM_StrMoveChrsToPtr(int32_t string, int32_t position, int32_t count, void* memory);

/* Numbers to text and back */
OV_VM_API int32_t VM_StrValL(int32_t string);
OV_VM_API float VM_StrValF(int32_t string);
OV_VM_API int32_t VM_StrStringL(int32_t string, int32_t value);
OV_VM_API int32_t VM_StrStringF(int32_t string, float value);
OV_VM_API int32_t VM_StrDigitsL(int32_t string, int32_t value, int32_t digits);
OV_VM_API int32_t VM_StrBinL(int32_t string, int32_t value);
OV_VM_API int32_t VM_StrHexL(int32_t string, int32_t value);
OV_VM_API int32_t VM_StrCHR(int32_t code, int32_t string);
OV_VM_API int32_t VM_StrAsc(int32_t string, int32_t position);

/* Case changes and reversal (destination = changed copy of source) */
OV_VM_API void VM_StrLower(int32_t source, int32_t destination);
OV_VM_API void VM_StrUpper(int32_t source, int32_t destination);
OV_VM_API void VM_StrAutoCaps(int32_t source, int32_t destination);
OV_VM_API void VM_StrFlip(int32_t source, int32_t destination);
OV_VM_API void VM_StrLowerPtr(void* memory, int32_t length);
OV_VM_API void VM_StrUpperPtr(void* memory, int32_t length);

/* Cutting (positions 1-based) and trimming */
OV_VM_API void VM_StrCutLeft(int32_t source, int32_t destination, int32_t position);
OV_VM_API void VM_StrCutRight(int32_t source, int32_t destination, int32_t position);
OV_VM_API void VM_StrLeft(int32_t source, int32_t destination, int32_t count);
OV_VM_API void VM_StrRight(int32_t source, int32_t destination, int32_t count);
OV_VM_API void VM_StrMid(int32_t source, int32_t destination, int32_t position, int32_t count);
OV_VM_API void VM_StrTrimLeft(int32_t source, int32_t set, int32_t destination);
OV_VM_API void VM_StrTrimRight(int32_t source, int32_t set, int32_t destination);
OV_VM_API void VM_StrTrim(int32_t source, int32_t set, int32_t destination);

/* Building */
OV_VM_API void VM_StrInsert(int32_t source, int32_t insertion, int32_t position,
                            int32_t destination);
OV_VM_API void VM_StrMake(int32_t source, int32_t count, int32_t destination);
OV_VM_API void VM_StrPad(int32_t source, int32_t pad, int32_t counter, int32_t every,
                         int32_t destination);
OV_VM_API int32_t VM_CombineStrs(int32_t a, int32_t b);
OV_VM_API void VM_AddStrings(int32_t destination, int32_t a, int32_t b);

/* Search, replace and split */
OV_VM_API int32_t VM_StrInstring(int32_t haystack, int32_t needle, int32_t start,
                                 int32_t ignoreCase);
OV_VM_API int32_t VM_StrFindNextDelimiter(int32_t string, int32_t set, int32_t position);
OV_VM_API void VM_StrReplace(int32_t source, int32_t find, int32_t replacement, int32_t start,
                             int32_t ignoreCase, int32_t firstOnly, int32_t destination);
OV_VM_API int32_t VM_StrSplit(int32_t source, int32_t delimiters);
OV_VM_API void VM_StrSplit_FragStr(int32_t index, int32_t destination);
OV_VM_API int32_t VM_StrSplit_FragValL(int32_t index);
OV_VM_API float VM_StrSplit_FragValF(int32_t index);

/* Comparisons: bytes as unsigned values, then length; 1 or 0 */
OV_VM_API int32_t VM_StrCmpEqual(int32_t a, int32_t b);
OV_VM_API int32_t VM_StrCmpNotEqual(int32_t a, int32_t b);
OV_VM_API int32_t VM_StrCmpGrt(int32_t a, int32_t b);
OV_VM_API int32_t VM_StrCmpGrtE(int32_t a, int32_t b);
OV_VM_API int32_t VM_StrCmpLow(int32_t a, int32_t b);
OV_VM_API int32_t VM_StrCmpLowE(int32_t a, int32_t b);

/* ==== Files and folders =================================================== */

/* A file handle is the address of an open, buffered, untranslated byte
 * stream (opaque); null is no file. File names are string banks whose
 * characters are used as the name exactly as they stand; a name holding a
 * 0 byte, or naming a folder, opens nothing. Multi-byte values are least
 * significant byte first.
 *
 * Every read and write takes a position: 0 or more transfers at that byte
 * offset and leaves the current position where it was; a negative position
 * transfers at the current position and advances it. A null handle reads
 * nothing and returns 0. */

/* Opening: read and write an existing file ("rb+"), read one ("rb"), or
 * create or empty one for writing ("wb"). */
OV_VM_API void* VM_FileOpen(int32_t name);
OV_VM_API void* VM_FileRead(int32_t name);
OV_VM_API void* VM_FileWrite(int32_t name);
/* 0 on success (and for null), -1 when the stream reports a failure. */
OV_VM_API int32_t VM_FileClose(void* handle);
/* 1 when the current position is at or beyond the end; the position stays. */
OV_VM_API int32_t VM_FileEOF(void* handle);
/* The current offset, saturated at 2^31 - 1. */
OV_VM_API int32_t VM_FilePos(void* handle);
/* Moves to offset; a negative offset is refused. Always 0. */
OV_VM_API int32_t VM_FileSetPos(void* handle, int32_t offset);
/* Size in bytes (saturated at 2^31 - 1), 0 when the file cannot be opened. */
OV_VM_API int32_t VM_FileSize(int32_t name);
/* 1 when the named file can be opened for reading. */
OV_VM_API int32_t VM_FileExist(int32_t name);
/* Changes the process's current folder to the zero-terminated path; null
 * or a failure changes nothing. Always 0. */
OV_VM_API int32_t VM_CHDIR(const char* path);

/* Typed reads; bytes past the end of the file read as 0. */
OV_VM_API int32_t VM_FileReadB(void* handle, int32_t position);
OV_VM_API int32_t VM_FileReadW(void* handle, int32_t position); /* unsigned 16 bits */
OV_VM_API int32_t VM_FileReadL(void* handle, int32_t position);
OV_VM_API float VM_FileReadF(void* handle, int32_t position);
/* A line up to the first byte 13 into string; reading on (negative
 * position) continues two bytes after the line, past its CR LF. 0. */
OV_VM_API int32_t VM_FileReadStr(void* handle, int32_t position, int32_t string);
/* count > 0: up to count bytes into string; count <= 0: a zero-terminated
 * text, the 0 byte consumed and not stored. 0. */
OV_VM_API int32_t VM_FileReadCHR(void* handle, int32_t position, int32_t string, int32_t count);
/* Up to length bytes into memory; the number read. */
OV_VM_API int32_t VM_FileReadMem(void* handle, int32_t position, void* memory, int32_t length);
/* A line read as a number's text. */
OV_VM_API int32_t VM_FileReadValueL(void* handle, int32_t position);
OV_VM_API float VM_FileReadValueF(void* handle, int32_t position);

/* Typed writes; all return 0. */
OV_VM_API int32_t VM_FileWriteB(void* handle, int32_t position, int32_t value);
OV_VM_API int32_t VM_FileWriteW(void* handle, int32_t position, int32_t value);
OV_VM_API int32_t VM_FileWriteL(void* handle, int32_t position, int32_t value);
OV_VM_API int32_t VM_FileWriteF(void* handle, int32_t position, float value);
/* The string's characters, then 13, 10. */
OV_VM_API int32_t VM_FileWriteStr(void* handle, int32_t position, int32_t string);
/* count <= 0: every character and one 0 byte; count > 0: the first
 * min(count, length) characters, no terminator. */
OV_VM_API int32_t VM_FileWriteCHR(void* handle, int32_t position, int32_t string, int32_t count);
/* The bytes from first up to, not including, last (none when either is null
 * or last is below first); 1 whenever the handle is not null. */
OV_VM_API int32_t VM_FileWriteMem(void* handle, int32_t position, const void* first,
                                  const void* last);

/* Folders into a string bank (0 does nothing). The temporary folder is
 * TMPDIR when set and not empty, else /tmp, always with a trailing '/'; the
 * string first grows to hold at least 1024 characters. The application data
 * folder call only gives the string room for 1024 characters. */
OV_VM_API void VM_FileTempFolder(int32_t string);
OV_VM_API void VM_FileApplicationDataFolder(int32_t string);

/* ==== Image loading ======================================================= */

/* Loads the BMP, TGA or PNG file whose path is the string `name` into a new
 * bank owned by the caller: the rows top first, no padding, 4 bytes a pixel
 * (colour words 0xAARRGGBB) at depth 32, bytes red, green, blue at depth 24,
 * 16-bit x-5-5-5 words at depth 15. 0 when no decoder accepts the file. */
OV_VM_API int32_t VM_Image_Load(int32_t name);
/* what 0: width, 1: height, 2: depth (32, 24 or 15) of the last successful
 * load; 3: palette size of the last BMP header read with 8 or fewer bits a
 * pixel; any other value gives 0. */
OV_VM_API int32_t VM_Image_QueryLastLoad(int32_t what);

/* ==== Screens, images and windows ========================================= */

/* The records below are banks: a screen is a bank of type 8 that the host
 * creates and fills (VM_TypedAlloc(sizeof(ScreenRecord), 8, 0)), an image a
 * bank of type 9 that OV_ImageCreate makes, a window a bank of any type.
 * Their fields keep the order of the language's 32-bit layout; addresses are
 * native pointers, and every offset is pinned below. Fields named host... are
 * the host's own and never read by OV_VM. Display objects are those of
 * ov_platform.h. */

/* The lock block: 1 while locked, the top-left pixel and the row pitch
 * while locked, and the surface's PixelFormat code (1 to 5). */
typedef struct OV_LockBlock {
  int32_t locked;
  void* pixels;
  int32_t pitch;
  int32_t format;
} OV_LockBlock;

/* width, height, bits per pixel. */
typedef struct OV_SizeBlock {
  int32_t width;
  int32_t height;
  int32_t depth;
} OV_SizeBlock;

/* Left and top inclusive, right and bottom exclusive. */
typedef struct OV_Viewport {
  int32_t left, top, right, bottom;
} OV_Viewport;

/* Storage kinds and image creation flags. */
#define OV_KIND_VIDEO 1   /* drawn through a display surface */
#define OV_KIND_FX 2      /* drawn in an FX buffer by the rasteriser */
#define OV_KIND_TEXTURE 4 /* drawn through a texture surface */
#define OV_IMAGE_VIDEO 0x1
#define OV_IMAGE_FX 0x2
#define OV_IMAGE_TEXTURE 0x4
#define OV_IMAGE_SYSTEMMEMORY 0x100

/* flags (creation flags; a screen's is the host's), kind (OV_KIND_). */
typedef struct OV_TypeBlock {
  int32_t flags;
  int32_t kind;
} OV_TypeBlock;

/* An image's FX buffer: a bank of height x fxPitch bytes. */
typedef struct OV_FXBlock {
  int32_t fxPresent;
  int32_t fxBank;
  int32_t reserved;
  void* fxPixels;
  int32_t fxPitch;
  int32_t fxFormat;
} OV_FXBlock;

/* Bank type 8. */
typedef struct ScreenRecord {
  int32_t hostWord0;
  OV_SizeBlock size; /* width, height, depth */
  OV_Viewport viewport;
  OV_LockBlock lock; /* lock.format: the screen's PixelFormat, inherited by its images */
  int32_t hostWords48[4];
  OV_TypeBlock type;            /* type.kind: 1 (or 4) for a screen drawn through backSurface */
  OV_DisplayDevice* directDraw; /* creates the images' display surfaces */
  int32_t hostWord76;
  OV_DisplaySurface* backSurface; /* what drawing on the screen goes to */
  int32_t hostWords84[2];
  OV_TextureDevice* device3D; /* enumerates the texture formats */
  int32_t inputPresent;       /* non-zero when mouseDevice is set */
  OV_MouseDevice* mouseDevice;
  int32_t hostWords104[8];
  int32_t holdPosition; /* non-zero: updates leave the position and x/y movement alone */
  int32_t hostWords140[2];
  int32_t mouseX, mouseY, mouseZ;
  int32_t buttons; /* bits 0 to 3: buttons 1 to 4 held */
  int32_t moveX, moveY, moveZ;
  int32_t acquired;
} ScreenRecord;

/* Bank type 9, made zero-filled by OV_ImageCreate. */
typedef struct ImageRecord {
  int32_t created;     /* 1 once OV_ImageCreate has filled the record */
  OV_SizeBlock size;   /* depth is the creation argument, stored unchanged */
  uint32_t maskColour; /* colour word 0xAARRGGBB */
  int32_t screen;      /* the screen the image was made for */
  OV_LockBlock lock;
  int32_t reserved40[4];
  OV_TypeBlock type; /* creation flags, current kind */
  OV_DisplayDevice* directDraw;
  int32_t videoPresent;
  OV_DisplaySurface* videoSurface;
  OV_FXBlock fx;
  int32_t reserved100[4];
  int32_t texturePresent;
  OV_DisplaySurface* texture;
  OV_Viewport viewport;
} ImageRecord;

/* A window bank (its type is not checked). */
typedef struct WindowRecord {
  int32_t hostWords0[2];
  OV_Window* hwnd;
  int32_t hostWord12;
  OV_WindowPlacement placement; /* refreshed by the window operations */
  int32_t hostWords60[24];
  int32_t closeRequests; /* pending close requests; the host's window code adds them */
} WindowRecord;

#if UINTPTR_MAX == 0xFFFFFFFFFFFFFFFFu
#if defined(__cplusplus)
#define OV_VM_LAYOUT(cond) static_assert(cond, "record layout")
#else
#define OV_VM_LAYOUT(cond) _Static_assert(cond, "record layout")
#endif
OV_VM_LAYOUT(offsetof(OV_LockBlock, pixels) == 8);
OV_VM_LAYOUT(offsetof(OV_LockBlock, pitch) == 16);
OV_VM_LAYOUT(offsetof(OV_LockBlock, format) == 20);
OV_VM_LAYOUT(sizeof(OV_LockBlock) == 24);
OV_VM_LAYOUT(sizeof(OV_SizeBlock) == 12);
OV_VM_LAYOUT(sizeof(OV_Viewport) == 16);
OV_VM_LAYOUT(sizeof(OV_TypeBlock) == 8);
OV_VM_LAYOUT(offsetof(OV_FXBlock, fxBank) == 4);
OV_VM_LAYOUT(offsetof(OV_FXBlock, fxPixels) == 16);
OV_VM_LAYOUT(offsetof(OV_FXBlock, fxPitch) == 24);
OV_VM_LAYOUT(offsetof(OV_FXBlock, fxFormat) == 28);
OV_VM_LAYOUT(sizeof(OV_FXBlock) == 32);

OV_VM_LAYOUT(offsetof(ScreenRecord, size) == 4);
OV_VM_LAYOUT(offsetof(ScreenRecord, viewport) == 16);
OV_VM_LAYOUT(offsetof(ScreenRecord, lock) == 32);
OV_VM_LAYOUT(offsetof(ScreenRecord, hostWords48) == 56);
OV_VM_LAYOUT(offsetof(ScreenRecord, type) == 72);
OV_VM_LAYOUT(offsetof(ScreenRecord, directDraw) == 80);
OV_VM_LAYOUT(offsetof(ScreenRecord, hostWord76) == 88);
OV_VM_LAYOUT(offsetof(ScreenRecord, backSurface) == 96);
OV_VM_LAYOUT(offsetof(ScreenRecord, hostWords84) == 104);
OV_VM_LAYOUT(offsetof(ScreenRecord, device3D) == 112);
OV_VM_LAYOUT(offsetof(ScreenRecord, inputPresent) == 120);
OV_VM_LAYOUT(offsetof(ScreenRecord, mouseDevice) == 128);
OV_VM_LAYOUT(offsetof(ScreenRecord, hostWords104) == 136);
OV_VM_LAYOUT(offsetof(ScreenRecord, holdPosition) == 168);
OV_VM_LAYOUT(offsetof(ScreenRecord, hostWords140) == 172);
OV_VM_LAYOUT(offsetof(ScreenRecord, mouseX) == 180);
OV_VM_LAYOUT(offsetof(ScreenRecord, mouseY) == 184);
OV_VM_LAYOUT(offsetof(ScreenRecord, mouseZ) == 188);
OV_VM_LAYOUT(offsetof(ScreenRecord, buttons) == 192);
OV_VM_LAYOUT(offsetof(ScreenRecord, moveX) == 196);
OV_VM_LAYOUT(offsetof(ScreenRecord, moveY) == 200);
OV_VM_LAYOUT(offsetof(ScreenRecord, moveZ) == 204);
OV_VM_LAYOUT(offsetof(ScreenRecord, acquired) == 208);
OV_VM_LAYOUT(sizeof(ScreenRecord) == 216);

OV_VM_LAYOUT(offsetof(ImageRecord, size) == 4);
OV_VM_LAYOUT(offsetof(ImageRecord, maskColour) == 16);
OV_VM_LAYOUT(offsetof(ImageRecord, screen) == 20);
OV_VM_LAYOUT(offsetof(ImageRecord, lock) == 24);
OV_VM_LAYOUT(offsetof(ImageRecord, reserved40) == 48);
OV_VM_LAYOUT(offsetof(ImageRecord, type) == 64);
OV_VM_LAYOUT(offsetof(ImageRecord, directDraw) == 72);
OV_VM_LAYOUT(offsetof(ImageRecord, videoPresent) == 80);
OV_VM_LAYOUT(offsetof(ImageRecord, videoSurface) == 88);
OV_VM_LAYOUT(offsetof(ImageRecord, fx) == 96);
OV_VM_LAYOUT(offsetof(ImageRecord, reserved100) == 128);
OV_VM_LAYOUT(offsetof(ImageRecord, texturePresent) == 144);
OV_VM_LAYOUT(offsetof(ImageRecord, texture) == 152);
OV_VM_LAYOUT(offsetof(ImageRecord, viewport) == 160);
OV_VM_LAYOUT(sizeof(ImageRecord) == 176);

OV_VM_LAYOUT(offsetof(WindowRecord, hwnd) == 8);
OV_VM_LAYOUT(offsetof(WindowRecord, hostWord12) == 16);
OV_VM_LAYOUT(offsetof(WindowRecord, placement) == 20);
OV_VM_LAYOUT(offsetof(WindowRecord, hostWords60) == 64);
OV_VM_LAYOUT(offsetof(WindowRecord, closeRequests) == 160);
OV_VM_LAYOUT(sizeof(WindowRecord) == 168);
#undef OV_VM_LAYOUT
#endif

/* ==== Window, input and system services =================================== */

/* Window operations take a window bank at least sizeof(WindowRecord) long;
 * 0 or any other number does nothing and returns 0. Positions and sizes are
 * those of the normal rectangle of the window's placement. */
OV_VM_API uint32_t Timer(void); /* milliseconds since the system started, wrapping at 2^32 */
OV_VM_API void* VM_GethInstance(OV_Window* hwnd);
OV_VM_API void* OV_GetHinstance(OV_Window* hwnd);
OV_VM_API int32_t OV_WindowDebug(int32_t index);  /* 0 */
OV_VM_API int32_t OV_WindowDebug2(int32_t index); /* 0 */
OV_VM_API int32_t OV_PositionWindow(int32_t window, int32_t x, int32_t y);
OV_VM_API int32_t OV_SizeWindow(int32_t window, int32_t width, int32_t height);
OV_VM_API int32_t OV_CenterWindow(int32_t window);
OV_VM_API int32_t OV_FullScreenWindow(int32_t window);
OV_VM_API int32_t OV_GetWindowX(int32_t window);
OV_VM_API int32_t OV_GetWindowY(int32_t window);
OV_VM_API int32_t OV_GetWindowWidth(int32_t window);
OV_VM_API int32_t OV_GetWindowHeight(int32_t window);
OV_VM_API OV_Window* OV_GetWindowHandle(int32_t window);
/* 1 and one request consumed while closeRequests > 0, else 0. */
OV_VM_API int32_t OV_GetWindowClose(int32_t window);
/* The title (at most 1024 characters) into a string bank. */
OV_VM_API int32_t OV_GetWindowTitle(int32_t window, int32_t string);
OV_VM_API int32_t OV_SetWindowTitle(int32_t window, int32_t string);
/* Handle forms: the platform's result of the placement read (Position) or
 * of the placement write (Shape); 0 for a null handle. */
OV_VM_API int32_t OV_PositionHWND(OV_Window* hwnd, int32_t x, int32_t y);
OV_VM_API int32_t OV_GetHWNDX(OV_Window* hwnd);
OV_VM_API int32_t OV_GetHWNDY(OV_Window* hwnd);
OV_VM_API int32_t OV_ShapeHWND(OV_Window* hwnd, int32_t x, int32_t y, int32_t width,
                               int32_t height);
/* Available physical memory in bytes, saturated at 2^31 - 1. */
OV_VM_API int32_t OV_AvailSysMem(void);
/* The first function key (1 to 12) whose state word is 0, else 0. */
OV_VM_API int32_t OV_KeyStateFKEYS(void);
/* Mouse operations take a screen bank; the device is its mouseDevice. */
OV_VM_API int32_t OV_MouseAquire(int32_t screen);
OV_VM_API int32_t OV_MouseUpdateInputState(int32_t screen);
OV_VM_API int32_t OV_MouseButton(int32_t screen);
OV_VM_API int32_t OV_MouseX(int32_t screen);
OV_VM_API int32_t OV_MouseY(int32_t screen);
OV_VM_API int32_t OV_MouseZ(int32_t screen);     /* mouseZ += moveZ, returned */
OV_VM_API int32_t OV_MouseMoveX(int32_t screen); /* the movement, then 0 */
OV_VM_API int32_t OV_MouseMoveY(int32_t screen);
OV_VM_API int32_t OV_MouseMoveZ(int32_t screen);

/* ==== Surfaces and the image table ======================================== */

/* A surface is a screen (type 8) or a created image (type 9) whose bank is
 * at least as long as its record; every other number gives 0. */
OV_VM_API int32_t OV_ValidSurface(int32_t surface);
OV_VM_API OV_DisplaySurface* OV_GetGfxSurface(int32_t surface);
OV_VM_API OV_LockBlock* OV_GetLockBufferPtr(int32_t surface);
OV_VM_API OV_SizeBlock* OV_GetSurfaceSizePtr(int32_t surface);
OV_VM_API OV_Viewport* OV_GetViewportPtr(int32_t surface);
OV_VM_API OV_TypeBlock* OV_GetImageTypePtr(int32_t surface);
OV_VM_API OV_FXBlock* OV_GetFXImagePtr(int32_t surface); /* 0 for a screen */
OV_VM_API int32_t OV_SurfaceWidth(int32_t surface);
OV_VM_API int32_t OV_SurfaceHeight(int32_t surface);
OV_VM_API int32_t OV_SurfaceDepth(int32_t surface);
/* Locked for the read (and unlocked again) when not locked; 0 when that fails. */
OV_VM_API void* OV_SurfacePTR(int32_t surface);
OV_VM_API int32_t OV_SurfacePitch(int32_t surface);
/* The lock block's format while locked, else 0. */
OV_VM_API int32_t OV_SurfaceFormat(int32_t surface);
OV_VM_API OV_Viewport* OV_SurfaceGetViewportPtr(int32_t surface);

OV_VM_API int32_t OV_SetCurrentSurface(int32_t surface); /* 0 */
/* The current surface's number, 0 when none. */
OV_VM_API int32_t OV_GetCurrentSurface(void);

/* The surface OV_ImageBltFX blends with: surface when valid, else 0; returns
 * the stored number. */
OV_VM_API int32_t OV_SetCurrentBlitFXSurface(int32_t surface);

/* 1 when surface became locked now (its lock block then holds the pixels and
 * pitch), 0 when it was locked already or cannot be locked. */
OV_VM_API int32_t OV_LockSurface(int32_t surface);

/* 1 when surface became unlocked now, 0 when it was not locked. */
OV_VM_API int32_t OV_UnLockSurface(int32_t surface);
/* Corners in either order, clamped to the surface; never right < left or
 * bottom < top. The viewport's address, or 0. */
OV_VM_API OV_Viewport* OV_SurfaceSetViewport(int32_t surface, int32_t x1, int32_t y1, int32_t x2,
                                             int32_t y2);
/* src or dst -1: the current surface. mode 1: the source colour key. */
OV_VM_API void OV_SurfaceCopyRect(int32_t src, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                  int32_t dst, int32_t dx, int32_t dy, int32_t mode);
/* flags: OV_IMAGE_ bits. The new image's number, or 0. */
OV_VM_API int32_t OV_ImageCreate(int32_t screen, int32_t width, int32_t height, int32_t depth,
                                 int32_t flags);
OV_VM_API int32_t OV_ImageDelete(int32_t image);
/* The new image; 0 when creation fails, -1 when image or its screen is not valid. */
OV_VM_API int32_t OV_ImageClone(int32_t image);
OV_VM_API int32_t OV_ImageClone_ORIGINAL(int32_t image);
/* Copies storage `from` (OV_IMAGE_VIDEO) into `to` (OV_IMAGE_FX); 0. */
OV_VM_API int32_t OV_ImageSync(int32_t image, int32_t from, int32_t to);
/* 1 when the image now draws on its FX buffer alone. */
OV_VM_API int32_t OV_ImagePrepareFX(int32_t image);
OV_VM_API int32_t OV_CacheTexturesChanges(int32_t on);

/* ==== Drawing and blitting commands ======================================= */

/* On the current surface, clipped to its viewport. Colours are colour words
 * 0xAARRGGBB; modes are the rasteriser's (bit 0 outline, mode & 0xFFF0 the
 * ink). With no current surface nothing is drawn and reads give 0. */
OV_VM_API void OV_Cls(uint32_t colour);
OV_VM_API void OV_Dot(int32_t x, int32_t y, uint32_t colour, int32_t mode);
OV_VM_API void OV_Dot2(int32_t x, int32_t y, uint32_t colour, int32_t mode);
OV_VM_API void OV_FastDot_SetCurrentBuffer(void);
OV_VM_API void OV_FastDot(int32_t x, int32_t y, uint32_t colour, int32_t mode);
OV_VM_API uint32_t OV_Point(int32_t x, int32_t y);
OV_VM_API uint32_t OV_FastPoint(int32_t x, int32_t y);
OV_VM_API int32_t OV_PixelRunLength(int32_t x, int32_t y, int32_t dx, int32_t dy, uint32_t colour);
OV_VM_API void OV_Box(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour,
                      int32_t mode);
OV_VM_API void OV_ShadeBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t c1, uint32_t c2,
                           uint32_t c3, uint32_t c4, int32_t mode, int32_t alpha);
OV_VM_API void OV_Circle(int32_t x, int32_t y, int32_t radius, uint32_t colour, int32_t mode);
OV_VM_API void OV_Ellipse(int32_t x, int32_t y, int32_t rx, int32_t ry, uint32_t colour,
                          int32_t mode);
OV_VM_API void OV_Line(float x1, float y1, float x2, float y2, uint32_t colour, int32_t mode);
/* Fills a collision shape: the shape's row heads, reserved, colour, mode. */
OV_VM_API void OV_DrawShape(void* rowHeads, int32_t reserved, uint32_t colour, int32_t mode);
/* Blits: 0 when rejected, else 1. rect: four words x1, y1, x2, y2. */
OV_VM_API int32_t OV_ImageBlt(int32_t image, int32_t x, int32_t y, int32_t mode);
OV_VM_API int32_t OV_ImageBltRect(int32_t image, const int32_t* rect, int32_t x, int32_t y,
                                  int32_t mode);
OV_VM_API int32_t OV_ImageBltFX(int32_t image, int32_t x, int32_t y, int32_t blitMode,
                                int32_t spare, int32_t fxMode, int32_t fxColour, int32_t fxSource,
                                int32_t reserved);
OV_VM_API void OV_ImageBltGrid(int32_t image, int32_t x, int32_t y, int32_t across, int32_t down,
                               int32_t mode);
OV_VM_API void OV_ImageBltTile(int32_t image, int32_t x, int32_t y, int32_t mode);
OV_VM_API int32_t OV_ImageMaskColour(int32_t image, uint32_t colour);
OV_VM_API uint32_t OV_ImageGetMaskColour(int32_t image);
OV_VM_API int32_t OV_ImageRenderTo(int32_t image, int32_t kind);
OV_VM_API int32_t OV_ImageGetType(int32_t image);
OV_VM_API int32_t OV_ImageGetRenderTo(int32_t image);

/* ==== Image effects ======================================================= */

/* Whole-surface effects on a screen or image, over its viewport: each makes
 * the surface current for the call and makes the surface that was current
 * before current again. They act on the storage the surface draws to (its
 * kind); a surface that is not valid or cannot be locked is left as it is.
 * Fade scales every byte by percent / 100; grey scale replaces each pixel by
 * its grey; mirror flips across (bit 0 of horizontal) and down (bit 0 of
 * vertical); RGB mask draws a box over the viewport in the colour and mode
 * (an AND or OR ink masks channels). */
OV_VM_API void OV_ImageFade(int32_t surface, float percent);
OV_VM_API void OV_ImageGreyScale(int32_t surface);
OV_VM_API void OV_ImageMirror(int32_t surface, int32_t horizontal, int32_t vertical);
OV_VM_API void OV_ImageRGBMask(int32_t surface, uint32_t colour, int32_t mode);
/* Light spots around (cx, cy), cx from the viewport's left edge: lum =
 * (intensity - falloff x distance) / 255. Phong map replaces each pixel by
 * the colour scaled by lum; light scales each pixel by lum (alpha 0). */
OV_VM_API void OV_ImagePhongMap(int32_t surface, int32_t cx, int32_t cy, uint32_t colour,
                                float intensity, float falloff);
OV_VM_API void OV_ImageLight(int32_t surface, int32_t cx, int32_t cy, float intensity,
                             float falloff);
/* 3 x 3 blur wrapping around inside the viewport: each channel the sum of
 * its nine pixels / divisor (clamped to -255 .. 255), truncated and clamped
 * to 0 .. 255, alpha 0. A divisor of 0 or NaN does nothing; 9 averages. */
OV_VM_API void OV_ImageBlur(int32_t surface, float divisor);
/* Resizes an image's storages: mode 0 to trunc(width x sx) x
 * trunc(height x sy), any other mode to floor(sx) x floor(sy), each side at
 * most 4000. 1 when resized; 0 for a side under 1 or when a new storage
 * cannot be made, the image then unchanged. The viewport becomes the whole
 * image. */
OV_VM_API int32_t OV_ImageScale(int32_t image, float sx, float sy, int32_t mode);
/* Moves an image's picture by (dx rem width, dy rem height) with
 * wrap-around; mode 1 keeps the pixels under the mask colour. */
OV_VM_API void OV_ImageScroll(int32_t image, int32_t dx, int32_t dy, int32_t mode);

/* ==== Mesh projection ===================================================== */

/* The mesh record: the data of the bank that names a mesh. Only the named
 * words are read; the others are the host's. */
typedef struct OV_MeshRecord {
  int32_t host0[2];
  int32_t numVertices; /* OV_MeshVertex records in vertexBank */
  int32_t host12;
  int32_t vertexBank;
  int32_t numFaces; /* OV_MeshFace records in faceBank; 0 or less: not processed */
  int32_t host24;
  int32_t faceBank;
  int32_t host32;
  int32_t cullBackFaces; /* non-zero: faces whose screen corners turn clockwise are dropped */
} OV_MeshRecord;

typedef struct OV_MeshVertex {
  float x, y, z;
  int32_t attrib[3]; /* carried into the projected vertex */
} OV_MeshVertex;

typedef struct OV_MeshCorner {
  int32_t index; /* the OV_MeshVertex, from 0 */
  int32_t u, v, colour;
  int32_t unused;
} OV_MeshCorner;

typedef struct OV_MeshFace {
  int32_t corners; /* 3 or 4; any other value skips the face */
  OV_MeshCorner corner[4];
} OV_MeshFace;

typedef struct OV_CameraRecord {
  int32_t host0;
  float x, y, z;
  float pitch, yaw, roll; /* degrees */
  int32_t host28[3];
  int32_t mode;   /* 0: rolled only, 1: roll, yaw and pitch; other: every vertex at the centre */
  int32_t noRoll; /* mode 0: non-zero leaves the offsets unrotated */
  float scaleX, scaleY;
  float centreX, centreY;
} OV_CameraRecord;

/* One entry per mesh vertex, written by the projections. */
typedef struct OV_ProjectedVertex {
  float screenX, screenY;
  float viewX, viewY; /* the flat projection's offsets */
  float depth;
  int32_t attrib[3];
} OV_ProjectedVertex;

/* Three entries per visible triangle. */
typedef struct OV_CacheVertex {
  float screenX, screenY, depth;
  float rhw; /* not written */
  int32_t colour;
  int32_t specular; /* not written */
  int32_t u, v;
} OV_CacheVertex;

#define OV_MESH_MAX_VERTICES 100000
#define OV_MESH_CACHE_ENTRIES 300000

/* An array the host reads: its address and its capacity in entries. */
typedef struct OV_MeshArray {
  void* entries;
  int32_t capacity;
} OV_MeshArray;

#if defined(__cplusplus) && UINTPTR_MAX == 0xFFFFFFFFFFFFFFFFu
static_assert(offsetof(OV_MeshRecord, numVertices) == 8, "OV_MeshRecord layout");
static_assert(offsetof(OV_MeshRecord, vertexBank) == 16, "OV_MeshRecord layout");
static_assert(offsetof(OV_MeshRecord, numFaces) == 20, "OV_MeshRecord layout");
static_assert(offsetof(OV_MeshRecord, faceBank) == 28, "OV_MeshRecord layout");
static_assert(offsetof(OV_MeshRecord, cullBackFaces) == 36, "OV_MeshRecord layout");
static_assert(sizeof(OV_MeshRecord) == 40, "OV_MeshRecord layout");
static_assert(sizeof(OV_MeshVertex) == 24, "OV_MeshVertex layout");
static_assert(offsetof(OV_MeshVertex, attrib) == 12, "OV_MeshVertex layout");
static_assert(sizeof(OV_MeshCorner) == 20, "OV_MeshCorner layout");
static_assert(offsetof(OV_MeshFace, corner) == 4, "OV_MeshFace layout");
static_assert(sizeof(OV_MeshFace) == 84, "OV_MeshFace layout");
static_assert(offsetof(OV_CameraRecord, x) == 4, "OV_CameraRecord layout");
static_assert(offsetof(OV_CameraRecord, pitch) == 16, "OV_CameraRecord layout");
static_assert(offsetof(OV_CameraRecord, yaw) == 20, "OV_CameraRecord layout");
static_assert(offsetof(OV_CameraRecord, roll) == 24, "OV_CameraRecord layout");
static_assert(offsetof(OV_CameraRecord, mode) == 40, "OV_CameraRecord layout");
static_assert(offsetof(OV_CameraRecord, noRoll) == 44, "OV_CameraRecord layout");
static_assert(offsetof(OV_CameraRecord, scaleX) == 48, "OV_CameraRecord layout");
static_assert(offsetof(OV_CameraRecord, centreX) == 56, "OV_CameraRecord layout");
static_assert(sizeof(OV_CameraRecord) == 64, "OV_CameraRecord layout");
static_assert(offsetof(OV_ProjectedVertex, viewX) == 8, "OV_ProjectedVertex layout");
static_assert(offsetof(OV_ProjectedVertex, depth) == 16, "OV_ProjectedVertex layout");
static_assert(offsetof(OV_ProjectedVertex, attrib) == 20, "OV_ProjectedVertex layout");
static_assert(sizeof(OV_ProjectedVertex) == 32, "OV_ProjectedVertex layout");
static_assert(offsetof(OV_CacheVertex, depth) == 8, "OV_CacheVertex layout");
static_assert(offsetof(OV_CacheVertex, colour) == 16, "OV_CacheVertex layout");
static_assert(offsetof(OV_CacheVertex, u) == 24, "OV_CacheVertex layout");
static_assert(sizeof(OV_CacheVertex) == 32, "OV_CacheVertex layout");
#endif

/* Projects every vertex of the mesh into the projected-vertex array: by the
 * camera (perspective non-zero, camera given) or by the plain offset from the
 * camera's position. A mesh whose banks do not hold its counts, or with more
 * than OV_MESH_MAX_VERTICES vertices, is not projected. Always 1. */
OV_VM_API int32_t VM_MeshProjectVertex(int32_t mesh, const OV_CameraRecord* camera,
                                       int32_t perspective);
/* Projects the mesh and writes its visible faces into the vertex cache as
 * triangles; the number of entries written (a multiple of 3), 0 when the
 * mesh is not processed. */
OV_VM_API int32_t VM_MeshTranslateToVertexCache(int32_t mesh, const OV_CameraRecord* camera);
/* The projected-vertex array (OV_ProjectedVertex) and the vertex cache
 * (OV_CacheVertex). */
OV_VM_API OV_MeshArray VM_MeshProjectedVertices(void);
OV_VM_API OV_MeshArray VM_MeshVertexCache(void);

/* ==== Maps and segment tests ============================================== */

/* A map: a record bank (type 13), a slot table (a plain bank of lastLevel + 1
 * level numbers, 0 for none) and one level bank (type 14) per level, each
 * naming a plain tile bank of (width + 1) x (height + 1) int32 tiles. */
typedef struct OV_MapRecord {
  int32_t reserved[2];
  int32_t lastLevel;
  int32_t slotTable;
} OV_MapRecord;

typedef struct OV_LevelRecord {
  int32_t created; /* 1 */
  int32_t reserved4;
  int32_t width;
  int32_t height;
  int32_t reserved16;
  int32_t tileBank;
  int32_t reserved24;
} OV_LevelRecord;

#ifdef __cplusplus
static_assert(offsetof(OV_MapRecord, lastLevel) == 8, "OV_MapRecord layout");
static_assert(offsetof(OV_MapRecord, slotTable) == 12, "OV_MapRecord layout");
static_assert(sizeof(OV_MapRecord) == 16, "OV_MapRecord layout");
static_assert(offsetof(OV_LevelRecord, width) == 8, "OV_LevelRecord layout");
static_assert(offsetof(OV_LevelRecord, tileBank) == 20, "OV_LevelRecord layout");
static_assert(sizeof(OV_LevelRecord) == 28, "OV_LevelRecord layout");
#endif

/* The map's number; 0 when lastLevel is negative or too large, -1 when a bank
 * cannot be allocated. */
OV_VM_API int32_t OV_MapCreate(int32_t ignored, int32_t lastLevel);
/* Frees the whole map (levels, tile banks, slot table, record): the host must
 * not free those banks again. 1 for a map, else 0. */
OV_VM_API int32_t OV_MapDelete(int32_t map);
/* Replaces level (deleteOnly non-zero: only deletes it); 0. */
OV_VM_API int32_t OV_MapCreateLevel(int32_t map, int32_t level, int32_t width, int32_t height,
                                    int32_t deleteOnly);
OV_VM_API int32_t OV_MapDeleteLevel(int32_t map, int32_t level);
OV_VM_API OV_LevelRecord* OV_MapGetLevelPtr(int32_t map, int32_t level);
OV_VM_API int32_t OV_MapGetLevels(int32_t map);
OV_VM_API int32_t OV_MapGetLevelWidth(int32_t map, int32_t level);
OV_VM_API int32_t OV_MapGetLevelHeight(int32_t map, int32_t level);

/* Lines are four floats x1, y1, x2, y2. 1 when the segments cross (end
 * points included; parallel and collinear segments never do); 0 for null or
 * non-finite lines. The crossing point is x along line1, y along line2;
 * nothing is written to a null point. */
OV_VM_API int32_t Math_LinesHit(const float* line1, const float* line2);
OV_VM_API int32_t Math_LinesIntersect(const float* line1, const float* line2, float* point);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* ORVANE_OV_VM_H */
