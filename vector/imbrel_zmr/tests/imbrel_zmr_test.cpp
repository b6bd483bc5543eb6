// Imbrel_Zmr: the type record and the type test, the \IMBREL_ZMR keys, the
// paper placed on the target rectangle (seen in rendered bands), and the
// plug-in at work behind the image-extension host with the drawing files
// kept for the other tests.
#include <gtest/gtest.h>
#include <windows.h>

#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "imbrel.h"
#include "imbrel_zmr_internal.h"
#include "suite_testing.h"
#include "zmr_fixtures.h"

namespace {

const uint32_t kRed = 0x0000FF;

// The tests run against the built program folder: the plug-in has to lie in its Imbx folder, and
// the kept drawings under testdata.
std::string PluginPath() { return ProgramFolder() + "\\Imbx\\Imbrel_Zmr.dll"; }
std::string Kept(const char *name) { return ProgramFolder() + "\\testdata\\imbrel_zmr\\" + name; }

// The plug-in loaded by its full path, as the host loads it.
struct Plugin {
  // Members are initialised in the order of declaration, so module has to stay ahead of the
  // function pointers that Get looks up in it.
  HMODULE module = LoadLibraryExA(PluginPath().c_str(), NULL, LOAD_WITH_ALTERED_SEARCH_PATH);
  template <class F>
  F Get(const char *name) const {
    // A module that failed to load yields null pointers, so the failure surfaces in ok() and not
    // as a crash during construction.
    return module ? (F)(void *)GetProcAddress(module, name) : nullptr;
  }
  ImbxEnumFtypeFunc enumerate = Get<ImbxEnumFtypeFunc>("jImbx_EnumFtype");
  ImbxGetImgSizeFunc size = Get<ImbxGetImgSizeFunc>("jImbx_GetImgSize");
  ImbxGetEmbeddedThumbFunc thumb = Get<ImbxGetEmbeddedThumbFunc>("jImbx_GetEmbeddedThumb");
  ImbxGdcRegistImgFileFunc draw = Get<ImbxGdcRegistImgFileFunc>("jImbx_GdcRegistImgFile");
  // The function pointers are dead once the module is freed, so they must not be used beyond the
  // life of this object.
  ~Plugin() {
    if (module) FreeLibrary(module);
  }
  bool ok() const { return enumerate && size && thumb && draw; }
};

// A drawing context at one dot a millimetre.
struct Gdc {
  // The initialiser opens the context before the constructor body sets it up; the destructor
  // closes it, so each test case gets a fresh one.
  HGDC gdc = jGdcOpen();
  Gdc() { jGdcSetup(gdc, 1, 1); }
  ~Gdc() { jGdcClose(gdc); }
};

// Device pixels 0 <= x < w, 0 <= y < h of a context.
struct Band {
  int w, h;
  std::vector<GdcPixel> pixels;
  bool ok;
  // Renders at once, so whatever is to be seen must be registered in the context beforehand. Check
  // ok before reading pixels.
  Band(HGDC gdc, int width, int height) : w(width), h(height), pixels((size_t)width * height) {
    ok = jGdcDraw(gdc, pixels.data(), 0, 0, w, h, RENDCOL_RGB) == 1;
  }
  // The buffer's first row is the highest y, while callers count y upwards: in a band 20 high, y =
  // 0 reads row 19. The coordinates are not range-checked.
  const GdcPixel &At(int x, int y) const { return pixels[(size_t)(h - 1 - y) * w + x]; }
  // A pixel of kind 0 received no paint, which differs from one painted white.
  bool Empty() const {
    for (const GdcPixel &p : pixels)
      if (p.kind != 0) return false;
    return true;
  }
};

// The kind is compared as well, so an unpainted pixel with zero values does not pass for black.
bool IsRgb(const GdcPixel &p, int r, int g, int b) {
  return p.kind == RENDCOL_RGB && p.value[0] == r && p.value[1] == g && p.value[2] == b;
}

// Paper (x, y, w, h) with a red rectangle (rx0, ry0)-(rx1, ry1).
std::string PaperDrawing(float x, float y, float w, float h, float rx0, float ry0, float rx1, float ry1) {
  // Document takes origin and size, whereas FilledRect takes two corners: x 10 and w 100 make a
  // paper that ends at 110.
  return ZmrWriter(kZm66)
      .Document({true}, x, y, w, h)
      .Object(1, FilledRect(kZm66, 1, kRed, rx0, ry0, rx1, ry1), 1)
      .Finish();
}

// The callback has no user argument, so its findings go into globals. The record is copied because
// the plug-in passes a local one that ends with the call. A test resets gCalls itself before
// enumerating.
FileTypeRecord gSeen;
int gCalls = 0;
int Remember(const FileTypeRecord *record) {
  gSeen = *record;
  ++gCalls;
  return 1;
}

class ImbrelZmrTest : public testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so the tests can call the plug-in's
  // pointers without checking them.
  void SetUp() override { ASSERT_TRUE(plugin.ok()) << PluginPath(); }
  Plugin plugin;
  TempDir dir;
};

TEST_F(ImbrelZmrTest, TypeRecordNamesTheModule) {
  gCalls = 0;
  ASSERT_EQ(1, plugin.enumerate(Remember));
  EXPECT_EQ(1, gCalls);
  // Windows paths ignore case, and the loader may spell the path differently from PluginPath.
  EXPECT_EQ(0, _stricmp(PluginPath().c_str(), gSeen.DLL)) << gSeen.DLL;
  EXPECT_STREQ("ZMR", gSeen.NAME);
  EXPECT_STREQ("(*.zmr)", gSeen.EXT);
  EXPECT_STREQ("*.zmr", gSeen.FILTER);
}

// Runs size, preview and drawing over the same names, because the three exports share one type
// test and must agree on each file.
TEST_F(ImbrelZmrTest, TypeTestTakesTheFileNamesLastDotAndTheContainer) {
  const std::string drawing = ReadBytes(Kept("sign.zmr"));
  ASSERT_NE("<missing>", drawing);
  // The folder itself is named like a drawing, so that "folder.zmr\inside" has its dot in the
  // folder part only and must be refused.
  ASSERT_TRUE(CreateDirectoryA((dir / "folder.zmr").c_str(), NULL));
  struct Case {
    const char *name;
    std::string bytes;   // empty: no file
    int passes;
  } cases[] = {
      {"capitals.ZMR", drawing, 1},
      {"mixed.zMr", drawing, 1},
      {"two.dots.zmr", drawing, 1},
      {"short.zm", drawing, 0},
      {"none", drawing, 0},
      {"dot.", drawing, 0},
      {"other.zmr.x", drawing, 0},
      {"folder.zmr\\inside", drawing, 0},
      {"broken.zmr", "ZMR 40 20\nFF0000\n", 0},
      {"missing.zmr", "", 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir / c.name;
    if (!c.bytes.empty()) {
      ASSERT_TRUE(WriteBytes(path, c.bytes));
    }
    // Starts at -1 so that the zeros expected for the paper's corner prove that the call wrote
    // them.
    float rect[4] = {-1, -1, -1, -1};
    EXPECT_EQ(c.passes, plugin.size(path.c_str(), rect));
    if (c.passes) {
      EXPECT_EQ(0, rect[0]);
      EXPECT_EQ(0, rect[1]);
      EXPECT_EQ(40, rect[2]);
      EXPECT_EQ(20, rect[3]);
    }
    int32_t w = 0, h = 0;
    // A null pixel pointer asks for the size: 4 x 2 pixels of 3 bytes are 24, with rows of 12
    // bytes.
    EXPECT_EQ(c.passes ? 24 : 0, plugin.thumb(path.c_str(), nullptr, &w, &h));
    Gdc g;
    EXPECT_EQ(c.passes, plugin.draw(g.gdc, path.c_str(), nullptr, 0, 0, 40, 20, nullptr));
  }
}

// Calls ZmrReadFontSettings directly, without the plug-in. Each row gives the directory and keys
// put into a store and the settings expected from them; "3" for TARGET_PAGE must come back as page
// 2.
TEST(ImbrelZmrKeys, StoreKeysBecomeFontSettings) {
  // Longer than the settings' path fields; the expected 259 characters show that the value is cut,
  // with room left for the terminator.
  const std::string longFolder(300, 'f');
  struct Case {
    const char *name;
    const char *directory;   // NULL: no store
    std::vector<std::pair<const char *, std::string>> keys;
    int32_t page;
    std::string folder, list;
    int32_t decoding;
  } cases[] = {
      {"no store", nullptr, {}, 0, "", "", 1},
      {"store without the directory", "\\OTHER", {{"TARGET_PAGE", "3"}, {"FONT_DIR", "c:\\f"}}, 0, "", "", 1},
      {"directory without keys", "\\IMBREL_ZMR", {}, 0, "", "", 1},
      {"third page", "\\IMBREL_ZMR", {{"TARGET_PAGE", "3"}}, 2, "", "", 1},
      {"fonts", "\\IMBREL_ZMR", {{"FONT_DIR", "c:\\fonts"}, {"FONT_INI", "c:\\fonts\\list.ini"}, {"FONT_DECODE", "0"}},
       0, "c:\\fonts", "c:\\fonts\\list.ini", 0},
      {"long folder", "\\IMBREL_ZMR", {{"FONT_DIR", longFolder}, {"FONT_INI", longFolder}}, 0,
       longFolder.substr(0, 259), longFolder.substr(0, 259), 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    HREGS store = nullptr;
    if (c.directory) {
      store = jRegsOpen("");
      ASSERT_TRUE(store);
      ASSERT_EQ(1, jRegsOpenDirectory(store, c.directory));
      for (const auto &key : c.keys) jRegsSetKey(store, key.first, key.second.c_str());
      // Goes back to the root so that the function has to open \IMBREL_ZMR itself and cannot
      // profit from the directory left open here.
      jRegsOpenDirectory(store, "\\");
    }
    ZmrFontSettings s;
    // The filler makes a field that the function forgets to write differ from its expected
    // default.
    memset(&s, 0x5A, sizeof s);
    ZmrReadFontSettings(store, &s);
    EXPECT_EQ(c.page, s.targetPage);
    EXPECT_EQ(c.folder, s.fontFolder);
    EXPECT_EQ(c.list, s.fontListFile);
    EXPECT_EQ(c.decoding, s.fontListDecoding);
    EXPECT_EQ(nullptr, s.fontTable);
    if (store) jRegsClose(store);
  }
  // Something that is not a store is taken as none.
  char notAStore[64] = "STORE?";
  ZmrFontSettings s;
  ZmrReadFontSettings(reinterpret_cast<HREGS>(notAStore), &s);
  EXPECT_EQ(0, s.targetPage);
  EXPECT_EQ(1, s.fontListDecoding);
}

// Covers the product with the caller's matrix in exact numbers, then the papers that have no
// usable scale.
TEST(ImbrelZmrMatrix, PaperIsMappedOntoTheTargetUnderTheCallersMatrix) {
  // The paper is 100 x 50 and the target 200 x 100, so P scales by 2 and moves by (-20, -40). For
  // the mirrored row, e is -1 * -20 + 200 = 220; for the quarter turn, e is -1 * -40 = 40 and f is
  // 1 * -20 = -20.
  const float paper[4] = {10, 20, 110, 70};
  struct Case {
    const char *name;
    ZmrMatrix m;
    ZmrMatrix expected;
  } cases[] = {
      {"identity", {1, 0, 0, 1, 0, 0}, {2, 0, 0, 2, -20, -40}},
      {"moved by (5, 5)", {1, 0, 0, 1, 5, 5}, {2, 0, 0, 2, -15, -35}},
      {"mirrored", {-1, 0, 0, 1, 200, 0}, {-2, 0, 0, 2, 220, -40}},
      {"quarter turn", {0, -1, 1, 0, 0, 0}, {0, -2, 2, 0, 40, -20}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ZmrMatrix out;
    ASSERT_TRUE(ZmrPaperMatrix(paper, 0, 0, 200, 100, c.m, &out));
    const float got[6] = {out.a, out.b, out.c, out.d, out.e, out.f};
    const float want[6] = {c.expected.a, c.expected.b, c.expected.c, c.expected.d, c.expected.e, c.expected.f};
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(want[i], got[i]) << "element " << i;
  }
  const ZmrMatrix identity{1, 0, 0, 1, 0, 0};
  // No width, no height, and a NaN corner, which the equality test lets through and the finite
  // test refuses.
  const float flat[][4] = {{10, 20, 10, 70}, {10, 20, 110, 20}, {NAN, 20, 110, 70}};
  for (const auto &p : flat) {
    ZmrMatrix out;
    EXPECT_FALSE(ZmrPaperMatrix(p, 0, 0, 200, 100, identity, &out));
  }
}

TEST_F(ImbrelZmrTest, DrawingLandsOnTheTargetRectangle) {
  // The paper's lower-left quarter is red: (10, 20)-(60, 45) of the paper
  // (10, 20)-(110, 70), drawn into (0, 0)-(200, 100).
  std::string path = dir / "paper.zmr";
  ASSERT_TRUE(WriteBytes(path, PaperDrawing(10, 20, 100, 50, 10, 20, 60, 45)));
  // The six floats are laid out like ZmrMatrix, since the export copies them over it byte by byte.
  const float moved[6] = {1, 0, 0, 1, 5, 5};
  struct Case {
    const char *name;
    const float *matrix;
    int redX0, redY0, redX1, redY1;   // the red device rectangle
  } cases[] = {{"identity", nullptr, 0, 0, 100, 50}, {"moved by (5, 5)", moved, 5, 5, 105, 55}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Gdc g;
    ASSERT_EQ(1, plugin.draw(g.gdc, path.c_str(), nullptr, 0, 0, 200, 100, c.matrix));
    // Larger than the moved target, which ends at (205, 105), so that the samples beyond the red
    // stay inside the band.
    Band band(g.gdc, 210, 110);
    ASSERT_TRUE(band.ok);
    // Samples lie a pixel or two away from the edges, so that rounding at a border cannot decide
    // the result.
    EXPECT_TRUE(IsRgb(band.At(c.redX0 + 1, c.redY0 + 1), 255, 0, 0));
    EXPECT_TRUE(IsRgb(band.At(c.redX1 - 2, c.redY1 - 2), 255, 0, 0));
    EXPECT_EQ(0, band.At(c.redX1 + 2, c.redY1 + 2).kind);
    EXPECT_EQ(0, band.At(c.redX1 + 2, c.redY0 + 2).kind);
    EXPECT_EQ(0, band.At(c.redX0 + 2, c.redY1 + 2).kind);
    // In the identity case the red starts at 0, and a sample to the left of it or below would fall
    // outside the band.
    if (c.redX0 > 2) {
      EXPECT_EQ(0, band.At(c.redX0 - 2, c.redY0 - 2).kind);
    }
  }
}

// A numbered group whose stored child is a red square: the store's
// TARGET_PAGE (1-based) picks the page; from the second page on the group
// draws its number laid out anew in black instead.
TEST_F(ImbrelZmrTest, NumberedGroupFollowsTheStoresTargetPage) {
  TextFields text;
  text.text = "1";
  text.font = "DejaVu Sans";
  text.originX = 10, text.originY = 10;
  text.charWidth = text.charHeight = 20;
  text.wrap = 0;
  text.layoutFlags = 0;
  text.style = SolidStyle(0, false);
  GroupFields numbered;  // start 1, step 1
  std::string path = dir / "numbered.zmr";
  // The square is stored as object 2 with parent 1, the group, and is thus drawn or left out by
  // the group's choice of page.
  ASSERT_TRUE(WriteBytes(path, ZmrWriter(kZm66)
                                   .Document({true}, 0, 0, 60, 40)
                                   .Object(13, TextGroupData(kZm66, text, numbered), 1)
                                   .Object(1, FilledRect(kZm66, 1, kRed, 40, 5, 50, 15), 2, 1)
                                   .Finish()));
  struct Case {
    const char *name;
    const char *page;  // NULL: no key
    bool stored;
  } cases[] = {{"no key", nullptr, true}, {"first page", "1", true}, {"third page", "3", false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    HREGS store = jRegsOpen("");
    ASSERT_TRUE(store);
    ASSERT_EQ(1, jRegsOpenDirectory(store, "\\IMBREL_ZMR"));
    if (c.page) jRegsSetKey(store, "TARGET_PAGE", c.page);
    // Leaves the root open, so the drawing call has to find the directory by itself.
    jRegsOpenDirectory(store, "\\");
    Gdc g;
    EXPECT_EQ(1, plugin.draw(g.gdc, path.c_str(), store, 0, 0, 60, 40, nullptr));
    // The store is closed before the band is rendered: the page has to be settled while the
    // drawing is registered.
    jRegsClose(store);
    Band band(g.gdc, 60, 40);
    ASSERT_TRUE(band.ok);
    int red = 0, black = 0;
    for (const GdcPixel &p : band.pixels) {
      red += IsRgb(p, 255, 0, 0);
      black += IsRgb(p, 0, 0, 0);
    }
    // At one dot a millimetre the 10 x 10 mm square covers about 100 pixels, so 50 is a wide
    // margin for its presence.
    EXPECT_EQ(c.stored, red > 50);
    EXPECT_EQ(!c.stored, black > 20);  // the "3" of the third page
  }
}

// A flat paper still passes the type test; the drawing fails when no matrix can be made, before
// anything is registered, so the band must stay empty. The last row, with both sides, shows that
// the same drawing does paint.
TEST_F(ImbrelZmrTest, PaperWithoutWidthOrHeightDrawsNothing) {
  struct Case {
    const char *name;
    float w, h;
    int result;
  } cases[] = {{"no width", 0, 50, 0}, {"no height", 100, 0, 0}, {"both", 100, 50, 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir / "flat.zmr";
    ASSERT_TRUE(WriteBytes(path, PaperDrawing(0, 0, c.w, c.h, 0, 0, 20, 20)));
    Gdc g;
    EXPECT_EQ(c.result, plugin.draw(g.gdc, path.c_str(), nullptr, 0, 0, 100, 50, nullptr));
    Band band(g.gdc, 40, 40);
    ASSERT_TRUE(band.ok);
    EXPECT_EQ(c.result == 0, band.Empty());
  }
}

TEST_F(ImbrelZmrTest, MissingArgumentsFail) {
  std::string path = Kept("sign.zmr");
  float rect[4];
  int32_t w, h;
  Gdc g;
  // The calls run while the table is being built; the loop below merely compares their results.
  struct Case {
    const char *name;
    int result;
  } cases[] = {
      {"types without a callback", plugin.enumerate(nullptr)},
      {"size without a path", plugin.size(nullptr, rect)},
      {"size without a rectangle", plugin.size(path.c_str(), nullptr)},
      {"preview without a path", plugin.thumb(nullptr, nullptr, &w, &h)},
      {"drawing without a context", plugin.draw(nullptr, path.c_str(), nullptr, 0, 0, 1, 1, nullptr)},
      {"drawing without a path", plugin.draw(g.gdc, nullptr, nullptr, 0, 0, 1, 1, nullptr)},
  };
  for (const Case &c : cases) EXPECT_EQ(0, c.result) << c.name;
  // The preview's outputs are the caller's to leave out.
  EXPECT_EQ(24, plugin.thumb(path.c_str(), nullptr, nullptr, nullptr));
}

// Guards against drift between the writer and the stored files: a change of the layouts fails here
// until the kept files are written again.
TEST(ImbrelZmrKeptFiles, AreTheOnesMadeFromTheLayouts) {
  for (size_t i = 0; i < kZmrFixtureCount; ++i) {
    SCOPED_TRACE(kZmrFixtures[i].name);
    EXPECT_TRUE(MatchesGolden(kZmrFixtures[i].make(), std::string("testdata\\imbrel_zmr\\") + kZmrFixtures[i].name));
  }
}

// ---------------------------------------------------------------------
// Behind the image-extension host

class ImbrelZmrHostTest : public testing::Test {
 protected:
  std::string Register() const { return ProgramFolder() + "\\Imbx\\Ftypes.rgs"; }
  // Has to return void because it uses ASSERT macros, which leave this helper but not the calling
  // test. With a null record the call just tells whether a type is listed.
  void ExpectTheDrawingType() {
    ASSERT_EQ(1, jImbrel_GetFtype(nullptr));
    FileTypeRecord record;
    ASSERT_EQ(1, jImbrel_GetFtype(&record));
    EXPECT_EQ(0, _stricmp(PluginPath().c_str(), record.DLL)) << record.DLL;
    EXPECT_STREQ("ZMR", record.NAME);
    EXPECT_STREQ("(*.zmr)", record.EXT);
    EXPECT_STREQ("*.zmr", record.FILTER);
  }
};

// The order is fixed: the shipped register can be checked only before it is deleted, and the scan
// then has to put a new one in its place, which the host's other test relies on as well.
TEST_F(ImbrelZmrHostTest, ShippedRegisterAndScanListTheDrawingType) {
  // The register built beside the plug-in names it relative to its folder.
  {
    SCOPED_TRACE("shipped");
    ExpectTheDrawingType();
  }
  ASSERT_TRUE(DeleteFileA(Register().c_str()));
  // With the register gone no type is listed, so the check after the scan cannot succeed on old
  // data.
  EXPECT_EQ(0, jImbrel_GetFtype(nullptr));
  ASSERT_EQ(1, jImbrel_ScanFtype());
  {
    SCOPED_TRACE("scanned");
    ExpectTheDrawingType();
  }
  // The extension is in capitals, so the host's match has to ignore case too.
  EXPECT_EQ(1, jImbrel_IsPathAvailable("c:\\x\\y.ZMR"));
}

TEST_F(ImbrelZmrHostTest, SizePreviewAndDrawingComeThroughTheHost) {
  float rect[4] = {};
  ASSERT_EQ(1, jImbrel_GetImgSize(Kept("sign.zmr").c_str(), rect));
  EXPECT_EQ(0, rect[0]);
  EXPECT_EQ(0, rect[1]);
  EXPECT_EQ(40, rect[2]);
  EXPECT_EQ(20, rect[3]);

  int32_t w = 0, h = 0;
  // The first call asks for the size with a null buffer; the second fills a buffer of that size.
  ASSERT_EQ(24, jImbrel_GetEmbeddedThumb(Kept("sign.zmr").c_str(), nullptr, &w, &h));
  EXPECT_EQ(4, w);
  EXPECT_EQ(2, h);
  std::vector<uint8_t> preview(24);
  ASSERT_EQ(24, jImbrel_GetEmbeddedThumb(Kept("sign.zmr").c_str(), preview.data(), &w, &h));
  // Preview bytes run blue, green, red, the reverse of the R, G, B order that IsRgb takes.
  const uint8_t blueBgr[3] = {255, 0, 0}, redBgr[3] = {0, 0, 255};
  EXPECT_EQ(0, memcmp(preview.data(), blueBgr, 3));
  // Byte 9 is the fourth pixel of the first row, byte 12 the first pixel of the second row; both
  // are red in sign.zmr.
  EXPECT_EQ(0, memcmp(preview.data() + 9, redBgr, 3));
  EXPECT_EQ(0, memcmp(preview.data() + 12, redBgr, 3));

  // A text with its stored glyphs and a rectangle, at twice their size;
  // the host orders the rectangle's corners.
  struct Case {
    const char *name;
    float x0, y0, x1, y1;
  } cases[] = {{"ordered", 0, 0, 60, 20}, {"reversed", 60, 20, 0, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Gdc g;
    // The 30 x 10 mm paper goes onto 60 x 20, a scale of 2, so a sample at (6, 10) looks at (3, 5)
    // of the paper. Both corner orders must give the same picture.
    ASSERT_EQ(IMBREL_DRAWN_BY_PLUGIN, jImbrel_GdcRegistImgFile(g.gdc, Kept("text.zmr").c_str(), nullptr, c.x0, c.y0,
                                                               c.x1, c.y1, nullptr, 1, 0, nullptr));
    Band band(g.gdc, 60, 20);
    ASSERT_TRUE(band.ok);
    EXPECT_TRUE(IsRgb(band.At(6, 10), 0, 255, 0));    // first glyph, (2, 2)-(4, 8)
    EXPECT_TRUE(IsRgb(band.At(18, 10), 0, 255, 0));   // second glyph, (8, 2)-(10, 8)
    EXPECT_EQ(0, band.At(12, 10).kind);               // between them
    EXPECT_EQ(0, band.At(6, 2).kind);                 // below them
    EXPECT_TRUE(IsRgb(band.At(48, 10), 255, 0, 0));   // the rectangle, (20, 2)-(28, 8)
    // Paper x 29, just right of the rectangle's edge at 28.
    EXPECT_EQ(0, band.At(58, 10).kind);
  }
}

}  // namespace
