// Loads from many threads and several processes at once, all from one
// program folder: sizes, the loader host's road and bitmaps drawn on
// contexts, of every raster kind and of PostScript, with scans of the
// extension register in between. Bounded in time; a crash or a failed load
// in any process fails the test.
#include <gtest/gtest.h>
#include <windows.h>

#include <stdlib.h>

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "imbrel.h"
#include "imbrel_testing.h"
#include "pixorb.h"

namespace {

const char kWorkerVariable[] = "IMBREL_STRESS_WORKER";
const ULONGLONG kRunMs = 6000;
const int kThreads = 4;
const int kProcesses = 3;

std::string StressFolder() { return ProgramFolder() + "\\stress"; }

bool UnderWine() {
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version") != NULL;
}

void Save(const std::string &path, int w, int h, int space, int bytesPerPixel) {
  PixorbSaver *saver = jImgSaver_CreateInstance(path.c_str());
  ASSERT_TRUE(saver) << path;
  jImgSaver_SetImageWidth(saver, w);
  jImgSaver_SetImageHeight(saver, h);
  jImgSaver_SetColorSpace(saver, space);
  jImgSaver_SetResolution(saver, 72, 72);
  ASSERT_TRUE(jImgSaver_OpenImage(saver));
  std::vector<uint8_t> row((size_t)w * bytesPerPixel, 0x40);
  for (int y = 0; y < h; ++y) ASSERT_TRUE(jImgSaver_WriteImage(saver, y, row.data()));
  ASSERT_TRUE(jImgSaver_Close(saver));
}

// The files of the stress folder.
std::vector<std::string> StressFiles() {
  std::vector<std::string> files;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((StressFolder() + "\\*.*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return files;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) files.push_back(StressFolder() + "\\" + found.cFileName);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return files;
}

// The failed loads: file and step.
std::mutex gFailedLock;
std::map<std::string, int> gFailed;   // guarded by gFailedLock

void Failed(const std::string &file, const char *step) {
  std::lock_guard<std::mutex> hold(gFailedLock);
  ++gFailed[file.substr(file.find_last_of('\\') + 1) + " " + step];
}

// Loads every file over and over until the time is up.
void LoadUntil(const std::vector<std::string> &files, ULONGLONG end, bool scans) {
  for (int round = 0; GetTickCount64() < end; ++round) {
    for (const std::string &file : files) {
      const char *path = file.c_str();
      // Drawings go through their extension, rasters through the loader host.
      int drawing = jImbrel_IsPathAvailable(path);
      if (!drawing && !jPixorb_IsPathAvailable(path)) Failed(file, "available");
      float rect[4] = {};
      if (jImbrel_GetImgSize(path, rect) != 1 || rect[2] <= 0) Failed(file, "size");
      HGDC gdc = jGdcOpen();
      jGdcSetup(gdc, 1.0, 1.0);
      if (!jImbrel_GdcRegistImgFile(gdc, path, nullptr, 0, 0, 8, 8, nullptr, drawing, round & 1, nullptr))
        Failed(file, round & 1 ? "bitmap" : "file");
      std::vector<GdcPixel> band(64);
      if (jGdcDraw(gdc, band.data(), 0, 0, 8, 8, RENDCOL_RGB) != 1) Failed(file, "draw");
      jGdcClose(gdc);
    }
    if (scans && round % 4 == 0) jImbrel_ScanFtype();
  }
}

// Loads from several threads at once; what failed, or "" when nothing did.
std::string LoadFromThreads(ULONGLONG end) {
  std::vector<std::string> files = StressFiles();
  if (files.empty()) return "no files";
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) threads.emplace_back([&files, end, t] { LoadUntil(files, end, t == 0); });
  for (std::thread &thread : threads) thread.join();
  std::string failed;
  for (const auto &f : gFailed) failed += f.first + " x" + std::to_string(f.second) + "; ";
  return failed;
}

// The worker processes run this test alone (it does nothing in a normal
// run).
TEST(ImbrelStress, Worker) {
  if (!getenv(kWorkerVariable)) GTEST_SKIP() << "run by the stress test";
  EXPECT_EQ("", LoadFromThreads(GetTickCount64() + kRunMs));
}

TEST(ImbrelStress, ConcurrentLoadsFromOneProgramFolder) {
  ASSERT_TRUE(HasDrawingExtension());
  std::string folder = StressFolder();
  CreateDirectoryA(folder.c_str(), NULL);
  Save(folder + "\\a.bmp", 40, 30, IMGCS_RGB, 3);
  Save(folder + "\\b.png", 33, 20, IMGCS_RGBA, 4);
  Save(folder + "\\c.kxb", 50, 10, IMGCS_CMYK, 4);
  ASSERT_TRUE(CopyFileA(KeptDrawing("sign.zmr").c_str(), (folder + "\\e.zmr").c_str(), FALSE));
  if (UnderWine() && GetFileAttributesA("Pixorb_Eps.dll") != INVALID_FILE_ATTRIBUTES) {
    HANDLE f = CreateFileA((folder + "\\f.eps").c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    const char eps[] = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 20 10\n0 0 1 setrgbcolor 0 0 20 10 rectfill\n";
    DWORD written = 0;
    WriteFile(f, eps, sizeof(eps) - 1, &written, NULL);
    CloseHandle(f);
  }
  ASSERT_EQ(1, jImbrel_ScanFtype());

  char self[MAX_PATH];
  DWORD n = GetModuleFileNameA(NULL, self, sizeof(self));
  ASSERT_TRUE(n > 0 && n < sizeof(self));
  SetEnvironmentVariableA(kWorkerVariable, "1");
  std::vector<PROCESS_INFORMATION> workers;
  for (int p = 0; p < kProcesses; ++p) {
    std::string commandLine = "\"" + std::string(self) + "\" --gtest_filter=ImbrelStress.Worker";
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    ASSERT_TRUE(CreateProcessA(self, &commandLine[0], NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process));
    workers.push_back(process);
  }
  SetEnvironmentVariableA(kWorkerVariable, NULL);
  EXPECT_EQ("", LoadFromThreads(GetTickCount64() + kRunMs));
  for (PROCESS_INFORMATION &process : workers) {
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(process.hProcess, 120000));
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    EXPECT_EQ(0u, code) << "a worker process failed or crashed";
    if (code == STILL_ACTIVE) TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
  }
  for (const std::string &file : StressFiles()) DeleteFileA(file.c_str());
  RemoveDirectoryA(folder.c_str());
}

}  // namespace
