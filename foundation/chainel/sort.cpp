// Stable merge sort over the chain. The chain is split after its first
// n/2 elements, both halves are sorted alike and merged, taking the second
// half's head only when the comparison says it belongs first, so equal
// elements keep their order. The index is not touched until the merge is
// done; it then takes the new order and the links are rebuilt from it.
#include "chainel_internal.h"
#include "no_throw.h"

namespace {

struct SortContext {
  ChainelCompareFunc compare;
  intptr_t user;
};

ExtElem *Merge(ExtElem *a, ExtElem *b, const SortContext &ctx) {
  ExtElem *head = NULL;
  ExtElem **link = &head;
  while (a && b) {
    if (ctx.compare(a->data, b->data, ctx.user) > 0) {
      *link = b;
      b = b->next;
    } else {
      *link = a;
      a = a->next;
    }
    link = &(*link)->next;
  }
  *link = a ? a : b;
  return head;
}

// Sorts the n elements from head, whose last next is NULL.
ExtElem *SortChain(ExtElem *head, int32_t n, const SortContext &ctx) {
  if (n < 2) return head;
  int32_t half = n / 2;
  ExtElem *cut = head;
  for (int32_t i = 1; i < half; ++i) cut = cut->next;
  ExtElem *second = cut->next;
  cut->next = NULL;
  ExtElem *a = SortChain(head, half, ctx);
  ExtElem *b = SortChain(second, n - half, ctx);
  return Merge(a, b, ctx);
}

}  // namespace

// A comparison that throws leaves the chain half merged; the index still
// holds the old order, so the links are rebuilt from it and the call fails.
extern "C" int jChainelSort(ChainelList *list, ChainelCompareFunc compare, intptr_t user) {
  if (!list || !compare) return 0;
  if (list->count < 2) return 1;
  SortContext ctx = {compare, user};
  bool sorted = NoThrow(false, [&] {
    ExtElem *elem = SortChain(list->first, list->count, ctx);
    for (int32_t i = 0; i < list->count && elem; ++i, elem = elem->next) list->index[i] = elem;
    return true;
  });
  ChainRelinkFromIndex(list);
  return sorted ? 1 : 0;
}
