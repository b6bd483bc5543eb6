// Writing PNG files: every colour space through the row saver, the saver's
// options (its settings file, a caller's store, the dialog) and whole
// MemoryBmps.
#include "png_test_util.h"

#include "png_dialog_rc.h"

namespace {

// Saves small pictures through the plug-in and reads them back with its own loader, so most checks
// compare decoded pixels rather than file bytes. A row saver is created, given its size and colour
// space, optionally set up from a store, opened, fed rows in ascending order and closed, which
// completes the file. Options come from the settings file beside the plug-in, and a store can
// override them. The tests write to one output path, so a result must be read before the next
// save.
class PngSave : public PngTest {
 protected:
  std::string path = TestPath("png_save.png");

  std::vector<uint8_t> ReadBack(int *colorSpace) {
    ImageInstanceHeader *h = lib.Open(path.c_str());
    // colorSpace is left untouched here, so callers start it at 0; the empty result then fails
    // their pixel comparison.
    if (!h) return {};
    *colorSpace = h->colorSpace;
    std::vector<uint8_t> data = lib.ReadAll(h);
    lib.ldClose(h);
    return data;
  }
};

// The zlib level class of the first IDAT chunk: 0 for levels 0 and 1, 3 for 9.
int ZlibLevelClass(const std::vector<uint8_t> &png) {
  // Starts after the 8-byte signature. The bound keeps byte i + 9 inside the buffer even when the
  // file is cut short.
  for (size_t i = 8; i + 10 < png.size();) {
    uint32_t n = (uint32_t)png[i] << 24 | png[i + 1] << 16 | png[i + 2] << 8 | png[i + 3];
    // Chunk data starts at i + 8 with the two-byte zlib header; the top two bits of its second
    // byte hold the level class. 0x01 gives 0 and 0xDA gives 3.
    if (memcmp(&png[i + 4], "IDAT", 4) == 0) return png[i + 9] >> 6;
    // Length, type and checksum add 12 bytes to the data: from 8, a 13-byte IHDR leads to 33.
    i += 12 + n;
  }
  return -1;
}

TEST_F(PngSave, ColourSpacesRoundTrip) {
  uint8_t rgb[3];
  // The expected colour comes from the shared conversion, so the test holds whatever RGB value
  // that gives for full cyan.
  PluginCmykToRgb(255, 0, 0, 0, rgb);
  struct Case {
    int colorSpace;
    // Bilevel and gray count ink: in 0x80 the left pixel is the top bit, set, and reads back
    // black. In the BGRA case, with alpha 200, 150 becomes 191, 100 becomes 127 and 50 becomes 63,
    // all rounded down, in RGB order.
    std::vector<uint8_t> pixels;   // two pixels
    int readSpace;
    std::vector<uint8_t> expected;
  } cases[] = {
      {IMGCS_BILEVEL, {0x80}, IMGCS_RGB, {0, 0, 0, 255, 255, 255}},
      {IMGCS_GRAY, {0, 255}, IMGCS_RGB, {255, 255, 255, 0, 0, 0}},
      {IMGCS_RGB, {1, 2, 3, 4, 5, 6}, IMGCS_RGB, {1, 2, 3, 4, 5, 6}},
      {IMGCS_RGBA, {1, 2, 3, 4, 5, 6, 7, 8}, IMGCS_RGBA, {1, 2, 3, 4, 5, 6, 7, 8}},
      {IMGCS_BGR, {1, 2, 3, 4, 5, 6}, IMGCS_RGB, {3, 2, 1, 6, 5, 4}},
      // Premultiplied: colour x 255 / A; a transparent pixel is white.
      {IMGCS_BGRA, {9, 9, 9, 0, 50, 100, 150, 200}, IMGCS_RGBA, {255, 255, 255, 0, 191, 127, 63, 200}},
      {IMGCS_CMYK, {0, 0, 0, 0, 255, 0, 0, 0}, IMGCS_RGB, {255, 255, 255, rgb[0], rgb[1], rgb[2]}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.colorSpace);
    ASSERT_TRUE(lib.Save(path.c_str(), 2, 1, c.colorSpace, 300, {c.pixels}));
    int colorSpace = 0;
    EXPECT_EQ(c.expected, ReadBack(&colorSpace));
    EXPECT_EQ(c.readSpace, colorSpace);
  }
}

TEST_F(PngSave, RowOrderAndWhiteRows) {
  ImageInstanceHeader *s = lib.NewSaver(path.c_str(), 1, 6, IMGCS_GRAY);
  ASSERT_TRUE(s);
  ASSERT_EQ(1, lib.svOpenImage(s));
  EXPECT_EQ(1, s->bytesPerRow);
  uint8_t ink = 255;
  EXPECT_EQ(1, lib.svWriteImageBits(s, 0, &ink));
  // Jumping from row 0 to row 3 makes the saver fill rows 1 and 2 with white, so row 2 can no
  // longer be written below.
  EXPECT_EQ(1, lib.svWriteImageBits(s, 3, &ink));
  EXPECT_EQ(0, lib.svWriteImageBits(s, 2, &ink));
  // Rows run from 0 to 5, so the height itself is out of range.
  EXPECT_EQ(0, lib.svWriteImageBits(s, 6, &ink));
  // A row without bits is written white, and closing fills the remaining row 5 likewise.
  EXPECT_EQ(1, lib.svWriteImageBits(s, 4, nullptr));
  EXPECT_EQ(1, lib.svClose(s));
  int colorSpace = 0;
  std::vector<uint8_t> data = ReadBack(&colorSpace);
  ASSERT_EQ(18u, data.size());
  const uint8_t expected[] = {0, 255, 255, 0, 255, 255};
  for (int r = 0; r < 6; ++r) {
    SCOPED_TRACE(r);
    // The three channels of a gray pixel are equal, so the first stands for the row.
    EXPECT_EQ(expected[r], data[r * 3]);
  }

  struct { int width, height, colorSpace; } refused[] = {{0, 1, IMGCS_RGB}, {1, 0, IMGCS_RGB}, {1, 1, 7}};
  for (const auto &c : refused) {
    s = lib.NewSaver(path.c_str(), c.width, c.height, c.colorSpace);
    ASSERT_TRUE(s);
    EXPECT_EQ(0, lib.svOpenImage(s));
    // Closing succeeds although opening was refused, because no started file was left unfinished.
    EXPECT_EQ(1, lib.svClose(s));
  }
  // A missing folder does not prevent creation; it shows when the file is opened.
  s = lib.svCreateInstance(TestPath("no_such_folder\\x.png").c_str());
  ASSERT_TRUE(s);
  s->width = s->height = 1;
  s->colorSpace = IMGCS_RGB;
  EXPECT_EQ(0, lib.svOpenImage(s));
  EXPECT_EQ(1, lib.svClose(s));
}

// COMP_MODE picks the zlib level: from the plug-in's file at creation,
// then from a caller's store through Setup.
TEST_F(PngSave, CompressionOptions) {
  // 12,288 bytes of one value: stored uncompressed the file must exceed that, compressed it
  // shrinks to a fraction.
  std::vector<std::vector<uint8_t>> rows(64, std::vector<uint8_t>(64 * 3, 0x33));
  auto saveWith = [&](HREGS store) {
    ImageInstanceHeader *s = lib.svCreateInstance(path.c_str());
    EXPECT_TRUE(s);
    // The ASSERT macros need a void function, so the lambda returns an empty file by hand.
    if (!s) return std::vector<uint8_t>();
    if (store) {
      // Setup comes before opening so that the store's options apply to this file.
      EXPECT_EQ(1, lib.svSetup(s, store));
    }
    s->width = s->height = 64;
    s->colorSpace = IMGCS_RGB;
    EXPECT_EQ(1, lib.svOpenImage(s));
    for (int r = 0; r < 64; ++r) lib.svWriteImageBits(s, r, rows[r].data());
    EXPECT_EQ(1, lib.svClose(s));
    return ReadFileBytes(path);
  };
  // SetUp deleted the settings file, so this shows the defaults.
  std::vector<uint8_t> none = saveWith(nullptr);
  EXPECT_EQ(0, ZlibLevelClass(none));
  EXPECT_GT(none.size(), 64u * 64 * 3);

  WriteSettings(2, 1);
  std::vector<uint8_t> small = saveWith(nullptr);
  EXPECT_EQ(3, ZlibLevelClass(small));
  EXPECT_LT(small.size(), 1000u);

  HREGS store = jRegsOpen("@png_options_test");
  ASSERT_TRUE(store);
  jRegsOpenDirectory(store, "\\IMGSAVER_PNG");
  // The settings file still says mode 2, so class 0 below proves that the store wins.
  jRegsSetKey(store, "COMP_MODE", "0");
  std::vector<uint8_t> fromStore = saveWith(store);
  EXPECT_EQ(0, ZlibLevelClass(fromStore));
  EXPECT_EQ(none.size(), fromStore.size());
  jRegsClose(store);

  // A store without the section leaves the file's options.
  store = jRegsOpen("@png_options_empty");
  ASSERT_TRUE(store);
  EXPECT_EQ(3, ZlibLevelClass(saveWith(store)));
  jRegsClose(store);
  EXPECT_EQ(0, lib.svSetup(nullptr, store));
}

TEST_F(PngSave, SavesMemoryBmps) {
  auto save = reinterpret_cast<ImgSaveImageStoreFunc>(lib.svSaveImage);
  ASSERT_TRUE(save);
  uint8_t cyan[3];
  PluginCmykToRgb(255, 0, 0, 0, cyan);
  HREGS straight = jRegsOpen("@png_alpha_test");
  ASSERT_TRUE(straight);
  jRegsOpenDirectory(straight, "\\IMGSAVER_PNG");
  // Makes the saver take 32-bit colours as straight: 50, 100, 150 with alpha 200 reads back as
  // 150, 100, 50 instead of 191, 127, 63.
  jRegsSetKey(straight, "PNG_ALPHA", "1");
  struct Case {
    const char *what;
    int bits;
    uint32_t compression;
    std::vector<uint32_t> palette;
    // The leftmost pixel is in the highest bits: 0x40 at 1 bit gives indexes 0 and 1, and 0x10 at
    // 4 bits gives 1 and 0.
    std::vector<std::vector<uint8_t>> rows;   // from the top, 2 pixels
    HREGS store;
    int readSpace;
    std::vector<uint8_t> expected;
  } cases[] = {
      {"1 bit", 1, 0, {0x102030, 0xffffff}, {{0x40}, {0x80}}, NULL, IMGCS_RGB,
       {0x10, 0x20, 0x30, 255, 255, 255, 255, 255, 255, 0x10, 0x20, 0x30}},
      {"4 bit", 4, 0, {0x000000, 0x0000ff}, {{0x10}, {0x01}}, NULL, IMGCS_RGB,
       {0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 255}},
      {"8 bit", 8, 0, {0x000000, 0x00ff00}, {{1, 0}, {0, 1}}, NULL, IMGCS_RGB,
       {0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 255, 0}},
      {"24 bit", 24, 0, {}, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}, NULL, IMGCS_RGB,
       {3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10}},
      {"32 bit premultiplied", 32, 0, {}, {{0, 0, 0, 0, 50, 100, 150, 200}, {1, 2, 3, 255, 4, 5, 6, 255}},
       NULL, IMGCS_RGBA, {255, 255, 255, 0, 191, 127, 63, 200, 3, 2, 1, 255, 6, 5, 4, 255}},
      {"32 bit straight", 32, 0, {}, {{0, 0, 0, 0, 50, 100, 150, 200}, {1, 2, 3, 255, 4, 5, 6, 255}},
       straight, IMGCS_RGBA, {0, 0, 0, 0, 150, 100, 50, 200, 3, 2, 1, 255, 6, 5, 4, 255}},
      // Stored Y, M, C, K.
      {"32 bit CMYK", 32, BMP_COMPRESSION_CMYK, {}, {{0, 0, 255, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}},
       NULL, IMGCS_RGB, {cyan[0], cyan[1], cyan[2], 255, 255, 255, 255, 255, 255, 255, 255, 255}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bmp = MakeMemoryBmp(2, 2, c.bits, c.compression, 0, c.palette, c.rows);
    ASSERT_EQ(1, save(bmp.data(), path.c_str(), c.store));
    int colorSpace = 0;
    EXPECT_EQ(c.expected, ReadBack(&colorSpace));
    EXPECT_EQ(c.readSpace, colorSpace);
  }
  // The table holds this handle, so it is closed only after the loop.
  jRegsClose(straight);
  std::vector<uint8_t> bmp = MakeMemoryBmp(2, 2, 16, 0, 0, {}, {});
  EXPECT_EQ(0, save(bmp.data(), path.c_str(), nullptr));
  bmp = MakeMemoryBmp(2, 2, 8, 0, 0, {0, 0}, {});
  // Bytes 10 to 13 hold the offset of the pixels; the two headers alone take 14 + 40 bytes, so 20
  // cannot be valid.
  PutLe32(&bmp[10], 20);   // pixels inside the headers
  EXPECT_EQ(0, save(bmp.data(), path.c_str(), nullptr));
  EXPECT_EQ(0, save(nullptr, path.c_str(), nullptr));
}

// ---------------------------------------------------------------------
// The option dialog, driven from a timer of the test's own thread
// ---------------------------------------------------------------------

struct DialogScript {
  int clickRadio;      // control to click before OK, or 0
  bool checkFilter;
  bool ok;             // OK, else Cancel
  // From here on the driver fills in the results. These defaults are the opposite of what the
  // first dialog expects, so a driver that never ran fails the test.
  bool filterEnabledAfterNone = true;
  bool filterEnabledAfterClick = false;
  bool seen = false;
  char caption[64] = "";
};
// A timer callback takes no user pointer, so the script reaches it here; RunDialog sets it before
// starting the timer.
DialogScript *gScript;

void CALLBACK DriveDialog(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND dialog = GetActiveWindow();
  if (!dialog || !GetDlgItem(dialog, IDC_PNG_COMP_FILTER)) {
    // The active window may be none or another one, so the thread's windows are searched for one
    // holding the filter box.
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM out) {
          if (GetDlgItem(w, IDC_PNG_COMP_FILTER)) *(HWND *)out = w;
          return TRUE;
        },
        (LPARAM)&dialog);
  }
  // No dialog yet: the timer stays alive and tries again at its next tick.
  if (!dialog || !GetDlgItem(dialog, IDC_PNG_COMP_FILTER)) return;
  // Stopped before the clicks, so that a later tick cannot run the script twice.
  KillTimer(NULL, timer);
  DialogScript &s = *gScript;
  s.seen = true;
  GetWindowTextA(dialog, s.caption, sizeof(s.caption));
  SendDlgItemMessageA(dialog, IDC_PNG_COMP_NONE, BM_CLICK, 0, 0);
  // SendDlgItemMessage returns only after the click was handled, so the new state can be read at
  // once.
  s.filterEnabledAfterNone = IsWindowEnabled(GetDlgItem(dialog, IDC_PNG_COMP_FILTER)) != 0;
  if (s.clickRadio) SendDlgItemMessageA(dialog, s.clickRadio, BM_CLICK, 0, 0);
  s.filterEnabledAfterClick = IsWindowEnabled(GetDlgItem(dialog, IDC_PNG_COMP_FILTER)) != 0;
  CheckDlgButton(dialog, IDC_PNG_COMP_FILTER, s.checkFilter ? BST_CHECKED : BST_UNCHECKED);
  SendDlgItemMessageA(dialog, s.ok ? IDOK : IDCANCEL, BM_CLICK, 0, 0);
}

int RunDialog(PluginLib &lib, DialogScript *script) {
  gScript = script;
  SetTimer(NULL, 0, 50, DriveDialog);
  // Blocks while the dialog is open; its message loop dispatches the timer that clicks it shut.
  return lib.svSetupDlg(NULL, 0);
}

std::string SettingsKey(const std::string &file, const char *key) {
  HREGS store = jRegsOpen(file.c_str());
  char value[REGS_VALUE_BUFFER] = "";
  jRegsOpenDirectory(store, "\\IMGSAVER_PNG");
  // Makes an absent key distinguishable from an empty value.
  if (!jRegsGetKey(store, key, value)) strcpy(value, "(missing)");
  jRegsClose(store);
  return value;
}

TEST_F(PngSave, OptionDialog) {
  ASSERT_TRUE(lib.svSetupDlg);
  DialogScript small = {IDC_PNG_COMP_SMALL, true, true};
  EXPECT_EQ(1, RunDialog(lib, &small));
  EXPECT_TRUE(small.seen);
  EXPECT_FALSE(small.filterEnabledAfterNone);
  EXPECT_TRUE(small.filterEnabledAfterClick);
  EXPECT_STREQ("PNG画像保存", small.caption);
  EXPECT_EQ("2", SettingsKey(settings, "COMP_MODE"));
  EXPECT_EQ("1", SettingsKey(settings, "COMP_FILTER"));

  // Cancelling must discard the changed choices: the values saved by the first dialog remain.
  DialogScript cancelled = {IDC_PNG_COMP_FAST, false, false};
  EXPECT_EQ(0, RunDialog(lib, &cancelled));
  EXPECT_EQ("2", SettingsKey(settings, "COMP_MODE"));
  EXPECT_EQ("1", SettingsKey(settings, "COMP_FILTER"));

  // With no radio to click, the driver's own click on the uncompressed choice stands, which keeps
  // the filter box disabled.
  DialogScript none = {0, false, true};
  EXPECT_EQ(1, RunDialog(lib, &none));
  EXPECT_FALSE(none.filterEnabledAfterClick);
  EXPECT_EQ("0", SettingsKey(settings, "COMP_MODE"));
  EXPECT_EQ("0", SettingsKey(settings, "COMP_FILTER"));
}

}  // namespace
