// Imbrel: the registry of image extensions (with the drawing-file extension
// in Imbx), size and thumbnail requests, and drawing image files on device
// drawing contexts, checked through rendered GdcPixels; loads from many
// threads and processes at once.
#include <gtest/gtest.h>
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "imbrel.h"
#include "imbrel_testing.h"
#include "pixorb.h"

namespace {

void WriteText(const std::string &path, const std::string &text) {
  FILE *f = fopen(path.c_str(), "wb");
  ASSERT_TRUE(f);
  fwrite(text.data(), 1, text.size(), f);
  fclose(f);
}

// An image saved through the loader host; rows top first.
void SaveImage(const char *path, int w, int h, int space, const std::vector<uint8_t> &pixels, int xdpi = 72,
               int ydpi = 72) {
  PixorbSaver *saver = jImgSaver_CreateInstance(path);
  ASSERT_TRUE(saver);
  jImgSaver_SetImageWidth(saver, w);
  jImgSaver_SetImageHeight(saver, h);
  jImgSaver_SetColorSpace(saver, space);
  jImgSaver_SetResolution(saver, xdpi, ydpi);
  ASSERT_TRUE(jImgSaver_OpenImage(saver));
  size_t row = pixels.size() / h;
  for (int y = 0; y < h; ++y) ASSERT_TRUE(jImgSaver_WriteImage(saver, y, pixels.data() + row * y));
  ASSERT_TRUE(jImgSaver_Close(saver));
}

class ImbrelTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(HasDrawingExtension());
    DeleteFileA((ImbxFolder() + "\\Ftypes.rgs").c_str());
    ASSERT_EQ(1, jImbrel_ScanFtype());
    ASSERT_TRUE(CopyFileA(KeptDrawing("sign.zmr").c_str(), "imbrel_test.zmr", FALSE));
  }
  void TearDown() override { DeleteFileA("imbrel_test.zmr"); }
};

struct Gdc {
  HGDC gdc = jGdcOpen();
  explicit Gdc(double dots = 1.0) { jGdcSetup(gdc, dots, dots); }
  ~Gdc() { jGdcClose(gdc); }
  std::vector<GdcPixel> Draw(int w, int h, int space = RENDCOL_RGB) {
    std::vector<GdcPixel> band((size_t)w * h);
    EXPECT_EQ(1, jGdcDraw(gdc, band.data(), 0, 0, w, h, space));
    return band;
  }
};

// Device (x, y) of a page drawn from the origin, h rows high.
const GdcPixel &At(const std::vector<GdcPixel> &band, int w, int h, int x, int y) {
  return band[(size_t)(h - 1 - y) * w + x];
}

bool IsRgb(const GdcPixel &p, int r, int g, int b) {
  return p.kind == RENDCOL_RGB && p.value[0] == r && p.value[1] == g && p.value[2] == b;
}

TEST_F(ImbrelTest, ScanRegistersTheExtensionsOfTheFolder) {
  int n = jImbrel_GetFtype(nullptr);
  ASSERT_EQ(1, n);
  FileTypeRecord record;
  ASSERT_EQ(1, jImbrel_GetFtype(&record));
  EXPECT_STREQ("ZMR", record.NAME);
  EXPECT_STREQ("(*.zmr)", record.EXT);
  EXPECT_STREQ("*.zmr", record.FILTER);
  EXPECT_EQ(0, _stricmp(DrawingExtension().c_str(), record.DLL));
  struct {
    const char *path;
    int available;
  } cases[] = {{"a.zmr", 1}, {"c:\\x\\b.ZMR", 1}, {"a.bmp", 0}, {"zmr", 0}, {"a.", 0}, {"a.zmrx", 0}};
  for (const auto &c : cases) EXPECT_EQ(c.available, jImbrel_IsPathAvailable(c.path)) << c.path;
  EXPECT_EQ(0, jImbrel_IsPathAvailable(nullptr));
}

TEST_F(ImbrelTest, RegistryEntriesResolveAndOldOnesStay) {
  // An entry named relative to the folder and one whose relative name
  // would leave it; no entry of the extension's own name.
  WriteText(ImbxFolder() + "\\Ftypes.rgs",
            "<IMBX>\r\n    <FTYPES>\r\n"
            "        <OLD>\r\n            DLL = @Imbrel_Zmr.dll\r\n            NAME = OLD\r\n"
            "            EXT = (*.zmr)\r\n            FILTER = *.zmr\r\n        </OLD>\r\n"
            "        <BAD>\r\n            DLL = @..\\Imbrel.dll\r\n            NAME = BAD\r\n"
            "            EXT = (*.bad)\r\n            FILTER = *.bad\r\n        </BAD>\r\n"
            "    </FTYPES>\r\n</IMBX>\r\n");
  // The relative entry finds its library; the refused one none.
  float rect[4] = {};
  EXPECT_EQ(1, jImbrel_GetImgSize("imbrel_test.zmr", rect));
  EXPECT_FLOAT_EQ(20, rect[3]);
  EXPECT_EQ(0, jImbrel_GetEmbeddedThumb("x.bad", nullptr, nullptr, nullptr));
  // A scan adds the extension's own entry and keeps the old ones.
  ASSERT_EQ(1, jImbrel_ScanFtype());
  std::vector<FileTypeRecord> records(jImbrel_GetFtype(nullptr));
  ASSERT_EQ(3u, records.size());
  jImbrel_GetFtype(records.data());
  for (const FileTypeRecord &r : records) {
    SCOPED_TRACE(r.NAME);
    if (!strcmp(r.NAME, "BAD")) {
      EXPECT_STREQ("", r.DLL);
    } else {
      EXPECT_TRUE(!strcmp(r.NAME, "OLD") || !strcmp(r.NAME, "ZMR"));
      EXPECT_EQ(0, _stricmp(DrawingExtension().c_str(), r.DLL));
    }
  }
}

TEST_F(ImbrelTest, SizesComeFromTheExtensionOrTheLoaderHost) {
  float rect[4] = {};
  ASSERT_EQ(1, jImbrel_GetImgSize("imbrel_test.zmr", rect));
  EXPECT_FLOAT_EQ(40, rect[2]);
  EXPECT_FLOAT_EQ(20, rect[3]);

  struct {
    int xdpi, ydpi;
    float x1, y1;
  } cases[] = {{100, 200, 127.0f, 63.5f}, {0, 0, 1000 * 25.4f / 180, 500 * 25.4f / 180}};
  std::vector<uint8_t> gray(1000 * 500, 0);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.xdpi);
    SaveImage("imbrel_size.kxb", 1000, 500, IMGCS_GRAY, gray, c.xdpi, c.ydpi);
    ASSERT_EQ(1, jImbrel_GetImgSize("imbrel_size.kxb", rect));
    EXPECT_FLOAT_EQ(0, rect[0]);
    EXPECT_NEAR(c.x1, rect[2], 1e-3);
    EXPECT_NEAR(c.y1, rect[3], 1e-3);
  }
  DeleteFileA("imbrel_size.kxb");
  EXPECT_EQ(0, jImbrel_GetImgSize("missing.kxb", rect));
  EXPECT_EQ(0, jImbrel_GetImgSize("noextension", rect));
  // The preview as the extension gives it: 4 x 2 in rows of 12 bytes.
  int32_t w = 0, h = 0;
  EXPECT_EQ(24, jImbrel_GetEmbeddedThumb("imbrel_test.zmr", nullptr, &w, &h));
  EXPECT_EQ(4, w);
  EXPECT_EQ(2, h);
  std::vector<uint8_t> preview(24, 0);
  EXPECT_EQ(24, jImbrel_GetEmbeddedThumb("imbrel_test.zmr", preview.data(), nullptr, nullptr));
  EXPECT_EQ((std::vector<uint8_t>{255, 0, 0}), std::vector<uint8_t>(preview.begin(), preview.begin() + 3));
  EXPECT_EQ(0, jImbrel_GetEmbeddedThumb("missing.zmr", nullptr, &w, &h));
}

TEST_F(ImbrelTest, DrawingsGoThroughTheirExtension) {
  // The 40 x 20 mm drawing into a 20 x 10 rectangle given corners first
  // last; loader options are handed on with it.
  HREGS store = jRegsOpen("@imbrel_options");
  jRegsClear(store);
  jRegsOpenDirectory(store, "\\IMBREL_ZMR");
  jRegsSetKey(store, "TARGET_PAGE", "2");
  jRegsOpenDirectory(store, "\\");
  for (HREGS options : {(HREGS) nullptr, store}) {
    SCOPED_TRACE(options ? "options" : "no options");
    Gdc g;
    int raw = 55;
    ASSERT_EQ(IMBREL_DRAWN_BY_PLUGIN,
              jImbrel_GdcRegistImgFile(g.gdc, "imbrel_test.zmr", options, 20, 10, 0, 0, nullptr, 1, 0, &raw));
    EXPECT_EQ(55, raw);
    auto band = g.Draw(22, 12);
    EXPECT_TRUE(IsRgb(At(band, 22, 12, 18, 1), 255, 0, 0));   // red paper
    EXPECT_TRUE(IsRgb(At(band, 22, 12, 1, 8), 0, 0, 255));    // blue top-left quarter
    EXPECT_EQ(0, At(band, 22, 12, 21, 11).kind);             // outside the rectangle
  }
  jRegsClose(store);
  // No extension for a raster, a broken drawing: nothing, the raw result
  // untouched.
  Gdc g;
  int raw = 55;
  EXPECT_EQ(0, jImbrel_GdcRegistImgFile(g.gdc, "x.bmp", nullptr, 0, 0, 1, 1, nullptr, 1, 0, &raw));
  WriteText("imbrel_broken.zmr", "ZMR 40 20\n");
  EXPECT_EQ(0, jImbrel_GdcRegistImgFile(g.gdc, "imbrel_broken.zmr", nullptr, 0, 0, 1, 1, nullptr, 1, 0, &raw));
  DeleteFileA("imbrel_broken.zmr");
  EXPECT_EQ(55, raw);
  EXPECT_EQ(0, jImbrel_GdcRegistImgFile(nullptr, "imbrel_test.zmr", nullptr, 0, 0, 1, 1, nullptr, 1, 0, nullptr));
}

// The extension's own libraries come from the program folder, wherever the
// current folder is.
TEST_F(ImbrelTest, ExtensionWorksFromAnyCurrentFolder) {
  char before[MAX_PATH], full[MAX_PATH];
  GetCurrentDirectoryA(sizeof before, before);
  GetFullPathNameA("imbrel_test.zmr", sizeof full, full, nullptr);
  TempDir elsewhere;
  ASSERT_TRUE(SetCurrentDirectoryA(elsewhere.path().c_str()));
  float rect[4] = {};
  int size = jImbrel_GetImgSize(full, rect);
  Gdc g;
  int drawn = jImbrel_GdcRegistImgFile(g.gdc, full, nullptr, 0, 0, 4, 2, nullptr, 1, 0, nullptr);
  SetCurrentDirectoryA(before);
  EXPECT_EQ(1, size);
  EXPECT_FLOAT_EQ(40, rect[2]);
  EXPECT_EQ(IMBREL_DRAWN_BY_PLUGIN, drawn);
}

TEST_F(ImbrelTest, RastersTakeTheFileOrTheBitmapRoad) {
  // 2 x 2 RGB: red, green / blue, white.
  SaveImage("imbrel_rgb.png", 2, 2, IMGCS_RGB, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255});
  const float mirror[6] = {-1, 0, 0, 1, 4, 0};
  const float turn[6] = {0, -1, 1, 0, 4, 0};
  struct Case {
    const char *name;
    const float *matrix;
    int force;
    int result;
    int redX, redY;   // 2 x 2 device block of the red pixel
  } cases[] = {
      {"identity", nullptr, 0, IMBREL_DRAWN_BY_DEVICE, 0, 2},
      {"mirror", mirror, 0, IMBREL_DRAWN_BY_DEVICE, 2, 2},
      {"forced", nullptr, 1, IMBREL_DRAWN_AS_BITMAP, 0, 2},
      {"quarter turn", turn, 0, IMBREL_DRAWN_AS_BITMAP, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Gdc g;
    int raw = -1;
    ASSERT_EQ(c.result,
              jImbrel_GdcRegistImgFile(g.gdc, "imbrel_rgb.png", nullptr, 0, 0, 4, 4, c.matrix, 0, c.force, &raw));
    EXPECT_NE(0, raw);
    auto band = g.Draw(4, 4);
    for (int dy = 0; dy < 2; ++dy)
      for (int dx = 0; dx < 2; ++dx) EXPECT_TRUE(IsRgb(At(band, 4, 4, c.redX + dx, c.redY + dy), 255, 0, 0));
  }
  Gdc g;
  EXPECT_EQ(0, jImbrel_GdcRegistImgFile(g.gdc, "imbrel_test.zmr", nullptr, 0, 0, 4, 4, nullptr, 0, 0, nullptr));
  EXPECT_EQ(0, jImbrel_GdcRegistImgFileAsBitmap(g.gdc, "missing.png", nullptr, 0, 0, 4, 4, nullptr));
  DeleteFileA("imbrel_rgb.png");
}

TEST_F(ImbrelTest, BitmapRoadPixelForms) {
  // RGBA (200, 100, 50, 128) is stored times alpha: 100, 50, 25 over white.
  SaveImage("imbrel_rgba.png", 1, 1, IMGCS_RGBA, {200, 100, 50, 128});
  Gdc g;
  ASSERT_NE(0, jImbrel_GdcRegistImgFileAsBitmap(g.gdc, "imbrel_rgba.png", nullptr, 0, 0, 1, 1, nullptr));
  EXPECT_TRUE(IsRgb(g.Draw(1, 1)[0], 100 + 127, 50 + 127, 25 + 127));
  // Gray becomes CMYK with K the gray value.
  SaveImage("imbrel_gray.kxb", 1, 1, IMGCS_GRAY, {77});
  Gdc h;
  ASSERT_NE(0, jImbrel_GdcRegistImgFileAsBitmap(h.gdc, "imbrel_gray.kxb", nullptr, 0, 0, 1, 1, nullptr));
  auto px = h.Draw(1, 1, RENDCOL_CMYK);
  EXPECT_EQ(RENDCOL_CMYK, px[0].kind);
  EXPECT_EQ(77, px[0].value[0]);
  EXPECT_EQ(0, px[0].value[1]);
  DeleteFileA("imbrel_rgba.png");
  DeleteFileA("imbrel_gray.kxb");
}

TEST_F(ImbrelTest, LookupsFromSeveralThreadsKeepTheCurrentFolder) {
  char before[MAX_PATH];
  GetCurrentDirectoryA(sizeof before, before);
  std::vector<std::thread> threads;
  std::vector<int> results(4, 0);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&results, t] {
      for (int i = 0; i < 20; ++i) {
        float rect[4];
        results[t] += jImbrel_GetImgSize("imbrel_test.zmr", rect);
        if (t == 0) jImbrel_ScanFtype();
      }
    });
  for (auto &thread : threads) thread.join();
  for (int r : results) EXPECT_EQ(20, r);
  char after[MAX_PATH];
  GetCurrentDirectoryA(sizeof after, after);
  EXPECT_STREQ(before, after);
}

// ---------------------------------------------------------------------
// Loads from many threads and several processes at once, all from one
// program folder: sizes, the loader host's road and bitmaps drawn on
// contexts, of every raster kind and of PostScript, with scans of the
// extension register in between. Bounded in time; a crash or a failed load
// in any process fails the test.


const char kWorkerVariable[] = "IMBREL_STRESS_WORKER";
const ULONGLONG kRunMs = 6000;
const int kThreads = 4;
const int kProcesses = 3;

std::string StressFolder() { return ProgramFolder() + "\\stress"; }

bool UnderWine() {
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version") != NULL;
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
  SaveImage((folder + "\\a.bmp").c_str(), 40, 30, IMGCS_RGB, std::vector<uint8_t>(40 * 30 * 3, 0x40));
  SaveImage((folder + "\\b.png").c_str(), 33, 20, IMGCS_RGBA, std::vector<uint8_t>(33 * 20 * 4, 0x40));
  SaveImage((folder + "\\c.kxb").c_str(), 50, 10, IMGCS_CMYK, std::vector<uint8_t>(50 * 10 * 4, 0x40));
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
    // A start refused by a machine busy with other tests is tried again.
    BOOL started = FALSE;
    DWORD error = 0;
    for (int attempt = 0; attempt < 3 && !started; ++attempt) {
      if (attempt) Sleep(500);
      started = CreateProcessA(self, &commandLine[0], NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process);
      if (!started) error = GetLastError();
    }
    ASSERT_TRUE(started) << "worker process not started, error " << error;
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
