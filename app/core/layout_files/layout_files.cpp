// Reading and writing the layout files' shared parts: numbers, the list of
// element directories, image names, and the multi-alignment sheet and
// placements.
//
// A layout file comes from outside: every name that may become a path is
// checked, and an element directory is used only when its name reaches it
// and nothing else (the store finds a directory by name, and creates one
// that it does not find).
#include "layout_files.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "no_throw.h"
#include "settings_store.h"
#include "text_field.h"

namespace {

// Checks and reads layout stores, and writes multi-alignment files in the same form.
// LayoutListElements tests the kind and yields the element names, MafReadPaper reads the sheet,
// MafReadPlacement reads one element per name, and LayoutImagePath turns its FILE value into a
// path. All of them share the store's current directory: a key is read from or written to
// whichever directory was opened last, so each function opens its own first. The two Maf readers
// leave theirs open, while the listing goes back to the root.
const double kEpsilon = 1.1920929e-07;

// Text after the number is ignored: "12 mm" reads as 12, while "mm" counts as missing.
bool ReadNumber(HREGS store, const char *key, double *value) {
  char text[REGS_VALUE_BUFFER];
  return jRegsGetKey(store, key, text) && LayoutReadNumbers(text, value, 1) == 1;
}

bool ReadPoint(HREGS store, const char *keyX, const char *keyY, float *point) {
  double x, y;
  if (!ReadNumber(store, keyX, &x) || !ReadNumber(store, keyY, &y)) return false;
  point[0] = (float)x;
  point[1] = (float)y;
  // Tested again after narrowing: 1e300 is a finite double but no longer finite as a float. The
  // point may be overwritten even when the result is false.
  return isfinite(point[0]) && isfinite(point[1]);
}

// A name the store reaches by "\top\name" and nothing else: no path
// separator, no parent step, no character that a store path may not hold.
bool ReachableName(const char *name) {
  // Refuses every name that starts with two dots, not just the parent step itself.
  if (!name[0] || strncmp(name, "..", 2) == 0) return false;
  // CharNextA steps over double-byte characters, whose second byte can have the value of a
  // backslash without being a separator.
  for (const char *p = name; *p; p = CharNextA(p))
    if (*p == '\\' || *p == '<' || *p == '=') return false;
  return true;
}

// "X:\..." or "\\server\...".
bool IsFullPath(const char *path) {
  // The tests run left to right and stop at the first mismatch, so a short text is not read past
  // its end.
  bool drive = ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) && path[1] == ':' &&
               path[2] == '\\';
  bool unc = path[0] == '\\' && path[1] == '\\' && path[2] && path[2] != '\\';
  return drive || unc;
}

// Two decimals are kept, so 0.126 is stored as 0.13. The callers pass floats, whose longest text
// of 43 characters fits the buffer.
void SetNumber(HREGS store, const char *key, double value) {
  char text[64];
  snprintf(text, sizeof text, "%.2f", value);
  jRegsSetKey(store, key, text);
}

}  // namespace

extern "C" int LayoutReadNumbers(const char *text, double *values, int count) {
  if (!text || !values || count < 1) return 0;
  const char *p = text;
  int read = 0;
  while (read < count) {
    char *end;
    double v = strtod(p, &end);
    // strtod also accepts "inf" and "nan" and overflows to infinity, so the value is tested as
    // well as the progress. Values read before the stop stay in the array.
    if (end == p || !isfinite(v)) break;
    values[read++] = v;
    p = end;
    while (*p == ' ' || *p == '\t') ++p;
    // Only a comma leads to another number: "1, 2 mm,3" gives 1 and 2 and ends at the "m".
    if (*p != ',') break;
    ++p;
  }
  return read;
}

extern "C" int LayoutListElements(HREGS store, const char *top, char *names, int32_t capacity, int32_t *count) {
  // Without a names buffer the call only checks and counts, so a caller can size the buffer first;
  // the capacity then does not matter.
  if (!store || !top || !count || (names && capacity < 1)) return LAYOUT_BAD_ARGUMENT;
  *count = 0;
  return NoThrowAt(__func__, (int)LAYOUT_BAD_ARGUMENT, [&]() -> int {
    char first[REGS_NAME_SLOT + 1] = "";
    jRegsOpenDirectory(store, "\\");
    // Only the first root directory decides the kind; a matching directory further down does not
    // count.
    if (!jRegsGetDirectoryNameByIndex(store, first, 0) || strcmp(first, top) != 0) return LAYOUT_NOT_THIS_KIND;
    std::string topPath = std::string("\\") + top;
    jRegsOpenDirectory(store, topPath.c_str());
    int n = jRegsEnumDirectory(store, nullptr);
    int fault = LAYOUT_OK;
    if (n < 1) fault = LAYOUT_NO_ELEMENTS;
    // Tested before the slots are allocated, so the limit also bounds the memory used here.
    if (n > LAYOUT_MAX_ELEMENTS) fault = LAYOUT_TOO_MANY_ELEMENTS;
    if (fault == LAYOUT_OK) {
      std::vector<char> slots((size_t)n * REGS_NAME_SLOT);
      jRegsEnumDirectory(store, slots.data());
      std::vector<std::string> sorted;
      sorted.reserve((size_t)n);
      for (int i = 0; i < n && fault == LAYOUT_OK; ++i) {
        const char *name = &slots[(size_t)i * REGS_NAME_SLOT];
        // A name that fills its slot may have been cut: it must be found as it stands.
        bool whole = strlen(name) < REGS_NAME_SLOT - 1 || jRegsGetDirectoryIndex(store, name) >= 0;
        if (!ReachableName(name) || !whole) fault = LAYOUT_BAD_ELEMENT_NAME;
        sorted.push_back(name);
      }
      // Sorting brings equal names together for the duplicate test. It works on copies, because
      // the slots must keep the file order in which elements are drawn.
      std::sort(sorted.begin(), sorted.end());
      if (fault == LAYOUT_OK && std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
        fault = LAYOUT_BAD_ELEMENT_NAME;
      if (fault == LAYOUT_OK && names) {
        // Copies no more than the buffer holds, while the count still reports all elements; a
        // caller must compare it with its capacity.
        int copied = n < capacity ? n : capacity;
        memcpy(names, slots.data(), (size_t)copied * REGS_NAME_SLOT);
      }
    }
    jRegsOpenDirectory(store, "\\");
    // The count is also given when there are too many elements; after the other faults it stays 0.
    if (fault == LAYOUT_OK || fault == LAYOUT_TOO_MANY_ELEMENTS) *count = n;
    return fault;
  });
}

extern "C" int LayoutImagePath(const char *value, const char *layoutFolder, char *path) {
  if (!value || !layoutFolder || !path) return LAYOUT_BAD_ARGUMENT;
  path[0] = '\0';
  if (value[0] == '@') {
    if (!IsPlainFileName(value + 1)) return LAYOUT_UNSAFE_NAME;
    int n = snprintf(path, MAX_PATH, "%s\\%s", layoutFolder, value + 1);
    // A result of MAX_PATH or more means that the text was cut. The path is emptied so that no
    // shortened name, which could be another file, gets out.
    if (n < 0 || n >= MAX_PATH) {
      path[0] = '\0';
      return LAYOUT_UNSAFE_NAME;
    }
    return LAYOUT_OK;
  }
  char name[MAX_PATH];
  // The length is tested before the split, so the file name, being part of the value, fits its
  // buffer, and the copy below is not cut.
  if (!IsFullPath(value) || strlen(value) >= MAX_PATH) return LAYOUT_UNSAFE_NAME;
  jFilesSplitPath(value, nullptr, name);
  if (!IsPlainFileName(name)) return LAYOUT_UNSAFE_NAME;
  CopyTextField(path, MAX_PATH, value);
  return LAYOUT_OK;
}

extern "C" int MafReadPaper(HREGS store, double *paper) {
  if (!store || !paper) return LAYOUT_BAD_ARGUMENT;
  char text[REGS_VALUE_BUFFER];
  jRegsOpenDirectory(store, "\\" MAF_DIRECTORY);
  // A failed read may already have stored the first numbers, so the paper is valid only with
  // LAYOUT_OK.
  if (!jRegsGetKey(store, "PAPER", text) || LayoutReadNumbers(text, paper, 4) != 4) return LAYOUT_BAD_SHEET;
  // Refuses an empty or inverted sheet: "0,0,900,0" fails because its height is 0.
  if (!(paper[2] - paper[0] >= kEpsilon) || !(paper[3] - paper[1] >= kEpsilon)) return LAYOUT_BAD_SHEET;
  return LAYOUT_OK;
}

extern "C" int MafReadPlacement(HREGS store, const char *name, MafPlacement *placement) {
  // The name becomes part of a store path, and opening an unknown directory would create it, so
  // unreachable names are turned away first.
  if (!store || !name || !placement || !ReachableName(name)) return LAYOUT_BAD_ARGUMENT;
  memset(placement, 0, sizeof *placement);
  placement->page = 1;
  placement->cs = -1;
  std::string path = std::string("\\" MAF_DIRECTORY "\\") + name;
  if (!jRegsOpenDirectory(store, path.c_str())) return LAYOUT_BAD_ELEMENT_NAME;
  char text[REGS_VALUE_BUFFER];
  // An empty FILE counts as missing. One that is too long ends the read here, with corners, page
  // and CS still unread.
  if (jRegsGetKey(store, "FILE", text) && text[0]) {
    if (!CopyTextField(placement->file, sizeof placement->file, text)) return LAYOUT_UNSAFE_NAME;
    placement->keys |= MAF_KEY_FILE;
  }
  // A missing corner is no fault here: its key bit stays clear, and the caller compares the bits
  // with the set it needs.
  if (ReadPoint(store, "LTX", "LTY", placement->lt)) placement->keys |= MAF_KEY_LT;
  if (ReadPoint(store, "RTX", "RTY", placement->rt)) placement->keys |= MAF_KEY_RT;
  if (ReadPoint(store, "LBX", "LBY", placement->lb)) placement->keys |= MAF_KEY_LB;
  if (ReadPoint(store, "RBX", "RBY", placement->rb)) placement->keys |= MAF_KEY_RB;
  double v;
  // The range is tested before the cast, which is undefined for values that do not fit. "2.7"
  // gives page 2; 0 or 3000000000 leaves page 1 with the key bit clear.
  if (ReadNumber(store, "PAGE", &v) && v >= 1 && v <= INT32_MAX) {
    placement->page = (int32_t)v;
    placement->keys |= MAF_KEY_PAGE;
  }
  if (ReadNumber(store, "CS", &v) && v >= INT32_MIN && v <= INT32_MAX) {
    placement->cs = (int32_t)v;
    placement->keys |= MAF_KEY_CS;
  }
  return LAYOUT_OK;
}

extern "C" int MafWriteLayout(const char *path, const float *paper, const MafPlacement *placements, int32_t count,
                              const char *thumbnail) {
  // A count of 0 is accepted, even without placements, and writes a sheet that LayoutListElements
  // later refuses as having no elements.
  if (!path || !paper || count < 0 || (count > 0 && !placements) || count > LAYOUT_MAX_ELEMENTS) return 0;
  return NoThrowAt(__func__, 0, [&] {
    ScopedStore store(jRegsOpen(path));
    // Emptied first, so that elements of an earlier, longer layout do not remain behind the new
    // ones.
    if (!store || !jRegsClear(store.get())) return 0;
    if (!jRegsOpenDirectory(store.get(), "\\" MAF_DIRECTORY)) return 0;
    char text[256];
    snprintf(text, sizeof text, "%.2f,%.2f,%.2f,%.2f", paper[0], paper[1], paper[2], paper[3]);
    if (!jRegsSetKey(store.get(), "PAPER", text)) return 0;
    for (int32_t i = 0; i < count; ++i) {
      const MafPlacement &p = placements[i];
      // Three digits are a minimum, not a limit: 7 gives IMAGE_007 and 1234 gives IMAGE_1234, so
      // names stay unique up to the largest count.
      snprintf(text, sizeof text, "\\" MAF_DIRECTORY "\\IMAGE_%03d", (int)i);
      if (!jRegsOpenDirectory(store.get(), text) || !jRegsSetKey(store.get(), "FILE", p.file)) return 0;
      SetNumber(store.get(), "LTX", p.lt[0]);
      SetNumber(store.get(), "LTY", p.lt[1]);
      SetNumber(store.get(), "RTX", p.rt[0]);
      SetNumber(store.get(), "RTY", p.rt[1]);
      SetNumber(store.get(), "LBX", p.lb[0]);
      SetNumber(store.get(), "LBY", p.lb[1]);
      SetNumber(store.get(), "RBX", p.rb[0]);
      SetNumber(store.get(), "RBY", p.rb[1]);
      snprintf(text, sizeof text, "%d", (int)p.page);
      jRegsSetKey(store.get(), "PAGE", text);
      snprintf(text, sizeof text, "%d", (int)p.cs);
      jRegsSetKey(store.get(), "CS", text);
    }
    if (thumbnail) {
      // The loop leaves the last element's directory open; without this step THUMBNAIL would land
      // in that element.
      jRegsOpenDirectory(store.get(), "\\" MAF_DIRECTORY);
      if (!jRegsSetKey(store.get(), "THUMBNAIL", thumbnail)) return 0;
    }
    jRegsOpenDirectory(store.get(), "\\");
    // The keys set above count as written only when the flush succeeds, so it decides the result.
    return jRegsFlush(store.get()) ? 1 : 0;
  });
}
