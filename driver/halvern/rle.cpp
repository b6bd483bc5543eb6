// Run-length compression of one raster row, byte by byte, in one of two
// PCL forms:
//
//   count and byte pairs:  [c][b] ...            c + 1 copies of b
//   PackBits:              [n][b0 ... bn] ...    n >= 0: n + 1 literal bytes
//                          [n][b] ...            n < 0: 1 - n copies of b
//
// A PackBits run is written with a placeholder control byte that is filled
// in when the run closes; a literal run that meets a repeated byte gives
// its last byte up to become the control byte of the new repeat run.
#include "base.h"
#include "halvern_internal.h"

namespace {

void EmitPair(RleHandle *h) {
  h->output[h->length++] = h->count;
  h->output[h->length++] = h->lastByte;
  h->runOpen = 0;
}

void AddPair(RleHandle *h, const uint8_t *byte) {
  if (!byte) {
    if (h->runOpen) EmitPair(h);
    return;
  }
  if (h->runOpen) {
    if (*byte == h->lastByte && h->count < 255) {
      ++h->count;
      return;
    }
    EmitPair(h);
  }
  h->runOpen = 1;
  h->lastByte = *byte;
  h->count = 0;
}

void ClosePackBits(RleHandle *h, uint8_t control) {
  h->output[h->control] = control;
  h->runOpen = 0;
}

void AddPackBits(RleHandle *h, const uint8_t *byte) {
  if (!byte) {
    if (h->runOpen) ClosePackBits(h, h->runKind == 1 ? (uint8_t)-h->count : h->count);
    return;
  }
  const uint8_t b = *byte;
  if (h->runOpen) {
    if (h->runKind >= 0 && b == h->lastByte && h->count < 127) {
      ++h->count;
      h->runKind = 1;
      return;
    }
    if (h->runKind == -1 && b == h->lastByte) {
      h->output[h->control] = (uint8_t)(h->count - 1);
      h->control = h->length - 1;
      h->output[h->length++] = b;
      h->count = 1;
      h->runKind = 1;
      return;
    }
    if (h->runKind == 1) {
      ClosePackBits(h, (uint8_t)-h->count);
    } else if (b != h->lastByte && h->count < 127) {
      h->output[h->length++] = b;
      ++h->count;
      h->runKind = -1;
      h->lastByte = b;
      return;
    } else {
      ClosePackBits(h, h->count);
    }
  }
  h->control = h->length;
  h->output[h->length++] = 0;
  h->output[h->length++] = b;
  h->lastByte = b;
  h->count = 0;
  h->runKind = 0;
  h->runOpen = 1;
}

}  // namespace

extern "C" RleHandle *jRleCompOpen(int32_t capacity, int32_t mode) {
  if (capacity <= 0 || capacity > INT32_MAX - (int32_t)sizeof(RleHandle)) return NULL;
  RleHandle *h = (RleHandle *)jMemAlloc((DWORD)(sizeof(RleHandle) + capacity));
  if (!h) return NULL;
  h->mode = mode;
  h->capacity = capacity;
  h->output = (uint8_t *)(h + 1);
  return h;
}

extern "C" int32_t jRleCompInit(RleHandle *h) {
  if (!h) return 0;
  h->length = 0;
  h->runOpen = 0;
  h->count = 0;
  h->lastByte = 0;
  h->runKind = 0;
  return 1;
}

extern "C" int32_t jRleCompAddByte(RleHandle *h, const uint8_t *byte) {
  // Every step writes at most two bytes.
  if (!h || h->capacity < h->length + 2) return -1;
  if (h->mode == 1)
    AddPackBits(h, byte);
  else
    AddPair(h, byte);
  return h->length;
}

extern "C" const uint8_t *jRleCompGetSeq(RleHandle *h, int32_t *length) {
  if (!h) return NULL;
  if (length) *length = h->length;
  return h->output;
}

extern "C" void jRleCompClose(RleHandle *h) {
  if (h) jMemFree(h);
}
