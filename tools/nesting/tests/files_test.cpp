// What the editor reads and writes: Plasket.rgs and the command line, the
// working copies and thumbnails of the image list and of a layout opened
// again, and the layout saved or sent (read back with the print server's
// own layout reader), with the send registry and its prune.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "bmp_mem.h"
#include "imbrel_testing.h"
#include "layout_files.h"
#include "nest_files.h"
#include "nest_test_images.h"
#include "suite_testing.h"
#include "tintra.h"

namespace {

// The fixture's tests use the real Nesting folder below the program folder, not a TempDir, because
// the working copies and the send registry they check land there. It is shared state: two test
// processes with one program folder would delete each other's files.
std::string Work() { return ProgramFolder() + "\\Nesting"; }


std::string Key(const std::string &file, const char *directory, const char *key) {
  HREGS store = jRegsOpen(file.c_str());
  char value[REGS_VALUE_BUFFER] = "<none>";
  if (store) {
    if (jRegsOpenDirectory(store, directory) != 1 || jRegsGetKey(store, key, value) != 1) strcpy(value, "<none>");
    jRegsClose(store);
  }
  return value;
}

// Clears the Nesting folder before and after a test, so leftovers of an aborted run cannot change
// the work numbers or registry entries the next test finds. The list is freed first, while the
// folder still stands.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RemoveTree(Work());
    CreateDirectoryA(Work().c_str(), NULL);
    ASSERT_TRUE(WriteBytes(Work() + "\\dummy.bmp", SolidBmp(20, 10, 200, 0, 0)));
    list = NestJobListCreate();
    ASSERT_NE(list, nullptr);
  }
  void TearDown() override {
    NestJobListFree(list);
    RemoveTree(Work());
  }
  NestJobList *list = NULL;
  TempDir dir;
};

// ---------------------------------------------------------------------
// Settings and command line

TEST(SettingsTest, EnvironmentFromAndToTheSettingsFile) {
  TempDir dir;
  std::string path = dir / "Plasket.rgs";
  ASSERT_TRUE(WriteBytes(path,
                         "<ENV>\r\n    INPUTDIR = C:\\in\r\n    GUIDECOL = 0,128,255\r\n    <PAPER>\r\n"
                         "        WIDTH = 297\r\n    </PAPER>\r\n</ENV>\r\n<GUIDELINE>\r\n    <X_LINE>\r\n"
                         "        LINE_000 = 5\r\n    </X_LINE>\r\n</GUIDELINE>\r\n"));
  NestEnv env;
  NestEnvDefaults(&env);
  ASSERT_EQ(NestEnvLoad(&env, path.c_str()), 1);
  EXPECT_STREQ(env.inputFolder, "C:\\in");
  // The first number goes into the lowest byte: 0 + 128 * 256 + 255 * 65536 = 0xFF8000. The save
  // below has to undo this order to give "0,128,255" again.
  EXPECT_EQ(env.guideColour, 0xFF8000);
  EXPECT_EQ(env.paperX1, 297.0f);
  EXPECT_EQ(env.paperY1, 297.0f);  // no HEIGHT: the default stays

  env.paperY1 = 210;
  env.marginLeft = 1.5f;
  ASSERT_EQ(NestEnvSave(&env, path.c_str()), 1);
  EXPECT_EQ(Key(path, "\\ENV", "GUIDECOL"), "0,128,255");
  EXPECT_EQ(Key(path, "\\ENV\\PAPER", "WIDTH"), "297.00");
  EXPECT_EQ(Key(path, "\\ENV\\PAPER", "HEIGHT"), "210.00");
  EXPECT_EQ(Key(path, "\\ENV\\MARGIN", "LEFT"), "1.50");
  EXPECT_EQ(Key(path, "\\GUIDELINE\\X_LINE", "LINE_000"), "5");  // other sections stay

  // A colour that is not three numbers keeps the colour.
  ASSERT_TRUE(WriteBytes(path, "<ENV>\r\n    GUIDECOL = 1,2\r\n</ENV>\r\n"));
  // 255 differs from the 0xFF8000 of the first load, so the check shows a value that was kept and
  // not one parsed earlier.
  env.guideColour = 255;
  NestEnvLoad(&env, path.c_str());
  EXPECT_EQ(env.guideColour, 255);
  // A file that cannot be written reports it.
  EXPECT_EQ(NestEnvSave(&env, (dir / "missing\\Plasket.rgs").c_str()), 0);
}

// Index -1 gives the number of arguments after the program name and needs no buffer; index 0
// copies the first of them and returns its length. A quote at the start of an argument keeps its
// blanks together, but inside a word, as in a"b, it is an ordinary character and the next blank
// still separates.
TEST(SettingsTest, CommandLineArguments) {
  struct Case {
    const char *line;
    int count;
    const char *first;
  } cases[] = {
      {"\"C:\\Program Files\\Plasket.exe\" \"C:\\a b\\Nesting\\ImageList.rgs\"", 1, "C:\\a b\\Nesting\\ImageList.rgs"},
      {"Plasket.exe a\"b c", 2, "a\"b"},
      {"Plasket.exe", 0, ""},
      {"", 0, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(CommandLineArgOf(c.line, -1, NULL), c.count);
    char out[MAX_PATH] = "";
    EXPECT_EQ(CommandLineArgOf(c.line, 0, out), (int)strlen(c.first));
    EXPECT_STREQ(out, c.first);
  }
}

TEST(SettingsTest, FieldTexts) {
  struct IntCase {
    const char *text, *delimiters;
    int result;
    int out[3];
  } triples[] = {{"1,2", ",", 0, {7, 7, 7}}, {"1,2,3,4", ",", 1, {1, 2, 3}}, {"", ",", 0, {7, 7, 7}}};
  for (const IntCase &c : triples) {
    SCOPED_TRACE(c.text);
    int out[3] = {7, 7, 7};
    EXPECT_EQ(IntTripleParse(c.text, c.delimiters, out), c.result);
    EXPECT_EQ(std::vector<int>(out, out + 3), std::vector<int>(c.out, c.out + 3));
  }
  struct FloatCase {
    const char *text;
    const char *expected;
  } floats[] = {{"0", "0.01"}, {"7.456", "7.46"}, {"250", "100.00"}};
  for (const FloatCase &c : floats) {
    SCOPED_TRACE(c.text);
    char text[1024];
    strcpy(text, c.text);
    FloatTextClamp(text, 100, 0.01f);
    EXPECT_STREQ(text, c.expected);
  }
}

// The last argument says whether the folder itself goes too: 0 empties it and keeps it, 1 removes
// it. For a folder that does not exist, emptying counts as done and gives 1, while removing gives
// 0. A trailing backslash in the path is accepted.
TEST(SettingsTest, FolderDeleteTree) {
  TempDir dir;
  std::string top = dir / "top";
  CreateDirectoryA(top.c_str(), NULL);
  CreateDirectoryA((top + "\\sub").c_str(), NULL);
  ASSERT_TRUE(WriteBytes(top + "\\sub\\a.txt", "a"));
  ASSERT_TRUE(WriteBytes(top + "\\b.txt", "b"));
  EXPECT_EQ(FolderDeleteTree((top + "\\").c_str(), 0), 1);
  EXPECT_TRUE(Exists(top));
  EXPECT_TRUE(FolderNames(top).empty());
  EXPECT_EQ(FolderDeleteTree(top.c_str(), 1), 1);
  EXPECT_FALSE(Exists(top));
  EXPECT_EQ(FolderDeleteTree(top.c_str(), 0), 1);
  EXPECT_EQ(FolderDeleteTree(top.c_str(), 1), 0);
}

// ---------------------------------------------------------------------
// Working copies

TEST_F(FilesTest, NewJobsTakeANumberNoJobUses) {
  // Three jobs took 000 to 002; the first was deleted, so two remain.
  list->count = 2;
  snprintf(list->items[0].imagePath, MAX_PATH, "%s\\image001.png", Work().c_str());
  snprintf(list->items[0].thumbnailPath, MAX_PATH, "%s\\thumbnail001.bmp", Work().c_str());
  snprintf(list->items[1].imagePath, MAX_PATH, "%s\\image002", Work().c_str());
  snprintf(list->items[1].thumbnailPath, MAX_PATH, "%s\\thumbnail002.bmp", Work().c_str());
  EXPECT_EQ(NestFreeWorkNumber(list, NULL), 0);
  // Undo can bring the deleted job back: its number stays taken.
  NestUndoRing *ring = NestUndoCreate();
  NestJobList *before = NestJobListCreate();
  before->count = 1;
  snprintf(before->items[0].imagePath, MAX_PATH, "%s\\image000.png", Work().c_str());
  NestUndoReset(ring, before);
  // The snapshot holds 000 and the list holds 001 and 002, so 3 is the lowest number left.
  // Answering 0 here would let a new working copy replace the file an undo needs.
  EXPECT_EQ(NestFreeWorkNumber(list, ring), 3);
  // Freeing the snapshots deletes their files: nothing of the test's.
  before->count = 0;
  NestJobListFree(before);
  // The ring has its own copy of the list, which clearing the count of "before" does not reach, so
  // the snapshot is cleared separately before the ring is freed.
  ring->snapshots[0]->count = 0;
  NestUndoFree(ring);
  list->count = 0;
}

// ---------------------------------------------------------------------
// Rows and thumbnails

TEST(ThumbnailTest, RowsIntoRgb) {
  // One input byte grows to three in the same buffer, so the array has the size of the result. The
  // gray byte counts as black ink, 255 being full black, and the expected colour comes from the
  // colour conversion instead of a fixed 0, 0, 0.
  uint8_t gray[3] = {255, 0, 0};
  PixelRowConvert(gray, 1, 2, 11);
  uint32_t black = jColorCMYKtoRGB(0, 0, 0, 255);
  EXPECT_EQ(gray[0], black & 0xFF);
  EXPECT_EQ(gray[1], (black >> 8) & 0xFF);
  EXPECT_EQ(gray[2], (black >> 16) & 0xFF);
  // A red pixel with alpha 0 comes out white: what is fully transparent shows the paper and not
  // its stored colour.
  uint8_t rgba[4] = {255, 0, 0, 0};
  PixelRowConvert(rgba, 1, 12, 11);
  EXPECT_EQ(std::vector<uint8_t>(rgba, rgba + 3), (std::vector<uint8_t>{255, 255, 255}));
  uint8_t bgr[6] = {1, 2, 3, 4, 5, 6};
  PixelRowConvert(bgr, 2, 21, 11);
  EXPECT_EQ(std::vector<uint8_t>(bgr, bgr + 6), (std::vector<uint8_t>{3, 2, 1, 6, 5, 4}));
}

// Into CMYK the packed value (C << 24 | M << 16 | Y << 8 | K) lands as c, m,
// y, k bytes, widened in place from three bytes a pixel to four.
TEST(ThumbnailTest, RowsIntoCmyk) {
  const uint8_t rgb[3][3] = {{255, 0, 0}, {0, 255, 255}, {40, 90, 200}};
  // The row has 12 bytes for the result although the pixels fill 9. The fourth output byte of
  // pixel 0 has index 3, which is the red of pixel 1, so a conversion in place must not overwrite
  // input it has yet to read; going from the last pixel to the first avoids that.
  uint8_t row[12] = {};
  memcpy(row, rgb, sizeof rgb);
  PixelRowConvert(row, 3, 11, 13);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    uint32_t v = jColorRGBtoCMYK(rgb[i][0], rgb[i][1], rgb[i][2]);
    EXPECT_EQ(std::vector<uint8_t>(row + 4 * i, row + 4 * i + 4),
              (std::vector<uint8_t>{(uint8_t)(v >> 24), (uint8_t)(v >> 16), (uint8_t)(v >> 8), (uint8_t)v}));
  }
  // Cyan is mostly cyan ink and hardly any black.
  uint8_t cyan[4] = {0, 255, 255, 0};
  PixelRowConvert(cyan, 1, 11, 13);
  EXPECT_GT(cyan[0], 192);
  EXPECT_LT(cyan[3], 64);
}

// The thumbnail's size, and every one of its pixels taken from the image.
void ThumbnailOf(const std::string &image, int maxSize, int *width, int *height, bool *allWhite) {
  PixorbImage *in = jPixorb_CreateInstance(image.c_str());
  ASSERT_NE(in, nullptr);
  ASSERT_TRUE(jPixorb_OpenImage(in));
  std::string thumbnail = image + ".thumb.bmp";
  ASSERT_EQ(LoaderThumbnailMake(in, thumbnail.c_str(), maxSize, maxSize), 1);
  jPixorb_Close(in);
  std::string bytes = ReadBytes(thumbnail);
  BmpMemDescription d;
  ASSERT_EQ(BmpMemDescribe(bytes.data(), &d), 1);
  *width = d.width;
  *height = d.height;
  *allWhite = true;
  // Bitmap rows are padded to a multiple of four bytes, so the loop steps by stride but compares
  // width * 3 bytes; the padding need not be white.
  for (int y = 0; y < d.height; ++y)
    for (int x = 0; x < d.width * 3; ++x) *allWhite = *allWhite && d.bits[y * d.stride + x] == 255;
}

TEST(ThumbnailTest, SampledSizesAndTheLastRowInside) {
  // A larger image shrinks to the limit with its proportions kept, 400 x 200 to 100 x 50, and a
  // smaller one keeps its size. At 8 x 5 with limit 4 the height is 5 / 2 = 2.5, which becomes 3.
  TempDir dir;
  struct Case {
    int w, h, max, tw, th;
  } cases[] = {{400, 200, 100, 100, 50}, {60, 40, 100, 60, 40},
               // The last output row (column) samples past the image's last row
               // (column) unless the sample is held inside.
               {8, 5, 4, 4, 3}, {5, 8, 4, 3, 4}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    std::string image = dir / ("white" + std::to_string(c.w) + ".bmp");
    ASSERT_TRUE(WriteBytes(image, SolidBmp(c.w, c.h, 255, 255, 255)));
    int w = 0, h = 0;
    bool white = false;
    ThumbnailOf(image, c.max, &w, &h, &white);
    EXPECT_EQ(w, c.tw);
    EXPECT_EQ(h, c.th);
    EXPECT_TRUE(white);
  }
}

// ---------------------------------------------------------------------
// The image list

TEST_F(FilesTest, ImageListGivesEveryJobAWorkingCopy) {
  std::string a = dir / "a.bmp", plain = dir / "noext";
  ASSERT_TRUE(WriteBytes(a, SolidBmp(180, 90, 0, 0, 255)));
  ASSERT_TRUE(WriteBytes(plain, SolidBmp(90, 90, 0, 255, 0)));
  std::string listPath = Work() + "\\ImageList.rgs";
  std::string text = "<IMAGELIST>\r\n";
  // The first two sources exist and the last two do not. Of those, one entry gives no size and
  // takes it from the dummy, 20 pixels at 180 dpi or about 2.82 mm, while the other brings its
  // own.
  const std::string files[4] = {a, plain, dir / "gone1.png", dir / "gone2.png"};
  for (int i = 0; i < 4; ++i) {
    text += "    <IMAGE_" + std::to_string(i) + ">\r\n        FILE = " + files[i] + "\r\n";
    if (i == 3) text += "        REALX = 30\r\n        REALY = 40\r\n";
    text += "        CS = " + std::to_string(i == 1 ? 1 : 0) + "\r\n    </IMAGE_" + std::to_string(i) + ">\r\n";
  }
  text += "</IMAGELIST>\r\n";
  ASSERT_TRUE(WriteBytes(listPath, text));
  EXPECT_EQ(ImageListImport(NULL, listPath.c_str(), NULL), 4);
  ASSERT_EQ(ImageListImport(list, listPath.c_str(), NULL), 4);
  list->count = 4;
  const NestJob *j = list->items;
  EXPECT_EQ(std::string(j[0].imagePath), Work() + "\\image000.bmp");
  EXPECT_EQ(ReadBytes(j[0].imagePath), ReadBytes(a));
  EXPECT_NEAR(j[0].naturalWidth, 25.4f, 0.01f);  // 180 pixels at 180 dpi
  EXPECT_EQ(j[0].found, 1);
  // A source without an extension still gets its copy.
  EXPECT_EQ(std::string(j[1].imagePath), Work() + "\\image001");
  EXPECT_EQ(ReadBytes(j[1].imagePath), ReadBytes(plain));
  EXPECT_EQ(j[1].colourMode, 1);
  // Missing sources share the dummy; REALX and REALY still apply.
  for (int i = 2; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(std::string(j[i].imagePath), Work() + "\\image_dummy.bmp");
    EXPECT_EQ(std::string(j[i].thumbnailPath), Work() + "\\thumbnail_dummy.bmp");
    EXPECT_EQ(j[i].found, 0);
  }
  EXPECT_NEAR(j[2].naturalWidth, 20 * 25.4f / 180, 0.01f);
  EXPECT_EQ(j[3].naturalWidth, 30.0f);
  EXPECT_EQ(j[3].height, 40.0f);

  // The names come back in one block of slots, MAX_PATH characters each. The two missing files
  // take slots 0 and 1 and the end text takes slot 2, so the buffer needs room for the end text as
  // well.
  std::vector<char> slots(5 * MAX_PATH, 0);
  EXPECT_EQ(MissingImageList(slots.data(), 5, listPath.c_str()), 2);
  EXPECT_EQ(std::string(&slots[0]), files[2]);
  EXPECT_EQ(std::string(&slots[2 * MAX_PATH]), "END OF LIST");
}

// A drawing file of the list comes in through the image-extension host:
// its paper size and a thumbnail drawn by the drawing-file extension (40 x
// 20 mm of red with a blue top-left quarter, 283 x 141 pixels at 180 dpi).
TEST_F(FilesTest, DrawingFilesComeInThroughTheImageExtension) {
  ASSERT_TRUE(HasDrawingExtension());
  std::string drawing = dir / "sign.zmr";
  ASSERT_TRUE(CopyFileA(KeptDrawing("sign.zmr").c_str(), drawing.c_str(), FALSE));
  std::string listPath = Work() + "\\ImageList.rgs";
  ASSERT_TRUE(WriteBytes(listPath, "<IMAGELIST>\r\n    <IMAGE_0>\r\n        FILE = " + drawing +
                                       "\r\n        CS = 0\r\n    </IMAGE_0>\r\n</IMAGELIST>\r\n"));
  ASSERT_EQ(ImageListImport(list, listPath.c_str(), NULL), 1);
  list->count = 1;
  const NestJob &j = list->items[0];
  EXPECT_EQ(j.found, 1);
  EXPECT_EQ(ReadBytes(j.imagePath), ReadBytes(drawing));
  EXPECT_NEAR(j.naturalWidth, 40, 0.01f);
  EXPECT_NEAR(j.naturalHeight, 20, 0.01f);
  std::string thumbnail = ReadBytes(j.thumbnailPath);
  BmpMemDescription d;
  ASSERT_EQ(BmpMemDescribe(thumbnail.data(), &d), 1);
  // 40 / 25.4 * 180 = 283.46 and 20 / 25.4 * 180 = 141.73. The sizes are cut to whole pixels;
  // rounding would make the height 142.
  EXPECT_EQ(d.width, 283);
  EXPECT_EQ(d.height, 141);
  struct Probe {
    int x, y;          // y from the top
    uint8_t b, g, r;
  } probes[] = {{10, 10, 255, 0, 0}, {270, 130, 0, 0, 255}, {10, 130, 0, 0, 255}, {270, 10, 0, 0, 255}};
  for (const Probe &p : probes) {
    SCOPED_TRACE(std::to_string(p.x) + ", " + std::to_string(p.y));
    // Bitmap rows are stored from the bottom up, so the row 10 below the top is row 141 - 1 - 10 =
    // 130 in memory.
    const uint8_t *px = d.bits + (size_t)(d.height - 1 - p.y) * d.stride + 3 * p.x;
    EXPECT_EQ(std::vector<uint8_t>(px, px + 3), (std::vector<uint8_t>{p.b, p.g, p.r}));
  }
}

// ---------------------------------------------------------------------
// Layout files opened again

std::string Layout(const std::string &paper, const std::vector<std::string> &files) {
  std::string text = "<MULTI_ALIGNMENT>\r\n    PAPER = " + paper + "\r\n";
  for (size_t i = 0; i < files.size(); ++i) {
    char element[512];
    // Every file gets the same box. In a layout y is negative downwards, so the corners (10, -20),
    // (40, -20) and (10, -60) open as a job at (10, 20), 40 - 10 = 30 wide and -20 - -60 = 40
    // high.
    snprintf(element, sizeof element,
             "    <IMAGE_%03d>\r\n        FILE = %s\r\n        LTX = 10.00\r\n        LTY = -20.00\r\n"
             "        RTX = 40.00\r\n        RTY = -20.00\r\n        LBX = 10.00\r\n        LBY = -60.00\r\n"
             "        PAGE = 2\r\n    </IMAGE_%03d>\r\n",
             (int)i, files[i].c_str(), (int)i);
    text += element;
  }
  return text + "</MULTI_ALIGNMENT>\r\n";
}

TEST_F(FilesTest, LayoutOpensWithWholePathsAndAtMostThirtyJobs) {
  ASSERT_TRUE(WriteBytes(dir / "a.bmp", SolidBmp(8, 8, 1, 2, 3)));
  ASSERT_TRUE(WriteBytes(dir / "a.bmpx", SolidBmp(8, 8, 4, 5, 6)));
  std::string layout = dir / "p.maf";
  // An earlier entry whose path begins with this one's is another file.
  ASSERT_TRUE(WriteBytes(layout, Layout("0.00,-297.00,210.00,0.00", {dir / "a.bmpx", "@a.bmp", "@a.bmp"})));
  float paper[4] = {0, 0, 1, 1};
  ASSERT_EQ(MafProjectOpen(list, layout.c_str(), NULL, paper, NULL), 1);
  EXPECT_EQ(std::vector<float>(paper, paper + 4), (std::vector<float>{0, 0, 210, 297}));
  ASSERT_EQ(list->count, 3);
  const NestJob *j = list->items;
  EXPECT_EQ(std::string(j[1].sourcePath), dir / "a.bmp");
  EXPECT_STRNE(j[0].imagePath, j[1].imagePath);
  EXPECT_EQ(ReadBytes(j[1].imagePath), ReadBytes(dir / "a.bmp"));
  EXPECT_STREQ(j[2].imagePath, j[1].imagePath);  // the same file shares one copy
  EXPECT_EQ(j[1].x, 10.0f);
  EXPECT_EQ(j[1].y, 20.0f);
  EXPECT_EQ(j[1].width, 30.0f);
  EXPECT_EQ(j[1].height, 40.0f);
  EXPECT_EQ(j[1].page, 2);
  EXPECT_EQ(j[2].zOrder, 2);

  std::vector<std::string> many(31, "@a.bmp");
  // 31 entries are one more than the list can hold. The open still succeeds and drops the surplus
  // entry.
  ASSERT_TRUE(WriteBytes(layout, Layout("0,-100,100,0", many)));
  ASSERT_EQ(MafProjectOpen(list, layout.c_str(), NULL, paper, NULL), 1);
  EXPECT_EQ(list->count, NEST_JOB_CAPACITY);
}

TEST_F(FilesTest, LayoutWithoutASheetLeavesNoJobs) {
  list->count = 5;  // what the document held before
  std::string layout = dir / "p.maf";
  // PAPER has three numbers where four are needed, so there is no sheet to read. The old count has
  // to go to 0, or the document would still show the jobs it held before, while the caller's paper
  // keeps its values.
  ASSERT_TRUE(WriteBytes(layout, Layout("1,2,3", {"@a.bmp"})));
  float paper[4] = {0, 0, 210, 297};
  MafProjectOpen(list, layout.c_str(), NULL, paper, NULL);
  EXPECT_EQ(list->count, 0);
  EXPECT_EQ(paper[2], 210.0f);
}

// ---------------------------------------------------------------------
// Saving and sending

class SaveTest : public FilesTest {
 protected:
  // Two jobs whose sources share a file name, from two folders.
  void TwoJobsOfOneName() {
    // The jobs differ so that a mix-up shows: one image is red and the other blue, list order and
    // z-order run opposite ways, and colourMode equals the index. A failed ASSERT here ends this
    // helper, not the calling test.
    CreateDirectoryA((dir / "one").c_str(), NULL);
    CreateDirectoryA((dir / "two").c_str(), NULL);
    ASSERT_TRUE(WriteBytes(dir / "one\\photo.bmp", SolidBmp(8, 8, 255, 0, 0)));
    ASSERT_TRUE(WriteBytes(dir / "two\\photo.bmp", SolidBmp(8, 8, 0, 0, 255)));
    list->count = 2;
    for (int i = 0; i < 2; ++i) {
      NestJob &j = list->items[i];
      snprintf(j.sourcePath, MAX_PATH, "%s\\%s\\photo.bmp", dir.path().c_str(), i ? "two" : "one");
      ASSERT_EQ(NestWorkCopyMake(j.sourcePath, Work().c_str(), i, j.imagePath), 1);
      snprintf(j.thumbnailPath, MAX_PATH, "%s\\thumbnail%03d.bmp", Work().c_str(), i);
      ASSERT_TRUE(WriteBytes(j.thumbnailPath, SolidBmp(8, 8, 9, 9, 9)));
      j.x = 10.0f + 40 * i, j.y = 20, j.width = j.naturalWidth = 30, j.height = j.naturalHeight = 40;
      j.zOrder = 1 - i, j.page = 1, j.found = 1, j.colourMode = i;
    }
  }
};

// The images a layout file names, through the print server's reader.
std::vector<std::string> ImagesOf(const std::string &layout, std::vector<MafPlacement> *placements = NULL) {
  std::vector<std::string> images;
  HREGS store = jRegsOpen(layout.c_str());
  int32_t count = 0;
  // The elements are listed in two calls: one without a buffer gives the count, the next fills the
  // names, each in a slot of REGS_NAME_SLOT characters.
  if (!store || LayoutListElements(store, MAF_DIRECTORY, NULL, 0, &count) != LAYOUT_OK) return images;
  std::vector<char> names((size_t)count * REGS_NAME_SLOT + 1);
  LayoutListElements(store, MAF_DIRECTORY, names.data(), count, &count);
  std::string folder = layout.substr(0, layout.rfind('\\'));
  for (int32_t i = 0; i < count; ++i) {
    MafPlacement p;
    char path[MAX_PATH] = "";
    // An element that cannot be read or whose image path does not resolve adds no image but still
    // adds a placement. The two vectors therefore match by index just when no element failed,
    // which is why tests check the image count first.
    if (MafReadPlacement(store, &names[(size_t)i * REGS_NAME_SLOT], &p) == LAYOUT_OK &&
        LayoutImagePath(p.file, folder.c_str(), path) == LAYOUT_OK)
      images.push_back(path);
    if (placements) placements->push_back(p);
  }
  jRegsClose(store);
  return images;
}

TEST_F(SaveTest, SavedLayoutKeepsImagesOfOneNameApart) {
  TwoJobsOfOneName();
  std::string project = dir / "proj";
  std::string layout = project + "\\proj.maf";
  // The project folder is not made beforehand; the save creates it. The four numbers are the
  // sheet's left, top, right and bottom, and the 0 after them saves a project, where the 1 of the
  // send test sends it.
  ASSERT_EQ(MafProjectSave(list, 0, 0, 210, 297, 0, NULL, layout.c_str()), 1);
  std::vector<MafPlacement> placements;
  std::vector<std::string> images = ImagesOf(layout, &placements);
  ASSERT_EQ(images.size(), 2u);
  // z-order 0 first: the second job; each image stays its own.
  EXPECT_EQ(ReadBytes(images[0]), ReadBytes(dir / "two\\photo.bmp"));
  EXPECT_EQ(ReadBytes(images[1]), ReadBytes(dir / "one\\photo.bmp"));
  EXPECT_STREQ(placements[0].file, "@photo.bmp");
  EXPECT_STREQ(placements[1].file, "@photo_2.bmp");
  // The fourth corner of an upright job.
  EXPECT_EQ(placements[1].rb[0], 40.0f);
  EXPECT_EQ(placements[1].rb[1], -60.0f);
  EXPECT_EQ(placements[0].cs, 1);
  double paper[4];
  HREGS store = jRegsOpen(layout.c_str());
  EXPECT_EQ(MafReadPaper(store, paper), LAYOUT_OK);
  jRegsClose(store);
  EXPECT_EQ(paper[1], -297.0);
  EXPECT_EQ(Key(layout, "\\MULTI_ALIGNMENT", "THUMBNAIL"), "@thumbnail.bmp");
  std::string thumbnail = ReadBytes(project + "\\thumbnail.bmp");
  BmpMemDescription d;
  ASSERT_EQ(BmpMemDescribe(thumbnail.data(), &d), 1);
  // The longer side gets 1000 pixels and the other follows the sheet: 1000 * 210 / 297 = 707.07.
  EXPECT_EQ(d.width, 707);
  EXPECT_EQ(d.height, 1000);
}

TEST_F(SaveTest, FailuresAreReported) {
  TwoJobsOfOneName();
  // The layout file cannot be written: a folder stands in its place.
  std::string project = dir / "proj";
  CreateDirectoryA(project.c_str(), NULL);
  CreateDirectoryA((project + "\\proj.maf").c_str(), NULL);
  EXPECT_EQ(MafProjectSave(list, 0, 0, 210, 297, 0, NULL, (project + "\\proj.maf").c_str()), 0);
  // A working copy that is gone.
  std::string other = dir / "other";
  DeleteFileA(list->items[0].imagePath);
  EXPECT_EQ(MafProjectSave(list, 0, 0, 210, 297, 0, NULL, (other + "\\other.maf").c_str()), 0);
  // A job without a working copy is not skipped silently.
  list->items[0].imagePath[0] = 0;
  EXPECT_EQ(MafProjectSave(list, 0, 0, 210, 297, 0, NULL, (other + "\\other.maf").c_str()), 0);
  // Project names that lead elsewhere.
  EXPECT_EQ(MafProjectSave(list, 0, 0, 210, 297, 0, NULL, (dir / "...maf").c_str()), 0);
  EXPECT_EQ(MafProjectSave(list, 0, 0, 210, 297, 0, NULL, "proj.maf"), 0);
}

TEST_F(SaveTest, SendsAreRegisteredAndPrunedWhenTaken) {
  TwoJobsOfOneName();
  std::string hot = dir / "Hot";
  CreateDirectoryA(hot.c_str(), NULL);
  ASSERT_EQ(MafProjectSave(list, 0, 0, 297, 210, 1, NULL, (hot + "\\N.maf").c_str()), 1);
  // Hot and HOT are one folder on Windows, so the second send has to join APP_000 instead of
  // opening an APP_001.
  ASSERT_EQ(MafProjectSave(list, 0, 0, 297, 210, 1, NULL, (dir / "HOT\\N001.maf").c_str()), 1);
  std::string registry = Work() + "\\SendApp\\SendApp.rgs";
  EXPECT_EQ(Key(registry, "\\SendApp\\APP_000", "APP_PATH"), hot);
  EXPECT_EQ(Key(registry, "\\SendApp\\APP_000\\MAF_001", "MAF_DIR"), "N001");
  EXPECT_EQ(Key(registry, "\\SendApp\\APP_001", "APP_PATH"), "<none>");
  // A sent layout names its images by whole path into the send area, because they stay there while
  // the layout alone goes to the hot folder. A saved project uses "@" names instead.
  std::string sentImages = Work() + "\\SendApp\\APP_000\\N";
  std::vector<std::string> images = ImagesOf(hot + "\\N.maf");
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[1], sentImages + "\\photo_2.bmp");
  EXPECT_EQ(Key(hot + "\\N.maf", "\\MULTI_ALIGNMENT", "THUMBNAIL"), sentImages + "\\thumbnail.bmp");

  // The print server took N.maf away: its images go, the entry stays.
  DeleteFileA((hot + "\\N.maf").c_str());
  // The prune looks for each registered layout in its hot folder. N001.maf is still there, so its
  // images and entry remain, and the entry moves from MAF_001 to MAF_000 to close the gap in the
  // numbers.
  SendAppRegistryPrune();
  EXPECT_FALSE(Exists(sentImages));
  EXPECT_TRUE(Exists(Work() + "\\SendApp\\APP_000\\N001"));
  EXPECT_EQ(Key(registry, "\\SendApp\\APP_000\\MAF_000", "MAF_DIR"), "N001");
  EXPECT_EQ(Key(registry, "\\SendApp\\APP_000\\MAF_001", "MAF_DIR"), "<none>");
  EXPECT_EQ(Key(registry, "\\SendApp\\APP_000", "APP_PATH"), hot);
  EXPECT_FALSE(Exists(Work() + "\\SendApp\\temp.rgs"));
}

TEST_F(SaveTest, PruneDeletesNoFolderOutsideTheSendArea) {
  std::string victim = Work() + "\\SendApp\\victim";
  CreateDirectoryA((Work() + "\\SendApp").c_str(), NULL);
  CreateDirectoryA(victim.c_str(), NULL);
  ASSERT_TRUE(WriteBytes(victim + "\\keep.txt", "keep"));
  // Seen from APP_000, "..\victim" leads to SendApp\victim, which exists and holds a file. The
  // layout C:\gone\x.maf does not exist, so the entry counts as taken and is dropped, but its
  // MAF_DIR must not carry the deletion out of the entry's own APP folder.
  ASSERT_TRUE(WriteBytes(Work() + "\\SendApp\\SendApp.rgs",
                         "<SendApp>\r\n    <APP_000>\r\n        APP_PATH = C:\\gone\r\n        <MAF_000>\r\n"
                         "            SEND_MAF = C:\\gone\\x.maf\r\n            MAF_DIR = ..\\victim\r\n"
                         "        </MAF_000>\r\n    </APP_000>\r\n</SendApp>\r\n"));
  SendAppRegistryPrune();
  EXPECT_EQ(ReadBytes(victim + "\\keep.txt"), "keep");
  EXPECT_EQ(Key(Work() + "\\SendApp\\SendApp.rgs", "\\SendApp\\APP_000\\MAF_000", "MAF_DIR"), "<none>");
}

}  // namespace
