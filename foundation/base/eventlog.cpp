// The event log: a settings store of numbered entries LOG_00000..LOG_99999
// in the directory \_BASE_EVENT_LOG_ of the file _BASE_EVENT_LOG_.rgs
// beside Base. Each value reads
//   YYYY-MM-DD_hh:mm:ss,<number>,<text 1>,<text 2>
// where the texts carry ",", "%", CR and LF as %2C, %25, %0D and %0A so
// that any text comes back whole.
#include "regs_internal.h"
#include <stdio.h>
#include <stdlib.h>
#include <set>

namespace {

const int kEntries = 100000;
int gCounter = 0;  // number of the next entry; used from one thread at a time

std::string Encode(const char *text) {
  std::string out;
  for (const char *p = text ? text : ""; *p; ++p) {
    unsigned char c = (unsigned char)*p;
    if (IsDBCSLeadByte(c) && p[1]) {
      out += *p++;
      out += *p;
    } else if (c == ',' || c == '%' || c == '\r' || c == '\n') {
      char hex[4];
      snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    } else {
      out += *p;
    }
  }
  return out;
}

std::string Decode(const std::string &field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    unsigned char c = (unsigned char)field[i];
    if (IsDBCSLeadByte(c) && i + 1 < field.size()) {
      out += field[i++];
      out += field[i];
    } else if (c == '%' && i + 2 < field.size() && isxdigit((unsigned char)field[i + 1]) &&
               isxdigit((unsigned char)field[i + 2])) {
      out += (char)strtol(field.substr(i + 1, 2).c_str(), NULL, 16);
      i += 2;
    } else {
      out += field[i];
    }
  }
  return out;
}

// Splits at commas, passing over double-byte characters whole.
std::vector<std::string> SplitFields(const char *value) {
  std::vector<std::string> fields(1);
  for (const char *p = value; *p; ++p) {
    if (IsDBCSLeadByte((BYTE)*p) && p[1]) {
      fields.back() += *p++;
      fields.back() += *p;
    } else if (*p == ',') {
      fields.emplace_back();
    } else {
      fields.back() += *p;
    }
  }
  return fields;
}

// The entry after the newest one stored: the newest is the latest time
// stamp; entries of one second form a run of numbers, whose end is newest.
int NextEntryNumber(RegsStore *s) {
  std::string latest;
  std::set<int> run;
  char value[REGS_VALUE_BUFFER];
  int count = RegsListNames(s, NULL, true);
  std::vector<char> slots((size_t)count * REGS_NAME_SLOT + 1);
  RegsListNames(s, slots.data(), true);
  for (int i = 0; i < count; ++i) {
    const char *name = slots.data() + (size_t)i * REGS_NAME_SLOT;
    if (strncmp(name, "LOG_", 4) != 0 || strlen(name) != 9) continue;
    int n = atoi(name + 4);
    jRegsGetKey(s, name, value);
    std::string stamp = SplitFields(value)[0];
    if (stamp > latest) {
      latest = stamp;
      run.clear();
    }
    if (stamp == latest) run.insert(n);
  }
  if (run.empty()) return 0;
  for (int n : run)
    if (!run.count((n + 1) % kEntries)) return (n + 1) % kEntries;
  return (*run.rbegin() + 1) % kEntries;
}

}  // namespace

void EventLogOpen(void) {
  gEventLogStore = jRegsOpen("@" REGS_EVENT_LOG_NAME);
  gCounter = 0;
  if (!gEventLogStore) return;
  jRegsOpenDirectory(gEventLogStore, "\\" REGS_EVENT_LOG_NAME);
  gCounter = NoThrow(0, [] { return NextEntryNumber(gEventLogStore); });
}

void EventLogClose(void) {
  if (gEventLogStore) jRegsClose(gEventLogStore);
  gEventLogStore = NULL;
}

extern "C" int jRegsLogSetText(int32_t number, const char *text1, const char *text2) {
  if (!gEventLogStore) return 0;
  return NoThrow(0, [&] {
    char key[16], stamp[32];
    snprintf(key, sizeof key, "LOG_%05d", gCounter);
    SYSTEMTIME t;
    GetLocalTime(&t);
    snprintf(stamp, sizeof stamp, "%04d-%02d-%02d_%02d:%02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour,
             t.wMinute, t.wSecond);
    std::string value = std::string(stamp) + "," + std::to_string(number) + "," + Encode(text1) + "," +
                        Encode(text2);
    if (!jRegsSetKey(gEventLogStore, key, value.c_str())) return 0;
    gCounter = (gCounter + 1) % kEntries;
    return 1;
  });
}

extern "C" int jRegsLogGetText(int32_t entry, char *dateTime, int32_t *number, char *text1, char *text2) {
  if (dateTime) dateTime[0] = '\0';
  if (!gEventLogStore) return 0;
  return NoThrow(0, [&] {
    char key[16], value[REGS_VALUE_BUFFER];
    snprintf(key, sizeof key, "LOG_%05d", entry);
    if (!jRegsGetKey(gEventLogStore, key, value)) return 0;
    std::vector<std::string> f = SplitFields(value);
    f.resize(4);
    if (dateTime) CopyTextField(dateTime, REGS_VALUE_BUFFER, f[0].c_str());
    if (number) *number = atoi(f[1].c_str());
    std::string t1 = Decode(f[2]), t2 = Decode(f[3]);
    if (text1) CopyTextField(text1, REGS_VALUE_BUFFER, t1.c_str());
    if (text2) CopyTextField(text2, REGS_VALUE_BUFFER, t2.c_str());
    return 1;
  });
}

extern "C" int jRegsLogClear(void) {
  if (!gEventLogStore) return 0;
  jRegsClear(gEventLogStore);
  gCounter = 0;
  return jRegsOpenDirectory(gEventLogStore, "\\" REGS_EVENT_LOG_NAME);
}
