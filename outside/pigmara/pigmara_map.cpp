// Spot-colour maps: lookup of an input colour and transfer of its outputs.
#include <string.h>

#include <memory>

#include "no_throw.h"
#include "pigmara_internal.h"

// Puts the first component in the highest byte used: 255,0,0 packs to 0xFF0000, and four
// components fill all 32 bits. Three- and four-byte keys can pack to the same number, so keys are
// comparable only within one map, whose component count is fixed at opening.
uint32_t PigmaraPackKey(const uint8_t *key, int32_t components) {
  uint32_t packed = 0;
  for (int32_t i = 0; i < components; ++i) packed = packed << 8 | key[i];
  return packed;
}

void PigmaraMap::Replace(std::vector<PigmaraEntry> *fresh) {
  // Built apart from the live index because filling it can throw; until the swaps below, the map
  // is untouched.
  std::unordered_map<uint32_t, int32_t> built;
  // emplace keeps the value already stored for a key, so of several entries with one input the
  // lowest position wins.
  for (size_t i = 0; i < fresh->size(); ++i)
    built.emplace(PigmaraPackKey((*fresh)[i].input, components), (int32_t)i);
  // From here on *fresh holds the old entries, which the caller's vector frees.
  entries.swap(*fresh);
  index.swap(built);
}

extern "C" HPIGMARA jPigmaraOpen(int32_t components, int32_t outputs, int32_t scale, const char *componentNames,
                                 const char *outputNames) {
  if (!componentNames || !outputNames) return NULL;
  if ((components != 3 && components != 4) || outputs < 1 || outputs > 4 || scale < 1 || scale > 65535) return NULL;
  return NoThrow<HPIGMARA>(NULL, [&] {
    std::unique_ptr<PigmaraMap> map(new PigmaraMap);
    map->components = components;
    map->outputs = outputs;
    // Until jPigmaraPrepare is called, transfers return the values as stored.
    map->scale = map->prepared = scale;
    map->componentNames = componentNames;
    map->outputNames = outputNames;
    return map.release();
  });
}

extern "C" int jPigmaraClose(HPIGMARA map) {
  if (!map) return 0;
  delete map;
  return 1;
}

extern "C" HPIGMARA jPigmaraDuplicate(HPIGMARA map) {
  if (!map) return NULL;
  return NoThrow<HPIGMARA>(NULL, [&] { return new PigmaraMap(*map); });
}

extern "C" int jPigmaraReadBuffer(HPIGMARA map, const char *text, int32_t length, int32_t flag) {
  (void)flag;
  if (!map || !text || length < 0) return 0;
  return NoThrow(0, [&] {
    std::vector<PigmaraEntry> entries;
    // strnlen ends the text at the first NUL or at length, so a length that counts the terminator
    // also works.
    if (!PigmaraParse(*map, text, strnlen(text, (size_t)length), &entries)) return 0;
    map->Replace(&entries);
    return 1;
  });
}

extern "C" int32_t jPigmaraWriteBuffer(HPIGMARA map, char *buffer, int32_t flag) {
  (void)flag;
  if (!map) return -1;
  return NoThrow<int32_t>(-1, [&] {
    std::string text = PigmaraFormat(*map);
    // Writes one byte more than the returned length, for the NUL. Callers get the length by
    // passing a null buffer first.
    if (buffer) memcpy(buffer, text.c_str(), text.size() + 1);
    return (int32_t)text.size();
  });
}

extern "C" int32_t jPigmaraGetNum(HPIGMARA map) { return map ? (int32_t)map->entries.size() : -1; }

extern "C" int jPigmaraPrepare(HPIGMARA map, int32_t scale) {
  if (!map || scale < 1 || scale > 32767) return 0;
  map->prepared = scale;
  return 1;
}

extern "C" int32_t jPigmaraSearch(HPIGMARA map, const uint8_t *key) {
  if (!map || !key) return -1;
  auto hit = map->index.find(PigmaraPackKey(key, map->components));
  return hit == map->index.end() ? -1 : hit->second;
}

extern "C" int jPigmaraTransfer(HPIGMARA map, int32_t index, int16_t *values) {
  if (!map || !values || index < 0 || index >= (int32_t)map->entries.size()) return 0;
  const PigmaraEntry &e = map->entries[(size_t)index];
  for (int32_t i = 0; i < 4; ++i) {
    // Rounds to nearest: 51 on scale 255, prepared for 4080, is (51 * 4080 + 127) / 255 = 816.
    // Slots past the map's outputs are set to 0, so four values are written whatever the output
    // count.
    int64_t v = i < map->outputs ? ((int64_t)e.value[i] * map->prepared + map->scale / 2) / map->scale : 0;
    values[i] = (int16_t)v;
  }
  return 1;
}
