// The job record: defaults, the fields other code derives from it, the RIP
// resolution fit and the list thumbnail.
#include <gtest/gtest.h>

#include <string.h>

#include "job_folder.h"
#include "job_record.h"
#include "suite_testing.h"

namespace {

// Each test gets a fresh job record, fills in the fields that a function reads, and checks what
// the function derives from them. Nothing carries over from test to test, but the rows of a table
// share one record, so a row has to set the inputs its call depends on. The pre-RIP tests also
// work in a temporary folder, with a settings store or a job folder on disk, and the thumbnail
// test draws on a canvas in memory.
class JobRecordTest : public MemLeakCheck {
 protected:
  void SetUp() override {
    // The record is created after the base set-up and destroyed before the base tear-down, so its
    // whole life lies between the two.
    MemLeakCheck::SetUp();
    job = JobRecordCreate();
    ASSERT_TRUE(job);
  }
  void TearDown() override {
    JobRecordDestroy(job);
    MemLeakCheck::TearDown();
  }
  JobRecord *job = nullptr;
};

TEST_F(JobRecordTest, NewJobDefaults) {
  EXPECT_EQ(JOB_STATE_IDLE, job->state);
  EXPECT_EQ(1, job->copies);
  EXPECT_EQ(JOB_THUMBNAIL_BLANK, job->thumbnailState);
  EXPECT_EQ(0x00FFFFFFu, job->thumbnail[0]);
  // Index 6399 is the last of the 80 x 80 pixels, so both ends of the array are checked for white.
  EXPECT_EQ(0x00FFFFFFu, job->thumbnail[80 * 80 - 1]);
  const PrintLayoutParam &l = job->layout;
  EXPECT_STREQ("[無題]", l.TITLE);
  EXPECT_EQ(100, l.SCALE);
  EXPECT_EQ(1, l.XNUM);
  EXPECT_EQ(1, l.YNUM);
  EXPECT_EQ(1, l.SELNUM);
  EXPECT_EQ(1, l.DIV_NUM);
  EXPECT_EQ(1, l.NUM);
  EXPECT_FLOAT_EQ(5.0f, l.MEKURIW);
  EXPECT_EQ(1, l.STROKE);
  EXPECT_EQ(1, l.TOMBOCUT_XNUM);
  EXPECT_EQ(1, l.TOMBOCUT_YNUM);
  EXPECT_EQ(1, l.REPEAT);
  EXPECT_FLOAT_EQ(3.0f, l.STRIPE_W);
  EXPECT_FLOAT_EQ(10.0f, l.STRIPE_DIS);
  EXPECT_EQ(100, l.STRIPE_DEN);
  EXPECT_EQ(0, l.TYPE);
  EXPECT_EQ(360, job->rip.dpiX);
  EXPECT_EQ(1, job->rip.quality);
  EXPECT_EQ(0, job->preRip.present);
  EXPECT_FLOAT_EQ(360.0f, job->preRip.dpiX);
  // -1 lies outside 0 and 1, the two values for which JobPreRipRenderSpace is expected to give a
  // render space further down.
  EXPECT_EQ(-1, job->preRip.colorSpace);
  EXPECT_EQ(100, job->preRip.printScale);
}

TEST_F(JobRecordTest, ResetKeepsTheSetupTextAndWhitensTheThumbnail) {
  // Six bytes hold the five letters and the terminator; setupTextLength counts the letters alone.
  // The record holds the buffer from here on, and the test frees nothing itself.
  job->setupText = (char *)jMemAlloc(6);
  strcpy(job->setupText, "Media");
  job->setupTextLength = 5;
  job->thumbnail[10] = 0x123456;
  job->thumbnailState = JOB_THUMBNAIL_LOADED;
  strcpy(job->title, "old");
  job->copies = 9;
  EXPECT_EQ(1, JobRecordReset(job));
  EXPECT_STREQ("Media", job->setupText);
  EXPECT_EQ(5u, job->setupTextLength);
  EXPECT_EQ(0x00FFFFFFu, job->thumbnail[10]);
  EXPECT_EQ(JOB_THUMBNAIL_BLANK, job->thumbnailState);
  EXPECT_STREQ("", job->title);
  EXPECT_EQ(1, job->copies);
}

TEST_F(JobRecordTest, CopiesOfAtLeastOne) {
  EXPECT_EQ(1, JobSetCopies(job, 4));
  EXPECT_EQ(4, JobGetCopies(job));
  EXPECT_EQ(4, job->layout.REPEAT);
  // A count of 0 is refused and changes nothing: the 4 set before stays both in the record and in
  // layout.REPEAT, which have to agree.
  EXPECT_EQ(0, JobSetCopies(job, 0));
  EXPECT_EQ(4, job->layout.REPEAT);
  EXPECT_EQ(4, JobGetCopies(job));
  EXPECT_EQ(-1, JobGetCopies(NULL));
}

TEST_F(JobRecordTest, SourceFileAndExtension) {
  // The extension runs from the last dot, dot included, in lower case: a.b.PDF gives .pdf. Without
  // a dot it is empty, so a file named just ps needs no interpreter. In Shift_JIS the second byte
  // of 表 has the code of a backslash, which a search byte by byte could take for a path separator.
  struct Case {
    const char *name, *extension;
    int needsInterpreter;
  } cases[] = {
      {"PHOTO.JPG", ".jpg", 0},     {"noext", "", 0},         {"a.b.PDF", ".pdf", 1},
      {"写真.Eps", ".eps", 1},       {"sheet.xls", ".xls", 1}, {"layout.shf", ".shf", 0},
      {"表.AI", ".ai", 1},           {"ps", "", 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(1, JobSetSourceFile(job, c.name));
    EXPECT_STREQ(c.name, job->sourceFile);
    EXPECT_STREQ(c.extension, job->extension);
    EXPECT_EQ(c.needsInterpreter, JobNeedsInterpreter(job));
  }
  // An empty name is refused and leaves the name from the last table row in place.
  EXPECT_EQ(0, JobSetSourceFile(job, ""));
  EXPECT_STREQ("ps", job->sourceFile);
  // A name longer than the field is cut before a double-byte character,
  // never inside one.
  std::string longName(258, 'a');
  // The 258 letters and one two-byte character make 260 bytes. A length of 258 afterwards shows
  // that the character went as a whole and left no lone first byte.
  longName += "表";
  ASSERT_EQ(1, JobSetSourceFile(job, longName.c_str()));
  EXPECT_EQ(258u, strlen(job->sourceFile));
}

TEST_F(JobRecordTest, ColourModeAndLayoutKind) {
  // The job's own code comes first: 12 gives mode 0 although the RIP setting is 1. Code 0 defers
  // to the RIP setting, where 0 and 1 pass through and 5 gives -1.
  struct Mode {
    int32_t space, ripSpace, mode;
  } modes[] = {{11, 0, 0}, {12, 1, 0}, {21, 0, 0}, {22, 0, 0}, {13, 0, 1}, {2, 0, 1}, {1, 0, 1},
               {0, 0, 0},  {0, 1, 1},  {0, 5, -1}, {3, 0, -1}, {23, 0, -1}, {-4, 0, -1}};
  for (const Mode &m : modes) {
    SCOPED_TRACE(m.space * 100 + m.ripSpace);
    job->colorSpace = m.space;
    job->rip.colorSpace = m.ripSpace;
    EXPECT_EQ(m.mode, JobGetColorMode(job));
  }
  EXPECT_EQ(-1, JobGetColorMode(NULL));

  // stepRepeat splits type 1 into two kinds, while type 2 stays a division even with it set.
  struct Kind {
    int32_t type, stepRepeat, kind;
  } kinds[] = {{0, 0, PAGE_LAYOUT_SINGLE},      {1, 0, PAGE_LAYOUT_TILE}, {1, 1, PAGE_LAYOUT_STEP_REPEAT},
               {2, 1, PAGE_LAYOUT_DIVISION},    {3, 0, -1},               {-1, 0, -1}};
  for (const Kind &k : kinds) {
    SCOPED_TRACE(k.type * 10 + k.stepRepeat);
    job->layout.TYPE = k.type;
    job->layout.STEPREP = k.stepRepeat;
    EXPECT_EQ(k.kind, JobLayoutKind(job));
  }
}

TEST_F(JobRecordTest, RipResolutionFitsTwoGibibytes) {
  // The first row traced: 1000 mm at 1440 x 720 dpi is about 56693 x 28346 pixels, or 6.4 GB at 4
  // bytes each. Halving the larger axis gives 720 x 720 and 3.2 GB, still too much; the tie then
  // halves X again, and 360 x 720 needs 1.6 GB, which fits.
  struct Case {
    float preX, preY, width, height;
    // Quality 2 takes the first resolution that fits, 1 goes one halving further and 0 goes two.
    int32_t quality, x, y;
  } cases[] = {
      {1440, 720, 1000, 1000, 2, 360, 720},  // X halved twice: the tie halves X since Y0 < X0
      {1440, 720, 1000, 1000, 1, 360, 360},  // one step further: Y
      {1440, 720, 1000, 1000, 0, 180, 360},
      {720, 1440, 1000, 1000, 2, 720, 360},  // the mirror image
      {1440, 720, 1000, 1000, 3, 180, 180},  // a level that never matches
      {720, 720, 0, 0, 2, 720, 720},         // no real size fits at once
      {720, 720, 0, 0, 1, 720, 360},         // the tie with Y0 >= X0 halves Y
      {720, 720, 0, 0, 0, 360, 360},
      {360.9f, 360.2f, 100, 100, 2, 360, 360},  // whole numbers
      {1, 1, 0, 0, 0, 180, 180},             // an axis halved to nothing: the fallback, not 0 dpi
      {-5, 300, 10, 10, 2, 180, 180},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.preX << "x" << c.preY << " q" << c.quality);
    job->preRip.dpiX = c.preX;
    job->preRip.dpiY = c.preY;
    job->realWidth = c.width;
    job->realHeight = c.height;
    job->rip.quality = c.quality;
    ASSERT_EQ(1, JobRipResolutionFit(job));
    EXPECT_EQ(c.x, job->rip.dpiX);
    EXPECT_EQ(c.y, job->rip.dpiY);
  }
  // On 254 mm a pixel is a tenth of the dpi: 23170 x 23170 x 4 bytes fit
  // in 2 GiB, 23180 x 23180 x 4 do not.
  job->realWidth = job->realHeight = 254.0f;
  job->rip.quality = 2;
  // 254 mm is ten inches, so 2317 dpi gives 23170 pixels a side and 2,147,395,600 bytes, just
  // under the limit of 2,147,483,648.
  job->preRip.dpiX = job->preRip.dpiY = 2317;
  JobRipResolutionFit(job);
  EXPECT_EQ(2317, job->rip.dpiX);
  EXPECT_EQ(2317, job->rip.dpiY);
  // One dpi more needs 2,149,249,600 bytes. The axes are equal, so Y is halved to 1159 and X
  // stays.
  job->preRip.dpiX = job->preRip.dpiY = 2318;
  JobRipResolutionFit(job);
  EXPECT_EQ(2318, job->rip.dpiX);
  EXPECT_EQ(1159, job->rip.dpiY);
  EXPECT_EQ(0, JobRipResolutionFit(NULL));
}

TEST_F(JobRecordTest, PreRipKeysRoundTrip) {
  TempDir dir;
  HREGS store = jRegsOpen((dir / "s.rgs").c_str());
  ASSERT_TRUE(store);
  EXPECT_EQ(0, PreRipParamRead(store, &job->preRip));  // no PRERIPFLG
  PreRipParam p;
  // Both structures start from the same initialiser because the memcmp below also compares the
  // bytes behind the end of the file name.
  PreRipParamInit(&p);
  p.present = 1;
  strcpy(p.file, "data.kxb");
  // 720.5 is exact in binary, so six decimals of text bring back the same float bit for bit.
  p.dpiX = 720.5f;
  p.colorSpace = 1;
  p.rotate = 1;
  p.mirror = 1;
  p.printType = 2;
  p.printScale = 50;
  EXPECT_EQ(1, PreRipParamWrite(store, &p));
  char text[REGS_VALUE_BUFFER];
  jRegsGetKey(store, "DPI_X", text);
  EXPECT_STREQ("720.500000", text);
  PreRipParam back;
  PreRipParamInit(&back);
  EXPECT_EQ(1, PreRipParamRead(store, &back));
  EXPECT_EQ(0, memcmp(&p, &back, sizeof p));
  jRegsClose(store);
}

TEST_F(JobRecordTest, PreRipRenderSpaceNeedsTheFile) {
  TempDir dir;
  ASSERT_TRUE(JobFolderCreate(job, dir.path().c_str(), "JOB_0000"));
  // CreateDirectoryA makes just the last folder of a path, so the job folder has to exist first.
  CreateDirectoryA((dir / "JOB_0000\\prerip").c_str(), NULL);
  job->preRip.present = 1;
  strcpy(job->preRip.file, "data.kxb");
  job->preRip.colorSpace = 0;
  EXPECT_EQ(0, JobPreRipRenderSpace(job));
  ASSERT_TRUE(WriteBytes(dir / "JOB_0000\\prerip\\data.kxb", "x"));
  EXPECT_EQ(1, JobHasPreRip(job));
  EXPECT_EQ(255, JobPreRipRenderSpace(job));
  job->preRip.colorSpace = 1;
  EXPECT_EQ(254, JobPreRipRenderSpace(job));
  job->preRip.colorSpace = 2;
  EXPECT_EQ(0, JobPreRipRenderSpace(job));
  // A pre-RIP name that is no plain name never leads out of the folder.
  strcpy(job->preRip.file, "..\\JOB_0000\\prerip\\data.kxb");
  EXPECT_EQ(0, JobHasPreRip(job));
}

TEST_F(JobRecordTest, ThumbnailDrawsFromThePixels) {
  // Pixels are 0x00RRGGBB while a COLORREF keeps red in its low byte, so a draw that mixed up the
  // two would swap the red left half and the blue right half.
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 80; ++x) job->thumbnail[y * 80 + x] = x < 40 ? 0x00FF0000u : 0x000000FFu;
  MemoryCanvas canvas(100, 100, RGB(0, 255, 0));
  // At 80 x 80 the draw is one to one: canvas column 20 shows thumbnail column 10, column 80 shows
  // column 70, and (5, 5) lies outside and keeps the green.
  ASSERT_EQ(1, JobThumbnailDraw(job, canvas.dc(), 10, 10, 80, 80));
  EXPECT_EQ(RGB(255, 0, 0), canvas.At(20, 50));
  EXPECT_EQ(RGB(0, 0, 255), canvas.At(80, 50));
  EXPECT_EQ(RGB(0, 255, 0), canvas.At(5, 5));
  HBITMAP bitmap = JobThumbnailBitmap(job);
  ASSERT_TRUE(bitmap);
  BITMAP info;
  GetObjectA(bitmap, sizeof info, &info);
  EXPECT_EQ(80, info.bmWidth);
  // bmBits is set only for a DIB section, so this read relies on the bitmap being one.
  EXPECT_EQ(0x00FF0000u, ((uint32_t *)info.bmBits)[0]);
  // The bitmap belongs to the caller, who has to delete it.
  DeleteObject(bitmap);
}

}  // namespace
