// Layouts: placements merged into page images rendered once each, the
// copy's references, and the layouts that are refused.
#include <gtest/gtest.h>

#include "imbrel.h"
#include "rasterize.h"
#include "rasterize_test_util.h"

namespace {

// Exercises the simplifying of layouts end to end: layout text is built, written to disk and
// passed to the rasterizer, and the copy it leaves in layout_out is opened again as a settings
// store to see which page images it refers to. The fixture supplies two equal-sized source images
// and an empty output folder for each test. Accepted layouts must answer 1 and refer to page
// images that exist beside the copy; refused ones must answer 0. Placements are given by three
// corners, left-top, right-top and left-bottom, with y growing upwards, so a turned placement
// needs no angle.
struct Placement {
  std::string file;                    // "" for none
  double ltx, lty, rtx, rty, lbx, lby;
};

// A .maf layout text: PAPER 0,0,100,100 (layout units = mm on a 100 mm paper).
std::string Maf(const std::vector<Placement> &placements, const char *top = "MULTI_ALIGNMENT") {
  // The same name opens and closes the text, so passing another one gives a well-formed layout of
  // the wrong kind, which the refusal test relies on.
  std::string s = std::string("<") + top + ">\r\n    PAPER = 0,0,100,100\r\n";
  int n = 0;
  for (const Placement &p : placements) {
    char item[512];
    // The temporary string behind c_str() lives until snprintf returns, so the pointer stays
    // valid. An empty file name leaves the FILE line out altogether instead of writing an empty
    // value. An item longer than 511 characters would be cut and lose its closing tag, so keep
    // file names short.
    snprintf(item, sizeof item,
             "    <P%d>\r\n%s        LTX = %g\r\n        LTY = %g\r\n        RTX = %g\r\n        RTY = %g\r\n"
             "        LBX = %g\r\n        LBY = %g\r\n    </P%d>\r\n",
             n, p.file.empty() ? "" : ("        FILE = " + p.file + "\r\n").c_str(), p.ltx, p.lty, p.rtx, p.rty,
             p.lbx, p.lby, n);
    s += item;
    ++n;
  }
  return s + "</" + top + ">\r\n";
}

// The FILE or NAME values of the copy, in order.
std::vector<std::string> References(const char *path, const char *top, const char *key) {
  std::vector<std::string> values;
  HREGS s = jRegsOpen(path);
  char topPath[80], name[REGS_NAME_SLOT + 1], value[REGS_VALUE_BUFFER];
  snprintf(topPath, sizeof topPath, "\\%s", top);
  // Opening a child moves the store's current directory, so the top directory is opened again
  // before each lookup by index. The loop ends at the first index without a name.
  for (int i = 0; jRegsOpenDirectory(s, topPath) && jRegsGetDirectoryNameByIndex(s, name, i); ++i) {
    std::string child = std::string(topPath) + "\\" + name;
    jRegsOpenDirectory(s, child.c_str());
    // A missing key gives an empty entry instead of being left out, so positions in the result
    // still match the placements.
    values.push_back(jRegsGetKey(s, key, value) ? value : "");
  }
  jRegsClose(s);
  return values;
}

class LayoutTest : public testing::Test {
 protected:
  void SetUp() override {
    CreateDirectoryA("layout_out", nullptr);
    // 40 x 20 pixels of gray.
    SaveImage("layout_img.png", 40, 20, IMGCS_GRAY, std::vector<uint8_t>(40 * 20, 60));
    SaveImage("layout_other.png", 40, 20, IMGCS_GRAY, std::vector<uint8_t>(40 * 20, 90));
  }
  // Also called directly by a test between its cases, so it must cope with files that are already
  // gone. Failed deletions are ignored, including those of the "." and ".." entries the search
  // returns.
  void TearDown() override {
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA("layout_out\\*", &found);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        DeleteFileA((std::string("layout_out\\") + found.cFileName).c_str());
      } while (FindNextFileA(find, &found));
      // Closed before the folder is removed, because an open search handle would keep the folder
      // in use. RemoveDirectoryA also needs the folder to be empty, hence the deletions first.
      FindClose(find);
    }
    RemoveDirectoryA("layout_out");
    for (const char *f : {"layout_img.png", "layout_other.png", "layout.maf", "layout.shf"}) DeleteFileA(f);
  }
  int Run(const std::string &text) {
    WriteText("layout.maf", text);
    return jRasterizeSimplifyMafElems("layout.maf", "layout_out\\new.maf", 100, 100, 72, 72, 2, nullptr, nullptr);
  }
};

// The number in a page image's name counts distinct images, not placements: with an empty first
// placement the second still gets 0000, and a third placement that matches the first reuses 0000.
// Sizes of 100 x 50 and 200 x 100 share an image because both have aspect 2, while 100 x 50 and
// 100 x 52 (2 against about 1.92) do not. File names are matched without regard to case.
TEST_F(LayoutTest, PlacementsOfOneImageShareAPageImage) {
  struct Case {
    const char *name;
    std::vector<Placement> placements;
    std::vector<std::string> references;
  } cases[] = {
      {"same aspect, twice the size",
       {{"@layout_img.png", 0, 50, 100, 50, 0, 0}, {"@layout_img.png", 0, 100, 200, 100, 0, 0}},
       {"@0000_layout_img.kxb", "@0000_layout_img.kxb"}},
      {"aspect 4 % apart",
       {{"@layout_img.png", 0, 50, 100, 50, 0, 0}, {"@layout_img.png", 0, 52, 100, 52, 0, 0}},
       {"@0000_layout_img.kxb", "@0001_layout_img.kxb"}},
      {"another source and a case difference",
       {{"@layout_img.png", 0, 50, 100, 50, 0, 0}, {"@layout_other.png", 0, 50, 100, 50, 0, 0},
        {"@LAYOUT_IMG.png", 0, 50, 100, 50, 0, 0}},
       {"@0000_layout_img.kxb", "@0001_layout_other.kxb", "@0000_layout_img.kxb"}},
      {"a turned placement",
       {{"@layout_img.png", 0, 50, 100, 50, 0, 0}, {"@layout_img.png", 0, 0, 0, 100, 50, 0}},
       {"@0000_layout_img.kxb", "@0001_layout_img.kxb"}},
      // Without FILE a placement is skipped, wherever it stands.
      {"last placement without FILE",
       {{"@layout_img.png", 0, 50, 100, 50, 0, 0}, {"", 0, 50, 100, 50, 0, 0}},
       {"@0000_layout_img.kxb", ""}},
      {"first placement without FILE",
       {{"", 0, 50, 100, 50, 0, 0}, {"@layout_img.png", 0, 50, 100, 50, 0, 0}},
       {"", "@0000_layout_img.kxb"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(1, Run(Maf(c.placements)));
    EXPECT_EQ(c.references, References("layout_out\\new.maf", "MULTI_ALIGNMENT", "FILE"));
    for (const std::string &r : c.references)
      if (!r.empty()) {
        // Dropping the leading @ leaves the file's name relative to the folder of the copy.
        EXPECT_TRUE(FileExists("layout_out\\" + r.substr(1))) << r;
      }
    // Starts each case with an empty folder; otherwise a page image left by an earlier case could
    // satisfy the existence check.
    TearDown();
    SetUp();
  }
  // The turned placement's page image is turned: 20 x 40.
  ASSERT_EQ(1, Run(Maf({{"@layout_img.png", 0, 0, 0, 100, 50, 0}})));
  // The top edge runs from (0,0) to (0,100) and the left edge from (0,0) to (50,0), a quarter
  // turn, so the 40 x 20 source must come out with its sides exchanged.
  ReadBack image = ReadImage("layout_out\\0000_layout_img.kxb");
  EXPECT_EQ(20, image.width);
  EXPECT_EQ(40, image.height);
}

// Each text differs from an accepted layout in one respect. In the empty geometry all three
// corners coincide, so both edges have length zero.
TEST_F(LayoutTest, RefusedLayoutsAndPlacements) {
  struct Case {
    const char *name;
    std::string text;
  } cases[] = {
      {"not a multi-alignment layout", Maf({{"@layout_img.png", 0, 50, 100, 50, 0, 0}}, "SHUFFLE_PRINT")},
      {"no placement", Maf({})},
      {"empty geometry", Maf({{"@layout_img.png", 0, 0, 0, 0, 0, 0}})},
      {"name leaving the folder", Maf({{"@..\\layout_img.png", 0, 50, 100, 50, 0, 0}})},
      {"name with a colon", Maf({{"@c:layout_img.png", 0, 50, 100, 50, 0, 0}})},
      {"dot-dot name", Maf({{"@..", 0, 50, 100, 50, 0, 0}})},
      {"missing source", Maf({{"@missing.png", 0, 50, 100, 50, 0, 0}})},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(0, Run(c.text));
  }
  // The folder is not emptied between the cases, so this one check covers them all: no refused
  // layout may leave a page image of layout_img.png behind.
  EXPECT_FALSE(FileExists("layout_out\\0000_layout_img.kxb"));
  // The text itself is a valid multi-alignment layout; only the file's extension differs, and that
  // alone must be enough for a refusal.
  WriteText("layout.shf", Maf({{"@layout_img.png", 0, 50, 100, 50, 0, 0}}));
  EXPECT_EQ(0, jRasterizeSimplifyMafElems("layout.shf", "layout_out\\new.maf", 100, 100, 72, 72, 2, nullptr, nullptr));
  EXPECT_EQ(0, jRasterizeSimplifyMafElems(nullptr, "x.maf", 100, 100, 72, 72, 2, nullptr, nullptr));
}

// Here the source is named by NAME and its extent by the four numbers of AREA, so an image item
// with AREA missing or only three numbers fails the whole layout. A NAME without @ is not an image
// and must reach the copy unchanged.
TEST_F(LayoutTest, ShuffleLayouts) {
  struct Case {
    const char *name;
    const char *items;
    int result;
  } cases[] = {
      {"one image", "    <A>\r\n        NAME = @layout_img.png\r\n        AREA = 0,0,40,20\r\n    </A>\r\n", 1},
      {"a text item stays", "    <A>\r\n        NAME = (text)\r\n    </A>\r\n"
                            "    <B>\r\n        NAME = @layout_img.png\r\n        AREA = 0,0,40,20\r\n    </B>\r\n", 1},
      {"missing AREA", "    <A>\r\n        NAME = @layout_img.png\r\n    </A>\r\n", 0},
      {"incomplete AREA", "    <A>\r\n        NAME = @layout_img.png\r\n        AREA = 0,0,40\r\n    </A>\r\n", 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    WriteText("layout.shf", std::string("<SHUFFLE_PRINT>\r\n    AREA = 0,0,200,200\r\n") + c.items +
                                "</SHUFFLE_PRINT>\r\n");
    EXPECT_EQ(c.result,
              jRasterizeSimplifyShfElems("layout.shf", "layout_out\\new.shf", 100, 100, 72, 72, 2, nullptr, nullptr));
    if (c.result) {
      std::vector<std::string> names = References("layout_out\\new.shf", "SHUFFLE_PRINT", "NAME");
      // The image is the last item in both accepted cases, so back() finds it whether or not a
      // text item precedes it.
      EXPECT_EQ("@0000_layout_img.kxb", names.back());
      if (names.size() == 2) {
        EXPECT_EQ("(text)", names[0]);
      }
    }
  }
}

}  // namespace
