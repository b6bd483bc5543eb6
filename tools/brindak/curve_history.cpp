// The edit history of one curve: a doubly linked list of snapshots from
// first to last. The nodes after current are the redo steps; current and
// those before it the undo steps. At most capacity snapshots are kept: the
// oldest goes when a push exceeds it.
#include <string.h>

#include "base.h"
#include "brindak_calib.h"

// Each push copies the caller's bytes into a node of its own behind current. Undo and redo only
// shift current, and HistoryGetCurrent copies the bytes back out. A null current over a filled
// list means that everything is undone: redo then starts at first, and a push replaces the whole
// list. Fields not set on creation are relied on to arrive as zero from jMemAlloc.
HistoryNode *HistoryNodeCreate(uint32_t size) {
  HistoryNode *node = (HistoryNode *)jMemAlloc(sizeof(HistoryNode));
  if (!node) return NULL;
  if (size) {
    node->data = (uint8_t *)jMemAlloc(size);
    if (!node->data) {
      jMemFree(node);
      return NULL;
    }
  }
  node->size = size;
  return node;
}

void HistoryNodeFree(HistoryNode *node) {
  if (!node) return;
  if (node->data) jMemFree(node->data);
  jMemFree(node);
}

CurveHistory *HistoryCreate(int capacity) {
  if (capacity < 1) return NULL;
  CurveHistory *history = (CurveHistory *)jMemAlloc(sizeof(CurveHistory));
  if (history) history->capacity = capacity;
  return history;
}

void HistoryClear(CurveHistory *history) {
  if (!history) return;
  history->count = 0;
  history->first = history->last = history->current = NULL;
}

namespace {

// Frees the nodes from node to the last one.
void FreeFrom(CurveHistory *h, HistoryNode *node) {
  // current is not adjusted here: callers pass nodes behind it, set it afterwards or give up the
  // history.
  if (!node) return;
  if (node->previous) {
    node->previous->next = NULL;
    h->last = node->previous;
  } else {
    h->first = h->last = NULL;
  }
  while (node) {
    HistoryNode *next = node->next;
    HistoryNodeFree(node);
    --h->count;
    node = next;
  }
}

}  // namespace

void HistoryFree(CurveHistory *history) {
  if (!history) return;
  FreeFrom(history, history->first);
  jMemFree(history);
}

int HistoryPush(CurveHistory *history, uint32_t size, const void *data) {
  if (!history || !data) return 0;
  // Allocated first, so that a failure leaves the list and its redo steps as they were.
  HistoryNode *node = HistoryNodeCreate(size);
  if (!node) return 0;
  memcpy(node->data, data, size);
  if (history->current) {
    FreeFrom(history, history->current->next);
    node->previous = history->current;
    history->current->next = node;
    history->last = history->current = node;
    ++history->count;
    // A push adds one node, so removing one is enough: at capacity 20 the 21st push drops the
    // first. As capacity is at least 1, the oldest has a successor here.
    if (history->count > history->capacity) {
      HistoryNode *oldest = history->first;
      history->first = oldest->next;
      history->first->previous = NULL;
      HistoryNodeFree(oldest);
      --history->count;
    }
  } else {
    FreeFrom(history, history->first);
    history->first = history->last = history->current = node;
    history->count = 1;
  }
  return 1;
}

// A null out asks for the size alone, so a caller can check its room before copying.
uint32_t HistoryGetCurrent(const CurveHistory *history, void *out) {
  if (!history || !history->current) return 0;
  if (out) memcpy(out, history->current->data, history->current->size);
  return history->current->size;
}

// Positive steps redo and negative ones undo; the result is the signed number taken. With three
// snapshots and the last one current, -5 returns -3 and leaves current null; 2 then stops at the
// second.
int HistoryMove(CurveHistory *history, int steps) {
  if (!history || steps == 0) return 0;
  int taken = 0;
  if (steps > 0) {
    HistoryNode *node = history->current ? history->current->next : history->first;
    if (!node) return 0;
    taken = 1;
    while (taken < steps && node->next) node = node->next, ++taken;
    history->current = node;
  } else {
    while (taken < -steps && history->current) {
      history->current = history->current->previous;
      ++taken;
    }
  }
  return steps > 0 ? taken : -taken;
}

// current itself counts, so a history holding just its starting state gives 1.
int HistoryUndoCount(const CurveHistory *history) {
  if (!history) return 0;
  int n = 0;
  for (const HistoryNode *node = history->current; node; node = node->previous) ++n;
  return n;
}

int HistoryRedoCount(const CurveHistory *history) {
  if (!history) return 0;
  int n = 0;
  for (const HistoryNode *node = history->current ? history->current->next : history->first; node; node = node->next)
    ++n;
  return n;
}
