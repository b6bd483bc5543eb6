// The host over its plug-ins: file types, which loader takes a path, the
// instance and handle roads, and rows read in every colour space.
#include "host_test_util.h"

namespace {

// Drives the host's reading interface from outside: type list, path check, create, open, row
// reads, setup and close. Most tests write their own small files into the working folder, through
// the savers or byte by byte, and then compare what the loaders return. A handle is created from a
// path, opened once, read in non-decreasing row order and closed, also after a failed open. The
// language test is different: it runs a helper program in a separate folder and examines the text
// it leaves.
bool EndsWith(const char *text, const char *tail) {
  size_t n = strlen(text), m = strlen(tail);
  return n >= m && _stricmp(text + n - m, tail) == 0;
}

TEST(HostTypes, EveryPluginAndTiff) {
  // With NULL the call only counts; the second call below fills the records and has to agree on
  // the number.
  int count = jPixorb_GetFtype(NULL);
  ASSERT_GE(count, 4);
  std::vector<FileTypeRecord> types((size_t)count + 1);
  ASSERT_EQ(count, jPixorb_GetFtype(types.data()));
  struct { const char *filter, *dll; } expected[] = {
      {"*.kxb", "Pixorb_Kxb.dll"}, {"*.png", "Pixorb_Png.dll"}, {"*.bmp", "Pixorb_Bmp.dll"},
      {"*.tif;*.tiff", "Pixorb.dll"},
  };
  for (const auto &e : expected) {
    SCOPED_TRACE(e.filter);
    int found = 0;
    for (int i = 0; i < count; ++i) {
      if (strcmp(types[i].FILTER, e.filter) == 0) {
        ++found;
        // Only the tail is compared, ignoring case, so the folder in front of the DLL name may
        // vary.
        EXPECT_TRUE(EndsWith(types[i].DLL, e.dll)) << types[i].DLL;
        EXPECT_NE(0, types[i].NAME[0]);
      }
    }
    // Exactly one match is wanted, so a type listed twice fails as well as a missing one.
    EXPECT_EQ(1, found);
  }
  // The extension is matched without regard to case; a name with no extension or with a bare dot
  // is refused.
  struct { const char *path; int expected; } paths[] = {
      {"a.kxb", 1}, {"a.PNG", 1}, {"a.bmp", 1}, {"a.tif", 1}, {"a.TIFF", 1},
      {"a.jpg", 0}, {"a", 0},     {"a.", 0},
  };
  for (const auto &p : paths) {
    SCOPED_TRACE(p.path);
    EXPECT_EQ(p.expected, jPixorb_IsPathAvailable(p.path));
  }
  EXPECT_EQ(0, jPixorb_IsPathAvailable(NULL));
}

// Files written through each saver come back in the loaders' colour
// spaces; a BMP with the CMYK mark gives IMGCS_CMYK.
TEST(HostRead, EveryColourSpace) {
  // Two pixels of four bytes fill the 8-byte row without padding. The resolution is in pixels per
  // metre: 11811 x 0.0254 is 300 dpi, the value checked below.
  std::vector<uint8_t> cmykBmp = MakeMemoryBmp(2, 1, 32, BMP_COMPRESSION_CMYK, 11811, {}, {{1, 2, 3, 4, 5, 6, 7, 8}});
  ASSERT_TRUE(WriteFileBytes(TestPath("host_cmyk.bmp"), cmykBmp));
  // Pixels go in as saveSpace and come back as readSpace, and where the two differ the channel
  // order turns round: BGR 1, 2, 3 reads as RGB 3, 2, 1. The 24-bit BMP row also shows its
  // padding, 6 bytes of pixels and two zeros. A saveSpace of 0 marks the file written above.
  struct Case {
    const char *file;
    int saveSpace;
    std::vector<uint8_t> pixels;   // two pixels; empty: the file exists
    int readSpace;
    std::vector<uint8_t> expected;
  } cases[] = {
      {"host_bilevel.kxb", IMGCS_BILEVEL, {0x80}, IMGCS_BILEVEL, {0x80}},
      {"host_gray.kxb", IMGCS_GRAY, {0, 9}, IMGCS_GRAY, {0, 9}},
      {"host_rgb.kxb", IMGCS_BGR, {1, 2, 3, 4, 5, 6}, IMGCS_RGB, {3, 2, 1, 6, 5, 4}},
      {"host_cmyk.kxb", IMGCS_CMYK, {1, 2, 3, 4, 5, 6, 7, 8}, IMGCS_CMYK, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"host_rgba.png", IMGCS_RGBA, {1, 2, 3, 4, 5, 6, 7, 8}, IMGCS_RGBA, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"host_bgr.bmp", IMGCS_RGB, {1, 2, 3, 4, 5, 6}, IMGCS_BGR, {3, 2, 1, 6, 5, 4, 0, 0}},
      {"host_bgra.bmp", IMGCS_BGRA, {1, 2, 3, 4, 5, 6, 7, 8}, IMGCS_BGRA, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"host_cmyk.bmp", 0, {}, IMGCS_CMYK, {1, 2, 3, 4, 5, 6, 7, 8}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    std::string path = TestPath(c.file);
    if (c.saveSpace) {
      ASSERT_TRUE(HostSave(path, 2, 1, c.saveSpace, 300, {c.pixels}));
    }
    HostImage image;
    ASSERT_TRUE(HostRead(path, &image));
    EXPECT_EQ(c.readSpace, image.colorSpace);
    EXPECT_EQ(2, image.width);
    EXPECT_EQ(1, image.height);
    EXPECT_EQ(c.expected, image.rows);
    if (c.saveSpace != IMGCS_RGBA) {
      EXPECT_EQ(300, image.xDpi);
    }
  }
}

// Rows in non-decreasing order: the same row twice, rows skipped, and the
// host's own buffer when the caller gives none.
TEST(HostRead, RowRequests) {
  std::vector<std::vector<uint8_t>> rows;
  // Each sample is different, row 4 being 40, 41, 42, so a wrong row or a swapped channel shows up
  // at once.
  for (int r = 0; r < 6; ++r) rows.push_back({(uint8_t)(10 * r), (uint8_t)(10 * r + 1), (uint8_t)(10 * r + 2)});
  for (const char *file : {"host_rows.png", "host_rows.kxb", "host_rows.bmp"}) {
    SCOPED_TRACE(file);
    std::string path = TestPath(file);
    ASSERT_TRUE(HostSave(path, 1, 6, IMGCS_RGB, 0, rows));
    PixorbImage *image = jPixorb_CreateInstance(path.c_str());
    ASSERT_TRUE(image);
    EXPECT_EQ(0, jPixorb_GetImageWidth(image));   // not open yet
    // Reading before the open is refused but does not spoil the handle, which opens normally on
    // the next line.
    EXPECT_EQ(NULL, jPixorb_ReadImage(image, 0, NULL));
    ASSERT_EQ(1, jPixorb_OpenImage(image));
    // A second open is refused, and the reads below show that the first one stays in force.
    EXPECT_EQ(0, jPixorb_OpenImage(image));
    bool bmp = strstr(file, ".bmp") != NULL;
    // The BMP loader returns blue first, the other two red first; this brings both to the order of
    // rows.
    auto pixel = [&](const void *p) {
      const uint8_t *b = (const uint8_t *)p;
      return bmp ? std::vector<uint8_t>{b[2], b[1], b[0]} : std::vector<uint8_t>(b, b + 3);
    };
    // One 24-bit pixel takes 3 bytes, and a BMP row pads that to 4, so this holds a row of any of
    // the three files.
    uint8_t buffer[4 * 1] = {};
    // On success the caller's own pointer comes back, which tells it apart from the host's buffer.
    EXPECT_EQ(buffer, jPixorb_ReadImage(image, 1, buffer));
    EXPECT_EQ(rows[1], pixel(buffer));
    const void *again = jPixorb_ReadImage(image, 1, NULL);
    ASSERT_TRUE(again);
    EXPECT_EQ(rows[1], pixel(again));
    // Jumps from row 1 to row 4, so the loader has to pass over rows 2 and 3 by itself.
    EXPECT_EQ(rows[4], pixel(jPixorb_ReadImage(image, 4, NULL)));
    EXPECT_EQ(rows[5], pixel(jPixorb_ReadImage(image, 5, buffer)));
    // Row 6 is one past the last of six rows; it and the negative row give NULL, and the handle
    // still closes with 1.
    EXPECT_EQ(NULL, jPixorb_ReadImage(image, 6, buffer));
    EXPECT_EQ(NULL, jPixorb_ReadImage(image, -1, buffer));
    EXPECT_EQ(1, jPixorb_Close(image));
  }
  EXPECT_EQ(NULL, jPixorb_ReadImage(NULL, 0, NULL));
  EXPECT_EQ(0, jPixorb_GetImageWidth(NULL));
  EXPECT_EQ(0, jPixorb_Close(NULL));
}

TEST(HostRead, FailuresAreClear) {
  ASSERT_TRUE(WriteFileBytes(TestPath("host_damaged.png"), {0x89, 'P', 'N', 'G', 1, 2, 3}));
  ASSERT_TRUE(WriteFileBytes(TestPath("host_damaged.bmp"), {'B', 'M', 0, 0}));
  ASSERT_TRUE(WriteFileBytes(TestPath("host_damaged.kxb"), {'I', 'I', 43, 0}));
  // The header is complete but places the directory at offset 200 in a file of 8 bytes.
  ASSERT_TRUE(WriteFileBytes(TestPath("host_damaged.tif"), {'I', 'I', 42, 0, 200, 0, 0, 0}));
  for (const char *file : {"host_damaged.png", "host_damaged.bmp", "host_damaged.kxb", "host_damaged.tif",
                           "host_missing.png"}) {
    SCOPED_TRACE(file);
    std::string path = TestPath(file);
    // The one-step open returns no handle on failure, so there is nothing to close.
    EXPECT_EQ(NULL, jPixorb_Open(path.c_str()));
    // Creating a handle depends on the path's type and not on the contents, so it works even for
    // the missing file; the failure appears at the open. The handle then answers 0 and NULL and
    // still has to be closed.
    PixorbImage *image = jPixorb_CreateInstance(path.c_str());
    ASSERT_TRUE(image);
    EXPECT_EQ(0, jPixorb_OpenImage(image));
    EXPECT_EQ(0, jPixorb_GetImageHeight(image));
    EXPECT_EQ(NULL, jPixorb_ReadImage(image, 0, NULL));
    EXPECT_EQ(1, jPixorb_Close(image));
  }
  // No loader takes this extension, so the refusal already comes at creation.
  EXPECT_EQ(NULL, jPixorb_CreateInstance("host.jpg"));
  EXPECT_EQ(NULL, jPixorb_CreateInstance(NULL));
  EXPECT_EQ(NULL, jPixorb_Open(NULL));
}

// Loaders without options accept them anyway; without a dialog the call
// answers 1.
TEST(HostRead, SetupWithoutOptions) {
  ASSERT_TRUE(HostSave(TestPath("host_setup.kxb"), 1, 1, IMGCS_GRAY, 0, {{0}}));
  PixorbImage *image = jPixorb_CreateInstance(TestPath("host_setup.kxb").c_str());
  ASSERT_TRUE(image);
  HREGS store = jRegsOpen("@host_setup_test");
  ASSERT_TRUE(store);
  EXPECT_NE(0, jPixorb_Setup(image, store));
  EXPECT_EQ(0, jPixorb_Setup(image, NULL));
  EXPECT_EQ(0, jPixorb_Setup(NULL, store));
  // The store is closed before the image is opened, so the open must succeed without it.
  jRegsClose(store);
  EXPECT_EQ(1, jPixorb_OpenImage(image));
  jPixorb_Close(image);
  // The path alone selects the loader here; an extension without a loader, or no path, answers 0.
  EXPECT_EQ(1, jPixorb_SetupDlg(NULL, "a.kxb"));
  EXPECT_EQ(1, jPixorb_SetupDlg(NULL, "a.tif"));
  EXPECT_EQ(0, jPixorb_SetupDlg(NULL, "a.jpg"));
  EXPECT_EQ(0, jPixorb_SetupDlg(NULL, NULL));
}

}  // namespace

namespace {

// Every byte of a small file of each kind damaged in turn: each open either
// fails or gives rows, and nothing reads outside the file.
TEST(HostRead, EveryByteDamaged) {
  std::vector<std::vector<uint8_t>> rows(3, std::vector<uint8_t>{10, 20, 30, 40, 50, 60});
  ASSERT_TRUE(HostSave(TestPath("host_fuzz.kxb"), 2, 3, IMGCS_RGB, 300, rows));
  ASSERT_TRUE(HostSave(TestPath("host_fuzz.png"), 2, 3, IMGCS_RGB, 300, rows));
  // At 4 bits each byte holds two palette indexes, 0x10 being 1 then 0. With only two colours in
  // the palette, damaging a pixel byte gives indexes beyond it: 0x10 ^ 0xff is 0xef, indexes 14
  // and 15.
  std::vector<uint8_t> indexed = MakeMemoryBmp(2, 3, 4, 0, 11811, {0x102030, 0x405060}, {{0x10}, {0x01}, {0x11}});
  ASSERT_TRUE(WriteFileBytes(TestPath("host_fuzz.bmp"), indexed));
  // The host reads TIFF but has no saver for it, so this sample comes from the data folder.
  std::vector<uint8_t> tif = ReadFileBytes(HostData("gray_strips.tif"));
  ASSERT_FALSE(tif.empty());
  ASSERT_TRUE(WriteFileBytes(TestPath("host_fuzz.tif"), tif));
  for (const char *file : {"host_fuzz.kxb", "host_fuzz.png", "host_fuzz.bmp", "host_fuzz.tif"}) {
    SCOPED_TRACE(file);
    const std::string good = TestPath(file);
    const std::vector<uint8_t> bytes = ReadFileBytes(good);
    std::string bad = TestPath((std::string("damaged_") + file).c_str());
    int opened = 0;
    for (size_t at = 0; at < bytes.size(); ++at) {
      // The first mask turns over all bits, the second only the top one: a byte of 3 becomes 252,
      // then 131, so both large and moderate changes are tried.
      for (uint8_t flip : {0xff, 0x80}) {
        std::vector<uint8_t> damaged = bytes;
        damaged[at] ^= flip;
        ASSERT_TRUE(WriteFileBytes(bad, damaged));
        PixorbImage *image = jPixorb_Open(bad.c_str());
        // Refusing a damaged file is a valid outcome; only files that open are examined further.
        if (!image) continue;
        ++opened;
        int width = jPixorb_GetImageWidth(image), height = jPixorb_GetImageHeight(image);
        int length = jPixorb_GetImageLength(image);
        EXPECT_GT(width, 0);
        // A row must at least hold its pixels, 2 x 24 / 8 = 6 bytes for an undamaged RGB file. The
        // division rounds down, so a partly used last byte is not demanded.
        EXPECT_GE(length, width * ColorSpaceBits(jPixorb_GetColorSpace(image)) / 8);
        if (!strstr(file, ".png")) {   // raw rows: all of them lie in the file
          // Multiplied in 64 bits, since a damaged height could overflow an int and slip under the
          // limit.
          EXPECT_LE((int64_t)length * height, (int64_t)damaged.size()) << "byte " << at;
        }
        std::vector<uint8_t> row((size_t)length);
        // The results are ignored because a damaged row may fail; the point is that each call
        // returns.
        for (int r = 0; r < height; ++r) jPixorb_ReadImage(image, r, row.data());
        jPixorb_Close(image);
      }
    }
    // Without this the test would also pass if every damaged file were refused and no row ever
    // read.
    EXPECT_GT(opened, 0);
  }
}

}  // namespace

namespace {

// The type names in the language of Base.oem: the host and its plug-ins run
// from a folder of their own with that file beside Base.
std::string TypesUnderLanguage(const char *language) {
  // A separate process is needed because the language is taken from the Base.oem beside Base, and
  // this test program runs with its own copy of the DLLs.
  std::string folder = std::string("host_lang_") + language;
  // The result is not checked, since the folder may remain from an earlier run; if it is really
  // absent, the first copy fails and says so.
  CreateDirectoryA(folder.c_str(), NULL);
  for (const char *file : {"Base.dll", "Tintra.dll", "Pixorb.dll", "Pixorb_Kxb.dll", "Pixorb_Bmp.dll",
                           "Pixorb_Png.dll", "pixorb_list_types.exe"}) {
    // Errors are returned as text in place of the type list, so the searches in the test fail and
    // print the reason. FALSE lets a copy from an earlier run be overwritten.
    if (!CopyFileA(file, (folder + "\\" + file).c_str(), FALSE)) return std::string("copy failed: ") + file;
  }
  // The file is two lines with CR LF ends, the mark ED and then the language name.
  std::vector<uint8_t> oem = {'E', 'D', '\r', '\n'};
  oem.insert(oem.end(), language, language + strlen(language));
  oem.push_back('\r');
  oem.push_back('\n');
  WriteFileBytes(folder + "\\Base.oem", oem);
  std::string command = "\"" + folder + "\\pixorb_list_types.exe\" \"" + folder + "\\types.txt\"";
  STARTUPINFOA startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  // CreateProcessA takes a writable command line, hence the address of the string's first
  // character instead of c_str().
  if (!CreateProcessA(NULL, &command[0], NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process))
    return "not started";
  WaitForSingleObject(process.hProcess, 60000);
  // Closing the two handles only releases them; it does not end the process.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  std::vector<uint8_t> text = ReadFileBytes(folder + "\\types.txt");
  return std::string(text.begin(), text.end());
}

TEST(HostTypes, NamesFollowTheLanguage) {
  struct { const char *language; const char *kxb, *png, *bmp; } cases[] = {
      {"japanese", "KXBﾌｧｲﾙ|*.kxb\n", "PNGﾌｧｲﾙ|*.png\n", "BMPﾋﾞｯﾄﾏｯﾌﾟ|*.bmp\n"},
      {"english", "KXB|*.kxb\n", "PNG|*.png\n", "BMP|*.bmp\n"},
      // English is the plug-ins' only language besides Japanese.
      {"chinese", "KXB|*.kxb\n", "PNG|*.png\n", "BMP|*.bmp\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.language);
    std::string types = TypesUnderLanguage(c.language);
    // Searched for and not compared whole, because the list also holds other types, such as the
    // host's own TIFF.
    EXPECT_NE(std::string::npos, types.find(c.kxb)) << types;
    EXPECT_NE(std::string::npos, types.find(c.png)) << types;
    EXPECT_NE(std::string::npos, types.find(c.bmp)) << types;
  }
}

}  // namespace
