// Calibration curve sets: points and their limits, evaluation, the .clb
// settings-store form and the old flat form, damaged files.
#include <string.h>

#include "scoped_handle.h"
#include "test_util.h"
#include "tintra_internal.h"

namespace {

class CalibCurveTest : public MemLeakCheck {
 protected:
  TempDir dir_;
  // Save and load share this default file; a second name is given only where both results must
  // exist side by side.
  std::string Path(const char *name = "c.clb") { return dir_ / name; }
};

TEST_F(CalibCurveTest, NewSets) {
  EXPECT_EQ(jPFCalibCreateCurve(0, 255, 255), nullptr);
  EXPECT_EQ(jPFCalibCreateCurve(17, 255, 255), nullptr);
  // Range and limit differ so that mixing them up would show in the checks below.
  CalibCurveSet *set = jPFCalibCreateCurve(16, 1000, 800);
  ASSERT_NE(set, nullptr);
  int channels, range, limit;
  ASSERT_EQ(jPFCalibGetCurveInfo(set, &channels, &range, &limit), 1);
  EXPECT_EQ(channels, 16);
  EXPECT_EQ(range, 1000);
  EXPECT_EQ(limit, 800);
  EXPECT_EQ(set->curveType, 1);
  EXPECT_STREQ(set->formatX, "%.0f");
  EXPECT_STREQ(set->title, "");
  char name[32];
  // Starts at 1 so that the 0 expected below proves the call wrote it.
  uint32_t colour = 1;
  ASSERT_EQ(jPFCalibGetToneName(set, 15, name, &colour), 1);
  // Channel indexes count from 0 but default names from 1, so index 15 is named 16 and index 16 is
  // already out of range.
  EXPECT_STREQ(name, "チャンネル 16");
  EXPECT_EQ(colour, 0u);
  EXPECT_EQ(set->channels[15].pointCount, 2);
  EXPECT_EQ(set->channels[15].points[1].x, 1000.0f);
  EXPECT_EQ(jPFCalibGetToneName(set, 16, name, &colour), 0);
  EXPECT_EQ(jPFCalibGetCurveInfo(NULL, &channels, NULL, NULL), 0);
  jPFCalibReleaseCurve(set);
}

TEST_F(CalibCurveTest, SettingAndDeletingPoints) {
  // The limit lies below the range, which separates the two rules: x past 255 is refused, while y
  // past 200 is lowered to 200.
  CalibCurveSet *set = jPFCalibCreateCurve(2, 255, 200);
  struct Case {
    float x, y;
    int result;
    int count;
    float storedY;
  } cases[] = {
      {100, 50, 1, 3, 50},    // inserted
      {100, 60, 1, 3, 60},    // same x: only y changes
      {256, 10, 0, 3, 0},     // x past the range
      {-1, 10, 0, 3, 0},
      {150, 250, 1, 4, 200},  // y above the limit is the limit
      {50, -5, 1, 5, 0},
  };
  // The cases build on one another in the same channel, so count is a running total: 2 end points
  // at the start, then 3, 3, 3, 3, 4, 5.
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(jPFCalibSetToneValue(set, 0, c.x, c.y), c.result);
    EXPECT_EQ(set->channels[0].pointCount, c.count);
    if (c.result) {
      // The search below has no bound; it ends because a call that returned 1 must have left a
      // point with exactly this x.
      int i = 0;
      while (set->channels[0].points[i].x != c.x) ++i;
      EXPECT_EQ(set->channels[0].points[i].y, c.storedY);
    }
  }
  // The points went in as 100, 150, 50 and must now stand as 0, 50, 100, 150, 255, with no x
  // twice.
  for (int i = 1; i < set->channels[0].pointCount; ++i)
    EXPECT_LT(set->channels[0].points[i - 1].x, set->channels[0].points[i].x);
  EXPECT_EQ(jPFCalibDeleteToneValue(set, 0, 0), 0);  // first and last stay
  EXPECT_EQ(jPFCalibDeleteToneValue(set, 0, 255), 0);
  // Deleting needs the x of an existing point; 77 is not one.
  EXPECT_EQ(jPFCalibDeleteToneValue(set, 0, 77), 0);
  EXPECT_EQ(jPFCalibDeleteToneValue(set, 0, 100), 1);
  EXPECT_EQ(set->channels[0].pointCount, 4);
  // With 100 gone the points are 0, 50, 150, 255: the later ones have moved down by one.
  EXPECT_EQ(set->channels[0].points[2].x, 150.0f);
  EXPECT_EQ(jPFCalibSetToneValue(set, 2, 10, 10), 0);
  EXPECT_EQ(jPFCalibSetToneValue(NULL, 0, 10, 10), 0);

  // A full channel takes a new y for an existing x but no new x.
  jPFCalibInitCurve(set);
  // The x values are exactly 1 to 254, which with the end points 0 and 255 makes 256 points, a
  // full channel. That is why x = 7 is found further down and only its y changes.
  for (int i = 1; i < 255; ++i) ASSERT_EQ(jPFCalibSetToneValue(set, 1, i * 255.0f / 255, 5), 1);
  jPFCalibSetToneValue(set, 1, 0.5f, 1);
  ASSERT_EQ(set->channels[1].pointCount, 256);
  EXPECT_EQ(jPFCalibSetToneValue(set, 1, 0.25f, 1), 0);
  EXPECT_EQ(jPFCalibSetToneValue(set, 1, 7, 9), 1);
  EXPECT_EQ(set->channels[1].pointCount, 256);
  jPFCalibReleaseCurve(set);
}

TEST_F(CalibCurveTest, Evaluation) {
  CalibCurveSet *set = jPFCalibCreateCurve(1, 255, 255);
  set->curveType = 0;
  // The points are now (0,0), (100,200) and (255,255). Halfway along the second piece, at x =
  // 177.5, the straight line gives (200 + 255) / 2 = 227.5.
  jPFCalibSetToneValue(set, 0, 100, 200);
  struct Case {
    int type;
    float x, y;
  } cases[] = {
      {0, 50, 100},     // straight line from (0,0) to (100,200)
      {0, 100, 200},
      {0, 177.5f, 227.5f},
      {0, -1, 0},       // left of the first point
      {0, 300, 0},
      {1, 100, 200},    // the spline passes through its points
      {1, 0, 0},
      {1, 255, 255},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << " at " << c.x);
    // The type is switched on the finished set: the same points serve every type, so evaluation
    // must follow the field's current value.
    set->curveType = c.type;
    EXPECT_NEAR(jPFCalibGetToneValue(set, 0, c.x), c.y, 1e-3);
  }
  set->curveType = 1;
  float y = jPFCalibGetToneValue(set, 0, 50);
  EXPECT_GT(y, 100);  // bends above the straight line towards its peak
  EXPECT_LT(y, 255);
  // The stored point keeps y = 200; the field is lowered directly, so the 150 expected next can
  // only come from capping at evaluation.
  set->limit = 150;
  EXPECT_EQ(jPFCalibGetToneValue(set, 0, 100), 150.0f);
  set->limit = 255;
  jPFCalibInitCurve(set);
  // A freshly initialised channel returns x itself, here through the spline, at a point as well as
  // between points.
  for (float x : {0.0f, 12.5f, 254.0f}) EXPECT_NEAR(jPFCalibGetToneValue(set, 0, x), x, 1e-3);
  // A channel the set does not have evaluates to 0.
  EXPECT_EQ(jPFCalibGetToneValue(set, 1, 5), 0.0f);
  jPFCalibReleaseCurve(set);
}

TEST_F(CalibCurveTest, SettingsStoreFormRoundTrips) {
  CalibCurveSet *set = jPFCalibCreateCurve(3, 1000, 900);
  jPFCalibSetTitle(set, "Plain paper", "600 dpi, 4 inks");
  jPFCalibSetToneName(set, 2, "Yellow", RGB(250, 240, 10));
  strcpy(set->formatX, "%.2f");
  strcpy(set->formatY, "%.1f");
  set->curveType = 2;
  // Both values have more decimals than the formats set above, so the file holds 12.35 and 67.9
  // and the reload is compared with those, not with the numbers passed here.
  jPFCalibSetToneValue(set, 2, 12.345f, 67.89f);
  ASSERT_EQ(jPFCalibSaveCurve(set, Path().c_str()), 1);
  std::string text = ReadBytes(Path());
  EXPECT_NE(text.find("TONE_001"), std::string::npos);
  EXPECT_NE(text.find("12.35,67.9"), std::string::npos);
  EXPECT_NE(text.find("250,240,10"), std::string::npos);

  CalibCurveSet *back = jPFCalibLoadCurve(Path().c_str());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->channelCount, 3);
  EXPECT_EQ(back->range, 1000);
  EXPECT_EQ(back->limit, 900);
  EXPECT_EQ(back->curveType, 2);
  EXPECT_STREQ(back->title, "Plain paper");
  EXPECT_STREQ(back->description, "600 dpi, 4 inks");
  EXPECT_STREQ(back->formatX, "%.2f");
  EXPECT_STREQ(back->channels[2].name, "Yellow");
  EXPECT_EQ(back->channels[2].colour, (uint32_t)RGB(250, 240, 10));
  ASSERT_EQ(back->channels[2].pointCount, 3);
  EXPECT_FLOAT_EQ(back->channels[2].points[1].x, 12.35f);
  EXPECT_FLOAT_EQ(back->channels[2].points[1].y, 67.9f);
  EXPECT_EQ(back->channels[0].pointCount, 2);
  char path[MAX_PATH];
  jPFCalibGetPath(back, path);
  EXPECT_EQ(path, Path());
  // Written again from what was read: the same bytes.
  ASSERT_EQ(jPFCalibSaveCurve(back, Path("again.clb").c_str()), 1);
  // The first save has already rounded the values, so printing them again with the same formats
  // must change nothing.
  EXPECT_EQ(ReadBytes(Path("again.clb")), text);
  jPFCalibReleaseCurve(back);
  jPFCalibReleaseCurve(set);
}

// Number formats come from the file: only "%.Nf" is taken, so a file cannot
// hand printf a format of its own; texts are cut to their fields.
TEST_F(CalibCurveTest, FileTextsAreBoundedAndFormatsChecked) {
  // Longer than any text field: title and description keep 127 characters and a channel name 31,
  // each leaving room for the terminator.
  std::string longText(300, 'x');
  // "%.2f%n" shows that the whole text must match, not just its start, and "%.12f" that two digits
  // are refused. Only the last entry is acceptable.
  for (const char *format : {"%s%s%s%n", "%.2f%n", "%d", "%.12f", "%.3f"}) {
    SCOPED_TRACE(format);
    ASSERT_TRUE(WriteBytes(Path(), std::string("<CALIB>\r\n    CHANNEL = 1\r\n    TITLE = ") + longText +
                                       "\r\n    DESC = " + longText + "\r\n    FORMAT_X = " + format +
                                       "\r\n    FORMAT_Y = " + format + "\r\n    <CURVE_00>\r\n        NAME = " +
                                       longText + "\r\n        TONE_000 = 1.5,2\r\n    </CURVE_00>\r\n</CALIB>\r\n"));
    CalibCurveSet *set = jPFCalibLoadCurve(Path().c_str());
    ASSERT_NE(set, nullptr);
    // A refused format does not fail the load; the field falls back to "%.0f".
    const char *expected = strcmp(format, "%.3f") == 0 ? "%.3f" : "%.0f";
    EXPECT_STREQ(set->formatX, expected);
    EXPECT_STREQ(set->formatY, expected);
    EXPECT_EQ(strlen(set->title), 127u);
    EXPECT_EQ(strlen(set->description), 127u);
    EXPECT_EQ(strlen(set->channels[0].name), 31u);
    ASSERT_EQ(jPFCalibSaveCurve(set, Path("out.clb").c_str()), 1);
    jPFCalibReleaseCurve(set);
  }
  // A format put into the record directly is checked on writing too.
  CalibCurveSet *set = jPFCalibCreateCurve(1, 255, 255);
  strcpy(set->formatX, "%s%n");
  ASSERT_EQ(jPFCalibSaveCurve(set, Path("direct.clb").c_str()), 1);
  // The end point printed without decimals shows that the fallback format was used in place of the
  // one in the record.
  EXPECT_NE(ReadBytes(Path("direct.clb")).find("255,255"), std::string::npos);
  jPFCalibReleaseCurve(set);
}

TEST_F(CalibCurveTest, HeaderDefaultsAndBrokenFiles) {
  ASSERT_TRUE(WriteBytes(Path(), "<CALIB>\r\n    CHANNEL = 2\r\n</CALIB>\r\n"));
  CalibCurveSet *set = jPFCalibLoadCurve(Path().c_str());
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->range, 255);
  EXPECT_EQ(set->limit, 255);
  // A loaded channel holds only the points its file lists, unlike a created one, which starts with
  // two.
  EXPECT_EQ(set->channels[1].pointCount, 0);
  jPFCalibReleaseCurve(set);
  struct Case {
    const char *name, *text;
  } broken[] = {
      {"no channel count", "<CALIB>\r\n    RANGE = 100\r\n</CALIB>\r\n"},
      {"17 channels", "<CALIB>\r\n    CHANNEL = 17\r\n</CALIB>\r\n"},
      {"flat, 0 channels", "CHANNEL = 0\r\n"},
      {"empty", ""},
  };
  // Unlike the range, the channel count has no default: it must be present and within 1 to 16 in
  // either form, or no set is returned.
  for (const Case &c : broken) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteBytes(Path(), c.text));
    EXPECT_EQ(jPFCalibLoadCurve(Path().c_str()), nullptr);
  }
  EXPECT_EQ(jPFCalibLoadCurve(Path("missing.clb").c_str()), nullptr);
  EXPECT_EQ(jPFCalibLoadCurve(NULL), nullptr);
}

TEST_F(CalibCurveTest, FlatForm) {
  ASSERT_TRUE(WriteBytes(Path(),
                         "; calibration\r\n"
                         "CHANNEL = 2\r\n"
                         "RANGE   = 100 ; percent\r\n"
                         "TITLE   = Old file\r\n"
                         "CTYPE   = 0\r\n"
                         "FORMAT_X= %n%n\r\n"
                         "NAME 1 = Magenta\r\n"
                         "LRGB 1 = 255, 0, 128\r\n"
                         "TONE 1 = 50, 40\r\n"
                         "TONE 1 = 20 = 10\r\n"
                         "TONE 5 = 1, 1\r\n"
                         "TONE -1 = 1, 1\r\n"));
  // Without a <CALIB> line the text is read as the flat form. The number after a key is the
  // channel index from 0, and text after a semicolon is dropped, so the range reads as 100.
  CalibCurveSet *set = jPFCalibLoadCurve(Path().c_str());
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->range, 100);
  // The file gives no limit, so it follows the range rather than staying at 255.
  EXPECT_EQ(set->limit, 100);
  EXPECT_STREQ(set->title, "Old file");
  EXPECT_EQ(set->curveType, 0);
  EXPECT_STREQ(set->formatX, "%.0f");
  EXPECT_STREQ(set->channels[1].name, "Magenta");
  EXPECT_EQ(set->channels[1].colour, (uint32_t)RGB(255, 0, 128));
  // "20 = 10" counts as a point like "50, 40". The lines for channels 5 and -1 name none of the
  // two channels and are skipped without failing the load.
  ASSERT_EQ(set->channels[1].pointCount, 2);  // in file order
  EXPECT_EQ(set->channels[1].points[0].x, 50.0f);
  EXPECT_EQ(set->channels[1].points[1].x, 20.0f);
  EXPECT_EQ(set->channels[0].pointCount, 0);
  jPFCalibReleaseCurve(set);
}

// The old file is replaced only by a whole new one: a write that fails
// keeps it.
TEST_F(CalibCurveTest, FailedSaveKeepsTheOldFile) {
  CalibCurveSet *set = jPFCalibCreateCurve(1, 255, 255);
  // This save also gives the set its path, which the later calls with NULL fall back on.
  ASSERT_EQ(jPFCalibSaveCurve(set, Path().c_str()), 1);
  std::string before = ReadBytes(Path());
  // The file held open without delete sharing cannot be replaced.
  ScopedFile hold(CreateFileA(Path().c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL));
  // If the file were not held, the next save would succeed and the test would show nothing.
  ASSERT_TRUE(hold);
  jPFCalibSetTitle(set, "changed", NULL);
  EXPECT_EQ(jPFCalibSaveCurve(set, NULL), 0);
  hold.reset();
  EXPECT_EQ(ReadBytes(Path()), before);
  // The same call works once the handle is closed, so the failed attempt cost the set neither its
  // path nor the new title.
  EXPECT_EQ(jPFCalibSaveCurve(set, NULL), 1);
  EXPECT_NE(ReadBytes(Path()).find("changed"), std::string::npos);
  EXPECT_EQ(jPFCalibSaveCurve(NULL, Path().c_str()), 0);
  jPFCalibReleaseCurve(set);
}

}  // namespace
