// Private to Pigmara: the map record and its text reader and writer.
#ifndef PIGMARA_INTERNAL_H
#define PIGMARA_INTERNAL_H

#include <stdint.h>
#include <string>
#include <unordered_map>
#include <vector>

#include "pigmara.h"

struct PigmaraEntry {
  std::string name;
  uint8_t input[4] = {0, 0, 0, 0};
  int32_t value[4] = {0, 0, 0, 0};   // on the map's scale
};

struct PigmaraMap {
  int32_t components = 3;
  int32_t outputs = 4;
  int32_t scale = 255;
  int32_t prepared = 255;            // scale of jPigmaraTransfer
  std::string componentNames;
  std::string outputNames;
  std::vector<PigmaraEntry> entries;
  std::unordered_map<uint32_t, int32_t> index;  // packed input -> first entry

  // Takes the entries of `fresh` and indexes them; a map whose index
  // cannot be built (no memory) is left as it was.
  void Replace(std::vector<PigmaraEntry> *fresh);
};

uint32_t PigmaraPackKey(const uint8_t *key, int32_t components);
// Entries of a text for a map of the given shape; false for a text that
// does not describe one.
bool PigmaraParse(const PigmaraMap &shape, const char *text, size_t length, std::vector<PigmaraEntry> *entries);
std::string PigmaraFormat(const PigmaraMap &map);
// Exactly count comma-separated decimal numbers, each in 0 ... limit.
bool PigmaraParseNumbers(const std::string &text, int32_t count, int32_t limit, int32_t *out);

#endif
