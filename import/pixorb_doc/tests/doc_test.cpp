// The document loader: Word and Excel files written by LibreOffice become
// images through Papyrate and the PostScript loader; options reach the
// PostScript loader; the temporary EPS goes with the instance; the
// converter is started from the plug-in's own folder only.
#include "plugin_test_util.h"
#include "gs_test_util.h"
#include "base.h"
#include "dialog_driver.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// The tests drive the plug-in through its exported functions, in one of two settings. The
// fixture's doc is the plug-in in the program's folder with the real converter; IsolatedDocPlugin
// is a copy in the test's private folder, with a scripted converter or none. Temporary files lie
// in the temp folder beside the DLL in use, so each count must be given the matching folder. The
// scripted converter takes its orders from environment variables it inherits, which have to be set
// before an instance is created and cleared afterwards, since they belong to the whole test
// process.
typedef int (*SetupFunc)(ImageInstanceHeader *, void *);

// The Unix shell looks the program up on its path and exits with 0 only if it is there. A private
// folder that could not be made also counts as not having it, so the caller skips.
bool HaveLibreOffice() {
  PrivateFolder folder;
  UnixRunOptions options;
  options.folder = folder.Path();
  return folder.Ok() && UnixRun({"sh", "-c", "command -v soffice"}, options) == 0;
}

// The EPS files left in the plug-in's temporary folder.
int TemporaryEpsFiles(const std::string &pluginFolder) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((pluginFolder + "\\temp\\tmp*.eps").c_str(), &found);
  // A temp folder that does not exist yet ends here too and counts as no files; the plug-in makes
  // the folder at its first conversion.
  if (search == INVALID_HANDLE_VALUE) return 0;
  int count = 0;
  // FindFirstFileA has already delivered one file, so counting comes before asking for the next.
  do ++count;
  while (FindNextFileA(search, &found));
  FindClose(search);
  return count;
}

class DocTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(doc.module != NULL);
    ASSERT_TRUE(folder.Ok());
  }
  std::string Write(const char *name, const std::string &text) { return WriteTestFile(folder, name, text); }
  // A document LibreOffice writes from a text or CSV file.
  std::string Office(const char *source, const std::string &text, const char *filter, const char *made) {
    std::string input = Write(source, text);
    std::string unixFolder, unixInput;
    EXPECT_TRUE(UnixPathOf(folder.Path().c_str(), &unixFolder) && UnixPathOf(input.c_str(), &unixInput));
    UnixRunOptions options;
    options.folder = folder.Path();
    // Home and profile both point into the test's folder. With a shared profile, an office program
    // already running could take over the request, and the account's own settings would be
    // touched.
    options.env = {"HOME=" + unixFolder};
    options.timeLimitSeconds = 120;
    EXPECT_EQ(UnixRun({"soffice", "-env:UserInstallation=file://" + unixFolder + "/profile", "--headless",
                       "--convert-to", filter, "--outdir", unixFolder, unixInput},
                      options),
              0);
    // LibreOffice names the result itself from the source name and the extension in the filter:
    // letter.txt with "doc:MS Word 97" gives letter.doc. The name in made has to agree with that.
    return folder.File(made);
  }

  PluginLib doc{"Pixorb_Doc.dll"};
  PrivateFolder folder;
};

TEST_F(DocTest, TypesAndPaths) {
  std::vector<std::string> filters;
  // The plug-in takes a plain function pointer, so the lambda below cannot capture anything; a
  // static pointer is the way to reach the local vector.
  static std::vector<std::string> *collect;
  collect = &filters;
  EXPECT_EQ(doc.ldEnumFtype([](const FileTypeRecord *r) {
    collect->push_back(r->FILTER);
    return 1;
  }),
            2);
  EXPECT_EQ(filters, (std::vector<std::string>{"*.doc", "*.xls"}));
  // Extensions match without regard to case, and as a whole: a.docx must not pass for a .doc file.
  EXPECT_EQ(doc.ldIsPathAvailable("a.DOC"), 1);
  EXPECT_EQ(doc.ldIsPathAvailable("a.docx"), 0);
  EXPECT_TRUE(doc.ldCreateInstance("a.pdf") == NULL);
  EXPECT_EQ(doc.ldClose(NULL), 0);
}

TEST_F(DocTest, WordAndExcelDocumentsBecomeImages) {
  if (!UnixIsWine()) GTEST_SKIP() << "the converter runs LibreOffice under Wine";
  if (!HaveLibreOffice()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
  struct Case {
    const char *name;
    std::string path;
  } cases[] = {
      {"word", Office("letter.txt", "Quarterly print report\nSecond line of text\n", "doc:MS Word 97", "letter.doc")},
      {"excel", Office("sheet.csv", "Item,Count\nPaper,120\nInk,7\n", "xls:MS Excel 97", "sheet.xls")},
  };
  SetupFunc setup = reinterpret_cast<SetupFunc>(reinterpret_cast<void *>(GetProcAddress(doc.module, "jImgLD_Setup")));
  HREGS store = jRegsOpen(folder.File("options.rgs").c_str());
  ASSERT_TRUE(store && jRegsOpenDirectory(store, "\\PIXORB_DOC"));
  // The two values differ from each other and from the default of 180, so swapped axes or ignored
  // options would show in the header.
  ASSERT_TRUE(jRegsSetKey(store, "DPI_X", "50") && jRegsSetKey(store, "DPI_Y", "40"));
  std::string pluginFolder = ProgramFolder();
  // The program's folder is shared with other runs, which may have left files there. The checks
  // compare with this count instead of with zero.
  int before = TemporaryEpsFiles(pluginFolder);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ImageInstanceHeader *h = doc.ldCreateInstance(c.path.c_str());
    ASSERT_TRUE(h != NULL);
    EXPECT_EQ(TemporaryEpsFiles(pluginFolder), before + 1);
    // The options have to arrive between creation and opening, because the page's size is checked
    // after the open and depends on them.
    EXPECT_EQ(setup(h, store), 1);
    ASSERT_EQ(doc.ldOpenImage(h), 1);
    EXPECT_EQ(h->xResolution, 50);
    EXPECT_EQ(h->yResolution, 40);
    // A page of A4 or Letter at 50 x 40 dpi.
    EXPECT_NEAR(h->width, 8.4 * 50, 15);
    // A4 is about 468 rows high at 40 dpi and Letter 440; both lie within 452 plus or minus 25.
    // The width works alike: about 413 and 425 pixels against 420 plus or minus 15.
    EXPECT_NEAR(h->height, 11.3 * 40, 25);
    std::vector<uint8_t> rows = doc.ReadAll(h);
    ASSERT_EQ(rows.size(), (size_t)h->bytesPerRow * h->height);
    size_t dark = 0;
    for (uint8_t v : rows) dark += v < 128;
    // A page that came out blank would have the right size and row count as well; only dark bytes
    // prove that something was drawn.
    EXPECT_GT(dark, 10u);   // the text is there
    EXPECT_EQ(doc.ldClose(h), 1);
    EXPECT_EQ(TemporaryEpsFiles(pluginFolder), before);
  }
  jRegsClose(store);
}

// The plug-ins copied into a folder of the test, with the test's converter
// as its Papyrate.exe (or none).
class IsolatedDocPlugin {
 public:
  IsolatedDocPlugin(const PrivateFolder &folder, bool withConverter) {
    std::string exe = ProgramFolder();
    // Both libraries are needed, since the document plug-in loads the PostScript loader from its
    // own folder.
    for (const char *name : {"Pixorb_Doc.dll", "Pixorb_Eps.dll"}) {
      EXPECT_TRUE(CopyFileA((exe + "\\" + name).c_str(), folder.File(name).c_str(), FALSE));
    }
    if (withConverter) {
      EXPECT_TRUE(CopyFileA((exe + "\\doc_fake_converter.exe").c_str(), folder.File("Papyrate.exe").c_str(), FALSE));
    }
    // Loaded by full path, the copy is a module apart from the fixture's doc and has its own
    // globals. It therefore looks for Papyrate.exe in the test's folder and starts with the
    // converter not yet prepared.
    module_ = LoadLibraryExA(folder.File("Pixorb_Doc.dll").c_str(), NULL, LOAD_WITH_ALTERED_SEARCH_PATH);
    EXPECT_TRUE(module_ != NULL);
  }
  ~IsolatedDocPlugin() {
    // Functions from Export and open instances end with this object. As a local of the test it
    // goes before the fixture's folder, so the DLL is no longer in use when the folder is removed.
    if (module_) FreeLibrary(module_);
  }
  template <class F>
  F Export(const char *name) {
    return reinterpret_cast<F>(reinterpret_cast<void *>(GetProcAddress(module_, name)));
  }

 private:
  HMODULE module_ = NULL;
};

TEST_F(DocTest, ConverterThatHangsIsEndedAndOneThatWritesNothingFailsAtOpen) {
  IsolatedDocPlugin plugin(folder, true);
  ImgCreateInstanceFunc create = plugin.Export<ImgCreateInstanceFunc>("jImgLD_CreateInstance");
  ImgOpenImageFunc open = plugin.Export<ImgOpenImageFunc>("jImgLD_OpenImage");
  ImgCloseFunc close = plugin.Export<ImgCloseFunc>("jImgLD_Close");
  std::string document = Write("letter.doc", "any bytes");
  SetEnvironmentVariableA("DOC_FAKE_CONVERTER", "nothing");
  ImageInstanceHeader *h = create(document.c_str());
  // The plug-in only asks whether the converter ended in time, not whether it wrote a file. The
  // missing EPS is therefore noticed at the open, and close still has to succeed after that.
  ASSERT_TRUE(h != NULL);
  EXPECT_EQ(open(h), 0);
  EXPECT_EQ(close(h), 1);
  SetEnvironmentVariableA("DOC_FAKE_CONVERTER", "hang");
  EXPECT_TRUE(create(document.c_str()) == NULL);   // after 30 seconds
  // The hanging converter had already begun its EPS and held it open. No file left means that the
  // process was really ended and its partial output deleted.
  EXPECT_EQ(TemporaryEpsFiles(folder.Path()), 0);
  SetEnvironmentVariableA("DOC_FAKE_CONVERTER", NULL);
}

// Conversions started at once from several threads run one after the
// other, each with its own time and its own EPS; the converter is prepared
// once, before the first.
TEST_F(DocTest, ConversionsTakeTurnsAfterOnePreparation) {
  IsolatedDocPlugin plugin(folder, true);
  ImgCreateInstanceFunc create = plugin.Export<ImgCreateInstanceFunc>("jImgLD_CreateInstance");
  ImgCloseFunc close = plugin.Export<ImgCloseFunc>("jImgLD_Close");
  std::string log = folder.File("converter.log");
  // Half a second of work per run makes overlapping conversions visible: the log would then show
  // two starts in a row.
  SetEnvironmentVariableA("DOC_FAKE_CONVERTER", "slow");
  SetEnvironmentVariableA("DOC_FAKE_LOG", log.c_str());
  const int kThreads = 3;
  std::vector<std::string> documents;
  for (int i = 0; i < kThreads; ++i) documents.push_back(Write(("letter" + std::to_string(i) + ".doc").c_str(), "x"));
  std::vector<ImageInstanceHeader *> made(kThreads, NULL);
  std::vector<std::thread> threads;
  // Each thread writes only its own element of a vector sized beforehand, so no lock is needed.
  // The index is captured by value because the loop goes on changing it.
  for (int i = 0; i < kThreads; ++i) threads.emplace_back([&, i] { made[i] = create(documents[i].c_str()); });
  for (std::thread &t : threads) t.join();
  SetEnvironmentVariableA("DOC_FAKE_CONVERTER", NULL);
  SetEnvironmentVariableA("DOC_FAKE_LOG", NULL);
  // For three threads this is "prepare" followed by three pairs of "start" and "end", whichever
  // thread gets its turn first.
  std::string expected = "prepare\n";
  for (int i = 0; i < kThreads; ++i) expected += "start\nend\n";
  EXPECT_EQ(ReadWholeFile(log), expected);
  for (ImageInstanceHeader *h : made) {
    ASSERT_TRUE(h != NULL);
    for (ImageInstanceHeader *other : made) {
      if (other != h) {
        EXPECT_STRNE(h->path, other->path);
      }
    }
  }
  // The EPS belongs to its instance until close, so all of them exist together here and none may
  // remain after the loop below.
  EXPECT_EQ(TemporaryEpsFiles(folder.Path()), kThreads);
  for (ImageInstanceHeader *h : made) EXPECT_EQ(close(h), 1);
  EXPECT_EQ(TemporaryEpsFiles(folder.Path()), 0);
}

TEST_F(DocTest, ConverterIsStartedFromThePluginFolderOnly) {
  // The plug-ins in a folder of their own without Papyrate.exe: the one in
  // the program's folder (found by a bare name) must not run.
  IsolatedDocPlugin plugin(folder, false);
  ImgCreateInstanceFunc create = plugin.Export<ImgCreateInstanceFunc>("jImgLD_CreateInstance");
  std::string document = Write("letter.doc", "not really a document");
  EXPECT_TRUE(create(document.c_str()) == NULL);
  EXPECT_EQ(TemporaryEpsFiles(folder.Path()), 0);
}

// The converter is started directly because the plug-in does not look at its exit code. The codes
// 2 and 5 are part of what is checked here, as is that a missing document leaves no output file.
TEST_F(DocTest, ConverterFailsCleanly) {
  if (!UnixIsWine()) GTEST_SKIP() << "the converter runs under Wine";
  std::string exe = ProgramFolder() + "\\Papyrate.exe";
  struct Case {
    const char *name;
    std::string arguments;
    DWORD expected;
  } cases[] = {
      {"no arguments", "", 2},
      {"missing document", "\"" + folder.File("none.doc") + "\" \"" + folder.File("out.eps") + "\"", 5},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string commandLine = "\"" + exe + "\" " + c.arguments;
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    ASSERT_TRUE(CreateProcessA(exe.c_str(), &commandLine[0], NULL, NULL, FALSE, CREATE_NO_WINDOW, NULL, NULL,
                               &startup, &process));
    // The wait must succeed first: the exit code of a process still running would only say that it
    // is active.
    ASSERT_EQ(WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    EXPECT_EQ(code, c.expected);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
  }
  EXPECT_EQ(GetFileAttributesA(folder.File("out.eps").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(DocTest, OptionDialogClampsAndSavesTheDefaults) {
  ImgSetupDlgFunc setupDlg =
      reinterpret_cast<ImgSetupDlgFunc>(reinterpret_cast<void *>(GetProcAddress(doc.module, "jImgLD_SetupDlg")));
  ASSERT_TRUE(setupDlg != NULL);
  std::string settings = ProgramFolder() + "\\Pixorb_Doc.rgs";
  std::vector<uint8_t> saved = ReadFileBytes(settings);
  // Kept apart from the bytes, since an empty vector could mean an empty file or none at all. The
  // end of the test needs to know whether to write the file back or delete it.
  bool hadFile = GetFileAttributesA(settings.c_str()) != INVALID_FILE_ATTRIBUTES;
  DeleteFileA(settings.c_str());
  std::string shownX, shownY, initial;
  // Setting text from outside moves no focus, so the notification that makes the dialog limit the
  // value is sent by hand. The result is the text the field shows afterwards.
  auto type = [](HWND d, int id, const char *text) {
    SetDlgItemTextA(d, id, text);
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), (LPARAM)GetDlgItem(d, id));
    return dialog_driver::Text(GetDlgItem(d, id));
  };
  // setupDlg blocks in its modal loop, so the first function does the typing and pressing while
  // the second keeps the dialog open. With the settings file deleted the field must start at 180;
  // 10 is raised to 16, yet cancelling must not create the file.
  EXPECT_EQ(dialog_driver::Run([&](HWND d) { initial = dialog_driver::Text(GetDlgItem(d, 1005)),
                                             shownX = type(d, 1005, "10"), dialog_driver::Press(d, IDCANCEL); },
                               [&] { return setupDlg(NULL, 0); }),
            0);
  EXPECT_EQ(initial, "180");
  EXPECT_EQ(shownX, "16");
  EXPECT_EQ(GetFileAttributesA(settings.c_str()), INVALID_FILE_ATTRIBUTES);
  // The horizontal value is set without the focus notification on purpose, so 300 reaches the
  // store only if OK reads the field itself.
  EXPECT_EQ(dialog_driver::Run([&](HWND d) { shownY = type(d, 1007, "9000"), SetDlgItemTextA(d, 1005, "300"),
                                             CheckDlgButton(d, 1029, BST_UNCHECKED), dialog_driver::Press(d, IDOK); },
                               [&] { return setupDlg(NULL, 0); }),
            1);
  EXPECT_EQ(shownY, "4000");
  HREGS store = jRegsOpen(settings.c_str());
  ASSERT_TRUE(store && jRegsOpenDirectory(store, "\\PIXORB_DOC"));
  // The four keys without a control are written too, with their built-in values.
  const char *expected[][2] = {{"DPI_X", "300"}, {"DPI_Y", "4000"}, {"COLORSPACE", "0"}, {"COLORMODE", "1"},
                               {"CIECOLOR", "0"}, {"ANTIALIAS", "0"},   {"PSTOEPS", "1"}};
  for (const auto &key : expected) {
    SCOPED_TRACE(key[0]);
    char value[REGS_VALUE_BUFFER] = "";
    EXPECT_TRUE(jRegsGetKey(store, key[0], value));
    EXPECT_STREQ(value, key[1]);
  }
  char folder[REGS_VALUE_BUFFER];
  // This name is not among the plug-in's keys, so saving must not bring it into the store.
  EXPECT_FALSE(jRegsGetKey(store, "FOLDER_GSDLL", folder));
  jRegsClose(store);
  if (hadFile) WriteFileBytes(settings, saved);
  else DeleteFileA(settings.c_str());
}

}  // namespace
