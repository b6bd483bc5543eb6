// Temporary and staged folders, whole files and the leak check for tests.
#include "suite_testing.h"

#include "dib_section.h"
#include "folder_tree.h"
#include <string.h>

#include <algorithm>
#include <vector>

TempDir::TempDir() {
  char base[MAX_PATH];
  GetTempPathA(sizeof base, base);
  static LONG serial = 0;
  for (;;) {
    // The process id sets apart programs that run at the same time, and the counter shared by all
    // instances sets apart the folders of one process.
    path_ = std::string(base) + "suitetest_" + std::to_string(GetCurrentProcessId()) + "_" +
            std::to_string(InterlockedIncrement(&serial));
    // Only a name that is already taken is worth another number, such as one left by an earlier
    // process with the same id. Any other error would come back for every number, so it ends the
    // loop.
    if (CreateDirectoryA(path_.c_str(), NULL) || GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
}

TempDir::~TempDir() { RemoveTree(path_); }

void RemoveTree(const std::string &dir) { RemoveFolderTree(dir.c_str()); }

bool Exists(const std::string &path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool WriteBytes(const std::string &path, const std::string &bytes) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD n = 0;
  BOOL ok = WriteFile(h, bytes.data(), (DWORD)bytes.size(), &n, NULL);
  CloseHandle(h);
  // A write that succeeds but stores fewer bytes than asked counts as a failure too.
  return ok && n == bytes.size();
}

std::string ReadBytes(const std::string &path) {
  // Without FILE_SHARE_WRITE the open would fail while another handle still has the file open for
  // writing.
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING, 0, NULL);
  if (h == INVALID_HANDLE_VALUE) return "<missing>";
  std::string out;
  std::vector<char> buf(1 << 16);
  // ReadFile reports the end of the file as a success with zero bytes, so the loop below stops on
  // a zero count as well as on an error.
  DWORD n = 0;
  while (ReadFile(h, buf.data(), (DWORD)buf.size(), &n, NULL) && n) out.append(buf.data(), n);
  CloseHandle(h);
  return out;
}

std::vector<std::string> FolderNames(const std::string &folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    std::string name = fd.cFileName;
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileA(h, &fd));
  FindClose(h);
  // The search gives the names in an order that depends on the file system; sorting makes the list
  // comparable with a fixed one.
  std::sort(names.begin(), names.end());
  return names;
}

::testing::AssertionResult MatchesGolden(const std::string &bytes, const std::string &goldenName) {
  std::string golden = ReadBytes(ProgramFolder() + "\\" + goldenName);
  if (golden == "<missing>") return ::testing::AssertionFailure() << "golden file " << goldenName << " is missing";
  if (golden == bytes) return ::testing::AssertionSuccess();
  // When one side is the beginning of the other, the scan stops at the shorter length: "abc"
  // against "abcd" reports offset 3.
  size_t at = 0;
  while (at < golden.size() && at < bytes.size() && golden[at] == bytes[at]) ++at;
  return ::testing::AssertionFailure() << goldenName << ": " << bytes.size() << " bytes against " << golden.size()
                                       << ", first difference at offset " << at;
}

std::string ProgramFolder() {
  char path[MAX_PATH] = "";
  GetModuleFileNameA(NULL, path, sizeof path);
  std::string folder = path;
  size_t slash = folder.find_last_of('\\');
  // The program C:\a\b.exe gives C:\a, without a closing backslash, so callers add one before a
  // name.
  return slash == std::string::npos ? "." : folder.substr(0, slash);
}

namespace {

// Copies a file or, by calling itself for each name, a whole folder. Existing target files are
// overwritten and existing target folders are filled up; a missing source gives false.
bool CopyTree(const std::string &from, const std::string &to) {
  DWORD attributes = GetFileAttributesA(from.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return CopyFileA(from.c_str(), to.c_str(), FALSE) != 0;
  if (!CreateDirectoryA(to.c_str(), NULL) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
  bool ok = true;
  // The call stands before "&& ok" so that one failed entry does not keep the others from being
  // copied.
  for (const std::string &name : FolderNames(from)) ok = CopyTree(from + "\\" + name, to + "\\" + name) && ok;
  return ok;
}

}  // namespace

StagedFolder::StagedFolder(std::initializer_list<const char *> names) {
  for (const char *name : names) Stage(name);
}

StagedFolder::~StagedFolder() {
  // Modules go in the reverse order of loading. This body runs before dir_ is destroyed, so the
  // files are no longer in use by these loads when the folder is removed.
  for (auto it = modules_.rbegin(); it != modules_.rend(); ++it) FreeLibrary(*it);
}

bool StagedFolder::Stage(const char *name) { return CopyTree(ProgramFolder() + "\\" + name, dir_ / name); }

HMODULE StagedFolder::Load(const char *name) {
  HMODULE module = LoadLibraryA((dir_ / name).c_str());
  // Each successful load adds a reference of its own, so a module loaded twice is listed twice and
  // freed twice.
  if (module) modules_.push_back(module);
  return module;
}

unsigned long LiveMemBlocks() {
  typedef DWORD (*SizeFn)(int);  // Base exports it with the C convention
  // GetModuleHandle neither loads the DLL nor adds a reference, so asking for the count does not
  // change what is loaded.
  HMODULE base = GetModuleHandleA("Base.dll");
  SizeFn size = base ? reinterpret_cast<SizeFn>(reinterpret_cast<void *>(GetProcAddress(base, "jMemGetMemorySize")))
                     : nullptr;
  return size ? size(1) : 0;
}

void MemLeakCheck::SetUp() { blocks_ = LiveMemBlocks(); }

// The comparison is with the count from SetUp, not with zero, so blocks that were alive before the
// test do not fail it. A lower count fails as well.
void MemLeakCheck::TearDown() { EXPECT_EQ(blocks_, LiveMemBlocks()) << "jMemAlloc blocks left allocated"; }

MemoryCanvas::MemoryCanvas(int width, int height, COLORREF fill) : width_(width), height_(height) {
  dc_ = CreateCompatibleDC(NULL);
  bitmap_ = CreateDib32(dc_, width, height, &bits_);
  old_ = SelectObject(dc_, bitmap_);
  Fill(fill);
}

MemoryCanvas::~MemoryCanvas() {
  // A bitmap cannot be deleted properly while it is selected, so the old one goes back into the
  // context first.
  SelectObject(dc_, old_);
  DeleteObject(bitmap_);
  DeleteDC(dc_);
}

void MemoryCanvas::Fill(COLORREF color) {
  // GDI may hold drawing calls back in a batch; without the flush a pending one could land on top
  // of the pixels written directly below.
  GdiFlush();
  // A COLORREF has red in its low byte, the bitmap has blue there: RGB(255, 0, 0) is 0x0000FF and
  // is stored as 0xFF0000.
  uint32_t pixel = GetRValue(color) << 16 | GetGValue(color) << 8 | GetBValue(color);
  for (int i = 0; bits_ && i < width_ * height_; ++i) bits_[i] = pixel;
}

COLORREF MemoryCanvas::At(int x, int y) const {
  GdiFlush();
  // Rows of 32-bit pixels have no padding, so the index is plain. Nothing checks the range: x and
  // y must lie inside the canvas.
  uint32_t p = bits_[y * width_ + x];
  return RGB((p >> 16) & 255, (p >> 8) & 255, p & 255);
}

int MemoryCanvas::Count(COLORREF color) const {
  int n = 0;
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) n += At(x, y) == color;
  return n;
}

bool MemoryCanvas::SameAs(const MemoryCanvas &other) const {
  GdiFlush();
  // The sizes are compared first, so memcmp runs over the same length on both sides. It compares
  // the unused fourth byte of each pixel too, which At leaves out.
  return width_ == other.width_ && height_ == other.height_ &&
         memcmp(bits_, other.bits_, (size_t)width_ * height_ * 4) == 0;
}

HWND FindOwnDialog(const char *caption) {
  struct Search {
    // The callback is a plain function pointer and cannot capture, so the caption and the result
    // travel through the LPARAM.
    const char *caption;
    HWND found;
  } s = {caption, NULL};
  EnumWindows(
      [](HWND w, LPARAM p) -> BOOL {
        Search *s = (Search *)p;
        DWORD process = 0;
        GetWindowThreadProcessId(w, &process);
        // Captions are cut to 127 characters here, so a longer one passed by the caller is not
        // found.
        char text[128] = "", cls[16] = "";
        GetWindowTextA(w, text, sizeof text);
        GetClassNameA(w, cls, sizeof cls);
        // "#32770" is the window class of the system's dialogs; a window of another class with the
        // same caption is passed over.
        if (process == GetCurrentProcessId() && strcmp(cls, "#32770") == 0 && strcmp(text, s->caption) == 0 &&
            IsWindowVisible(w)) {
          s->found = w;
          return FALSE;
        }
        return TRUE;
      },
      (LPARAM)&s);
  return s.found;
}
