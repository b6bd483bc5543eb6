// Damaged-input pass over the print server's own files: list.rgs,
// setting.rgs, user_list.rgs, .shf and .maf layouts. Each family starts
// from valid files the print server itself wrote (or a layout it imports)
// and feeds mutations of them through the whole road the file takes:
//   list.rgs, setting.rgs  the job lists loaded into a fresh context and
//                          saved again (each job's setting.rgs with them)
//   user_list.rgs          the user table loaded, checked against a
//                          password, listed and saved again
//   .shf, .maf             imported as a job (loaders, thumbnail, print
//                          layout, output machine), the job then deleted
// Mutations: flipped bytes, truncations, duplicated and inserted lines and
// blocks, huge and odd numbers, long values, hostile names, missing
// sections, deep nesting, removed and swapped lines, and mixes of them.
//
// The inputs run in child processes, a batch each, so that a crash ends
// one child only: the driver sees the child die in the middle of an input
// (a crash) or stay on one input longer than the time limit (a hang, the
// child is ended), keeps that input in the findings folder and goes on
// with the next one. Prints the counts per family.
//
//   damaged_input [--inputs N] [--seed S] [--jobs J] [--limit SECONDS]
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app_context.h"
#include "bench_machine.h"
#include "folder_tree.h"
#include "host_window.h"
#include "job_folder.h"
#include "job_import.h"
#include "job_list.h"
#include "pixorb.h"
#include "source_loaders.h"
#include "user_table.h"

namespace {

enum Family { kList, kSetting, kUsers, kShf, kMaf, kFamilyCount };
const char *const kFamilyNames[kFamilyCount] = {"list.rgs", "setting.rgs", "user_list.rgs", ".shf", ".maf"};

// What a child and the driver share, one block per child.
struct Shared {
  volatile LONG current;     // the input under way, -1 before the first
  volatile LONG done;        // inputs finished
  volatile LONG accepted;    // inputs the road took (a job, a user table)
  volatile LONG exception;   // the code of an exception that ended the child
};

// xorshift64*: the same inputs for the same seed and index.
struct Random {
  uint64_t s;
  explicit Random(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {
    if (!s) s = 1;
    for (int i = 0; i < 4; ++i) Next();
  }
  uint32_t Next() {
    s ^= s >> 12;
    s ^= s << 25;
    s ^= s >> 27;
    return (uint32_t)((s * 2685821657736338717ull) >> 32);
  }
  size_t Below(size_t n) { return n ? Next() % n : 0; }
};

std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size() - 1;
    lines.push_back(text.substr(at, end + 1 - at));
    at = end + 1;
  }
  return lines;
}

std::string Join(const std::vector<std::string> &lines) {
  std::string s;
  for (const std::string &l : lines) s += l;
  return s;
}

// The line index of a key ("KEY = value") or -1.
int KeyLine(const std::vector<std::string> &lines, Random &r) {
  std::vector<int> keys;
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].find(" = ") != std::string::npos) keys.push_back((int)i);
  return keys.empty() ? -1 : keys[r.Below(keys.size())];
}

void SetValue(std::string &line, const std::string &value) {
  size_t eq = line.find(" = ");
  if (eq == std::string::npos) return;
  line = line.substr(0, eq + 3) + value + "\r\n";
}

std::string OddValue(Random &r) {
  static const char *const kValues[] = {
      "2147483647", "-2147483648", "2147483648", "4294967295", "99999999999999999999999", "1000000", "-1", "0",
      "-0", "1e308", "-1e308", "1e-320", "nan", "inf", "-inf", "0x7fffffff", "3.4e38", "1,2", "1,2,3,4,5,6",
      "0,0,0,0", "-1,-1,-1,-1", "1e30,1e30,1e30,1e30", "nan,nan,nan,nan", "", " ", "..\\..\\x.png",
      "@..\\x.png", "@a\\b.png", "@", "..", "C:\\Windows\\win.ini", "\\\\server\\share\\x.png", "CON", "NUL.png",
      "@CON", "%s%s%s%n", "\x82\xa0\x82", "\x81", "a\tb", "<X>", "</X>", "A = B"};
  return kValues[r.Below(sizeof kValues / sizeof kValues[0])];
}

std::string LongValue(Random &r) {
  static const size_t kSizes[] = {64, 255, 256, 259, 260, 300, 1024, 4096, 70000};
  const size_t n = kSizes[r.Below(sizeof kSizes / sizeof kSizes[0])];
  switch (r.Below(4)) {
    case 0: return std::string(n, 'A');
    case 1: {
      std::string s;
      while (s.size() < n) s += "\x82\xa0";   // double-byte letters
      return s;
    }
    case 2: {
      std::string s;
      while (s.size() < n) s += "..\\";
      return s;
    }
    default: return std::string(n, '9');
  }
}

// One mutation of the lines.
void MutateOnce(std::string &text, Random &r) {
  std::vector<std::string> lines = Lines(text);
  const size_t kinds = 12;
  switch (r.Below(kinds)) {
    case 0: {   // flipped bytes
      if (text.empty()) return;
      const size_t n = 1 + r.Below(4);
      for (size_t i = 0; i < n; ++i) text[r.Below(text.size())] ^= (char)(1 + r.Below(255));
      return;
    }
    case 1:   // truncated
      text.resize(r.Below(text.size() + 1));
      return;
    case 2: {   // a line duplicated somewhere
      if (lines.empty()) return;
      const std::string line = lines[r.Below(lines.size())];
      lines.insert(lines.begin() + r.Below(lines.size() + 1), line);
      break;
    }
    case 3: {   // a block of lines duplicated in place
      if (lines.empty()) return;
      const size_t from = r.Below(lines.size()), n = 1 + r.Below(std::min<size_t>(12, lines.size() - from));
      std::vector<std::string> block(lines.begin() + from, lines.begin() + from + n);
      lines.insert(lines.begin() + from + n, block.begin(), block.end());
      break;
    }
    case 4: {   // a huge or odd number
      const int k = KeyLine(lines, r);
      if (k < 0) return;
      SetValue(lines[k], OddValue(r));
      break;
    }
    case 5: {   // a long value
      const int k = KeyLine(lines, r);
      if (k < 0) return;
      SetValue(lines[k], LongValue(r));
      break;
    }
    case 6: {   // a section missing
      std::vector<size_t> opens;
      for (size_t i = 0; i < lines.size(); ++i) {
        const size_t at = lines[i].find_first_not_of(' ');
        if (at != std::string::npos && lines[i][at] == '<' && lines[i].compare(at, 2, "</") != 0) opens.push_back(i);
      }
      if (opens.empty()) return;
      const size_t open = opens[r.Below(opens.size())];
      const size_t at = lines[open].find('<'), gt = lines[open].find('>', at);
      if (gt == std::string::npos) return;
      const std::string closing = "</" + lines[open].substr(at + 1, gt - at - 1) + ">";
      size_t close = open + 1;
      while (close < lines.size() && lines[close].find(closing) == std::string::npos) ++close;
      lines.erase(lines.begin() + open, lines.begin() + std::min(close + 1, lines.size()));
      break;
    }
    case 7: {   // lines removed
      const size_t n = 1 + r.Below(3);
      for (size_t i = 0; i < n && !lines.empty(); ++i) lines.erase(lines.begin() + r.Below(lines.size()));
      break;
    }
    case 8: {   // two lines swapped
      if (lines.size() < 2) return;
      std::swap(lines[r.Below(lines.size())], lines[r.Below(lines.size())]);
      break;
    }
    case 9: {   // a key without its value or its equals sign
      const int k = KeyLine(lines, r);
      if (k < 0) return;
      const size_t eq = lines[k].find(" = ");
      lines[k] = r.Below(2) ? lines[k].substr(0, eq) + "\r\n" : lines[k].substr(0, eq + 3) + "\r\n";
      break;
    }
    case 10: {   // deep nesting
      const size_t depth = 1 + r.Below(400), at = r.Below(lines.size() + 1);
      std::vector<std::string> nest;
      for (size_t i = 0; i < depth; ++i) nest.push_back("<D" + std::to_string(i) + ">\r\n");
      if (r.Below(2))
        for (size_t i = depth; i-- > 0;) nest.push_back("</D" + std::to_string(i) + ">\r\n");
      lines.insert(lines.begin() + at, nest.begin(), nest.end());
      break;
    }
    default: {   // a strange line inserted
      static const char *const kLines[] = {"\r\n", "<>\r\n", "</>\r\n", "= x\r\n", "KEY\r\n", " = \r\n",
                                           "<A>\r\n", "</A>\r\n", "\x00\x01\r\n", "KEY = \x82\r\n"};
      lines.insert(lines.begin() + r.Below(lines.size() + 1), kLines[r.Below(sizeof kLines / sizeof kLines[0])]);
      break;
    }
  }
  text = Join(lines);
}

std::string Mutate(const std::string &base, uint64_t seed, int family, long index) {
  Random r(seed ^ ((uint64_t)family << 40) ^ (uint64_t)index);
  std::string text = base;
  const size_t n = 1 + (r.Below(4) == 0 ? r.Below(3) : 0);
  for (size_t i = 0; i < n; ++i) MutateOnce(text, r);
  return text;
}

bool WriteAll(const std::string &path, const std::string &bytes) {
  HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL ok = WriteFile(f, bytes.data(), (DWORD)bytes.size(), &written, NULL);
  CloseHandle(f);
  return ok && written == bytes.size();
}

std::string ReadAll(const std::string &path) {
  std::string s;
  HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
  if (f == INVALID_HANDLE_VALUE) return s;
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(f, buffer, sizeof buffer, &got, NULL) && got) s.append(buffer, got);
  CloseHandle(f);
  return s;
}

std::string ProgramFolder() {
  char path[MAX_PATH];
  GetModuleFileNameA(NULL, path, sizeof path);
  std::string s = path;
  return s.substr(0, s.find_last_of('\\'));
}

bool SavePng(const std::string &path, int width, int height, COLORREF colour) {
  PixorbSaver *saver = jImgSaver_CreateInstance(path.c_str());
  if (!saver) return false;
  jImgSaver_SetImageWidth(saver, width);
  jImgSaver_SetImageHeight(saver, height);
  jImgSaver_SetColorSpace(saver, IMGCS_RGB);
  jImgSaver_SetResolution(saver, 72, 72);
  if (!jImgSaver_OpenImage(saver)) return false;
  std::vector<uint8_t> row((size_t)width * 3);
  for (int x = 0; x < width; ++x) {
    row[3 * x] = GetRValue(colour);
    row[3 * x + 1] = GetGValue(colour);
    row[3 * x + 2] = GetBValue(colour);
  }
  for (int y = 0; y < height; ++y) jImgSaver_WriteImage(saver, y, row.data());
  return jImgSaver_Close(saver) != 0;
}

// ---------------------------------------------------------------------
// The child: one batch of one family.

LPTOP_LEVEL_EXCEPTION_FILTER gPrevious = NULL;
Shared *gShared = NULL;

LONG WINAPI OnCrash(EXCEPTION_POINTERS *info) {
  if (gShared) InterlockedExchange(&gShared->exception, (LONG)info->ExceptionRecord->ExceptionCode);
  TerminateProcess(GetCurrentProcess(), 3);
  return EXCEPTION_EXECUTE_HANDLER;
}

bool Fail(const char *what) {
  fprintf(stderr, "%s\n", what);
  return false;
}

class Child {
 public:
  Child(int family, const std::string &work) : family_(family), work_(work) {}
  bool SetUp();
  // One input; true when the road took it.
  bool Run(const std::string &input);
  const std::string &Base() const { return base_; }
  void TearDown();

 private:
  AppContext *NewContext() {
    return AppContextCreateFor(GetModuleHandleA(NULL), "Tarnwick 6", (work_ + "\\Trnw6.exe").c_str());
  }
  bool ImportBase(const std::string &path);

  int family_;
  std::string work_;
  std::string base_;
  AppContext *context_ = NULL;
  HWND window_ = NULL;
  std::vector<std::pair<std::string, std::string>> settings_;   // each job's setting.rgs and its bytes
  std::string listBase_, storageList_;
  std::string dividedSettings_;   // the setting.rgs the setting.rgs family writes
};

bool Child::ImportBase(const std::string &path) {
  int32_t outcome = 0;
  ExtElem *e = NULL;
  for (int attempt = 0; attempt < 600; ++attempt) {
    e = JobImportFileEx(window_, path.c_str(), 1, &outcome);
    if (outcome != JOB_IMPORT_PARKED && outcome != JOB_IMPORT_NOT_PARKED) break;
    RemoveFolderTree((work_ + "\\hot\\WAIT").c_str());
    Sleep(500);
  }
  if (!e) fprintf(stderr, "%s: outcome %d, load failure %d\n", path.c_str(), outcome, JobLoadLastFailure());
  return e != NULL;
}

bool Child::SetUp() {
  const std::string printer = work_ + "\\Printer", images = work_ + "\\images";
  for (const std::string &f : {work_, printer, images, work_ + "\\Job", work_ + "\\Storage", work_ + "\\hot",
                               work_ + "\\in"})
    CreateDirectoryA(f.c_str(), NULL);
  if (family_ == kUsers) {
    UserTable *table = UserTableCreate(4);
    if (!table) return false;
    const struct {
      const char *id, *name, *password;
      int32_t level;
    } users[] = {{"admin", "管理者", "secret", 0}, {"chief", "Chief", "pass1", 1}, {"user1", "User One", "", 2}};
    for (const auto &u : users) {
      UserRecord record = {};
      strcpy(record.id, u.id);
      strcpy(record.name, u.name);
      record.level = u.level;
      UserPasswordSet(&record, u.password);
      UserTableAppend(table, &record);
    }
    const std::string path = work_ + "\\" + USER_LIST_FILE;
    const bool ok = UserTableSave(path.c_str(), table) != 0;
    UserTableFree(table);
    base_ = ReadAll(path);
    return ok && !base_.empty();
  }
  if (!CopyFileA((ProgramFolder() + "\\HV527KZ.dll").c_str(), (printer + "\\HV527KZ.dll").c_str(), FALSE))
    return Fail("the driver could not be copied");
  MachineEntry entry;
  if (!SetUpMachine(printer, work_ + "\\port.prn", work_, &entry)) return Fail("the machine could not be set up");
  context_ = NewContext();
  if (!context_) return false;
  strcpy(context_->printerFolder, printer.c_str());
  strcpy(context_->env.hotFolder, (work_ + "\\hot").c_str());
  strcpy(context_->env.machine, kBenchMachine);
  strcpy(context_->env.loginUser.name, "damaged");
  window_ = CreateHostWindow("DamagedInputWindow", WS_POPUP, 400, 300);
  if (!window_) return false;
  AppContextAttach(window_, context_);
  context_->mainWindow = window_;
  const std::string red = images + "\\red.png", blue = images + "\\blue.png";
  if (!SavePng(red, 30, 20, RGB(255, 0, 0)) || !SavePng(blue, 20, 30, RGB(0, 0, 255)))
    return Fail("the images could not be written");
  const std::string shf = "<SHUFFLE_PRINT>\r\n    AREA = 0,0,90,30\r\n    COLOR = 0,128,0\r\n"
                          "    <PIECE_0>\r\n        NAME = " + red + "\r\n        AREA = 0,0,30,20\r\n    </PIECE_0>\r\n"
                          "    <PIECE_1>\r\n        NAME = " + blue + "\r\n        AREA = 30,0,50,30\r\n"
                          "        COLOR = 255,255,0\r\n    </PIECE_1>\r\n"
                          "    <PIECE_2>\r\n        NAME = " + red + "\r\n        AREA = 60,0,90,20\r\n    </PIECE_2>\r\n"
                          "</SHUFFLE_PRINT>\r\n";
  const std::string maf = "<MULTI_ALIGNMENT>\r\n    PAPER = 0.00,0.00,210.00,148.00\r\n"
                          "    <IMAGE_000>\r\n        FILE = " + red + "\r\n"
                          "        LTX = 10.00\r\n        LTY = 70.00\r\n        RTX = 110.00\r\n        RTY = 70.00\r\n"
                          "        LBX = 10.00\r\n        LBY = 20.00\r\n        RBX = 110.00\r\n        RBY = 20.00\r\n"
                          "        PAGE = 1\r\n        CS = 0\r\n    </IMAGE_000>\r\n"
                          "    <IMAGE_001>\r\n        FILE = " + blue + "\r\n"
                          "        LTX = 120.00\r\n        LTY = 140.25\r\n        RTX = 200.00\r\n        RTY = 140.25\r\n"
                          "        LBX = 120.00\r\n        LBY = 10.00\r\n        RBX = 200.00\r\n        RBY = 10.00\r\n"
                          "        PAGE = 1\r\n        CS = 0\r\n    </IMAGE_001>\r\n"
                          "</MULTI_ALIGNMENT>\r\n";
  if (family_ == kShf || family_ == kMaf) {
    base_ = family_ == kShf ? shf : maf;
    // The valid file imports.
    const std::string path = work_ + "\\in\\sheet" + (family_ == kShf ? ".shf" : ".maf");
    return WriteAll(path, base_) && Run(base_) ? true : Fail("the valid layout was not imported");
  }
  // The job lists: an image, a divided image, a layout of each kind, and
  // a stored job.
  const std::string shfPath = images + "\\sheet.shf", mafPath = images + "\\sheet.maf";
  if (!WriteAll(shfPath, shf) || !WriteAll(mafPath, maf)) return false;
  if (!ImportBase(red) || !ImportBase(blue) || !ImportBase(shfPath) || !ImportBase(mafPath))
    return Fail("the valid jobs were not imported");
  JobRecord *divided = JobOfElem(jChainelGetElem(context_->jobLists[JOB_LIST_READY], 1));
  if (!divided) return false;
  dividedSettings_ = std::string(divided->folder) + "\\sys\\setting.rgs";
  {
    divided->layout.TYPE = 2;
    divided->layout.DIV_NUM = 2;
    divided->layout.SELECT[1] = 1;
    divided->layout.FRAME[1][2] = 10;
    divided->layout.FRAME[1][3] = 10;
  }
  // One job moved to the printed list.
  if (ExtElem *e = jChainelGetElem(context_->jobLists[JOB_LIST_READY], 0)) {
    jChainelDetachElem(context_->jobLists[JOB_LIST_READY], e->id);
    jChainelAppendElem(context_->jobLists[JOB_LIST_FINISH], e);
  }
  if (!JobListsSaveContext(context_)) return false;
  listBase_ = base_ = ReadAll(work_ + "\\Job\\list.rgs");
  storageList_ = ReadAll(work_ + "\\Storage\\list.rgs");
  for (int list = 0; list < JOB_LIST_COUNT; ++list)
    for (ExtElem *e = jChainelGetFirst(context_->jobLists[list]); e; e = jExtElemGetNext(e)) {
      const JobRecord *job = JobOfElem(e);
      const std::string path = std::string(job->folder) + "\\sys\\setting.rgs";
      settings_.push_back({path, ReadAll(path)});
    }
  if (family_ == kSetting) base_ = ReadAll(dividedSettings_);
  return !base_.empty() && settings_.size() == 4;
}

bool Child::Run(const std::string &input) {
  if (family_ == kUsers) {
    const std::string path = work_ + "\\" + USER_LIST_FILE;
    if (!WriteAll(path, input)) return false;
    UserTable *table = UserTableCreate(4);
    if (!table) return false;
    UserLoadReport report = {};
    const int32_t loaded = UserTableLoadEx(path.c_str(), table, &report);
    const int32_t n = UserTableCount(table);
    for (int32_t i = 0; i < n; ++i) {
      UserRecord record;
      if (!UserTableGet(table, i, &record)) continue;
      UserPasswordVerify(&record, "secret");
      const int32_t visible = UserVisibleIds(table, &record, NULL);
      if (visible > 0) {
        std::vector<char> ids((size_t)visible * USER_ID_SIZE);
        UserVisibleIds(table, &record, (char(*)[USER_ID_SIZE])ids.data());
      }
    }
    UserTableSave((work_ + "\\saved_users.rgs").c_str(), table);
    UserTableFree(table);
    return loaded > 0;
  }
  if (family_ == kShf || family_ == kMaf) {
    const std::string path = work_ + "\\in\\sheet" + (family_ == kShf ? ".shf" : ".maf");
    if (!WriteAll(path, input)) return false;
    // Another program's print pass may hold the interpreter: the file is
    // parked then, and tried again once it is free.
    ExtElem *e = NULL;
    for (int attempt = 0; attempt < 600; ++attempt) {
      int32_t outcome = 0;
      e = JobImportFileEx(window_, path.c_str(), 1, &outcome);
      if (outcome != JOB_IMPORT_PARKED && outcome != JOB_IMPORT_NOT_PARKED) break;
      DeleteFileA((work_ + "\\hot\\WAIT\\sheet" + (family_ == kShf ? ".shf" : ".maf")).c_str());
      Sleep(500);
    }
    if (!e) return false;
    JobRecord *job = JobOfElem(e);
    jChainelDetachElem(context_->jobLists[JOB_LIST_READY], e->id);
    JobFolderDelete(job, 1);
    JobRecordDestroy(job);
    jExtElemDestroy(e);
    return true;
  }
  // The lists: the job folders as the base left them, then the input.
  for (const auto &s : settings_) WriteAll(s.first, s.second);
  WriteAll(work_ + "\\Storage\\list.rgs", storageList_);
  if (family_ == kList) {
    WriteAll(work_ + "\\Job\\list.rgs", input);
  } else {
    WriteAll(work_ + "\\Job\\list.rgs", listBase_);
    WriteAll(dividedSettings_, input);
  }
  AppContext *c = NewContext();
  if (!c) return false;
  JobListsLoadContext(c);
  int jobs = 0;
  for (int list = 0; list < JOB_LIST_COUNT; ++list) jobs += jChainelGetNum(c->jobLists[list]);
  JobListsSaveContext(c);
  AppContextDestroy(c);
  return jobs == 4;
}

void Child::TearDown() {
  if (window_) {
    AppContextDetach(window_);
    DestroyWindow(window_);
  }
  AppContextDestroy(context_);
}

int RunChild(int family, long first, long count, uint64_t seed, const char *mapping, const std::string &work) {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  HANDLE map = OpenFileMappingA(FILE_MAP_WRITE, FALSE, mapping);
  if (!map) return 2;
  gShared = (Shared *)MapViewOfFile(map, FILE_MAP_WRITE, 0, 0, sizeof(Shared));
  if (!gShared) return 2;
  gPrevious = SetUnhandledExceptionFilter(OnCrash);
  RemoveFolderTree(work.c_str());
  Child child(family, work);
  if (!child.SetUp()) return 4;
  const std::string base = child.Base();
  for (long i = first; i < first + count; ++i) {
    const std::string input = Mutate(base, seed, family, i);
    WriteAll(work + "\\current.bin", input);
    InterlockedExchange(&gShared->current, i);
    if (child.Run(input)) InterlockedIncrement(&gShared->accepted);
    InterlockedIncrement(&gShared->done);
    // The prompt of a hidden window is never answered: messages go on.
    MSG msg;
    while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }
  child.TearDown();
  RemoveFolderTree(work.c_str());
  return 0;
}

// ---------------------------------------------------------------------
// The driver.

struct Batch {
  int family;
  long first, end;   // inputs first .. end - 1 still to run
  HANDLE process = NULL, map = NULL;
  Shared *shared = NULL;
  long lastCurrent = -2, started = 0;
  DWORD since = 0;
  std::string work;
};

struct Tally {
  long run = 0, accepted = 0, crashes = 0, hangs = 0, failedStarts = 0;
  std::vector<std::string> findings;
};

bool Start(Batch &b, uint64_t seed, const std::string &root, int serial) {
  char name[64];
  snprintf(name, sizeof name, "DamagedInput_%lu_%d", GetCurrentProcessId(), serial);
  b.map = CreateFileMappingA(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE, 0, sizeof(Shared), name);
  if (!b.map) return false;
  b.shared = (Shared *)MapViewOfFile(b.map, FILE_MAP_WRITE, 0, 0, sizeof(Shared));
  if (!b.shared) return false;
  b.shared->current = -1;
  b.shared->done = b.shared->accepted = b.shared->exception = 0;
  b.work = root + "\\child" + std::to_string(serial);
  char program[MAX_PATH];
  GetModuleFileNameA(NULL, program, sizeof program);
  char command[2048];
  snprintf(command, sizeof command, "\"%s\" --child %d %ld %ld %llu %s \"%s\"", program, b.family, b.first,
           b.end - b.first, (unsigned long long)seed, name, b.work.c_str());
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessA(NULL, command, NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi)) return false;
  CloseHandle(pi.hThread);
  b.process = pi.hProcess;
  b.lastCurrent = -2;
  b.since = GetTickCount();
  b.started = b.first;
  return true;
}

void Close(Batch &b) {
  if (b.shared) UnmapViewOfFile(b.shared);
  if (b.map) CloseHandle(b.map);
  if (b.process) CloseHandle(b.process);
  b.shared = NULL;
  b.map = b.process = NULL;
}

void Keep(Tally &t, const Batch &b, long index, const char *what, const std::string &findings) {
  char name[MAX_PATH];
  snprintf(name, sizeof name, "%s\\%s-%s-%ld.bin", findings.c_str(), what, kFamilyNames[b.family] + (b.family >= kShf),
           index);
  CopyFileA((b.work + "\\current.bin").c_str(), name, FALSE);
  t.findings.push_back(std::string(what) + " " + kFamilyNames[b.family] + " input " + std::to_string(index) + ": " +
                       name);
}

}  // namespace

int main(int argc, char **argv) {
  if (argc == 8 && strcmp(argv[1], "--child") == 0)
    return RunChild(atoi(argv[2]), atol(argv[3]), atol(argv[4]), strtoull(argv[5], NULL, 10), argv[6], argv[7]);
  long inputs = 10000, batchSize = 500;
  uint64_t seed = 1;
  int jobs = 3;
  DWORD limitMs = 60000;
  for (int i = 1; i < argc; ++i) {
    const bool value = i + 1 < argc;
    if (value && strcmp(argv[i], "--inputs") == 0) inputs = atol(argv[++i]);
    else if (value && strcmp(argv[i], "--seed") == 0) seed = strtoull(argv[++i], NULL, 10);
    else if (value && strcmp(argv[i], "--jobs") == 0) jobs = atoi(argv[++i]);
    else if (value && strcmp(argv[i], "--limit") == 0) limitMs = (DWORD)atol(argv[++i]) * 1000;
    else if (value && strcmp(argv[i], "--batch") == 0) batchSize = atol(argv[++i]);
    else {
      printf("usage: damaged_input [--inputs N] [--seed S] [--jobs J] [--limit SECONDS] [--batch N]\n");
      return 2;
    }
  }
  if (inputs < 1 || jobs < 1 || batchSize < 1) return 2;
  char temp[MAX_PATH];
  GetTempPathA(sizeof temp, temp);
  const std::string root = std::string(temp) + "damaged_input", findings = root + "\\findings";
  RemoveFolderTree(root.c_str());
  CreateDirectoryA(root.c_str(), NULL);
  CreateDirectoryA(findings.c_str(), NULL);

  std::vector<Batch> waiting;
  for (int f = 0; f < kFamilyCount; ++f)
    for (long first = 0; first < inputs; first += batchSize) {
      Batch b;
      b.family = f;
      b.first = first;
      b.end = std::min(inputs, first + batchSize);
      waiting.push_back(b);
    }
  std::vector<Batch> running;
  Tally tally[kFamilyCount];
  int serial = 0;
  const DWORD start = GetTickCount();
  while (!waiting.empty() || !running.empty()) {
    while ((int)running.size() < jobs && !waiting.empty()) {
      Batch b = waiting.front();
      waiting.erase(waiting.begin());
      if (!Start(b, seed, root, serial++)) {
        ++tally[b.family].failedStarts;
        Close(b);
        continue;
      }
      running.push_back(b);
    }
    Sleep(200);
    for (size_t i = 0; i < running.size();) {
      Batch &b = running[i];
      const long current = InterlockedCompareExchange(&b.shared->current, 0, 0);
      if (current != b.lastCurrent) {
        b.lastCurrent = current;
        b.since = GetTickCount();
      }
      const bool ended = WaitForSingleObject(b.process, 0) == WAIT_OBJECT_0;
      const bool hung = !ended && current >= 0 && GetTickCount() - b.since > limitMs;
      const bool setUpHung = !ended && current < 0 && GetTickCount() - b.since > 5 * limitMs;
      if (!ended && !hung && !setUpHung) {
        ++i;
        continue;
      }
      Tally &t = tally[b.family];
      DWORD code = 0;
      if (hung || setUpHung) {
        TerminateProcess(b.process, 9);
        WaitForSingleObject(b.process, 10000);
      } else {
        GetExitCodeProcess(b.process, &code);
      }
      const long done = InterlockedCompareExchange(&b.shared->done, 0, 0);
      t.run += done;
      t.accepted += InterlockedCompareExchange(&b.shared->accepted, 0, 0);
      long next = b.end;
      if (hung) {
        ++t.hangs;
        ++t.run;
        Keep(t, b, current, "hang", findings);
        next = current + 1;
      } else if (setUpHung || (code != 0 && current < 0)) {
        ++t.failedStarts;
        printf("  a %s child could not set up (exit %lu)\n", kFamilyNames[b.family], code);
        next = b.end;   // the batch is given up
      } else if (code != 0 || b.first + done < b.end) {
        ++t.crashes;
        ++t.run;
        Keep(t, b, current, "crash", findings);
        printf("  crash in %s input %ld (exception 0x%08lx)\n", kFamilyNames[b.family], current,
               (unsigned long)b.shared->exception);
        next = current + 1;
      }
      Batch rest = b;
      Close(b);
      running.erase(running.begin() + i);
      if (next < rest.end) {
        rest.first = next;
        rest.process = NULL;
        rest.map = NULL;
        rest.shared = NULL;
        waiting.insert(waiting.begin(), rest);
      }
    }
    static DWORD lastReport = 0;
    if (GetTickCount() - lastReport > 60000) {
      lastReport = GetTickCount();
      long total = 0;
      for (const Tally &t : tally) total += t.run;
      printf("  %ld of %ld inputs after %lu s\n", total, inputs * kFamilyCount,
             (unsigned long)((GetTickCount() - start) / 1000));
      fflush(stdout);
    }
  }
  printf("damaged-input pass, seed %llu, %ld inputs per family, time limit %lu s per input, %lu s in all\n",
         (unsigned long long)seed, inputs, (unsigned long)(limitMs / 1000),
         (unsigned long)((GetTickCount() - start) / 1000));
  int bad = 0;
  for (int f = 0; f < kFamilyCount; ++f) {
    const Tally &t = tally[f];
    printf("  %-14s %6ld inputs, %6ld taken, %ld crashes, %ld hangs%s\n", kFamilyNames[f], t.run, t.accepted,
           t.crashes, t.hangs, t.failedStarts ? " (set-up failed)" : "");
    for (const std::string &line : t.findings) printf("    %s\n", line.c_str());
    bad += (int)(t.crashes + t.hangs + t.failedStarts);
  }
  printf("findings kept in %s\n", findings.c_str());
  return bad ? 1 : 0;
}
