// PostScript, EPS, PDF and Illustrator files through the loader host, at a
// chosen resolution and colour space, read row by row; and the interpreter
// library taken from the configured folder only.
#include "plugin_test_util.h"
#include "gs_test_util.h"
#include "pixorb.h"
#include "base.h"

#include <gtest/gtest.h>

namespace {

const char kPage[] =
    "%!PS-Adobe-3.0\n%%BoundingBox: 0 0 50 20\n%%Creator: test\n%%EndComments\n"
    "<< /PageSize [50 20] >> setpagedevice 1 0 0 setrgbcolor 0 0 25 20 rectfill showpage\n";

class EpsHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!UnixIsWine()) GTEST_SKIP() << "the interpreter runs Debian's gs under Wine";
    ASSERT_TRUE(folder.Ok());
    store = jRegsOpen(folder.File("options.rgs").c_str());
    ASSERT_TRUE(store && jRegsOpenDirectory(store, "\\PIXORB_EPS"));
    jRegsSetKey(store, "ANTIALIAS", "0");
  }
  void TearDown() override {
    if (store) jRegsClose(store);
  }
  std::string Write(const char *name, const std::string &text) { return WriteTestFile(folder, name, text); }
  PixorbImage *Open(const std::string &path) {
    PixorbImage *image = jPixorb_CreateInstance(path.c_str());
    if (!image) return NULL;
    EXPECT_NE(jPixorb_Setup(image, store), 0);
    if (!jPixorb_OpenImage(image)) {
      jPixorb_Close(image);
      return NULL;
    }
    return image;
  }

  PrivateFolder folder;
  HREGS store = NULL;
};

TEST_F(EpsHostTest, EveryKindOpensAtTheChosenResolutionAndColour) {
  std::string ps = Write("page.ps", kPage);
  ASSERT_EQ(RunGs(folder, {"-sDEVICE=pdfwrite", "-sOutputFile=page.pdf"}, ps), 0);
  ASSERT_EQ(RunGs(folder, {"-sDEVICE=pdfwrite", "-sOutputFile=pdf.ai"}, ps), 0);
  ASSERT_EQ(RunGs(folder, {"-sDEVICE=eps2write", "-sOutputFile=page.eps"}, ps), 0);
  // eps2write's box holds only the marked half: 25 x 20 points.
  struct Case {
    const char *file, *colorSpace;
    int expectedSpace, bytes, width;
  } cases[] = {
      {"page.ps", "0", IMGCS_BGR, 3, 100},  {"page.eps", "1", IMGCS_CMYK, 4, 50}, {"page.pdf", "0", IMGCS_BGR, 3, 100},
      {"pdf.ai", "1", IMGCS_CMYK, 4, 100},  {"ps.ai", "0", IMGCS_BGR, 3, 100},
  };
  Write("ps.ai", kPage);
  jRegsSetKey(store, "DPI_X", "144");
  jRegsSetKey(store, "DPI_Y", "72");
  jRegsSetKey(store, "COLORMODE", "0");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    jRegsSetKey(store, "COLORSPACE", c.colorSpace);
    PixorbImage *image = Open(folder.File(c.file));
    ASSERT_TRUE(image != NULL);
    EXPECT_EQ(jPixorb_GetImageWidth(image), c.width);
    EXPECT_EQ(jPixorb_GetImageHeight(image), 20);
    EXPECT_EQ(jPixorb_GetXResolution(image), 144);
    EXPECT_EQ(jPixorb_GetYResolution(image), 72);
    EXPECT_EQ(jPixorb_GetColorSpace(image), c.expectedSpace);
    EXPECT_EQ(jPixorb_GetImageLength(image), c.width * c.bytes);
    for (int y = 0; y < 20; ++y) {
      const uint8_t *row = (const uint8_t *)jPixorb_ReadImage(image, y, NULL);
      ASSERT_TRUE(row != NULL);
      // Left half red, right half white.
      const uint8_t *last = row + (size_t)(c.width - 1) * c.bytes;
      if (c.bytes == 3) {
        EXPECT_EQ(row[2], 255);
        EXPECT_EQ(row[0], 0);
        if (c.width == 100) {
          EXPECT_EQ(last[0], 255);
        }
      } else {
        EXPECT_EQ(row[0], 0);
        EXPECT_GT(row[1], 200);
        if (c.width == 100) {
          EXPECT_EQ(last[1], 0);
        }
      }
    }
    // The same row again comes from the host; an earlier one is refused.
    EXPECT_TRUE(jPixorb_ReadImage(image, 19, NULL) != NULL);
    EXPECT_TRUE(jPixorb_ReadImage(image, 3, NULL) == NULL);
    EXPECT_EQ(jPixorb_Close(image), 1);
  }
}

// A PostScript file that loops for ever: the job's cancel, one second
// after the open began, ends the open with failure within seconds and the
// interpreter process with it.
struct CancelAfter {
  ULONGLONG at;
  int polls = 0;
  static int32_t Poll(intptr_t handle) {
    CancelAfter *job = reinterpret_cast<CancelAfter *>(handle);
    ++job->polls;
    return GetTickCount64() < job->at ? 1 : 0;
  }
};

TEST_F(EpsHostTest, JobCancelEndsAnOpenThatNeverFinishes) {
  std::string ps = Write("endless.ps", "%!PS\n{ 1 pop } loop\n");
  PixorbImage *image = jPixorb_CreateInstance(ps.c_str());
  ASSERT_TRUE(image != NULL);
  EXPECT_NE(jPixorb_Setup(image, store), 0);
  CancelAfter job{GetTickCount64() + 1000};
  ASSERT_EQ(jPixorb_SetContinue(image, CancelAfter::Poll, (intptr_t)&job), 1);
  EXPECT_EQ(jPixorb_OpenImage(image), 0);
  ULONGLONG ended = GetTickCount64();
  EXPECT_GE(ended, job.at);
  EXPECT_LT(ended - job.at, 10000u);
  EXPECT_GT(job.polls, 1);
  EXPECT_EQ(jPixorb_Close(image), 1);
  EXPECT_FALSE(ProcessRunsOn(folder, ps));
}

// Without a cancel the poll changes nothing: the page opens as before.
TEST_F(EpsHostTest, PollThatNeverCancelsKeepsTheOpen) {
  std::string ps = Write("page.ps", kPage);
  PixorbImage *image = jPixorb_CreateInstance(ps.c_str());
  ASSERT_TRUE(image != NULL);
  EXPECT_NE(jPixorb_Setup(image, store), 0);
  CancelAfter never{~0ull};
  ASSERT_EQ(jPixorb_SetContinue(image, CancelAfter::Poll, (intptr_t)&never), 1);
  EXPECT_EQ(jPixorb_OpenImage(image), 1);
  EXPECT_EQ(jPixorb_GetImageWidth(image), 50);
  jPixorb_Close(image);
  EXPECT_EQ(jPixorb_SetContinue(NULL, CancelAfter::Poll, 0), 0);
}

TEST_F(EpsHostTest, InterpreterComesFromTheConfiguredFolderOnly) {
  // A copy of the plug-in with a settings file of its own, so that other
  // tests running meanwhile keep theirs. A folder whose Zentara32.dll is not
  // an interpreter makes the open fail: the library in the program's folder
  // was not taken by its bare name.
  std::string exe = ProgramFolder();
  std::string wrong = folder.File("wrong");
  std::string right = folder.File("right");
  ASSERT_TRUE(CreateDirectoryA(wrong.c_str(), NULL) && CreateDirectoryA(right.c_str(), NULL));
  ASSERT_TRUE(CopyFileA((exe + "\\Pixorb_Eps.dll").c_str(), folder.File("Pixorb_Eps.dll").c_str(), FALSE));
  ASSERT_TRUE(CopyFileA((exe + "\\Pixorb_Eps.dll").c_str(), (wrong + "\\Zentara32.dll").c_str(), FALSE));
  ASSERT_TRUE(CopyFileA((exe + "\\Zentara32.dll").c_str(), (right + "\\Zentara32.dll").c_str(), FALSE));
  PluginLib eps(folder.File("Pixorb_Eps.dll").c_str());
  ASSERT_TRUE(eps.module != NULL);
  std::string eps_file = Write("page.eps", kPage);
  struct Case {
    std::string folder;
    bool opens;
  } cases[] = {{wrong, false}, {right, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.folder);
    // FOLDER_GSDLL is read from the plug-in's own file only.
    HREGS own = jRegsOpen(folder.File("Pixorb_Eps.rgs").c_str());
    ASSERT_TRUE(own && jRegsOpenDirectory(own, "\\PIXORB_EPS"));
    jRegsSetKey(own, "FOLDER_GSDLL", c.folder.c_str());
    jRegsFlush(own);
    jRegsClose(own);
    ImageInstanceHeader *h = eps.Open(eps_file.c_str());
    EXPECT_EQ(h != NULL, c.opens);
    if (h) eps.ldClose(h);
  }
}

}  // namespace
