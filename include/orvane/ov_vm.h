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

/* ==== Index lists ========================================================= */

/* ==== Banks and raw memory ================================================ */

/* ==== Core service table ================================================== */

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
OV_VM_API void VM_StrInsert(int32_t source, int32_t insertion, int32_t position, int32_t destination);
OV_VM_API void VM_StrMake(int32_t source, int32_t count, int32_t destination);
OV_VM_API void VM_StrPad(int32_t source, int32_t pad, int32_t counter, int32_t every,
                         int32_t destination);
OV_VM_API int32_t VM_CombineStrs(int32_t a, int32_t b);
OV_VM_API void VM_AddStrings(int32_t destination, int32_t a, int32_t b);

/* Search, replace and split */
OV_VM_API int32_t VM_StrInstring(int32_t haystack, int32_t needle, int32_t start, int32_t ignoreCase);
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

/* ==== Image loading ======================================================= */

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* ORVANE_OV_VM_H */
