// The application context: paths, design colours and images, fonts, job
// lists, the conversion mutex and the window property.
#include <gtest/gtest.h>

#include <string>

#include "app_context.h"
#include "suite_testing.h"

namespace {

// Builds contexts for a program path inside a temporary folder and checks what creation, language
// setup, window attachment and destruction do to them. A design file has to be written before
// Create, because the colours and images are already expected in the context it returns. Each test
// destroys its own context, and the base class watches for memory left behind.
class AppContextTest : public MemLeakCheck {
 protected:
  // The program path is only text here: no test puts such a file in the folder. The temporary
  // string behind c_str() lives until the call has returned.
  AppContext *Create(const char *program = "Trnw6.exe") {
    return AppContextCreateFor(GetModuleHandleA(NULL), "Tarnwick 6", (dir / program).c_str());
  }
  TempDir dir;
};

TEST_F(AppContextTest, PathsFollowTheProgramFile) {
  // Only the last extension is dropped, so "Trnw6.test.exe" keeps ".test", and a name without a
  // dot stays whole.
  struct Case {
    const char *program, *name;
  } cases[] = {{"Trnw6.exe", "Trnw6"}, {"Trnw6", "Trnw6"}, {"Trnw6.test.exe", "Trnw6.test"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.program);
    AppContext *context = Create(c.program);
    ASSERT_TRUE(context);
    EXPECT_EQ(dir.path(), context->programFolder);
    EXPECT_STREQ(c.name, context->programName);
    EXPECT_EQ(dir / (std::string(c.name) + ".rgs"), context->settingsPath);
    EXPECT_EQ(dir / "Printer", context->printerFolder);
    EXPECT_EQ(dir / "Job", context->jobFolder);
    EXPECT_EQ(dir / "Storage", context->storageFolder);
    EXPECT_EQ(dir / "Template", context->templateFolder);
    EXPECT_EQ(dir / "Backup", context->backupFolder);
    // The same for all three programs, "Trnw6.test" included: unlike the settings file, the design
    // file does not take its name from the program.
    EXPECT_EQ(dir / "CwTrnw6.rgs", context->designPath);
    EXPECT_STREQ("Tarnwick 6", context->caption);
    EXPECT_EQ(-1, context->currentList);
    EXPECT_FALSE(Exists(dir / "Job"));  // folders are made by their owners
    EXPECT_EQ(1, AppContextDestroy(context));
  }
  EXPECT_EQ(0, AppContextDestroy(NULL));
}

TEST_F(AppContextTest, DesignColoursAndImages) {
  ASSERT_TRUE(WriteBytes(dir / "CwTrnw6.rgs",
                         "<CUSTOM_DESIGN>\r\n"
                         "    <WINDOW_DESIGN>\r\n"
                         "        <BACKGROUND>\r\n"
                         "            CM_COLOR = 255,0,0\r\n"
                         "        </BACKGROUND>\r\n"
                         "    </WINDOW_DESIGN>\r\n"
                         "    <JOBPANEL_DESIGN>\r\n"
                         "        TEXT_COLOR = 1,2,3,4\r\n"
                         "        BG_COLOR = 10,20\r\n"
                         "        PANEL_COLOR = red\r\n"
                         "        TITLE_IMG = @img\\title.bmp\r\n"
                         "        PRNSETUP_IMG = C:\\abs\\setup.bmp\r\n"
                         "        CLOSEBTN_IMG = \r\n"
                         "    </JOBPANEL_DESIGN>\r\n"
                         "    <LOGPANEL_DESIGN>\r\n"
                         "        BG_COLOR = 0,0,255\r\n"
                         "    </LOGPANEL_DESIGN>\r\n"
                         "</CUSTOM_DESIGN>\r\n"));
  // Taken before the context exists, so the comparison at the end covers creation as well.
  std::string before = ReadBytes(dir / "CwTrnw6.rgs");
  AppContext *c = Create();
  ASSERT_TRUE(c);
  EXPECT_EQ(RGB(255, 0, 0), c->windowBackground);
  EXPECT_EQ(RGB(1, 2, 3), c->jobPanelText);    // further numbers ignored
  EXPECT_EQ(0u, c->jobPanelBackground);        // fewer than three: unchanged
  EXPECT_EQ(0u, c->jobPanelPanel);             // not a number
  EXPECT_EQ(RGB(0, 0, 255), c->logPanelBackground);  // same key name, other folder
  // The leading @ stands for the program folder; the absolute path in the next check comes through
  // unchanged.
  EXPECT_EQ(dir / "img\\title.bmp", c->jobPanelTitleImage);
  EXPECT_STREQ("C:\\abs\\setup.bmp", c->jobPanelSetupImage);
  // A key without a value and, in the next check, an image the design does not mention both end as
  // an empty string.
  EXPECT_STREQ("", c->jobPanelCloseImage);
  EXPECT_STREQ("", c->autoPrintImage);

  // The design store holds the design at its root, with the folder the
  // toolkit resolves images against; the design file is never written.
  char value[REGS_VALUE_BUFFER];
  // The path has no CUSTOM_DESIGN in front, which shows that the store's root is the inside of
  // that folder. It must be opened first, as the key is then read from it.
  ASSERT_TRUE(jRegsOpenDirectory(c->design, "\\WINDOW_DESIGN"));
  ASSERT_TRUE(jRegsGetKey(c->design, "REF_DIR", value));
  EXPECT_EQ(dir.path(), value);
  EXPECT_EQ(before, ReadBytes(dir / "CwTrnw6.rgs"));
  AppContextDestroy(c);
}

TEST_F(AppContextTest, MissingDesignGivesBlackAndEmpty) {
  AppContext *c = Create();
  ASSERT_TRUE(c);
  EXPECT_EQ(0u, c->windowBackground);
  EXPECT_STREQ("", c->logPanelTitleImage);
  // The fonts do not depend on a design file.
  EXPECT_TRUE(c->fontB && c->fontC && c->fontD && c->fontE);
  // Looking for a design must not create one.
  EXPECT_FALSE(Exists(dir / "CwTrnw6.rgs"));
  AppContextDestroy(c);
}

TEST_F(AppContextTest, LanguageWithoutOemTextsIsJapaneseEditionZero) {
  AppContext *c = Create();
  ASSERT_TRUE(c);
  EXPECT_EQ(1, AppContextSetupLanguage(c));
  EXPECT_EQ(0, c->edition);
  EXPECT_EQ(NULL, c->language);
  // Language setup replaces the caption that was passed to Create.
  EXPECT_STREQ("Feldmoor Tarnwick 6", c->caption);
  EXPECT_STREQ("version 6.00.00", c->versionText);
  EXPECT_EQ(0, AppContextSetupLanguage(NULL));
  AppContextDestroy(c);
}

TEST_F(AppContextTest, ConversionMutexIsOneObject) {
  AppContext *c = Create();
  ASSERT_TRUE(c);
  ASSERT_TRUE(c->conversionMutex);
  // OpenMutexA opens only a mutex that already exists, so success shows that the context created
  // it under this name.
  HANDLE other = OpenMutexA(SYNCHRONIZE, FALSE, APP_CONVERSION_MUTEX);
  ASSERT_TRUE(other);
  // Held here, the same object is not free to a second thread. Other test
  // programs running beside this one may hold it for a moment.
  if (WaitForSingleObject(c->conversionMutex, 120000) != WAIT_OBJECT_0) {
    // A fatal assertion would return at once and leave the handle and the context open, so this
    // path cleans up by hand.
    ADD_FAILURE() << "conversion mutex never came free";
    CloseHandle(other);
    AppContextDestroy(c);
    return;
  }
  DWORD seen = 0;
  // A second thread is needed because a mutex lets its owner in again: a wait on this thread would
  // succeed. The zero timeout makes the thread report at once.
  HANDLE t = CreateThread(
      NULL, 0,
      [](void *p) -> DWORD { return WaitForSingleObject(*(HANDLE *)p, 0); }, &other, 0, NULL);
  // Has to come before reading the exit code, which is only final once the thread has ended. It
  // also keeps the local handle variable alive while the thread uses it.
  WaitForSingleObject(t, INFINITE);
  GetExitCodeThread(t, &seen);
  CloseHandle(t);
  EXPECT_EQ((DWORD)WAIT_TIMEOUT, seen);
  // Only the owning thread can release a mutex, and the handle must still be open, so this
  // precedes the destruction.
  ReleaseMutex(c->conversionMutex);
  CloseHandle(other);
  AppContextDestroy(c);
}

int gReleased = 0;
// Takes over the job as a real release function would. The jobs in this test are bare memory
// blocks, so freeing the block is enough.
void CountRelease(intptr_t job) {
  ++gReleased;
  jMemFree((void *)job);
}

TEST_F(AppContextTest, DestroyReleasesEveryJobOfEveryList) {
  AppContext *c = Create();
  ASSERT_TRUE(c);
  c->releaseJob = CountRelease;
  // List number n gets n + 1 jobs, so the three lists hold 1 + 2 + 3 = 6, and a list that is
  // skipped or released twice changes the total.
  for (int list = 0; list < JOB_LIST_COUNT; ++list)
    for (int i = 0; i <= list; ++i) {
      ExtElem *e = jExtElemCreate();
      jExtElemSetData(e, (intptr_t)jMemAlloc(64));
      ASSERT_GT(jChainelAppendElem(c->jobLists[list], e), 0);
    }
  // Templates do not go through releaseJob, so this one must not raise the count.
  ImportTemplate *t = (ImportTemplate *)jMemAlloc(sizeof(ImportTemplate));
  ExtElem *e = jExtElemCreate();
  jExtElemSetData(e, (intptr_t)t);
  jChainelAppendElem(c->templates, e);
  gReleased = 0;
  AppContextDestroy(c);
  EXPECT_EQ(6, gReleased);  // and the leak check sees the template freed too
}

TEST_F(AppContextTest, WindowPropertyCarriesTheContext) {
  AppContext *c = Create();
  ASSERT_TRUE(c);
  HWND w = CreateWindowA("STATIC", "", 0, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
  ASSERT_TRUE(w);
  // A window without a context gives NULL or -1 from the getters and no failure.
  EXPECT_EQ(NULL, AppContextGet(w));
  EXPECT_EQ(-1, AppContextGetCurrentList(w));
  EXPECT_EQ(NULL, AppContextGetJobList(w, 0));
  ASSERT_EQ(1, AppContextAttach(w, c));
  EXPECT_EQ(c, AppContextGet(w));
  EXPECT_EQ(c->jobLists[2], AppContextGetJobList(w, 2));
  EXPECT_EQ(NULL, AppContextGetJobList(w, 3));   // out of range: none, never past the array
  EXPECT_EQ(NULL, AppContextGetListView(w, -1));
  // Any window handle will do, since the getter only has to hand back what is stored here.
  c->parts.statusBar = w;
  EXPECT_EQ(w, AppContextGetStatusBar(w));
  // Detaching leaves the context alive, so it is destroyed separately below. It comes first so
  // that the window never carries a pointer to a destroyed context.
  AppContextDetach(w);
  EXPECT_EQ(NULL, AppContextGet(w));
  DestroyWindow(w);
  AppContextDestroy(c);
}

// Spaces around numbers are accepted, numbers after the third are ignored, and values outside 0 to
// 255 are clamped: "300,-5,7" gives 255, 0, 7.
TEST(DesignColor, ParseRules) {
  struct Case {
    const char *text;
    int ok;
    COLORREF colour;
  } cases[] = {{"255,0,0", 1, RGB(255, 0, 0)}, {" 1 , 2 , 3 ", 1, RGB(1, 2, 3)}, {"1,2,3,9", 1, RGB(1, 2, 3)},
               {"1,2", 0, 7},                  {"", 0, 7},                        {"a,b,c", 0, 7},
               {"300,-5,7", 1, RGB(255, 0, 7)}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    // A value no successful case produces, so the failing cases show that the output is left
    // unchanged.
    COLORREF colour = 7;
    EXPECT_EQ(c.ok, DesignColorParse(c.text, &colour));
    EXPECT_EQ(c.colour, colour);
  }
}

}  // namespace
