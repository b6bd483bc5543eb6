// Measurement files, densities, correction pairs and curves, smoothing,
// the edit history and the curve file, without windows.
#include <gtest/gtest.h>
#include <math.h>

#include <array>

#include "base.h"
#include "brindak_calib.h"
#include "measurement_files.h"
#include "suite_testing.h"
#include "tintra.h"

namespace {

// Each test runs on a fresh fixture and so in its own folder, which lets tests use the same file
// names without meeting each other's files.
class CalibCurves : public MemLeakCheck {
 protected:
  // Returns the full path, ready for the readers. The check is an EXPECT because gtest's fatal
  // ASSERT can't stand in a function that returns a value, so a failed write is reported but the
  // test goes on.
  std::string Write(const std::string &name, const std::string &text) {
    std::string path = dir / name;
    EXPECT_TRUE(WriteBytes(path, text));
    return path;
  }
  TempDir dir;
};

// One value for every set and band, so the cases below can differ only in how the file is laid
// out.
float Flat(int, int) { return 0.5f; }

// ---------------------------------------------------------------------
// Reading measurement files

TEST_F(CalibCurves, ReadsHeaderAndRows) {
  struct Case {
    const char *name;
    CgatsOptions options;
    // Without an array the reader gives the count the header declares; with one, the rows it
    // actually filled. A file that declares 161 sets but holds 160 rows therefore gives 161 and
    // then 160.
    int header;  // without an array
    int rows;    // with one
  };
  CgatsOptions shortData;
  shortData.rows = 160;
  CgatsOptions noEnd = shortData;
  noEnd.endData = false;
  CgatsOptions crOnly, lfCr;
  crOnly.lineEnd = "\r";
  lfCr.lineEnd = "\n\r";
  CgatsOptions negative;
  negative.fieldCount = -1;
  CgatsOptions missingBand;
  missingBand.columns = SpectralColumns();
  // The two name columns come first, so 2 + 17 is band 17: 380 + 17 * 10 = 550 nm. The column
  // count stays right and only the name is unknown, which is enough to refuse the file.
  missingBand.columns[2 + 17] = "SPECTRAL_NM999";
  CgatsOptions nm385;
  nm385.columns = SpectralColumns();
  nm385.columns[2] = "SPECTRAL_NM385";
  CgatsOptions fewer;
  // Only the declared count shrinks; all 161 rows are still written, so a reader that ran on to
  // END_DATA would return 161 instead of 3.
  fewer.declaredSets = 3;
  const Case cases[] = {
      {"plain", {}, 161, 161},
      {"END_DATA after 160 rows", shortData, 161, 160},
      {"end of file after 160 rows", noEnd, 161, 160},
      {"CR line ends", crOnly, 161, 161},
      {"LF CR line ends", lfCr, 161, 161},
      {"negative field count", negative, 0, 0},
      {"a band missing", missingBand, 0, 0},
      {"385 nm counts as 380 nm", nm385, 161, 161},
      {"rows stop at the declared count", fewer, 3, 3},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = Write("m.txt", CgatsText(Flat, c.options));
    EXPECT_EQ(c.header, CgatsReadSets(path.c_str(), NULL));
    // The reader isn't told how long the array is. It has to hold every declared set, so 200
    // leaves room for the largest case here, 161.
    std::vector<SpectralSet> sets(200);
    EXPECT_EQ(c.rows, CgatsReadSets(path.c_str(), sets.data()));
    if (c.rows > 0) {
      // Band 35 is the last column of the last row counted, so this fails if a row was counted
      // before it was read to its end.
      EXPECT_FLOAT_EQ(0.5f, sets[(size_t)c.rows - 1].reflectance[35]);
    }
  }
  // A file that can't be opened gives -1, which callers can tell from the 0 of a file that opens
  // but has an unusable header.
  EXPECT_EQ(-1, CgatsReadSets((dir / "missing.txt").c_str(), NULL));
  EXPECT_EQ(-1, CgatsReadSets("", NULL));
  EXPECT_EQ(-1, CgatsReadSets(NULL, NULL));
}

TEST_F(CalibCurves, ColumnsFindTheirBands) {
  // Values tell their column; a later duplicate of a band replaces the
  // earlier one; fields are trimmed before they are read.
  CgatsOptions o;
  o.columns = SpectralColumns();
  // This 37th spectral column has index 36, while 500 nm is band (500 - 380) / 10 = 12. Set 7 must
  // thus hold 736 in band 12, not the 712 of the regular column.
  o.columns.push_back("SPECTRAL_NM500");
  o.fieldCount = (int)o.columns.size();
  std::string text = CgatsText([](int set, int column) { return (float)(set * 100 + column); }, o);
  std::string path = Write("columns.txt", text);
  std::vector<SpectralSet> sets(161);
  ASSERT_EQ(161, CgatsReadSets(path.c_str(), sets.data()));
  EXPECT_FLOAT_EQ(700.0f + 0, sets[7].reflectance[0]);
  EXPECT_FLOAT_EQ(700.0f + 35, sets[7].reflectance[35]);
  EXPECT_FLOAT_EQ(700.0f + 36, sets[7].reflectance[12]);  // 500 nm from the last column
  // Blanks around a value.
  std::string padded = text;
  // Set 0, column 0 has the value 0 * 100 + 0, so the first match is band 0 of the first row. The
  // nine characters replaced are the tab and "0.000000".
  size_t at = padded.find("\t0.000000");
  ASSERT_NE(std::string::npos, at);
  padded.replace(at, 9, "\t  2.5  ");
  std::string path2 = Write("padded.txt", padded);
  ASSERT_EQ(161, CgatsReadSets(path2.c_str(), sets.data()));
  EXPECT_FLOAT_EQ(2.5f, sets[0].reflectance[0]);
}

const char kLines[] = "ab\r\ncd\n\rxy\rlong line\n\nend\0tail";

TEST_F(CalibCurves, LinesFieldsAndTrimming) {
  // The text holds a zero byte, so its length is passed explicitly; built from the bare pointer,
  // the string would end at "end" and lose "tail".
  std::string path = Write("lines.txt", std::string(kLines, sizeof kLines - 1));
  CgatsFile f = {};
  f.handle = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
  ASSERT_NE(INVALID_HANDLE_VALUE, f.handle);
  // Room for five characters and the terminator. The result counts the characters plus one for a
  // CR or LF line end, single or paired: "ab" gives 3. "long " fills the buffer before its line
  // ends and gives 5, and the rest follows in the next call. A zero byte or the end of the file
  // adds nothing, so "end" gives 3 and "tail" 4. An empty line gives 1, which keeps it apart from
  // the 0 at the end of the file.
  char line[6];
  struct Expect {
    int result;
    const char *text;
  } expected[] = {{3, "ab"}, {3, "cd"}, {3, "xy"}, {5, "long "}, {5, "line"}, {1, ""}, {3, "end"}, {4, "tail"}, {0, ""}};
  for (const Expect &e : expected) {
    SCOPED_TRACE(e.text);
    EXPECT_EQ(e.result, CgatsReadLine(&f, line, sizeof line));
    EXPECT_STREQ(e.text, line);
  }
  EXPECT_EQ(0, CgatsReadLine(&f, line, 1));
  CloseHandle(f.handle);

  char text[] = "A\t\tB\tC";
  char *fields[3];
  // Two tabs in a row enclose an empty field rather than counting as one separator, so later
  // columns keep their positions.
  EXPECT_EQ(3, CgatsSplitFields(text, fields, 3));
  EXPECT_STREQ("A", fields[0]);
  EXPECT_STREQ("", fields[1]);
  EXPECT_STREQ("B", fields[2]);  // fields past max are left out
  char empty[] = "";
  EXPECT_EQ(-1, CgatsSplitFields(empty, fields, 3));
  EXPECT_EQ(-1, CgatsSplitFields(text, fields, 0));

  // In the fourth case 0x83 is the lead byte of a double-byte character, so the 0x20 after it
  // belongs to that character and only the final blank may go. A trim that stepped back byte by
  // byte would cut the character in half.
  struct TrimCase {
    const char *in, *out;
  } trims[] = {{" \t x y \r\n", "x y"}, {"", ""}, {"   ", ""}, {"\x83\x20 ", "\x83\x20"}, {"z", "z"}};
  for (const TrimCase &t : trims) {
    char buffer[32];
    strcpy(buffer, t.in);
    CgatsTrim(buffer);
    EXPECT_STREQ(t.out, buffer);
  }
}

// ---------------------------------------------------------------------
// Densities and pairs

TEST_F(CalibCurves, DensitiesWeighTheBands) {
  SpectralSet white;
  for (float &r : white.reflectance) r = 1.0f;
  float d[4];
  ASSERT_EQ(1, SpectrumToDensities(&white, d));
  // The column sums: 1.4528, 1.3213, 1.7609, 1.0074.
  const double sums[4] = {1.4528, 1.3213, 1.7609, 1.0074};
  // The weights of each density sum to more than 1, so even full reflectance gives a small
  // negative value, about -0.162 for density 0. Only differences from the paper mean anything,
  // which is why the cyan checks subtract the white densities.
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(-log10(sums[i]), d[i], 1e-5) << i;
  // A cyan ink absorbs the red bands that density 0 weighs most.
  SpectralSet cyan = white;
  // Bands 21 to 27 are 590 to 650 nm. A rise of 0.3 in density means that about half of the
  // weighted light is gone, since 10^-0.3 is about 0.5.
  for (int k = 21; k <= 27; ++k) cyan.reflectance[k] = 0.1f;
  ASSERT_EQ(1, SpectrumToDensities(&cyan, d));
  float w[4];
  SpectrumToDensities(&white, w);
  EXPECT_GT(d[0] - w[0], 0.3f);
  EXPECT_LT(d[2] - w[2], d[0] - w[0]);
  // No light at all still gives a finite density.
  SpectralSet black = {};
  ASSERT_EQ(1, SpectrumToDensities(&black, d));
  // The logarithm of 0 is minus infinity, so the sum must be kept above zero before it is taken.
  EXPECT_TRUE(std::isfinite(d[0]));
  EXPECT_EQ(0, SpectrumToDensities(NULL, d));
}

TEST_F(CalibCurves, PairsInvertTheCurrentResponse) {
  // For each level the pair says where the current response reaches the target density. Inputs are
  // in percent, outputs in tenths of a percent. In "current darker", target 1 lies halfway between
  // the current 0 at level 0 and 2 at level 1, which is 5 %, so the output is 50.
  struct Case {
    const char *name;
    std::vector<float> target, current;
    std::vector<int> outputs;
  };
  const Case cases[] = {
      {"same response", {0, 1, 2, 3}, {0, 1, 2, 3}, {0, 100, 200, 300}},
      {"current darker", {0, 1, 2, 3}, {0, 2, 4, 6}, {0, 50, 100, 150}},
      {"current lighter: clamped at its darkest", {0, 2, 4, 6}, {0, 1, 2, 3}, {0, 200, 300, 300}},
      {"target lighter than paper: clamped at the lightest", {-1, 1, 2, 3}, {0, 1, 2, 3}, {0, 100, 200, 300}},
      {"ties: the first darkest wins", {0, 5, 5, 5}, {0, 3, 3, 1}, {0, 100, 100, 100}},
      {"a flat step at the target gives its middle", {2, 2, 2, 2}, {2, 2, 3, 1}, {50, 50, 50, 50}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    CorrectionPair pairs[4];
    ASSERT_EQ(1, CorrectionPairsBuild(c.target.data(), c.current.data(), 4, pairs, 10));
    for (int j = 0; j < 4; ++j) {
      EXPECT_EQ(10 * j, pairs[j].input);
      EXPECT_EQ(c.outputs[(size_t)j], pairs[j].output) << j;
    }
  }
  float t[1] = {0};
  CorrectionPair p[12];
  EXPECT_EQ(0, CorrectionPairsBuild(t, t, 0, p, 10));
  // The arrays hold a single value, so the count has to be refused before anything is read from
  // them. Eleven levels already cover 0 to 100 % in steps of 10.
  EXPECT_EQ(0, CorrectionPairsBuild(t, t, 12, p, 10));
  EXPECT_EQ(0, CorrectionPairsBuild(t, t, 1, p, 0));
  EXPECT_EQ(0, CorrectionPairsBuild(NULL, t, 1, p, 10));
}

// ---------------------------------------------------------------------
// Curves from measurement files

TEST_F(CalibCurves, CurvesFromMeasurementFiles) {
  struct Case {
    const char *name;
    double targetSlope, currentSlope;  // density per 10 %
    int limit;
    std::array<int, 11> values;
  };
  // Levels above the limit keep their identity value. With the darker printer, level 1 asks for
  // 0.1 / 0.15 of a step, 66.7, and level 9 for 600, but level 10 lies past the limit of 90 and
  // stays 1000. With the lighter printer nothing above 50 % is read, so level 3, which would need
  // 600, stops at 500.
  const Case cases[] = {
      {"printer as it should be: identity", 0.1, 0.1, 70, {0, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000}},
      {"printer darker: less ink", 0.1, 0.15, 90, {0, 66, 133, 200, 266, 333, 400, 466, 533, 600, 1000}},
      {"printer lighter: more ink, clamped at the darkest level read",
       0.1,
       0.05,
       50,
       {0, 200, 400, 500, 500, 500, 600, 700, 800, 900, 1000}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string target = Write("target.txt", ChartMeasurement([&](int, int l) { return 0.05 + c.targetSlope * l; }));
    std::string current = Write("current.txt", ChartMeasurement([&](int, int l) { return 0.05 + c.currentSlope * l; }));
    CurveBuildInput input = {target.c_str(), current.c_str(), 4, CHART_SET_COUNT, c.limit};
    CorrectionCurveSet *set = NULL;
    ASSERT_EQ(kCurveBuildOk, CurveBuildFromMeasurements(&input, &set));
    ASSERT_NE(nullptr, set);
    EXPECT_EQ(4, set->channelCount);
    // This limit is the highest output in tenths of a percent, not the percentage given in the
    // build input.
    EXPECT_EQ(1000, set->limit);
    for (int ch = 0; ch < 4; ++ch) {
      const int16_t *v = CurveSetChannel(set, ch);
      for (int i = 0; i < 11; ++i) {
        // A tolerance of one unit absorbs the cut fraction of values such as 66.7 and the rounding
        // of the six decimals in the file.
        EXPECT_NEAR(c.values[(size_t)i], v[i], 1) << "channel " << ch << " point " << i;
        if (i) {
          EXPECT_GE(v[i], v[i - 1]) << "monotone at " << i;
        }
        EXPECT_TRUE(v[i] >= 0 && v[i] <= 1000);
      }
    }
    CurveSetFree(set);
  }
}

TEST_F(CalibCurves, BuildRefusesWrongFiles) {
  std::string good = Write("good.txt", ChartMeasurement([](int, int l) { return 0.1 * l; }));
  CgatsOptions shortRows;
  shortRows.rows = 160;
  std::string cut = Write("cut.txt", ChartMeasurement([](int, int l) { return 0.1 * l; }, shortRows));
  CgatsOptions other;
  // Header and rows agree on 100 sets here, so the file is refused for its count alone. The cut
  // file above declares the full count and passes that check; it fails only when its rows are
  // read, hence the different result.
  other.declaredSets = other.rows = 100;
  std::string small = Write("small.txt", ChartMeasurement([](int, int l) { return 0.1 * l; }, other));
  std::string missing = dir / "missing.txt";
  struct Case {
    const char *name;
    std::string target, current;
    int channels;
    CurveBuildResult result;
  } cases[] = {
      {"target missing", missing, good, 4, kCurveBuildTargetFile},
      {"target with another set count", small, good, 4, kCurveBuildTargetFile},
      {"current with another set count", good, small, 4, kCurveBuildCurrentFile},
      {"current data stops after 160 rows", good, cut, 4, kCurveBuildFailed},
      {"more channels than the chart serves", good, good, 9, kCurveBuildFailed},
      {"eight channels", good, good, 8, kCurveBuildOk},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    CurveBuildInput input = {c.target.c_str(), c.current.c_str(), c.channels, CHART_SET_COUNT, 70};
    // Starting from a non-null value shows that a refused build sets the pointer to NULL itself.
    // The CurveSetFree below relies on that and must accept NULL.
    CorrectionCurveSet *set = (CorrectionCurveSet *)1;
    EXPECT_EQ(c.result, CurveBuildFromMeasurements(&input, &set));
    EXPECT_EQ(c.result == kCurveBuildOk, set != NULL);
    CurveSetFree(set);
  }
}

TEST_F(CalibCurves, SetsFitsAndSmoothing) {
  EXPECT_EQ(nullptr, CurveSetCreate(0, 1000));
  EXPECT_EQ(nullptr, CurveSetCreate(2, 0));
  CorrectionCurveSet *set = CurveSetCreate(2, 1000);
  ASSERT_NE(nullptr, set);
  // A new set starts as the identity: with limit 1000, point i holds 100 * i.
  EXPECT_EQ(700, CurveSetChannel(set, 1)[7]);
  // Outputs beyond the limit are lowered to it, below zero raised to 0.
  CorrectionPair pairs[3] = {{0, -300}, {50, 500}, {100, 1400}};
  ASSERT_EQ(1, CurveSetFitChannel(set, 1, pairs, 3));
  EXPECT_EQ(0, CurveSetChannel(set, 1)[0]);
  EXPECT_EQ(1000, CurveSetChannel(set, 1)[10]);
  EXPECT_EQ(500, CurveSetChannel(set, 1)[5]);
  // Channels count from 0, so 2 is already past the end of this two-channel set. The next call
  // fails because a single pair doesn't describe a curve.
  EXPECT_EQ(0, CurveSetFitChannel(set, 2, pairs, 3));
  EXPECT_EQ(0, CurveSetFitChannel(set, 0, pairs, 1));

  struct SmoothCase {
    const char *name;
    std::array<int16_t, 11> in;
    bool changed;
  } smooth[] = {
      {"rising everywhere", {0, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000}, false},
      {"one dip", {0, 100, 200, 150, 400, 500, 600, 700, 800, 900, 1000}, true},
      {"flat then rising", {0, 100, 100, 300, 400, 500, 600, 700, 800, 900, 1000}, true},
  };
  for (const SmoothCase &c : smooth) {
    SCOPED_TRACE(c.name);
    std::array<int16_t, 11> v = c.in;
    // The result says whether anything was altered. Plateaus count as dips, as the third case
    // shows: after smoothing each point must lie strictly above the one before, while both end
    // points stay fixed.
    EXPECT_EQ(c.changed ? 1 : 0, CurveSmoothDips(v.data()));
    EXPECT_EQ(c.in[0], v[0]);
    EXPECT_EQ(c.in[10], v[10]);
    if (c.changed) {
      for (int i = 1; i < 11; ++i) EXPECT_GT(v[(size_t)i], v[(size_t)i - 1]) << i;
    } else {
      EXPECT_EQ(c.in, v);
    }
  }
  CurveSetFree(set);
}

TEST_F(CalibCurves, CurveFileHoldsEveryChannel) {
  CorrectionCurveSet *set = CurveSetCreate(4, 1000);
  ASSERT_NE(nullptr, set);
  strcpy(set->title, "Laser A");
  // One value that differs from the identity, in one channel, shows if channels or points were
  // mixed up on the way through the file.
  CurveSetChannel(set, 2)[5] = 420;
  std::string path = dir / "curves.clb";
  ASSERT_EQ(1, CurveSetWriteClb(set, path.c_str(), "desc"));
  CalibCurveSet *read = jPFCalibLoadCurve(path.c_str());
  ASSERT_NE(nullptr, read);
  EXPECT_STREQ("Laser A", read->title);
  EXPECT_STREQ("desc", read->description);
  EXPECT_EQ(4, read->channelCount);
  EXPECT_EQ(100, read->range);
  EXPECT_EQ(1000, read->limit);
  EXPECT_STREQ("CH3", read->channels[2].name);
  EXPECT_EQ(11, read->channels[2].pointCount);
  // In the file x runs in percent up to the range of 100, while y stays in tenths of a percent up
  // to the limit of 1000. Names count from 1, so channel 2 is CH3.
  EXPECT_FLOAT_EQ(50.0f, read->channels[2].points[5].x);
  EXPECT_FLOAT_EQ(420.0f, read->channels[2].points[5].y);
  jPFCalibReleaseCurve(read);
  EXPECT_EQ(0, CurveSetWriteClb(set, "", "desc"));
  // The folder isn't created on demand; the caller has to make sure it exists.
  EXPECT_EQ(0, CurveSetWriteClb(set, (dir / "no\\such\\folder.clb").c_str(), "desc"));
  CurveSetFree(set);
}

// ---------------------------------------------------------------------
// History

std::vector<int> Snapshots(CurveHistory *h) {
  std::vector<int> out;
  // Runs from the oldest snapshot to the newest. The test stores one byte per snapshot, so the
  // first byte is the whole content.
  for (HistoryNode *n = h->first; n; n = n->next) out.push_back(n->data[0]);
  return out;
}

TEST_F(CalibCurves, HistoryUndoRedoAndCapacity) {
  EXPECT_EQ(nullptr, HistoryCreate(0));
  CurveHistory *h = HistoryCreate(20);
  ASSERT_NE(nullptr, h);
  EXPECT_EQ(0u, HistoryGetCurrent(h, NULL));
  for (uint8_t i = 0; i < 21; ++i) ASSERT_EQ(1, HistoryPush(h, 1, &i));
  // The 21st snapshot drops the oldest.
  EXPECT_EQ(20, h->count);
  EXPECT_EQ(1, h->first->data[0]);
  // The undo count includes the current node, so undoing every step leads to a state before the
  // first snapshot.
  EXPECT_EQ(20, HistoryUndoCount(h));
  EXPECT_EQ(0, HistoryRedoCount(h));
  // The result is the signed number of steps really taken. From snapshot 20, three back is 17,
  // which leaves 18, 19 and 20 to redo.
  EXPECT_EQ(-3, HistoryMove(h, -3));
  uint8_t value = 0;
  EXPECT_EQ(1u, HistoryGetCurrent(h, &value));
  EXPECT_EQ(17, value);
  EXPECT_EQ(3, HistoryRedoCount(h));
  EXPECT_EQ(2, HistoryMove(h, 2));
  EXPECT_EQ(1, HistoryMove(h, 5));  // stops at the last
  EXPECT_EQ(0, HistoryMove(h, 1));
  // A push after an undo drops the redo steps.
  HistoryMove(h, -2);
  uint8_t fresh = 99;
  ASSERT_EQ(1, HistoryPush(h, 1, &fresh));
  EXPECT_EQ(0, HistoryRedoCount(h));
  // The current node was 18, so 19 and 20 were dropped: snapshots 1 to 18 and the new one make 19.
  EXPECT_EQ(19, h->count);
  EXPECT_EQ(99, Snapshots(h).back());
  // Walking back past the first leaves no current node: all are redo steps.
  EXPECT_EQ(-19, HistoryMove(h, -30));
  EXPECT_EQ(0, HistoryUndoCount(h));
  EXPECT_EQ(19, HistoryRedoCount(h));
  EXPECT_EQ(0, HistoryMove(h, -1));
  EXPECT_EQ(1, HistoryMove(h, 1));
  EXPECT_EQ(1, HistoryUndoCount(h));
  // Without a current node a push replaces everything.
  HistoryMove(h, -1);
  // With no current node, all the nodes are redo steps, so the rule that a push drops those
  // empties the list first.
  ASSERT_EQ(1, HistoryPush(h, 1, &fresh));
  EXPECT_EQ(1, h->count);
  EXPECT_EQ(h->first, h->last);
  EXPECT_EQ(0, HistoryPush(h, 1, NULL));
  HistoryFree(h);
}

}  // namespace
