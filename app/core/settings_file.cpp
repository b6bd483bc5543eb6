// The shape check of settings-store files and the move aside of damaged
// ones. The check reads the file itself (the store accepts any bytes as
// lines) and walks the directory brackets with a stack of names.
#include "settings_file.h"

#include <windows.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "no_throw.h"
#include "scoped_handle.h"

namespace {

const DWORD kMaxFile = 64u << 20;  // far above any settings file of the suite

bool ReadAll(const char *path, std::vector<unsigned char> *data, int *state) {
  ScopedFile file(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              NULL));
  if (!file) {
    DWORD e = GetLastError();
    *state = (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND) ? SETTINGS_FILE_MISSING
                                                                      : SETTINGS_FILE_UNREADABLE;
    return false;
  }
  DWORD high = 0, size = GetFileSize(file.get(), &high);
  if (size == INVALID_FILE_SIZE || high || size > kMaxFile) {
    *state = size > kMaxFile || high ? SETTINGS_FILE_DAMAGED : SETTINGS_FILE_UNREADABLE;
    return false;
  }
  data->resize(size);
  DWORD got = 0;
  if (size && (!ReadFile(file.get(), data->data(), size, &got, NULL) || got != size)) {
    *state = SETTINGS_FILE_UNREADABLE;
    return false;
  }
  return true;
}

// The store tells its obscured form (every byte's halves exchanged) by the
// first line end.
void Unobscure(std::vector<unsigned char> &data) {
  for (size_t i = 0; i + 1 < data.size(); ++i) {
    if (data[i] == 0x0D && data[i + 1] == 0x0A) return;
    if (data[i] == 0xD0 && data[i + 1] == 0xA0) {
      for (unsigned char &b : data) b = (unsigned char)((b << 4) | (b >> 4));
      return;
    }
  }
}

// One line without its indentation; false when it is not a store line.
bool CheckLine(const std::string &text, std::vector<std::string> &open) {
  if (text[0] == '<') {
    bool closing = text.size() > 1 && text[1] == '/';
    size_t start = closing ? 2 : 1;
    size_t gt = text.find('>', start);
    if (gt == std::string::npos || gt == start) return false;
    std::string name = text.substr(start, gt - start);
    if (name.find_first_of("<= ") != std::string::npos) return false;
    if (!closing) {
      open.push_back(name);
      return true;
    }
    if (gt + 1 != text.size() || open.empty() || open.back() != name) return false;
    open.pop_back();
    return true;
  }
  size_t space = text.find(' ');
  if (space == std::string::npos || space == 0 || text.find_first_of("<>=") < space) return false;
  // "KEY = value"; an empty value may have lost its last blank to an editor.
  return text.compare(space, 3, " = ") == 0 || text.compare(space, std::string::npos, " =") == 0;
}

int Check(const char *path) {
  std::vector<unsigned char> data;
  int state = SETTINGS_FILE_WHOLE;
  if (!ReadAll(path, &data, &state)) return state;
  Unobscure(data);
  std::vector<std::string> open;
  size_t i = 0, n = data.size();
  while (i < n) {
    size_t start = i;
    while (i < n && data[i] != '\r' && data[i] != '\n') {
      unsigned char c = data[i];
      if (c < 0x20 && c != '\t') return SETTINGS_FILE_DAMAGED;  // NUL and other control bytes
      if (c == 0x7F) return SETTINGS_FILE_DAMAGED;
      ++i;
    }
    size_t end = i;
    while (i < n && (data[i] == '\r' || data[i] == '\n')) ++i;
    while (start < end && data[start] == ' ') ++start;
    if (start == end) continue;
    std::string text((const char *)data.data() + start, end - start);
    if (!CheckLine(text, open)) return SETTINGS_FILE_DAMAGED;
  }
  return open.empty() ? SETTINGS_FILE_WHOLE : SETTINGS_FILE_DAMAGED;
}

// The stamp of a copy kept aside, "YYYYMMDD-HHMMSS[-n]" after
// "<name>.damaged-": the time and the number, for ordering; false for any
// other name.
bool KeptStamp(const char *stamp, std::string *time, int *number) {
  const size_t n = strlen(stamp);
  if (n < 15 || stamp[8] != '-') return false;
  for (size_t i = 0; i < 15; ++i)
    if (i != 8 && (stamp[i] < '0' || stamp[i] > '9')) return false;
  time->assign(stamp, 15);
  *number = 0;
  if (n == 15) return true;
  if (stamp[15] != '-' || n == 16 || n > 16 + 6) return false;
  for (size_t i = 16; i < n; ++i) {
    if (stamp[i] < '0' || stamp[i] > '9') return false;
    *number = *number * 10 + (stamp[i] - '0');
  }
  return true;
}

// Only the newest copies kept aside of one file stay: every damaged load
// would otherwise leave one more beside it.
void PruneKept(const char *path) {
  std::string pattern = std::string(path) + ".damaged-";
  size_t folderEnd = 0;
  for (const char *p = path; *p; p = CharNextA(p))
    if (*p == '\\' || *p == '/') folderEnd = (size_t)(p - path) + 1;
  const std::string folder(path, folderEnd);
  const size_t prefix = pattern.size() - folderEnd;   // "<name>.damaged-"
  struct Kept {
    std::string time;
    int number;
    std::string name;
  };
  std::vector<Kept> kept;
  WIN32_FIND_DATAA data;
  ScopedFind find(FindFirstFileA((pattern + "*").c_str(), &data));
  if (!find) return;
  do {
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    if (strlen(data.cFileName) <= prefix) continue;
    Kept k;
    if (KeptStamp(data.cFileName + prefix, &k.time, &k.number)) {
      k.name = data.cFileName;
      kept.push_back(k);
    }
  } while (FindNextFileA(find.get(), &data));
  if (kept.size() <= (size_t)SETTINGS_FILE_KEPT_COPIES) return;
  std::sort(kept.begin(), kept.end(), [](const Kept &a, const Kept &b) {
    return a.time != b.time ? a.time > b.time : a.number > b.number;
  });
  for (size_t i = SETTINGS_FILE_KEPT_COPIES; i < kept.size(); ++i) DeleteFileA((folder + kept[i].name).c_str());
}

}  // namespace

extern "C" int SettingsFileCheck(const char *path) {
  if (!path || !*path) return SETTINGS_FILE_UNREADABLE;
  return NoThrowAt(__func__, (int)SETTINGS_FILE_UNREADABLE, [&] { return Check(path); });
}

extern "C" int SettingsFileKeepAside(const char *path, char *kept, int keptSize) {
  if (!path || !*path || !kept || keptSize < 1) return 0;
  kept[0] = '\0';
  SYSTEMTIME t;
  GetLocalTime(&t);
  char base[MAX_PATH + 64], name[MAX_PATH + 80];
  snprintf(base, sizeof base, "%s.damaged-%04d%02d%02d-%02d%02d%02d", path, t.wYear, t.wMonth, t.wDay, t.wHour,
           t.wMinute, t.wSecond);
  for (int n = 0; n < 100; ++n) {
    if (n == 0)
      snprintf(name, sizeof name, "%s", base);
    else
      snprintf(name, sizeof name, "%s-%d", base, n);
    if (strlen(name) >= MAX_PATH || (int)strlen(name) >= keptSize) return 0;
    if (MoveFileExA(path, name, MOVEFILE_WRITE_THROUGH)) {
      strcpy(kept, name);
      NoThrowVoidAt(__func__, [&] { PruneKept(path); });
      return 1;
    }
    DWORD e = GetLastError();
    if (e != ERROR_ALREADY_EXISTS && e != ERROR_FILE_EXISTS) return 0;
  }
  return 0;
}
