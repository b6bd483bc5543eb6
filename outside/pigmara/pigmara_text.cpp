// The text form of a map: a settings-store directory stream opening
// PIGMARA, header keys first, then one COLOR_nnnn directory per entry.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "pigmara_internal.h"

namespace {

// Comma-separated decimal numbers, exactly count of them, each in 0..limit.
bool ParseNumbers(const std::string &text, int32_t count, int32_t limit, int32_t *out) {
  const char *p = text.c_str();
  for (int32_t i = 0; i < count; ++i) {
    char *end = NULL;
    // strtol skips leading blanks, so "0, 255" is accepted as well as "0,255". A number too large
    // for long comes back as the largest long and fails the limit test.
    long v = strtol(p, &end, 10);
    if (end == p || v < 0 || v > limit) return false;
    out[i] = (int32_t)v;
    p = end;
    while (*p == ' ') ++p;
    if (i + 1 < count) {
      if (*p != ',') return false;
      ++p;
    }
  }
  // Anything left over, such as a fifth number or a trailing comma, makes the text invalid.
  return *p == '\0';
}

bool SplitKey(const std::string &line, std::string *key, std::string *value) {
  // Splits at the first " = ", so a value may itself contain one. An empty value still splits,
  // because Lines leaves trailing blanks in place and "NAME = " keeps its last space.
  size_t eq = line.find(" = ");
  if (eq == std::string::npos || eq == 0) return false;
  *key = line.substr(0, eq);
  *value = line.substr(eq + 3);
  return true;
}

std::vector<std::string> Lines(const char *text, size_t length) {
  std::vector<std::string> lines;
  size_t i = 0;
  while (i < length) {
    size_t start = i;
    while (i < length && text[i] != '\r' && text[i] != '\n') ++i;
    size_t b = start;
    while (b < i && (text[b] == ' ' || text[b] == '\t')) ++b;
    // Blank lines are dropped, so each line returned has at least one character and PigmaraParse
    // can look at line[0] unchecked.
    if (i > b) lines.emplace_back(text + b, i - b);
    while (i < length && (text[i] == '\r' || text[i] == '\n')) ++i;
  }
  return lines;
}

}  // namespace

bool PigmaraParseNumbers(const std::string &text, int32_t count, int32_t limit, int32_t *out) {
  return ParseNumbers(text, count, limit, out);
}

// Works as a small state machine: `open` is empty among the header keys and holds the directory
// name while an entry is read. Entries found before an error stay in *entries, so the caller must
// use the list only on true.
bool PigmaraParse(const PigmaraMap &shape, const char *text, size_t length, std::vector<PigmaraEntry> *entries) {
  std::vector<std::string> lines = Lines(text, length);
  // Needing the closing tag as the last line is what rejects a text cut short.
  if (lines.empty() || lines.front() != "<PIGMARA>" || lines.back() != "</PIGMARA>") return false;
  int32_t components = -1, outputs = -1, scale = -1;
  PigmaraEntry entry;
  std::string open;  // directory of the entry being read
  bool haveInput = false, haveValue = false;
  for (size_t i = 1; i + 1 < lines.size(); ++i) {
    const std::string &line = lines[i];
    if (line[0] == '<') {
      if (line.size() < 3 || line.back() != '>') return false;
      if (line[1] == '/') {
        // For "</COLOR_0000>", 13 characters, this compares the 10 from position 2 with the open
        // name. NAME is optional; INPUT and VALUE are not.
        if (open.empty() || line.compare(2, line.size() - 3, open) != 0 || !haveInput || !haveValue) return false;
        entries->push_back(entry);
        open.clear();
        continue;
      }
      // Directories do not nest, and the three header numbers must come first because the checks
      // of INPUT and VALUE depend on them.
      if (!open.empty() || components < 0 || outputs < 0 || scale < 0) return false;
      open = line.substr(1, line.size() - 2);
      if (open.compare(0, 6, "COLOR_") != 0) return false;
      // Starts from a blank entry so that one without NAME does not inherit the previous name.
      entry = PigmaraEntry();
      haveInput = haveValue = false;
      continue;
    }
    std::string key, value;
    if (!SplitKey(line, &key, &value)) return false;
    int32_t n[4];
    if (open.empty()) {
      if (key == "COMPONENT") {
        // The count must equal the map's own, which also keeps later reads within n[4].
        if (!ParseNumbers(value, 1, 4, n) || n[0] != shape.components) return false;
        components = n[0];
      } else if (key == "OUTPUT") {
        if (!ParseNumbers(value, 1, 4, n) || n[0] != shape.outputs) return false;
        outputs = n[0];
      } else if (key == "SCALE") {
        // The scale may differ from the map's; values are converted below.
        if (!ParseNumbers(value, 1, 65535, n) || n[0] < 1) return false;
        scale = n[0];
      }
      // Other header keys, COMPONENT_NAME among them, are skipped: the map keeps the names it was
      // opened with.
      continue;
    }
    if (key == "NAME") {
      entry.name = value.substr(0, PIGMARA_NAME_SIZE - 1);
    } else if (key == "INPUT") {
      if (!ParseNumbers(value, components, 255, n)) return false;
      for (int32_t c = 0; c < components; ++c) entry.input[c] = (uint8_t)n[c];
      haveInput = true;
    } else if (key == "VALUE") {
      if (!ParseNumbers(value, outputs, scale, n)) return false;
      // Converts to the map's scale, rounding to nearest: 50 on a text scale of 100 becomes (50 *
      // 255 + 50) / 100 = 128 on 255. Equal scales leave the number unchanged.
      for (int32_t c = 0; c < outputs; ++c)
        entry.value[c] = (int32_t)(((int64_t)n[c] * shape.scale + scale / 2) / scale);
      haveValue = true;
    }
  }
  // Fails if an entry is still open. Headers without entries pass and give an empty list.
  return open.empty() && components > 0;
}

std::string PigmaraFormat(const PigmaraMap &map) {
  std::string text = "<PIGMARA>\r\n";
  // Holds only fixed wording and numbers; names are appended to the string directly, so their
  // length is not bound by this buffer.
  char line[256];
  snprintf(line, sizeof line, "    COMPONENT = %d\r\n    OUTPUT = %d\r\n    SCALE = %d\r\n", map.components,
           map.outputs, map.scale);
  text += line;
  text += "    COMPONENT_NAME = " + map.componentNames + "\r\n";
  text += "    OUTPUT_NAME = " + map.outputNames + "\r\n";
  for (size_t i = 0; i < map.entries.size(); ++i) {
    const PigmaraEntry &e = map.entries[i];
    // Directories are numbered by position, so the numbers of a text read earlier are not kept.
    snprintf(line, sizeof line, "    <COLOR_%04u>\r\n", (unsigned)i);
    text += line;
    text += "        NAME = " + e.name + "\r\n";
    text += "        INPUT = ";
    for (int32_t c = 0; c < map.components; ++c) text += (c ? "," : "") + std::to_string(e.input[c]);
    text += "\r\n        VALUE = ";
    for (int32_t c = 0; c < map.outputs; ++c) text += (c ? "," : "") + std::to_string(e.value[c]);
    snprintf(line, sizeof line, "\r\n    </COLOR_%04u>\r\n", (unsigned)i);
    text += line;
  }
  text += "</PIGMARA>\r\n";
  return text;
}
