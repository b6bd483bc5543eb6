// The CMYK correction profile: four input tone curves, a 33^4 grid of
// PackedCmyk outputs and four output tone curves; created, read from its
// ICC device-link form or from .lut/.amt tables, written, evaluated.
//
// ICC form: a device link with the tags cprt, desc, pseq and A2B0 (8-bit,
// 4 inputs, 4 outputs, 33 grid points; the curve tables are the input and
// output tables). The ASCII part of desc is the private block:
//
//   _TINTRA_10J
//   NAME: <name>
//   CTRL: <65 flags of input curve C as 0/1>      (then M, Y, K)
//   CTL2: <65 flags of output curve C>            (then M, Y, K)
//   <description, verbatim>
#include "tintra_internal.h"

#include <algorithm>
#include <stdio.h>
#include <vector>

namespace {

const int kPoints = CMYKPROFILE_GRID_POINTS;
const int kCurveNodes = CMYKPROFILE_CURVE_NODES;
const char kUntitled[] = "無題";
const char kMarker[] = "_TINTRA_10J";
const char kOldMarker[] = "_VRNQS_IJP10J";
const char kNotice[] = "Colour correction link. Free to copy and use with the printer it was made for.";
const uint32_t kSigA2B0 = TINTRA_SIG('A', '2', 'B', '0');
const uint32_t kSigDesc = TINTRA_SIG('d', 'e', 's', 'c');

// Tone of curve node i: 0, 4, ..., 252, 255.
inline int NodeTone(int i) { return 4 * i - i / 64; }
// Level of grid index v: 0, 8, ..., 248, 255.
inline int GridLevel(int v) { return 8 * v - v / 32; }

void IdentityCurves(uint8_t (*values)[kCurveNodes], uint8_t (*flags)[kCurveNodes]) {
  for (int c = 0; c < 4; ++c)
    for (int i = 0; i < kCurveNodes; ++i) {
      values[c][i] = (uint8_t)NodeTone(i);
      flags[c][i] = i == 0 || i == kCurveNodes - 1;
    }
}

// The length of a text inside a field of `size` bytes (a field that is
// not terminated ends with it).
size_t FieldLength(const char *field, size_t size) {
  const char *end = (const char *)memchr(field, 0, size);
  return end ? (size_t)(end - field) : size;
}

// Copies a text of `length` bytes into a field, cut to whole characters.
void CopyField(char *field, size_t size, const char *text, size_t length) {
  std::string copy(text, length);
  TintraCopyText(field, size, copy.c_str());
}

// ---------------------------------------------------------------------
// .lut / .amt tables
// ---------------------------------------------------------------------

// A 972-byte (.lut) or 256-byte (.amt) header, then the grid as 4-byte
// little-endian PackedCmyk nodes (bytes K, Y, M, C). Only a whole file is
// taken: a short one leaves the profile unchanged.
int LoadTable(CmykProfile *profile, const char *path, size_t headerSize, size_t descOffset) {
  std::vector<uint8_t> header(headerSize);
  std::vector<uint32_t> grid(CMYKPROFILE_NODES);
  {
    TintraFileLock lock;
    ScopedFile file(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL));
    if (!file) return 0;
    DWORD got = 0, gridBytes = (DWORD)(grid.size() * 4);
    bool ok = ReadFile(file.get(), header.data(), (DWORD)headerSize, &got, NULL) && got == headerSize &&
              ReadFile(file.get(), grid.data(), gridBytes, &got, NULL) && got == gridBytes;
    if (!ok) return 0;
  }
  const char *text = (const char *)header.data();
  CopyField(profile->name, sizeof profile->name, text, FieldLength(text, descOffset));
  CopyField(profile->description, sizeof profile->description, text + descOffset,
            FieldLength(text + descOffset, headerSize - descOffset));
  TintraCopyText(profile->path, sizeof profile->path, path);
  memcpy(profile->grid, grid.data(), grid.size() * 4);
  IdentityCurves(profile->inputValues, profile->inputFlags);
  return 1;
}

// ---------------------------------------------------------------------
// ICC form: reading
// ---------------------------------------------------------------------

// Reads the flags of one "CTRL:"/"CTL2:" line (65 at most).
void ReadFlags(const char *line, const char *end, uint8_t *flags) {
  const char *p = line + 6 <= end ? line + 6 : end;
  for (int i = 0; i < kCurveNodes && p < end; ++i, ++p) flags[i] = *p != '0';
}

void ReadPrivateBlock(CmykProfile *profile, const char *text) {
  if (strncmp(text, kMarker, strlen(kMarker)) != 0 && strncmp(text, kOldMarker, strlen(kOldMarker)) != 0) return;
  int inputs = 0, outputs = 0;
  const char *line = strchr(text, '\n');
  while (line) {
    ++line;
    const char *end = strchr(line, '\n');
    if (!end) end = line + strlen(line);
    if (outputs == 4 && strncmp(line, "NAME:", 5) && strncmp(line, "CTRL:", 5) && strncmp(line, "CTL2:", 5)) {
      TintraCopyText(profile->description, sizeof profile->description, line);
      return;
    }
    if (strncmp(line, "NAME:", 5) == 0) {
      const char *name = line + 6 <= end ? line + 6 : end;
      CopyField(profile->name, sizeof profile->name, name, (size_t)(end - name));
    } else if (strncmp(line, "CTRL:", 5) == 0 && inputs < 4) {
      ReadFlags(line, end, profile->inputFlags[inputs++]);
    } else if (strncmp(line, "CTL2:", 5) == 0 && outputs < 4) {
      ReadFlags(line, end, profile->outputFlags[outputs++]);
    }
    if (!*end) break;
    line = end;
  }
  // Four CTL2 lines and nothing after them: the description is empty.
  if (outputs == 4) profile->description[0] = '\0';
}

// A 256-entry table from a 16-bit LUT table of n entries: the high byte of
// entry d at 255 d / (n - 1), the places between filled linearly.
void Resample16(const uint16_t *table, int n, int *out) {
  bool placed[256] = {false};
  for (int d = 0; d < n; ++d) {
    int at = (int)(255LL * d / (n - 1));
    out[at] = table[d] >> 8;
    placed[at] = true;
  }
  int low = 0;
  for (int r = 1; r < 256; ++r)
    if (placed[r]) {
      for (int m = low + 1; m < r; ++m) out[m] = out[low] + (out[r] - out[low]) * (m - low) / (r - low);
      low = r;
    }
}

void CurvesFromLut(const IccLut *lut, const void *tables, int length, uint8_t (*values)[kCurveNodes]) {
  for (int c = 0; c < 4; ++c) {
    int table[256];
    if (lut->precision == 1) {
      for (int x = 0; x < 256; ++x) table[x] = ((const uint8_t *)tables)[c * 256 + x];
    } else {
      Resample16((const uint16_t *)tables + (size_t)c * length, length, table);
    }
    for (int i = 0; i < kCurveNodes; ++i) values[c][i] = (uint8_t)table[NodeTone(i)];
  }
}

void GridFromLut(CmykProfile *profile, IccLut *lut) {
  if (lut->precision == 1 && lut->gridPoints == kPoints) {
    const uint8_t *clut = (const uint8_t *)lut->clut;
    for (size_t n = 0; n < CMYKPROFILE_NODES; ++n, clut += 4)
      profile->grid[n] = PackCmyk(clut[0], clut[1], clut[2], clut[3]);
    return;
  }
  if (!jIccLutSetup(lut)) return;
  // A 16-bit LUT is evaluated in its own range and brought back to bytes.
  int scale = lut->precision == 2 ? 257 : 1;
  size_t n = 0;
  for (int c = 0; c < kPoints; ++c)
    for (int m = 0; m < kPoints; ++m)
      for (int y = 0; y < kPoints; ++y)
        for (int k = 0; k < kPoints; ++k) {
          int v[4] = {GridLevel(c) * scale, GridLevel(m) * scale, GridLevel(y) * scale, GridLevel(k) * scale};
          jIccLutColor(lut, v);
          for (int i = 0; i < 4; ++i) v[i] = (v[i] + scale / 2) / scale;
          profile->grid[n++] = PackCmyk(v[0], v[1], v[2], v[3]);
        }
  jIccLutClose(lut);
}

// Only a real ICC file with a CMYK-to-CMYK "A2B0" is taken, so a wrong
// path is refused instead of acting as an identity correction.
int LoadIcc(CmykProfile *profile, const char *path) {
  IccProfile *icc = jIccLoadHeader(path);
  if (!icc) return 0;
  for (int32_t i = 0; i < icc->tagCount; ++i) jIccLoadTag(icc, icc->tags[i].signature);
  IccLut *lut = NULL;
  const char *desc = NULL;
  for (int32_t i = 0; i < icc->tagCount; ++i) {
    if (!lut && icc->tags[i].signature == kSigA2B0) lut = (IccLut *)icc->tags[i].data;
    if (!desc && icc->tags[i].signature == kSigDesc) desc = (const char *)icc->tags[i].data;
  }
  if (icc->header.magic != TINTRA_SIG('a', 'c', 's', 'p') || !lut || lut->inputs != 4 || lut->outputs != 4) {
    jIccRelease(icc);
    return 0;
  }
  TintraWaitCursor wait;
  if (desc) ReadPrivateBlock(profile, desc);
  CurvesFromLut(lut, lut->inputTables, lut->inputTableLength, profile->inputValues);
  CurvesFromLut(lut, lut->outputTables, lut->outputTableLength, profile->outputValues);
  GridFromLut(profile, lut);
  jIccRelease(icc);
  TintraCopyText(profile->path, sizeof profile->path, path);
  return 1;
}

// ---------------------------------------------------------------------
// ICC form: writing
// ---------------------------------------------------------------------

// The private block, sized from the real lengths of its parts.
char *PrivateBlock(const CmykProfile *profile) {
  std::string block = std::string(kMarker) + "\nNAME: ";
  block.append(profile->name, FieldLength(profile->name, sizeof profile->name));
  block += "\n";
  for (int side = 0; side < 2; ++side)
    for (int c = 0; c < 4; ++c) {
      block += side == 0 ? "CTRL: " : "CTL2: ";
      const uint8_t *flags = side == 0 ? profile->inputFlags[c] : profile->outputFlags[c];
      for (int i = 0; i < kCurveNodes; ++i) block += flags[i] ? '1' : '0';
      block += "\n";
    }
  block.append(profile->description, FieldLength(profile->description, sizeof profile->description));
  return IccTextBlock(block.data(), block.size());
}

IccLut *CorrectionLut(const CmykProfile *profile) {
  IccLut *lut = IccNewLut8(4, 4, kPoints);
  if (!lut) return NULL;
  uint8_t *p = (uint8_t *)lut->inputTables;
  int table[256];
  for (int c = 0; c < 4; ++c) {
    CmykCurveTable(profile->inputValues[c], profile->inputFlags[c], table);
    for (int x = 0; x < 256; ++x) p[c * 256 + x] = (uint8_t)table[x];
    CmykCurveTable(profile->outputValues[c], profile->outputFlags[c], table);
    for (int x = 0; x < 256; ++x) ((uint8_t *)lut->outputTables)[c * 256 + x] = (uint8_t)table[x];
  }
  uint8_t *clut = (uint8_t *)lut->clut;
  for (size_t n = 0; n < CMYKPROFILE_NODES; ++n)
    for (int c = 0; c < 4; ++c) *clut++ = (uint8_t)PackedChannel(profile->grid[n], c);
  return lut;
}

int Save(CmykProfile *profile, const char *path) {
  IccProfile *icc = jIccCreate(0);
  if (!icc) return 0;
  bool ok = IccBindBlock(icc, "cprt", IccTextBlock(kNotice, strlen(kNotice)));
  ok = IccBindBlock(icc, "desc", PrivateBlock(profile)) && ok;
  ok = IccBindBlock(icc, "pseq", jMemAlloc(4)) && ok;
  ok = IccBindBlock(icc, "A2B0", CorrectionLut(profile)) && ok;
  ok = ok && jIccSaveLinkProfile(icc, path);
  jIccRelease(icc);
  TintraCopyText(profile->path, sizeof profile->path, path);
  return ok ? 1 : 0;
}

}  // namespace

void CmykCurveTable(const uint8_t *values, const uint8_t *flags, int *table) {
  TonePoint points[kCurveNodes];
  int n = 0;
  for (int i = 0; i < kCurveNodes; ++i)
    if (flags[i]) points[n++] = {NodeTone(i), values[i]};
  ToneSplineTable(points, n, 255, table);
}

extern "C" int jPFCmykInitProfile(CmykProfile *profile) {
  if (!profile) return 0;
  memset(profile, 0, offsetof(CmykProfile, grid));
  TintraCopyText(profile->name, sizeof profile->name, kUntitled);
  IdentityCurves(profile->inputValues, profile->inputFlags);
  IdentityCurves(profile->outputValues, profile->outputFlags);
  size_t n = 0;
  for (int c = 0; c < kPoints; ++c)
    for (int m = 0; m < kPoints; ++m)
      for (int y = 0; y < kPoints; ++y)
        for (int k = 0; k < kPoints; ++k)
          profile->grid[n++] = PackCmyk(GridLevel(c), GridLevel(m), GridLevel(y), GridLevel(k));
  return 1;
}

extern "C" CmykProfile *jPFCmykCreateProfile(void) {
  CmykProfile *profile = (CmykProfile *)jMemAlloc(sizeof(CmykProfile));
  if (profile) jPFCmykInitProfile(profile);
  return profile;
}

extern "C" int jPFCmykLoadLutable(CmykProfile *profile, const char *path) {
  if (!profile || !path) return 0;
  return NoThrow(0, [&] { return LoadTable(profile, path, 972, 472); });
}

extern "C" int jPFCmykLoadLutableAmatch(CmykProfile *profile, const char *path) {
  if (!profile || !path) return 0;
  return NoThrow(0, [&] { return LoadTable(profile, path, 256, 64); });
}

extern "C" int jPFCmykLoadProfile(CmykProfile *profile, const char *path) {
  if (!profile || !path || !*path) return 0;
  const char *extension = TintraPathExtension(path);
  if (lstrcmpiA(extension, ".lut") == 0) return jPFCmykLoadLutable(profile, path);
  if (lstrcmpiA(extension, ".amt") == 0) return jPFCmykLoadLutableAmatch(profile, path);
  return NoThrow(0, [&] { return LoadIcc(profile, path); });
}

extern "C" int jPFCmykSaveProfile(CmykProfile *profile, const char *path) {
  if (!profile || !path || !*path) return 0;
  return NoThrow(0, [&] { return Save(profile, path); });
}

extern "C" void jPFCmykCMYKtoCMYK16(const CmykProfile *profile, int *values) {
  if (!profile || !values) return;
  PackedQuadrilinear<kPoints, 8>(profile->grid, values);
}

extern "C" uint32_t jPFCmykIccRevLong(uint32_t value) {
  IccReverseBytes(&value, 1, 4);
  return value;
}

extern "C" uint16_t jPFCmykIccRevShort(uint16_t value) {
  IccReverseBytes(&value, 1, 2);
  return value;
}
