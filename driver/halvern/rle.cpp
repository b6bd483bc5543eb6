// The run-length exports: a handle with its output in the same block, fed
// byte by byte through the encoder of rle_rows/.
#include "base.h"
#include "halvern_internal.h"
#include "halvern_rle.h"

extern "C" RleHandle *jRleCompOpen(int32_t capacity, int32_t mode) {
  if (capacity <= 0 || capacity > INT32_MAX - (int32_t)sizeof(RleHandle)) return NULL;
  RleHandle *h = (RleHandle *)jMemAlloc((DWORD)(sizeof(RleHandle) + capacity));
  if (!h) return NULL;
  h->mode = mode;
  h->capacity = capacity;
  h->output = (uint8_t *)(h + 1);
  RleReset(h);
  return h;
}

extern "C" int32_t jRleCompInit(RleHandle *h) {
  if (!h) return 0;
  RleReset(h);
  return 1;
}

extern "C" int32_t jRleCompAddByte(RleHandle *h, const uint8_t *byte) {
  return h ? RleAddByte(h, byte) : -1;
}

extern "C" const uint8_t *jRleCompGetSeq(RleHandle *h, int32_t *length) {
  if (!h) return NULL;
  if (length) *length = h->length;
  return h->output;
}

extern "C" void jRleCompClose(RleHandle *h) {
  if (h) jMemFree(h);
}
