// The rules of the device manager: splitting texts, number lists, the
// device-name rule, the per-device settings files and the command line.
#include "fleetbook_internal.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "scoped_handle.h"
#include "text_field.h"

// Pieces past the table's end are still cut and counted but get no pointer, and the result is
// capped to match. With max 3, "1,,2,3" stores "1" and "2" and returns 2, though the text is cut
// after the 2 as well.
int TextSplit(const char *delimiters, char **parts, int max, char *text) {
  if (!delimiters || !parts || !text || max < 1) return 0;
  int count = 0;
  char *p = text;
  while (*p) {
    while (*p && strchr(delimiters, *p)) *p++ = '\0';
    // Trailing delimiters end the scan here, so they yield no empty part.
    if (!*p) break;
    if (count < max - 1) parts[count] = p;
    ++count;
    while (*p && !strchr(delimiters, *p)) p = CharNextA(p);
  }
  return count < max - 1 ? count : max - 1;
}

// Works on a copy because TextSplit writes into its text, and compares at most the first 49 items.
// atoi skips leading blanks, so "1, 2" contains 2; an empty text has no items and matches nothing.
int NumberListContains(const char *text, int number) {
  if (!text) return 0;
  char copy[1024];
  CopyTextField(copy, sizeof copy, text);
  char *parts[50];
  int n = TextSplit(",", parts, 50, copy);
  for (int i = 0; i < n; ++i)
    if (atoi(parts[i]) == number) return 1;
  return 0;
}

namespace {

bool SameNoCase(const char *a, const char *b) { return lstrcmpiA(a, b) == 0; }

bool ReservedName(const char *name) {
  static const char *const kWhole[] = {"CON", "AUX", "PRN", "NUL"};
  for (const char *w : kWhole)
    if (SameNoCase(name, w)) return true;
  // Only COM1 to COM9 and LPT1 to LPT9 are caught here; COM10 has five characters and passes.
  if (strlen(name) == 4 && name[3] >= '1' && name[3] <= '9') {
    const char head[4] = {name[0], name[1], name[2], '\0'};
    if (SameNoCase(head, "COM") || SameNoCase(head, "LPT")) return true;
  }
  return false;
}

}  // namespace

// Tests the text rules first and touches the disk last, where it tries out the settings file
// "_<name>.rgs" itself.
int DeviceNameValid(const char *folder, const char *name) {
  if (!folder || !name || !*name) return 0;
  if (name[0] == ' ' || name[0] == '.' || name[0] == '_') return 0;
  // Stepping by whole characters keeps a trail byte that equals a forbidden character, such as a
  // backslash, from rejecting a double-byte name.
  for (const char *p = name; *p; p = CharNextA(p))
    if (!IsDBCSLeadByte((BYTE)*p) && strchr("\\/,;:*?\"<>|=", *p)) return 0;
  if (ReservedName(name)) return 0;
  char path[MAX_PATH * 2];
  snprintf(path, sizeof path, "%s\\_%s.rgs", folder, name);
  if (strlen(path) >= MAX_PATH) return 0;
  DWORD attributes = GetFileAttributesA(path);
  // An existing settings file proves the name usable; a directory in its place rules it out.
  if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 0 : 1;
  // Creating the file shows whether the system accepts the name; it also fails when the folder is
  // missing or not writable. The trial file is removed again at once.
  HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) return 0;
  CloseHandle(file);
  DeleteFileA(path);
  return 1;
}

void DeviceFilesDelete(const char *folder, const char *name) {
  if (!folder || !name || !*name) return;
  char pattern[MAX_PATH * 2], base[MAX_PATH * 2];
  snprintf(pattern, sizeof pattern, "%s\\_%s.*", folder, name);
  snprintf(base, sizeof base, "_%s", name);
  if (strlen(pattern) >= MAX_PATH) return;
  std::vector<std::string> doomed;
  WIN32_FIND_DATAA found;
  ScopedFind search(FindFirstFileA(pattern, &found));
  if (!search) return;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    std::string stem = found.cFileName;
    // Cuts only the last extension. For device "A" the pattern also finds "_A.B.rgs", whose stem
    // "_A.B" differs from "_A", so the file of a device "A.B" stays.
    size_t dot = stem.rfind('.');
    if (dot != std::string::npos) stem.resize(dot);
    if (SameNoCase(stem.c_str(), base)) doomed.push_back(std::string(folder) + "\\" + found.cFileName);
  } while (FindNextFileA(search.get(), &found));
  // Deletes only after the listing is complete, so the search does not run over a folder that is
  // changing.
  for (const std::string &path : doomed) DeleteFileA(path.c_str());
}

std::vector<FleetbookTriple> FleetbookParseArguments(const std::vector<std::string> &args) {
  std::vector<FleetbookTriple> triples;
  if (args.size() < 2) return triples;
  const int wanted = atoi(args[0].c_str());
  // Skipped arguments do not use up the count: "2", "1:2:3", "x", "4:5:6" gives two triples. A
  // count of 0 or less gives none.
  for (size_t i = 1; i < args.size() && (int)triples.size() < wanted; ++i) {
    char text[260];
    CopyTextField(text, sizeof text, args[i].c_str());
    char *parts[20];
    // Fields after the third are ignored, and "1::3" has only two parts, so it is skipped.
    if (TextSplit(":", parts, 20, text) < 3) continue;
    triples.push_back({atoi(parts[0]), atoi(parts[1]), atoi(parts[2])});
  }
  return triples;
}

void FleetbookSelectionInit(FleetbookSelection *selection, const char *programFolder,
                            const std::vector<FleetbookTriple> &triples) {
  *selection = FleetbookSelection();
  CopyTextField(selection->programFolder, sizeof selection->programFolder, programFolder);
  snprintf(selection->cataloguePath, sizeof selection->cataloguePath, "%s\\ini\\mcn_edition.rgs", programFolder);
  snprintf(selection->deviceFolder, sizeof selection->deviceFolder, "%s\\Printer", programFolder);
  // Built from deviceFolder, which must be set first.
  snprintf(selection->deviceListPath, sizeof selection->deviceListPath, "%s\\printers.rgs",
           selection->deviceFolder);
  if (!triples.empty()) {
    selection->vendor = triples[0].vendor;
    selection->product = triples[0].product;
    selection->edition = triples[0].edition;
  }
}

std::string DeviceDirectoryName(const char *name) {
  std::string upper;
  for (const char *p = name ? name : ""; *p;) {
    // A trail byte can lie in the range a to z, so a pair is copied unchanged. A lead byte right
    // before the terminator takes the other branch, which keeps p from stepping past the end.
    if (IsDBCSLeadByte((BYTE)*p) && p[1]) {
      upper += p[0];
      upper += p[1];
      p += 2;
    } else {
      upper += (*p >= 'a' && *p <= 'z') ? (char)(*p - 'a' + 'A') : *p;
      ++p;
    }
  }
  return upper;
}
