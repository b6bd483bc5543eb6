// What the suite's test programs share: temporary folders removed with
// their contents, whole-file and golden-file comparison, the program
// folder, staged program folders and the leak check of the suite's
// allocator.
//
// Every test program runs in a staged copy of the program folder (the test
// harness copies it and removes the copy afterwards), so nothing a test
// writes reaches the build's program folder.
#ifndef SUITE_TESTING_H
#define SUITE_TESTING_H

#include <windows.h>
#include <gtest/gtest.h>

#include <stdint.h>

#include <initializer_list>
#include <string>
#include <vector>

// ---------------------------------------------------------------------
// Files and folders

// A fresh folder under the temporary folder, removed with its files.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;
  const std::string &path() const { return path_; }
  std::string operator/(const std::string &name) const { return path_ + "\\" + name; }

 private:
  std::string path_;
};

// Removes a folder with everything in it.
void RemoveTree(const std::string &folder);

bool Exists(const std::string &path);

// Writes the bytes as the whole file; false when any of it failed.
bool WriteBytes(const std::string &path, const std::string &bytes);

// The file's bytes, or "<missing>" when it cannot be opened.
std::string ReadBytes(const std::string &path);

// The names in a folder (files and folders, "." and ".." left out), sorted.
std::vector<std::string> FolderNames(const std::string &folder);

// Compares bytes with a golden file of the program folder; on a
// difference the message names the first differing offset.
::testing::AssertionResult MatchesGolden(const std::string &bytes, const std::string &goldenName);

// ---------------------------------------------------------------------
// The program folder

// The folder of the running test program: the staged program folder.
std::string ProgramFolder();

// A temporary program folder holding copies of the named files and folders
// of the program folder (DLLs, plug-in folders, data); modules loaded from
// it by full path find their own files beside them.
class StagedFolder {
 public:
  explicit StagedFolder(std::initializer_list<const char *> names = {});
  ~StagedFolder();
  StagedFolder(const StagedFolder &) = delete;
  StagedFolder &operator=(const StagedFolder &) = delete;

  // Copies one more file or folder of the program folder in.
  bool Stage(const char *name);
  // Writes a file of the test into the staged folder.
  bool Write(const std::string &name, const std::string &bytes) { return WriteBytes(dir_ / name, bytes); }
  // Loads a staged module by its full path (kept until the folder goes).
  HMODULE Load(const char *name);
  template <class F>
  F *Get(HMODULE module, const char *name) const {
    return reinterpret_cast<F *>(reinterpret_cast<void *>(GetProcAddress(module, name)));
  }
  const std::string &path() const { return dir_.path(); }
  std::string operator/(const std::string &name) const { return dir_ / name; }

 private:
  TempDir dir_;
  std::vector<HMODULE> modules_;
};

// ---------------------------------------------------------------------
// Pixels

// A 32-bit top-down canvas selected into a memory device context, filled
// with one colour; its pixels are read back as COLORREFs.
class MemoryCanvas {
 public:
  MemoryCanvas(int width, int height, COLORREF fill = RGB(255, 255, 255));
  ~MemoryCanvas();
  MemoryCanvas(const MemoryCanvas &) = delete;
  MemoryCanvas &operator=(const MemoryCanvas &) = delete;

  HDC dc() const { return dc_; }
  int width() const { return width_; }
  int height() const { return height_; }
  void Fill(COLORREF color);
  COLORREF At(int x, int y) const;
  int Count(COLORREF color) const;
  bool SameAs(const MemoryCanvas &other) const;

 private:
  int width_, height_;
  HDC dc_ = NULL;
  HBITMAP bitmap_ = NULL;
  HGDIOBJ old_ = NULL;
  uint32_t *bits_ = nullptr;
};

// ---------------------------------------------------------------------
// Leak check

// A fixture that fails a test leaving blocks of the suite's allocator
// (jMemAlloc) allocated. Base.dll must be loaded by the test program.
class MemLeakCheck : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

 private:
  unsigned long blocks_ = 0;
};

// Live blocks of jMemAlloc (0 when Base.dll is not loaded).
unsigned long LiveMemBlocks();

// ---------------------------------------------------------------------
// Waiting for state

// A dialog of this process with the caption, once it is shown (its
// initialisation has run); NULL while there is none. Tests of other
// processes share the desktop, so their dialogs are passed over.
HWND FindOwnDialog(const char *caption);

// Polls until ready() holds or the time runs out (generously bounded: the
// machine may be loaded); pumps this thread's messages meanwhile.
template <class F>
bool WaitFor(F ready, DWORD timeoutMs = 20000) {
  DWORD start = GetTickCount();
  for (;;) {
    if (ready()) return true;
    if (GetTickCount() - start > timeoutMs) return ready();
    MSG msg;
    while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    Sleep(10);
  }
}

#endif
