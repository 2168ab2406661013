// Index lists: the block layout, the chain order of every operation, growth,
// and a seeded random run checked against a model of the two chains.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <list>
#include <random>
#include <vector>

#include "orvane/ov_vm.h"

namespace {

using Chain = std::vector<int32_t>;

// Owns a list block; Expand hands the block over.
struct List {
  int32_t* p;
  explicit List(int32_t n) : p(LinkList_Create(n)) {}
  ~List() { LinkList_Delete(p); }
  List(const List&) = delete;
  List& operator=(const List&) = delete;
};

// Walks a chain forwards from its first item, checking each back link.
Chain Walk(const int32_t* list, int32_t first) {
  Chain items;
  int32_t prev = -1;
  const int32_t limit = LinkList_GetListSize(list) + 1;
  for (int32_t k = first; k != -1; k = LinkList_GetNextItem(list, k)) {
    EXPECT_EQ(LinkList_GetPreviousItem(list, k), prev) << "item " << k;
    items.push_back(k);
    prev = k;
    if (static_cast<int32_t>(items.size()) > limit) {
      ADD_FAILURE() << "chain does not end";
      break;
    }
  }
  return items;
}

Chain FreeChain(const int32_t* list) { return Walk(list, LinkList_GetFreeItem(list)); }
Chain UsedChain(const int32_t* list) { return Walk(list, LinkList_GetFirstItem(list)); }

// Every item lies in exactly one chain, the one its status names.
void ExpectPartition(const int32_t* list) {
  const int32_t n = LinkList_GetListSize(list);
  std::vector<int> seen(size_t(n + 1), 0);
  for (int32_t k : FreeChain(list)) {
    ++seen[size_t(k)];
    EXPECT_EQ(LinkList_ItemStatus(list, k), 0) << "free item " << k;
  }
  for (int32_t k : UsedChain(list)) {
    ++seen[size_t(k)];
    EXPECT_EQ(LinkList_ItemStatus(list, k), 1) << "used item " << k;
  }
  for (int32_t k = 0; k <= n; ++k) EXPECT_EQ(seen[size_t(k)], 1) << "item " << k;
}

TEST(LinkList, NewBlockLayout) {
  List l(2);
  // Header: reserved, free head (item 0 = link 4), used head, last index.
  // Records: status, index, prev link, next link; link of item k = 4k + 4.
  const std::vector<int32_t> expect = {0, 4, -1, 2,   //
                                       0, 0, -1, 8,   //
                                       0, 1, 4,  12,  //
                                       0, 2, 8,  -1};
  ASSERT_NE(l.p, nullptr);
  EXPECT_EQ(std::vector<int32_t>(l.p, l.p + 16), expect);
  EXPECT_EQ(LinkList_Convert_Index_To_Element(l.p, 2), 2);
}

TEST(LinkList, NewListChainsEveryItemFreeInAscendingOrder) {
  List l(4);
  EXPECT_EQ(LinkList_GetListSize(l.p), 4);
  EXPECT_EQ(FreeChain(l.p), (Chain{0, 1, 2, 3, 4}));
  EXPECT_EQ(LinkList_GetFirstItem(l.p), -1);
  EXPECT_EQ(LinkList_GetLastFreeItem(l.p), 4);
  List one(0);
  EXPECT_EQ(FreeChain(one.p), (Chain{0}));
  EXPECT_EQ(LinkList_Create(-1), nullptr);
}

TEST(LinkList, AddAndFreeMoveItemsToTheFrontOfTheOtherChain) {
  List l(4);
  LinkList_AddItem(l.p, 0);
  LinkList_AddItem(l.p, 3);
  EXPECT_EQ(UsedChain(l.p), (Chain{3, 0}));
  EXPECT_EQ(FreeChain(l.p), (Chain{1, 2, 4}));
  EXPECT_EQ(LinkList_GetPreviousItem(l.p, 4), 2);
  ExpectPartition(l.p);

  LinkList_FreeItem(l.p, 3);
  EXPECT_EQ(LinkList_GetFreeItem(l.p), 3);
  EXPECT_EQ(FreeChain(l.p), (Chain{3, 1, 2, 4}));
  EXPECT_EQ(UsedChain(l.p), (Chain{0}));

  // Taking the first free item, one in the middle and the last one.
  LinkList_AddItem(l.p, 3);
  LinkList_AddItem(l.p, 2);
  LinkList_AddItem(l.p, 4);
  EXPECT_EQ(FreeChain(l.p), (Chain{1}));
  EXPECT_EQ(UsedChain(l.p), (Chain{4, 2, 3, 0}));
  LinkList_AddItem(l.p, 1);
  EXPECT_EQ(LinkList_GetFreeItem(l.p), -1);
  EXPECT_EQ(LinkList_GetLastFreeItem(l.p), -1);
  ExpectPartition(l.p);
}

TEST(LinkList, RepeatedOrOutOfRangeChangesLeaveTheChainsAlone) {
  List l(4);
  LinkList_AddItem(l.p, 2);
  LinkList_AddItem(l.p, 0);
  const Chain used = UsedChain(l.p), free = FreeChain(l.p);
  LinkList_AddItem(l.p, 2);                                         // already used
  for (int32_t k : {-1, 5, 1, 3, 1000}) LinkList_FreeItem(l.p, k);  // out of range or free
  EXPECT_EQ(UsedChain(l.p), used);
  EXPECT_EQ(FreeChain(l.p), free);

  // Numbers that name no item write nothing and read as no item.
  const std::vector<int32_t> block(l.p, l.p + 24);
  for (int32_t bad : {-1, 5, -2, INT32_MAX, INT32_MIN}) {
    SCOPED_TRACE(bad);
    if (bad != -1) {
      LinkList_SetFreeListPointer(l.p, bad);
      LinkList_SetNextLink(l.p, 1, bad);
      LinkList_SetPreviousLink(l.p, 3, bad);
    }
    LinkList_AddItem(l.p, bad);
    LinkList_SetNextLink(l.p, bad, 1);
    LinkList_SetPreviousLink(l.p, bad, 1);
    EXPECT_EQ(LinkList_GetNextItem(l.p, bad), -1);
    EXPECT_EQ(LinkList_GetPreviousItem(l.p, bad), -1);
    EXPECT_EQ(LinkList_Convert_Index_To_Element(l.p, bad), -1);
    EXPECT_EQ(std::vector<int32_t>(l.p, l.p + 24), block);
  }
}

TEST(LinkList, ItemStatusAndNeighboursOfNoItem) {
  List l(4);
  LinkList_AddItem(l.p, 4);
  struct Case {
    int32_t item, status;
  } cases[] = {{-1, 0}, {0, 0}, {4, 1}, {5, 0}, {INT32_MIN, 0}, {INT32_MAX, 0}};
  for (const Case& c : cases) EXPECT_EQ(LinkList_ItemStatus(l.p, c.item), c.status) << c.item;
  EXPECT_EQ(LinkList_GetNextItem(l.p, -1), -1);
  EXPECT_EQ(LinkList_GetPreviousItem(l.p, -1), -1);
}

TEST(LinkList, SetOperationsRewriteOnlyTheirLinkWord) {
  List l(3);
  std::vector<int32_t> before(l.p, l.p + 20);
  LinkList_SetNextLink(l.p, 1, 3);
  LinkList_SetPreviousLink(l.p, 2, -1);
  LinkList_SetFreeListPointer(l.p, 2);
  std::vector<int32_t> expect = before;
  expect[4 + 4 * 1 + 3] = 16;  // item 1's next designates item 3
  expect[4 + 4 * 2 + 2] = -1;  // item 2's prev is none
  expect[1] = 12;              // free head designates item 2
  EXPECT_EQ(std::vector<int32_t>(l.p, l.p + 20), expect);
  EXPECT_EQ(FreeChain(l.p), (Chain{2, 3}));
}

// Walking each chain also checks its back links, so the first new item of a
// list that had no free item must have no previous item.
TEST(LinkList, ExpandJoinsNewItemsBehindTheFreeChain) {
  struct Case {
    int32_t n;
    Chain added;
    int32_t extra;
    Chain free, used;
  } cases[] = {
      {4, {0, 3, 4}, 3, {1, 2, 5, 6, 7}, {4, 3, 0}},
      {2, {0, 1, 2}, 1, {3}, {2, 1, 0}},  // no free item before
      {1, {}, 2, {0, 1, 2, 3}, {}},
      {3, {1, 2}, 1, {0, 3, 4}, {2, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "n " << c.n << " extra " << c.extra);
    List l(c.n);
    for (int32_t k : c.added) LinkList_AddItem(l.p, k);
    l.p = LinkList_Expand(l.p, c.extra);
    ASSERT_NE(l.p, nullptr);
    EXPECT_EQ(LinkList_GetListSize(l.p), c.n + c.extra);
    EXPECT_EQ(FreeChain(l.p), c.free);
    EXPECT_EQ(UsedChain(l.p), c.used);
    ExpectPartition(l.p);
  }
}

TEST(LinkList, ExpandRefusesNoGrowthAndKeepsTheOldList) {
  List l(2);
  LinkList_AddItem(l.p, 1);
  for (int32_t extra : {0, -1, INT32_MAX}) {
    EXPECT_EQ(LinkList_Expand(l.p, extra), nullptr) << extra;
  }
  EXPECT_EQ(LinkList_GetListSize(l.p), 2);
  EXPECT_EQ(FreeChain(l.p), (Chain{0, 2}));
  EXPECT_EQ(UsedChain(l.p), (Chain{1}));
}

// Random adds, frees and expansions against a model: two std::lists where
// an item that changes state goes to the front of its new chain and new
// items go to the back of the free chain.
TEST(LinkList, RandomOperationsMatchAModelOfTheTwoChains) {
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    int32_t n = static_cast<int32_t>(rng() % 20);
    List l(n);
    std::list<int32_t> free, used;
    for (int32_t k = 0; k <= n; ++k) free.push_back(k);
    for (int step = 0; step < 400; ++step) {
      const uint32_t op = rng() % 16;
      const int32_t k = static_cast<int32_t>(rng() % uint32_t(n + 1));
      if (op == 0) {
        const int32_t extra = 1 + static_cast<int32_t>(rng() % 5);
        l.p = LinkList_Expand(l.p, extra);
        ASSERT_NE(l.p, nullptr);
        for (int32_t j = n + 1; j <= n + extra; ++j) free.push_back(j);
        n += extra;
      } else if (op < 9) {
        if (std::find(free.begin(), free.end(), k) != free.end()) {
          free.remove(k);
          used.push_front(k);
        }
        LinkList_AddItem(l.p, k);
      } else {
        if (std::find(used.begin(), used.end(), k) != used.end()) {
          used.remove(k);
          free.push_front(k);
        }
        LinkList_FreeItem(l.p, k);
      }
      ASSERT_EQ(FreeChain(l.p), Chain(free.begin(), free.end())) << "step " << step;
      ASSERT_EQ(UsedChain(l.p), Chain(used.begin(), used.end())) << "step " << step;
      ASSERT_EQ(LinkList_GetLastFreeItem(l.p), free.empty() ? -1 : free.back());
    }
    ExpectPartition(l.p);
  }
}

}  // namespace
