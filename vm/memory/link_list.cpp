// Index lists: n + 1 handles, each free or used, kept in two doubly linked
// chains inside one flat block of int32 words so every step costs O(1).
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "orvane/ov_vm.h"

namespace ovm {
namespace {

// Header words.
constexpr int32_t kFreeHead = 1;
constexpr int32_t kUsedHead = 2;
constexpr int32_t kLastIndex = 3;
// Item record words, relative to the record's link.
constexpr int32_t kStatus = 0;
constexpr int32_t kIndex = 1;
constexpr int32_t kPrev = 2;
constexpr int32_t kNext = 3;

constexpr int32_t kNone = -1;

// Highest item number whose link (4k + 4) still fits in an int32 word.
constexpr int32_t kMaxItem = INT32_MAX / 4 - 2;

// The link designating item k >= 0: 4k + 4.
inline int32_t RecordLink(int32_t item) { return 4 * item + 4; }

// The same, with -1 (no item) kept as -1.
inline int32_t LinkOf(int32_t item) { return item < 0 ? kNone : RecordLink(item); }

// True when item k exists in the list: 0 <= k <= n.
inline bool InRange(const int32_t* list, int32_t item) {
  return item >= 0 && item <= list[kLastIndex];
}

// True for an item of the list or -1 (no item).
inline bool ItemOrNone(const int32_t* list, int32_t item) {
  return item == kNone || InRange(list, item);
}

// Words of a list for items 0 .. n.
inline size_t ListWords(int32_t n) { return (static_cast<size_t>(n) + 2) * 4; }

// Number of the item a link designates, read from its record's index word.
inline int32_t ItemAt(const int32_t* list, int32_t link) {
  return link < 0 ? kNone : list[link + kIndex];
}

// Chains items first .. last free in ascending order (first's prev untouched).
void ChainFree(int32_t* list, int32_t first, int32_t last) {
  for (int32_t k = first; k <= last; ++k) {
    int32_t* rec = list + RecordLink(k);
    rec[kStatus] = 0;
    rec[kIndex] = k;
    if (k > first) rec[kPrev] = RecordLink(k - 1);
    rec[kNext] = k < last ? RecordLink(k + 1) : kNone;
  }
}

// Unlinks the record at `link` from the chain whose head word is `head`.
void Unlink(int32_t* list, int32_t link, int32_t head) {
  const int32_t prev = list[link + kPrev];
  const int32_t next = list[link + kNext];
  if (next != kNone) list[next + kPrev] = prev;
  if (prev != kNone) list[prev + kNext] = next;
  if (list[head] == link) list[head] = next;
}

// Puts the record at `link` at the front of the chain whose head word is `head`.
void PushFront(int32_t* list, int32_t link, int32_t head) {
  const int32_t first = list[head];
  list[link + kPrev] = kNone;
  list[link + kNext] = first;
  if (first != kNone) list[first + kPrev] = link;
  list[head] = link;
}

}  // namespace
}  // namespace ovm

using namespace ovm;

extern "C" {

OV_VM_API int32_t* LinkList_Create(int32_t n) {
  if (n < 0 || n > kMaxItem) return nullptr;
  auto* list = static_cast<int32_t*>(std::calloc(ListWords(n), sizeof(int32_t)));
  if (!list) return nullptr;
  list[kUsedHead] = kNone;
  list[kLastIndex] = n;
  list[kFreeHead] = RecordLink(0);
  list[RecordLink(0) + kPrev] = kNone;
  ChainFree(list, 0, n);
  return list;
}

OV_VM_API void LinkList_Delete(int32_t* list) { std::free(list); }

OV_VM_API int32_t LinkList_GetListSize(const int32_t* list) { return list[kLastIndex]; }

OV_VM_API int32_t LinkList_GetFreeItem(const int32_t* list) {
  return ItemAt(list, list[kFreeHead]);
}

OV_VM_API int32_t LinkList_GetFirstItem(const int32_t* list) {
  return ItemAt(list, list[kUsedHead]);
}

OV_VM_API int32_t LinkList_GetPreviousItem(const int32_t* list, int32_t item) {
  if (!InRange(list, item)) return kNone;
  return ItemAt(list, list[RecordLink(item) + kPrev]);
}

OV_VM_API int32_t LinkList_GetNextItem(const int32_t* list, int32_t item) {
  if (!InRange(list, item)) return kNone;
  return ItemAt(list, list[RecordLink(item) + kNext]);
}

OV_VM_API int32_t LinkList_Convert_Index_To_Element(const int32_t* list, int32_t item) {
  return InRange(list, item) ? list[RecordLink(item) + kIndex] : kNone;
}

OV_VM_API void LinkList_SetPreviousLink(int32_t* list, int32_t item, int32_t previous) {
  if (InRange(list, item) && ItemOrNone(list, previous))
    list[RecordLink(item) + kPrev] = LinkOf(previous);
}

OV_VM_API void LinkList_SetNextLink(int32_t* list, int32_t item, int32_t next) {
  if (InRange(list, item) && ItemOrNone(list, next)) list[RecordLink(item) + kNext] = LinkOf(next);
}

OV_VM_API void LinkList_SetFreeListPointer(int32_t* list, int32_t item) {
  if (ItemOrNone(list, item)) list[kFreeHead] = LinkOf(item);
}

OV_VM_API void LinkList_AddItem(int32_t* list, int32_t item) {
  if (!InRange(list, item)) return;
  const int32_t link = RecordLink(item);
  if (list[link + kStatus] != 0) return;
  list[link + kStatus] = 1;
  Unlink(list, link, kFreeHead);
  PushFront(list, link, kUsedHead);
}

OV_VM_API int32_t LinkList_ItemStatus(const int32_t* list, int32_t item) {
  if (!InRange(list, item)) return 0;
  return list[RecordLink(item) + kStatus] == 1 ? 1 : 0;
}

OV_VM_API void LinkList_FreeItem(int32_t* list, int32_t item) {
  if (!LinkList_ItemStatus(list, item)) return;
  const int32_t link = RecordLink(item);
  list[link + kStatus] = 0;
  Unlink(list, link, kUsedHead);
  PushFront(list, link, kFreeHead);
}

OV_VM_API int32_t LinkList_GetLastFreeItem(const int32_t* list) {
  int32_t link = list[kFreeHead];
  if (link == kNone) return kNone;
  while (list[link + kNext] != kNone) link = list[link + kNext];
  return ItemAt(list, link);
}

OV_VM_API int32_t* LinkList_Expand(int32_t* list, int32_t extra) {
  const int32_t n = list[kLastIndex];
  if (extra < 1 || extra > kMaxItem - n) return nullptr;
  const int32_t m = n + extra;
  auto* grown = static_cast<int32_t*>(std::calloc(ListWords(m), sizeof(int32_t)));
  if (!grown) return nullptr;
  std::memcpy(grown, list, ListWords(n) * sizeof(int32_t));
  ChainFree(grown, n + 1, m);
  grown[kLastIndex] = m;
  const int32_t lastFree = LinkList_GetLastFreeItem(grown);
  const int32_t joined = RecordLink(n + 1);
  if (lastFree != kNone) {
    grown[RecordLink(lastFree) + kNext] = joined;
    grown[joined + kPrev] = RecordLink(lastFree);
  } else {
    grown[joined + kPrev] = kNone;
    grown[kFreeHead] = joined;
  }
  std::free(list);
  return grown;
}

}  // extern "C"
