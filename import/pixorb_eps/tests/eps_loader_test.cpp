// The PostScript loader through its exports: pages rendered at a chosen
// resolution and colour space, read band by band and compared with gs's
// own rendering; the page choice, the limits, bands out of order, close at
// any point, damaged and hostile files.
#include "plugin_test_util.h"
#include "gs_test_util.h"
#include "base.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

typedef int (*SetupFunc)(ImageInstanceHeader *, void *);

const char kRgbEps[] =
    "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 72 36\n%%Creator: test\n%%EndComments\n"
    "1 0 0 setrgbcolor 0 0 36 36 rectfill 0 0 1 setrgbcolor 36 0 36 18 rectfill\n"
    "/Helvetica findfont 14 scalefont setfont 0 setgray 4 20 moveto (Ab) show showpage\n";

// A 100 x 100 mm page.
const char kSquareEps[] =
    "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 283.46 283.46\n%%HiResBoundingBox: 0 0 283.4646 283.4646\n"
    "0 1 0 setrgbcolor 0 0 284 284 rectfill showpage\n";

// Three pages: red, green, blue.
const char kThreePagePs[] =
    "%!PS\n<< /PageSize [60 30] >> setpagedevice\n"
    "1 0 0 setrgbcolor 0 0 60 30 rectfill showpage\n"
    "0 1 0 setrgbcolor 0 0 60 30 rectfill showpage\n"
    "0 0 1 setrgbcolor 0 0 60 30 rectfill showpage\n";

// A CMYK drawing that eps2write turns into an EPS.
const char kCmykPs[] =
    "%!PS\n<< /PageSize [40 40] >> setpagedevice\n"
    "0.1 0.5 0.9 0.2 setcmykcolor 0 0 40 20 rectfill 0 0 0 1 setcmykcolor 0 20 20 20 rectfill showpage\n";

class EpsLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!UnixIsWine()) GTEST_SKIP() << "the interpreter runs Debian's gs under Wine";
    ASSERT_TRUE(eps.module != NULL);
    setup = reinterpret_cast<SetupFunc>(reinterpret_cast<void *>(GetProcAddress(eps.module, "jImgLD_Setup")));
    ASSERT_TRUE(folder.Ok());
    store = jRegsOpen((folder.Path() + "\\options.rgs").c_str());
    ASSERT_TRUE(store != NULL);
    ASSERT_TRUE(jRegsOpenDirectory(store, "\\PIXORB_EPS"));
  }
  void TearDown() override {
    if (store) jRegsClose(store);
  }

  std::string Write(const char *name, const std::string &text) { return WriteTestFile(folder, name, text); }

  void Set(const char *key, const char *value) { ASSERT_TRUE(jRegsSetKey(store, key, value)); }

  // Created, set up from the store and opened; NULL (closed) on failure.
  ImageInstanceHeader *Open(const std::string &path) {
    ImageInstanceHeader *h = eps.ldCreateInstance(path.c_str());
    if (!h) return NULL;
    EXPECT_EQ(setup(h, store), 1);
    if (eps.ldOpenImage(h) != 1) {
      eps.ldClose(h);
      return NULL;
    }
    return h;
  }

  // Every row, one read a row.
  std::vector<uint8_t> ReadRows(ImageInstanceHeader *h) {
    std::vector<uint8_t> data((size_t)h->bytesPerRow * h->height);
    for (int y = 0; y < h->height; ++y) {
      if (eps.ldReadImageBits(h, y, y + 1, data.data() + (size_t)y * h->bytesPerRow) != 1) return {};
    }
    return data;
  }

  PluginLib eps{"Pixorb_Eps.dll"};
  SetupFunc setup = NULL;
  PrivateFolder folder;
  HREGS store = NULL;
};

TEST_F(EpsLoaderTest, RowsMatchGhostscriptForEachDeviceForm) {
  std::string path = Write("page.eps", kRgbEps);
  std::vector<uint8_t> ref =
      GsPages(folder, path, {"-dEPSCrop", "-r144x72", "-dTextAlphaBits=4", "-dGraphicsAlphaBits=4"}, "ppmraw",
              144 * 36 * 3)
          .at(0);
  struct Case {
    const char *devName;
    int colorSpace;
  } cases[] = {{"kbmp", IMGCS_BGR}, {"ktif", IMGCS_RGB}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.devName);
    Set("DPI_X", "144");
    Set("DPI_Y", "72");
    Set("DEVNAME", c.devName);
    ImageInstanceHeader *h = Open(path);
    ASSERT_TRUE(h != NULL);
    EXPECT_EQ(h->width, 144);
    EXPECT_EQ(h->height, 36);
    EXPECT_EQ(h->bytesPerRow, 144 * 3);
    EXPECT_EQ(h->xResolution, 144);
    EXPECT_EQ(h->yResolution, 72);
    EXPECT_EQ(h->colorSpace, c.colorSpace);
    std::vector<uint8_t> rows = ReadRows(h);
    EXPECT_EQ(eps.ldClose(h), 1);
    std::vector<uint8_t> expected = ref;
    if (c.colorSpace == IMGCS_BGR) {
      for (size_t i = 0; i + 2 < expected.size(); i += 3) std::swap(expected[i], expected[i + 2]);
    }
    EXPECT_EQ(rows, expected);
  }
}

TEST_F(EpsLoaderTest, CmykEpsFromEps2writeAndTheColourChoice) {
  std::string ps = Write("cmyk.ps", kCmykPs);
  ASSERT_EQ(RunGs(folder, {"-sDEVICE=eps2write", "-sOutputFile=cmyk.eps"}, ps), 0);
  std::string path = folder.File("cmyk.eps");
  std::vector<uint8_t> ref = GsPages(folder, path, {"-dEPSCrop", "-r72"}, "pamcmyk32", 40 * 40 * 4).at(0);
  Set("ANTIALIAS", "0");
  Set("COLORSPACE", "1");
  ImageInstanceHeader *h = Open(path);
  ASSERT_TRUE(h != NULL);
  EXPECT_EQ(h->colorSpace, IMGCS_CMYK);
  EXPECT_EQ(h->bytesPerRow, 160);
  EXPECT_EQ(ReadRows(h), ref);
  eps.ldClose(h);
  // The file's comments win over COLORSPACE while COLORMODE is 1.
  std::string named = Write("named.eps", std::string(kRgbEps).insert(40, "%%RGBProcessColor\n"));
  h = Open(named);
  ASSERT_TRUE(h != NULL);
  EXPECT_EQ(h->colorSpace, IMGCS_BGR);
  eps.ldClose(h);
  Set("COLORMODE", "0");
  h = Open(named);
  ASSERT_TRUE(h != NULL);
  EXPECT_EQ(h->colorSpace, IMGCS_CMYK);
  eps.ldClose(h);
}

TEST_F(EpsLoaderTest, TargetPageOfAMultiPagePdf) {
  std::string ps = Write("three.ps", kThreePagePs);
  ASSERT_EQ(RunGs(folder, {"-sDEVICE=pdfwrite", "-sOutputFile=three.pdf"}, ps), 0);
  std::string pdf = folder.File("three.pdf");
  struct Case {
    const char *page;
    int r, g, b;
  } cases[] = {{"1", 255, 0, 0}, {"2", 0, 255, 0}, {"3", 0, 0, 255}};
  Set("DEVNAME", "ktif");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.page);
    Set("TARGET_PAGE", c.page);
    ImageInstanceHeader *h = Open(pdf);
    ASSERT_TRUE(h != NULL);
    EXPECT_EQ(h->width, 60);
    std::vector<uint8_t> rows = ReadRows(h);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0], c.r);
    EXPECT_EQ(rows[1], c.g);
    EXPECT_EQ(rows[2], c.b);
    eps.ldClose(h);
  }
  Set("TARGET_PAGE", "4");
  EXPECT_TRUE(Open(pdf) == NULL);
}

// Pages asked in turn are served by one run of the interpreter held from
// page to page; what they deliver is what each page opened alone delivers,
// also after a page read only in part, and a held run is never taken for a
// changed file or other settings.
TEST_F(EpsLoaderTest, PagesInTurnMatchPagesOpenedAlone) {
  std::string ps = Write("doc.ps", kThreePagePs);
  ASSERT_EQ(RunGs(folder, {"-sDEVICE=pdfwrite", "-sOutputFile=doc.pdf"}, ps), 0);
  std::string pdf = folder.File("doc.pdf");
  Set("DEVNAME", "ktif");
  Set("DPI_X", "144");
  Set("DPI_Y", "144");
  auto page = [&](const char *number, bool whole) {
    Set("TARGET_PAGE", number);
    ImageInstanceHeader *h = Open(pdf);
    std::vector<uint8_t> rows;
    if (!h) return rows;
    if (whole) {
      rows = ReadRows(h);
    } else {
      rows.resize((size_t)h->bytesPerRow * 5);
      if (eps.ldReadImageBits(h, 0, 5, rows.data()) != 5) rows.clear();
    }
    eps.ldClose(h);
    return rows;
  };
  // Alone: the last page first, then each page after a page further on.
  std::vector<uint8_t> alone[3] = {{}, {}, page("3", true)};
  alone[1] = page("2", true);
  alone[0] = page("1", true);
  for (const auto &rows : alone) ASSERT_EQ(rows.size(), (size_t)120 * 3 * 60);
  EXPECT_NE(alone[0], alone[1]);
  // In turn, twice: once whole, once with the first page read in part.
  for (bool whole : {true, false}) {
    SCOPED_TRACE(whole ? "whole pages" : "first page in part");
    std::vector<uint8_t> first = page("1", whole);
    if (whole) {
      EXPECT_EQ(first, alone[0]);
    }
    EXPECT_EQ(page("2", true), alone[1]);
    EXPECT_EQ(page("3", true), alone[2]);
    // Past the last page the run ends: no interpreter stays behind.
    bool running = true;
    for (int wait = 0; wait < 100 && (running = ProcessRunsOn(folder, pdf)); ++wait) Sleep(100);
    EXPECT_FALSE(running);
  }
  // Page 1 read, then the settings change: page 2 at the new resolution.
  page("1", true);
  Set("DPI_X", "72");
  Set("DPI_Y", "72");
  Set("TARGET_PAGE", "2");
  ImageInstanceHeader *h = Open(pdf);
  ASSERT_TRUE(h != NULL);
  EXPECT_EQ(h->width, 60);
  eps.ldClose(h);
  // Page 1 read, then the file rewritten (a larger document, the same
  // path): page 2 is the new file's.
  page("1", true);
  const std::string changed = std::string(kThreePagePs).insert(sizeof("%!PS\n<< /PageSize [60 30] >> setpagedevice\n") - 1,
                                                                "0 0 0 setrgbcolor 0 0 60 30 rectfill showpage\n");
  std::string ps2 = Write("doc2.ps", changed);
  ASSERT_EQ(RunGs(folder, {"-sDEVICE=pdfwrite", "-sOutputFile=doc.pdf"}, ps2), 0);
  Set("TARGET_PAGE", "2");
  h = Open(pdf);
  ASSERT_TRUE(h != NULL);
  std::vector<uint8_t> rows = ReadRows(h);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0], 255);   // red, the old file's first page
  EXPECT_EQ(rows[1], 0);
  eps.ldClose(h);
}

// A process that ends while its run is held for the next page leaves no
// edited copy of the document behind, and its private folder goes with
// the next process's first one; so do the edited copy and the folders of a
// process ended from outside while it reads.
TEST_F(EpsLoaderTest, ProcessesEndingWithARunLeaveNoFiles) {
  // Edited on the way to the interpreter: a creator line, no EPSF mark.
  std::string ps = Write("two.ps", std::string("%!PS-Adobe-3.0\n%%Creator: test\n") + (kThreePagePs + 5));
  std::string temp = folder.File("temp");
  ASSERT_TRUE(CreateDirectoryA(temp.c_str(), NULL));
  auto count = [&](const char *pattern) {
    int n = 0;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((temp + "\\" + pattern).c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return 0;
    do ++n;
    while (FindNextFileA(find, &found));
    FindClose(find);
    return n;
  };
  char oldTemp[MAX_PATH] = "", oldTmp[MAX_PATH] = "";
  GetEnvironmentVariableA("TEMP", oldTemp, sizeof oldTemp);
  GetEnvironmentVariableA("TMP", oldTmp, sizeof oldTmp);
  SetEnvironmentVariableA("TEMP", temp.c_str());
  SetEnvironmentVariableA("TMP", temp.c_str());
  std::string program = ProgramFolder() + "\\eps_exit_child.exe";
  const struct {
    const char *name;
    bool killed;
    int foldersLeft;   // the run's; and the edited copy's when killed
  } cases[] = {{"ends with a held run", false, 1}, {"killed while reading", true, 2}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::string read = folder.File("read.txt");
    DeleteFileA(read.c_str());
    std::string commandLine = "\"" + program + "\" \"" + ps + "\"" + (c.killed ? " \"" + read + "\"" : "");
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION child = {};
    bool started = CreateProcessA(program.c_str(), &commandLine[0], NULL, NULL, FALSE, CREATE_NO_WINDOW, NULL,
                                  NULL, &startup, &child) != FALSE;
    DWORD code = 99;
    if (started) {
      if (c.killed) {
        for (ULONGLONG t = GetTickCount64(); GetTickCount64() - t < 60000; Sleep(20)) {
          if (GetFileAttributesA(read.c_str()) != INVALID_FILE_ATTRIBUTES ||
              WaitForSingleObject(child.hProcess, 0) == WAIT_OBJECT_0)
            break;
        }
        TerminateProcess(child.hProcess, 0);
      }
      WaitForSingleObject(child.hProcess, 60000);
      GetExitCodeProcess(child.hProcess, &code);
      CloseHandle(child.hThread);
      CloseHandle(child.hProcess);
    }
    int copies = count("eps*.tmp"), foldersLeft = count("zr*.tmp");
    // The shells of the ended process may still be writing their last
    // files: a folder that stays names its owner, and the next sweep takes it.
    int foldersSwept = -1;
    {
      PrivateFolder next;   // as the next process's first
      for (int sweep = 0; sweep < 5 && foldersSwept != 0; ++sweep) {
        if (sweep > 0) Sleep(500);
        PrivateFoldersSweep(next);
        foldersSwept = count("zr*.tmp") - 1;
      }
    }
    EXPECT_TRUE(started);
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(copies, 0);
    EXPECT_EQ(foldersLeft, c.foldersLeft);
    EXPECT_EQ(foldersSwept, 0);
  }
  SetEnvironmentVariableA("TEMP", oldTemp[0] ? oldTemp : NULL);
  SetEnvironmentVariableA("TMP", oldTmp[0] ? oldTmp : NULL);
}

// An interpreter that ignores the stop and has no stop entry is ended from
// outside at close, 5 seconds after the stop, and its library is freed.
TEST_F(EpsLoaderTest, CloseEndsAnInterpreterThatIgnoresTheStop) {
  // A copy of the plug-in, with the stand-in where it looks for the
  // interpreter: Zentara\bin beside itself.
  PrivateFolder plugin;
  ASSERT_TRUE(plugin.Ok());
  ASSERT_TRUE(CopyFileA((ProgramFolder() + "\\Pixorb_Eps.dll").c_str(), plugin.File("Pixorb_Eps.dll").c_str(),
                        FALSE));
  ASSERT_TRUE(CreateDirectoryA(plugin.File("Zentara").c_str(), NULL));
  ASSERT_TRUE(CreateDirectoryA(plugin.File("Zentara\\bin").c_str(), NULL));
  std::string library = plugin.File("Zentara\\bin\\Zentara32.dll");
  ASSERT_TRUE(CopyFileA((ProgramFolder() + "\\StubbornInterpreter.dll").c_str(), library.c_str(), FALSE));
  PluginLib stubborn(plugin.File("Pixorb_Eps.dll").c_str());
  ASSERT_TRUE(stubborn.module != NULL);
  HANDLE ended = CreateEventA(NULL, TRUE, FALSE, "EpsStubbornInterpreterEnded");
  ASSERT_TRUE(ended != NULL);
  ResetEvent(ended);
  ImageInstanceHeader *h = stubborn.ldCreateInstance(Write("square.eps", kSquareEps).c_str());
  ASSERT_TRUE(h != NULL);
  ASSERT_EQ(stubborn.ldOpenImage(h), 1);
  EXPECT_EQ(h->width, 4);
  std::vector<uint8_t> rows((size_t)h->bytesPerRow * 2);
  EXPECT_EQ(stubborn.ldReadImageBits(h, 0, 2, rows.data()), 2);
  ASSERT_EQ(WaitForSingleObject(ended, 10000), (DWORD)WAIT_OBJECT_0);
  CloseHandle(ended);
  // Closed on a thread of its own: a close that never returns fails here.
  struct Close {
    PluginLib *eps;
    ImageInstanceHeader *h;
    int result;
  };
  Close *close = new Close{&stubborn, h, -1};
  ULONGLONG start = GetTickCount64();
  HANDLE closer = CreateThread(
      NULL, 0,
      [](LPVOID p) -> DWORD {
        Close *c = static_cast<Close *>(p);
        c->result = c->eps->ldClose(c->h);
        return 0;
      },
      close, 0, NULL);
  ASSERT_TRUE(closer != NULL);
  bool returned = WaitForSingleObject(closer, 20000) == WAIT_OBJECT_0;
  ULONGLONG took = GetTickCount64() - start;
  CloseHandle(closer);
  ASSERT_TRUE(returned) << "the close waits for ever";
  EXPECT_EQ(close->result, 1);
  delete close;
  EXPECT_GE(took, 4500u);
  EXPECT_LT(took, 15000u);
  EXPECT_TRUE(GetModuleHandleA(library.c_str()) == NULL);
}

TEST_F(EpsLoaderTest, BandsSkipRowsAndReadsThatCannotBeServedFail) {
  std::string path = Write("square.eps", kSquareEps);
  ImageInstanceHeader *h = Open(path);   // 72 dpi: 283 x 283
  ASSERT_TRUE(h != NULL);
  ASSERT_EQ(h->height, 283);
  std::vector<uint8_t> band((size_t)h->bytesPerRow * 100, 0x55);
  EXPECT_EQ(eps.ldReadImageBits(h, 0, 100, band.data()), 100);
  EXPECT_EQ(band[1], 255);   // green in B, G, R
  EXPECT_EQ(eps.ldReadImageBits(h, 150, 200, band.data()), 50);
  EXPECT_EQ(band[0], 0);
  // Rows already passed, an empty band and rows outside the page.
  EXPECT_EQ(eps.ldReadImageBits(h, 120, 130, band.data()), 0);
  EXPECT_EQ(eps.ldReadImageBits(h, 199, 200, band.data()), 0);
  EXPECT_EQ(eps.ldReadImageBits(h, 210, 210, band.data()), 0);
  EXPECT_EQ(eps.ldReadImageBits(h, 250, 284, band.data()), 0);
  EXPECT_EQ(eps.ldReadImageBits(h, -1, 5, band.data()), 0);
  EXPECT_EQ(eps.ldReadImageBits(h, 200, 283, band.data()), 83);
  // The interpreter has ended: nothing more, and no wait.
  EXPECT_EQ(eps.ldReadImageBits(h, 282, 283, band.data()), 0);
  EXPECT_EQ(eps.ldClose(h), 1);
}

TEST_F(EpsLoaderTest, CloseAtAnyPointEndsTheWorker) {
  std::string path = Write("square.eps", kSquareEps);
  ImageInstanceHeader *created = eps.ldCreateInstance(path.c_str());
  ASSERT_TRUE(created != NULL);
  EXPECT_EQ(eps.ldClose(created), 1);
  ImageInstanceHeader *opened = Open(path);
  ASSERT_TRUE(opened != NULL);
  EXPECT_EQ(eps.ldClose(opened), 1);
  ImageInstanceHeader *midway = Open(path);
  ASSERT_TRUE(midway != NULL);
  std::vector<uint8_t> band((size_t)midway->bytesPerRow * 10);
  EXPECT_EQ(eps.ldReadImageBits(midway, 0, 10, band.data()), 10);
  EXPECT_EQ(eps.ldClose(midway), 1);
  EXPECT_EQ(eps.ldClose(NULL), 0);
}

TEST_F(EpsLoaderTest, ResolutionLimits) {
  std::string path = Write("square.eps", kSquareEps);
  struct Case {
    const char *name;
    std::vector<std::pair<const char *, const char *>> keys;
    int xDpi, yDpi;   // expected, within 1
  } cases[] = {
      {"pixel limit on both axes", {{"LIMIT_PX", "2000"}, {"LIMIT_PY", "2000"}, {"LIMIT_PFLG", "1"}}, 508, 508},
      {"pixel limit on x keeps the aspect", {{"LIMIT_PX", "2000"}, {"LIMIT_PY", "32000"}, {"LIMIT_PFLG", "1"}},
       508, 508},
      {"size limit halves both", {{"LIMIT_FSIZE", "12"}, {"LIMIT_FSFLG", "1"}}, 358, 358},
      {"limits off", {{"LIMIT_FLG", "0"}, {"LIMIT_PX", "2000"}, {"LIMIT_PFLG", "1"}}, 720, 720},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(jRegsDeleteDirectory(store, "\\PIXORB_EPS") || true);
    ASSERT_TRUE(jRegsOpenDirectory(store, "\\PIXORB_EPS"));
    Set("DPI_X", "720");
    Set("DPI_Y", "720");
    Set("ANTIALIAS", "0");
    Set("LIMIT_FLG", "1");
    for (const auto &key : c.keys) Set(key.first, key.second);
    ImageInstanceHeader *h = Open(path);
    ASSERT_TRUE(h != NULL);
    EXPECT_NEAR(h->xResolution, c.xDpi, 1);
    EXPECT_NEAR(h->yResolution, c.yDpi, 1);
    EXPECT_NEAR(h->width, 283.46 * c.xDpi / 72, 2);
    eps.ldClose(h);
  }
}

TEST_F(EpsLoaderTest, PagesWithoutSizeAndZeroResolutionFailClearly) {
  Set("LIMIT_FLG", "1");
  Set("LIMIT_FSFLG", "1");
  EXPECT_TRUE(Open(Write("flat.eps", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 0\nshowpage\n")) == NULL);
  EXPECT_TRUE(Open(Write("tiny.eps", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 0.5 0.5\nshowpage\n")) == NULL);
  Set("LIMIT_FLG", "0");
  Set("DPI_X", "0");
  EXPECT_TRUE(Open(Write("page.eps", kRgbEps)) == NULL);
}

TEST_F(EpsLoaderTest, DamagedAndHostileFilesFail) {
  std::string victim = Write("victim.txt", "keep me");
  std::string unixVictim;
  ASSERT_TRUE(UnixPathOf(victim.c_str(), &unixVictim));
  struct Case {
    const char *name, *file;
    std::string text;
  } cases[] = {
      {"garbage", "bad.ps", "%!PS\n} { [[[ 1 0 add showpage\n"},
      {"empty", "empty.eps", ""},
      {"truncated pdf", "cut.pdf", "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R"},
      {"deletes a file", "del.ps", "%!PS\n(" + unixVictim + ") deletefile\n0 0 10 10 rectfill showpage\n"},
      {"reads a file", "read.ps", "%!PS\n(" + unixVictim + ") (r) file 10 string readstring pop print showpage\n"},
      {"writes a file", "write.ps", "%!PS\n(" + unixVictim + ") (w) file (x) writestring showpage\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(Open(Write(c.file, c.text)) == NULL);
  }
  EXPECT_EQ(ReadWholeFile(victim), "keep me");
  EXPECT_TRUE(Open(folder.File("missing.eps")) == NULL);
}

TEST_F(EpsLoaderTest, PostScriptSourceIsNeverEdited) {
  // A PostScript file with a creator line is rendered as EPS (cropped to its
  // box) from a copy; the file itself keeps every byte.
  std::string text =
      "%!PS-Adobe-3.0\n%%BoundingBox: 10 10 50 30\n%%Creator: someone\n%%EndComments\n"
      "0 0 1 setrgbcolor 10 10 40 20 rectfill showpage\n";
  std::string path = Write("job.ps", text);
  ImageInstanceHeader *h = Open(path);
  ASSERT_TRUE(h != NULL);
  EXPECT_EQ(h->width, 40);
  EXPECT_EQ(h->height, 20);
  eps.ldClose(h);
  EXPECT_EQ(ReadWholeFile(path), text);
}

}  // namespace
