// The run-length encoder behind the jRleComp* exports, shared with the
// printer driver, which compresses whole rows through it without a call per
// byte. Both paths give the same bytes.
#ifndef HALVERN_RLE_H
#define HALVERN_RLE_H

#include <stdint.h>

// Run-length encoder of one row.
struct RleHandle {
  int32_t mode;          // 1 PackBits, else count and byte pairs
  int32_t capacity;
  int32_t length;
  uint8_t *output;       // capacity bytes, in the same block as the handle
  int32_t control;       // offset of the open PackBits run's control byte
  uint8_t lastByte;
  uint8_t count;
  int32_t runOpen;
  int32_t runKind;       // PackBits: -1 literal, 1 repeat, 0 one byte so far
};

// Forgets the row: nothing written, no run open.
void RleReset(RleHandle *h);
// One byte (NULL closes the open run); the length, or -1 with nothing added
// when fewer than two bytes of capacity remain.
int32_t RleAddByte(RleHandle *h, const uint8_t *byte);
// A whole row: count bytes, stride apart, then the close; the same bytes as
// a reset, count calls of RleAddByte and the close. The length (what fitted,
// as the byte calls would leave it).
int32_t RleCompressRow(RleHandle *h, const uint8_t *bytes, int32_t count, int32_t stride);

#endif
