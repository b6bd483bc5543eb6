// Run-length compression of one raster row in one of two PCL forms:
//
//   count and byte pairs:  [c][b] ...            c + 1 copies of b
//   PackBits:              [n][b0 ... bn] ...    n >= 0: n + 1 literal bytes
//                          [n][b] ...            n < 0: 1 - n copies of b
//
// Byte by byte, a PackBits run is written with a placeholder control byte
// that is filled in when the run closes; a literal run that meets a
// repeated byte gives its last byte up to become the control byte of the
// new repeat run. So every run of two or more equal bytes becomes repeats
// of at most 128, a single byte left over joins the literal that follows,
// and literals hold at most 128 bytes.
//
// The row path measures each run of equal bytes once and writes the same
// runs directly; it is taken when the output cannot run short, else the
// row goes byte by byte so that a short buffer cuts it at the same place.
#include "halvern_rle.h"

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

// Bytes equal to the one at `at`, counted from it, up to count.
inline int32_t RunLength(const uint8_t *bytes, int32_t at, int32_t count, int32_t stride) {
  const uint8_t b = bytes[(intptr_t)at * stride];
  int32_t end = at + 1;
  while (end < count && bytes[(intptr_t)end * stride] == b) ++end;
  return end - at;
}

int32_t PairsRow(uint8_t *out, const uint8_t *bytes, int32_t count, int32_t stride) {
  int32_t length = 0;
  for (int32_t i = 0; i < count;) {
    const uint8_t b = bytes[(intptr_t)i * stride];
    int32_t run = RunLength(bytes, i, count, stride);
    i += run;
    for (; run > 256; run -= 256) {
      out[length++] = 255;
      out[length++] = b;
    }
    out[length++] = (uint8_t)(run - 1);
    out[length++] = b;
  }
  return length;
}

int32_t PackBitsRow(uint8_t *out, const uint8_t *bytes, int32_t count, int32_t stride) {
  int32_t length = 0, control = -1, literal = 0;  // the open literal: control offset, bytes
  auto closeLiteral = [&]() {
    if (control >= 0) out[control] = (uint8_t)(literal - 1);
    control = -1;
  };
  auto addLiteral = [&](uint8_t b) {
    if (control >= 0 && literal == 128) closeLiteral();
    if (control < 0) {
      control = length++;
      literal = 0;
    }
    out[length++] = b;
    ++literal;
  };
  for (int32_t i = 0; i < count;) {
    const uint8_t b = bytes[(intptr_t)i * stride];
    int32_t run = RunLength(bytes, i, count, stride);
    i += run;
    if (run == 1) {
      addLiteral(b);
      continue;
    }
    closeLiteral();
    for (; run > 128; run -= 128) {
      out[length++] = (uint8_t)-127;
      out[length++] = b;
    }
    if (run == 1) {
      addLiteral(b);
    } else {
      out[length++] = (uint8_t)(1 - run);
      out[length++] = b;
    }
  }
  closeLiteral();
  return length;
}

}  // namespace

void RleReset(RleHandle *h) {
  h->length = 0;
  h->runOpen = 0;
  h->count = 0;
  h->lastByte = 0;
  h->runKind = 0;
}

int32_t RleAddByte(RleHandle *h, const uint8_t *byte) {
  // Every step writes at most two bytes.
  if (h->capacity < h->length + 2) return -1;
  if (h->mode == 1)
    AddPackBits(h, byte);
  else
    AddPair(h, byte);
  return h->length;
}

int32_t RleCompressRow(RleHandle *h, const uint8_t *bytes, int32_t count, int32_t stride) {
  RleReset(h);
  if (count < 0) count = 0;
  // Each byte and the close write at most two bytes between them.
  if ((int64_t)h->capacity >= 2 * (int64_t)count + 2) {
    h->length = h->mode == 1 ? PackBitsRow(h->output, bytes, count, stride)
                             : PairsRow(h->output, bytes, count, stride);
    return h->length;
  }
  for (int32_t i = 0; i < count; ++i)
    if (RleAddByte(h, &bytes[(intptr_t)i * stride]) < 0) return h->length;
  RleAddByte(h, nullptr);
  return h->length;
}
