// Elements: a UUID text identifier first, so that the element's address is
// its identifier, then the chain links and the caller's data word.
#include <rpc.h>
#include "chainel_internal.h"

static_assert(offsetof(ExtElem, id) == 0, "an element's address must be its identifier");
static_assert(sizeof(((ExtElem *)0)->data) == sizeof(void *), "the data word holds pointers");

// A UUID the runtime could not make (no status of success) or not turn into
// text gives no element rather than one with a made-up identifier.
extern "C" ExtElem *jExtElemCreate(void) {
  UUID uuid;
  RPC_STATUS status = UuidCreate(&uuid);
  if (status != RPC_S_OK && status != RPC_S_UUID_LOCAL_ONLY) return NULL;
  RPC_CSTR text = NULL;
  if (UuidToStringA(&uuid, &text) != RPC_S_OK || !text) return NULL;
  ExtElem *elem = (ExtElem *)jMemAlloc(sizeof(ExtElem));  // zero-filled: links and data 0
  if (elem) lstrcpynA(elem->id, (const char *)text, CHAINEL_ID_SIZE);  // at most 37 characters
  RpcStringFreeA(&text);
  return elem;
}

// An element still linked into a list is left to that list.
extern "C" void jExtElemDestroy(ExtElem *elem) {
  if (!elem || ElemIsLinked(NULL, elem)) return;
  ElemFree(elem);
}

extern "C" int jExtElemSetData(ExtElem *elem, intptr_t data) {
  if (!elem) return 0;
  elem->data = data;
  return 1;
}

extern "C" intptr_t jExtElemGetData(ExtElem *elem) { return elem ? elem->data : 0; }

extern "C" int jExtElemIsEqual(const char *idA, const char *idB) {
  return idA && idB && lstrcmpA(idA, idB) == 0 ? 1 : 0;
}

extern "C" ExtElem *jExtElemGetPrev(ExtElem *elem) { return elem ? elem->prev : NULL; }

extern "C" ExtElem *jExtElemGetNext(ExtElem *elem) { return elem ? elem->next : NULL; }
