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

#include <string.h>

namespace {

void EmitPair(RleHandle *h) {
  h->output[h->length++] = h->count;
  h->output[h->length++] = h->lastByte;
  h->runOpen = 0;
}

void AddPair(RleHandle *h, const uint8_t *byte) {
  if (!byte) {
    // A row of no byte still ends with a pair: (0, 0) after a reset.
    if (h->runOpen || h->length == 0) EmitPair(h);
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

// The bytes of a row, stride apart (kStride when it is not 0: the common
// strides are compiled apart).
template <intptr_t kStride>
struct Row {
  const uint8_t *bytes;
  intptr_t variableStride;
  int32_t count;
  intptr_t stride() const { return kStride ? kStride : variableStride; }
  uint8_t operator[](int32_t i) const { return bytes[i * stride()]; }
  // Bytes equal to the one at `at`, counted from it.
  int32_t RunFrom(int32_t at) const {
    const uint8_t b = (*this)[at];
    int32_t end = at + 1;
    const uint8_t *p = bytes + end * stride();
    if (kStride == 1) {  // eight bytes at a time: the first that differs
      const uint64_t all = 0x0101010101010101ull * b;
      for (; end + 8 <= count; end += 8, p += 8) {
        uint64_t word;
        memcpy(&word, p, 8);
        if (word != all) return end + (__builtin_ctzll(word ^ all) >> 3) - at;
      }
    }
    while (end < count && *p == b) {
      ++end;
      p += stride();
    }
    return end - at;
  }
  // The first position from `at` where a run of two or more starts, or count.
  int32_t RepeatFrom(int32_t at) const {
    const uint8_t *p = bytes + at * stride();
    if (kStride == 1) {  // eight pairs at a time: the first equal neighbours
      for (; at + 9 <= count; at += 8, p += 8) {
        uint64_t a, b;
        memcpy(&a, p, 8);
        memcpy(&b, p + 1, 8);
        const uint64_t x = a ^ b;
        const uint64_t zero = (x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull;
        if (zero) return at + (__builtin_ctzll(zero) >> 3);
      }
    }
    for (; at + 1 < count; ++at, p += stride())
      if (p[0] == p[stride()]) return at;
    return count;
  }
};

template <intptr_t kStride>
int32_t PairsRow(uint8_t *out, const Row<kStride> &row) {
  if (row.count == 0) {  // the close of an empty row
    out[0] = out[1] = 0;
    return 2;
  }
  int32_t length = 0;
  for (int32_t i = 0; i < row.count;) {
    const uint8_t b = row[i];
    int32_t run = row.RunFrom(i);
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

template <intptr_t kStride>
int32_t PackBitsRow(uint8_t *out, const Row<kStride> &row) {
  int32_t length = 0, control = -1, literal = 0;  // the open literal: control offset, bytes
  // Single bytes from..to - 1 into literals of at most 128.
  auto addLiterals = [&](int32_t from, int32_t to) {
    while (from < to) {
      if (control >= 0 && literal == 128) {
        out[control] = 127;
        control = -1;
      }
      if (control < 0) {
        control = length++;
        literal = 0;
      }
      int32_t take = to - from < 128 - literal ? to - from : 128 - literal;
      literal += take;
      for (const uint8_t *p = row.bytes + from * row.stride(); take > 0; --take, ++from, p += row.stride())
        out[length++] = *p;
    }
  };
  for (int32_t i = 0; i < row.count;) {
    const int32_t repeat = row.RepeatFrom(i);
    addLiterals(i, repeat);
    if (repeat == row.count) break;
    const uint8_t b = row[repeat];
    int32_t run = row.RunFrom(repeat);
    i = repeat + run;
    if (control >= 0) out[control] = (uint8_t)(literal - 1);
    control = -1;
    for (; run > 128; run -= 128) {
      out[length++] = (uint8_t)-127;
      out[length++] = b;
    }
    if (run == 1) {
      addLiterals(i - 1, i);
    } else {
      out[length++] = (uint8_t)(1 - run);
      out[length++] = b;
    }
  }
  if (control >= 0) out[control] = (uint8_t)(literal - 1);
  return length;
}

template <intptr_t kStride>
int32_t CompressRow(RleHandle *h, const Row<kStride> &row) {
  return h->mode == 1 ? PackBitsRow(h->output, row) : PairsRow(h->output, row);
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
    h->length = stride == 1   ? CompressRow(h, Row<1>{bytes, 1, count})
                : stride == 4 ? CompressRow(h, Row<4>{bytes, 4, count})
                              : CompressRow(h, Row<0>{bytes, stride, count});
    return h->length;
  }
  for (int32_t i = 0; i < count; ++i)
    if (RleAddByte(h, &bytes[(intptr_t)i * stride]) < 0) return h->length;
  RleAddByte(h, nullptr);
  return h->length;
}
