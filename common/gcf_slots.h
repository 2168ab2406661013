// The core service table's one list: X(slot, name) for each OV_VM service
// published in the table. slot is the index of the address-wide slot that
// holds the function's address; all other slots of the table stay null.
// GCF_INIT (OV_VM) stores from this list and GCF_Retrieve (OV_RAST) copies
// from it, so the two sides cannot disagree on a position. Header-only and
// read by both libraries; OV_RAST takes only the services' types from
// ov_vm.h and never links against them.
#pragma once

#include <cstddef>
#include <iterator>

#include "orvane/ov_vm.h"

// Memory, from slot 200.
#define OV_GCF_MEMORY_SLOTS(X) \
  X(200, VM_Alloc)             \
  X(201, VM_TypedAlloc)        \
  X(202, VM_Free)              \
  X(203, VM_FreeFromPtr)       \
  X(204, VM_Resize)

// Banks, from slot 220.
#define OV_GCF_BANK_SLOTS(X) \
  X(220, VM_BankExist)       \
  X(221, VM_BankPtr)         \
  X(222, VM_BankSize)        \
  X(223, VM_BankType)        \
  X(224, VM_BankStructure)   \
  X(225, VM_ClearBank)       \
  X(226, VM_FillBank)        \
  X(227, VM_CopyBankBytes)   \
  X(228, VM_CloneBank)       \
  X(229, VM_SortArrayI)      \
  X(230, VM_SortArrayF)      \
  X(231, VM_PokeByte)        \
  X(232, VM_PeekByte)        \
  X(233, VM_PokeWord)        \
  X(234, VM_PeekWord)        \
  X(235, VM_PokeInt)         \
  X(236, VM_PeekInt)         \
  X(237, VM_PokeFloat)       \
  X(238, VM_PeekFloat)

// Strings, from slot 300.
#define OV_GCF_STRING_SLOTS(X) \
  X(300, VM_NewOVStr)          \
  X(301, VM_ResizeStr)         \
  X(302, VM_PeekMemToStr)      \
  X(303, VM_PokeStrToMem)      \
  X(304, VM_StrCopyChrsToPtr)  \
  X(305, VM_StrMoveChrsToPtr)  \
  X(306, VM_StrBufferSize)     \
  X(307, VM_StrLen)            \
  X(308, VM_StrRefreshLen)     \
  X(309, VM_StrFirstChrPtr)    \
  X(310, VM_StrPtr)            \
  X(311, VM_StrValL)           \
  X(312, VM_StrValF)           \
  X(313, VM_StrStringL)        \
  X(314, VM_StrStringF)        \
  X(315, VM_StrDigitsL)        \
  X(316, VM_StrBinL)           \
  X(317, VM_StrHexL)           \
  X(318, VM_StrCHR)            \
  X(319, VM_StrLower)          \
  X(320, VM_StrUpper)          \
  X(321, VM_StrAutoCaps)       \
  X(322, VM_StrFlip)           \
  X(323, VM_StrAsc)            \
  X(324, VM_StrCutLeft)        \
  X(325, VM_StrCutRight)       \
  X(326, VM_StrLeft)           \
  X(327, VM_StrRight)          \
  X(328, VM_StrMid)            \
  X(329, VM_StrTrimLeft)       \
  X(330, VM_StrTrimRight)      \
  X(331, VM_StrTrim)           \
  X(332, VM_StrInsert)         \
  X(333, VM_StrMake)           \
  X(334, VM_StrPad)            \
  X(335, VM_StrInstring)       \
  X(336, VM_StrReplace)        \
  X(337, VM_CombineStrs)       \
  X(338, VM_CloneStr)          \
  X(339, VM_CloneFileNameStr)  \
  X(340, VM_CopyStrToStr)      \
  X(341, VM_NullStr)           \
  X(342, VM_AddStrings)        \
  X(343, VM_NewStrFromPtr)     \
  X(344, VM_StrCmpEqual)       \
  X(345, VM_StrCmpNotEqual)    \
  X(346, VM_StrCmpGrt)         \
  X(347, VM_StrCmpGrtE)        \
  X(348, VM_StrCmpLow)         \
  X(349, VM_StrCmpLowE)

// Files, from slot 400.
#define OV_GCF_FILE_SLOTS(X) \
  X(400, VM_FileOpen)        \
  X(401, VM_FileRead)        \
  X(402, VM_FileWrite)       \
  X(403, VM_FileClose)       \
  X(404, VM_FileEOF)         \
  X(405, VM_FilePos)         \
  X(406, VM_FileSetPos)      \
  X(407, VM_FileSize)        \
  X(408, VM_FileExist)       \
  X(409, VM_FileReadB)       \
  X(410, VM_FileReadW)       \
  X(411, VM_FileReadL)       \
  X(412, VM_FileReadF)       \
  X(413, VM_FileReadStr)     \
  X(414, VM_FileReadCHR)     \
  X(415, VM_FileReadMem)     \
  X(416, VM_FileReadValueL)  \
  X(417, VM_FileReadValueF)  \
  X(418, VM_FileWriteB)      \
  X(419, VM_FileWriteW)      \
  X(420, VM_FileWriteL)      \
  X(421, VM_FileWriteF)      \
  X(422, VM_FileWriteStr)    \
  X(423, VM_FileWriteCHR)    \
  X(424, VM_FileWriteMem)

// Every filled slot, in table order.
#define OV_GCF_SLOTS(X)  \
  OV_GCF_MEMORY_SLOTS(X) \
  OV_GCF_BANK_SLOTS(X)   \
  OV_GCF_STRING_SLOTS(X) \
  OV_GCF_FILE_SLOTS(X)

namespace ov_gcf {

// Slot indices in list order, for the checks below.
#define OV_GCF_INDEX(slot, name) slot,
inline constexpr int kSlotIndex[] = {OV_GCF_SLOTS(OV_GCF_INDEX)};
#undef OV_GCF_INDEX

constexpr bool SlotsAscendInsideTable() {
  for (size_t i = 0; i < std::size(kSlotIndex); ++i) {
    if (kSlotIndex[i] < 0 || kSlotIndex[i] >= GCF_TABLE_SLOTS) return false;
    if (i > 0 && kSlotIndex[i] <= kSlotIndex[i - 1]) return false;
  }
  return true;
}
static_assert(std::size(kSlotIndex) == GCF_FILLED_SLOTS, "the table publishes 99 services");
static_assert(SlotsAscendInsideTable(), "slots are distinct, in table order and inside it");
static_assert(sizeof(GCF_Function) == sizeof(void*), "a slot is as wide as an address");

}  // namespace ov_gcf
