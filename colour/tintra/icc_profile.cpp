// The in-memory ICC profile: its tag table and the data bound to it.
//
// A profile owns every block bound to its table. A block bound under two
// signatures is freed once, when its last entry lets go of it.
#include "tintra_internal.h"

const double kIccD50[3] = {0.9642, 1.0, 0.8249};

void IccReverseBytes(void *data, size_t count, size_t width) {
  uint8_t *p = (uint8_t *)data;
  for (size_t i = 0; i < count; ++i, p += width) {
    for (size_t a = 0, b = width - 1; a < b; ++a, --b) {
      uint8_t t = p[a];
      p[a] = p[b];
      p[b] = t;
    }
  }
}

// Header fields in the ICC byte order, as (offset, count, width); the 44
// reserved bytes stay as they are.
void IccReverseHeader(void *header) {
  static const struct {
    size_t offset, count, width;
  } kRuns[] = {
      {0, 6, 4}, {24, 6, 2}, {36, 5, 4}, {56, 2, 4}, {64, 1, 4}, {68, 3, 4}, {80, 1, 4},
  };
  for (const auto &run : kRuns) IccReverseBytes((uint8_t *)header + run.offset, run.count, run.width);
}

bool IccFitsRole(const IccProfile *profile, uint32_t space, ProfileRole role) {
  if (!profile || profile->header.colorSpace != space) return false;
  switch (profile->header.deviceClass) {
    case TINTRA_SIG('p', 'r', 't', 'r'):
      return true;
    case TINTRA_SIG('m', 'n', 't', 'r'):
    case TINTRA_SIG('s', 'p', 'a', 'c'):
      return role != ProfileRole::kPrinter;
    case TINTRA_SIG('s', 'c', 'n', 'r'):
      return role == ProfileRole::kSource;
    default:  // device links, abstract and named-colour profiles
      return false;
  }
}

bool IccFileFitsRole(const char *path, uint32_t space, ProfileRole role) {
  IccProfile *profile = jIccLoadHeader(path);
  if (!profile) return false;
  bool fits = IccFitsRole(profile, space, role);
  jIccRelease(profile);
  if (!fits) SetLastError(ERROR_INVALID_COLORSPACE);
  return fits;
}

IccTagKind IccTagKindOf(uint32_t signature) {
  static const struct {
    uint32_t signature;
    IccTagKind kind;
  } kKinds[] = {
      {TINTRA_SIG('A', '2', 'B', '0'), kIccTagLut},   {TINTRA_SIG('A', '2', 'B', '1'), kIccTagLut},
      {TINTRA_SIG('A', '2', 'B', '2'), kIccTagLut},   {TINTRA_SIG('B', '2', 'A', '0'), kIccTagLut},
      {TINTRA_SIG('B', '2', 'A', '1'), kIccTagLut},   {TINTRA_SIG('B', '2', 'A', '2'), kIccTagLut},
      {TINTRA_SIG('g', 'a', 'm', 't'), kIccTagLut},   {TINTRA_SIG('r', 'T', 'R', 'C'), kIccTagCurve},
      {TINTRA_SIG('g', 'T', 'R', 'C'), kIccTagCurve}, {TINTRA_SIG('b', 'T', 'R', 'C'), kIccTagCurve},
      {TINTRA_SIG('w', 't', 'p', 't'), kIccTagXYZ},   {TINTRA_SIG('b', 'k', 'p', 't'), kIccTagXYZ},
      {TINTRA_SIG('r', 'X', 'Y', 'Z'), kIccTagXYZ},   {TINTRA_SIG('g', 'X', 'Y', 'Z'), kIccTagXYZ},
      {TINTRA_SIG('b', 'X', 'Y', 'Z'), kIccTagXYZ},   {TINTRA_SIG('c', 'p', 'r', 't'), kIccTagText},
      {TINTRA_SIG('d', 'e', 's', 'c'), kIccTagDesc},
  };
  for (const auto &k : kKinds)
    if (k.signature == signature) return k.kind;
  return kIccTagNone;
}

void IccWhitePoint(const IccXYZ *tag, double scale, double *white) {
  bool usable = tag && tag->X > 0 && tag->Y > 0 && tag->Z > 0;
  white[0] = (usable ? tag->X : kIccD50[0]) * scale;
  white[1] = (usable ? tag->Y : kIccD50[1]) * scale;
  white[2] = (usable ? tag->Z : kIccD50[2]) * scale;
}

void IccFreeTagData(uint32_t signature, void *data) {
  if (!data) return;
  if (IccTagKindOf(signature) == kIccTagLut) jIccLutClose((IccLut *)data);
  jMemFree(data);
}

namespace {

int FindTag(const IccProfile *profile, uint32_t signature) {
  for (int32_t i = 0; i < profile->tagCount; ++i)
    if (profile->tags[i].signature == signature) return i;
  return -1;
}

// Frees the data of entry `index` unless another entry still holds it.
void DropEntryData(IccProfile *profile, int32_t index) {
  void *data = profile->tags[index].data;
  profile->tags[index].data = NULL;
  if (!data) return;
  for (int32_t i = 0; i < profile->tagCount; ++i)
    if (profile->tags[i].data == data) return;
  IccFreeTagData(profile->tags[index].signature, data);
}

}  // namespace

extern "C" int jIccBindTag(IccProfile *profile, uint32_t signature, void *data) {
  if (!profile || profile->tagCount < 0 || (profile->tagCount > 0 && !profile->tags)) return 0;
  int found = FindTag(profile, signature);
  if (found >= 0) {
    if (profile->tags[found].data != data) {
      DropEntryData(profile, found);
      profile->tags[found].data = data;
    }
    return 1;
  }
  IccTagEntry *table = (IccTagEntry *)jMemAlloc((DWORD)(sizeof(IccTagEntry) * (profile->tagCount + 1)));
  if (!table) return 0;
  if (profile->tagCount > 0) memcpy(table, profile->tags, sizeof(IccTagEntry) * profile->tagCount);
  table[profile->tagCount].signature = signature;
  table[profile->tagCount].offset = 0;
  table[profile->tagCount].size = 0;
  table[profile->tagCount].data = data;
  if (profile->tags) jMemFree(profile->tags);
  profile->tags = table;
  ++profile->tagCount;
  return 1;
}

// The entry leaves the table in place: the table only shrinks, so this
// cannot run out of memory and never leaves freed data referenced.
extern "C" int jIccUnbindTag(IccProfile *profile, uint32_t signature) {
  if (!profile) return 0;
  int found = profile->tags ? FindTag(profile, signature) : -1;
  if (found < 0) return 1;
  DropEntryData(profile, found);
  memmove(profile->tags + found, profile->tags + found + 1,
          sizeof(IccTagEntry) * (profile->tagCount - found - 1));
  if (--profile->tagCount == 0) {
    jMemFree(profile->tags);
    profile->tags = NULL;
  }
  return 1;
}

extern "C" int jIccRelease(IccProfile *profile) {
  if (!profile) return 0;
  if (profile->tags) {
    for (int32_t i = profile->tagCount - 1; i >= 0; --i) {
      // Entries after i are already gone, so shared data is freed once.
      int32_t count = profile->tagCount;
      profile->tagCount = i + 1;
      DropEntryData(profile, i);
      profile->tagCount = count;
    }
    jMemFree(profile->tags);
  }
  jMemFree(profile);
  return 1;
}
