// Measurement files for the tests: CGATS text with the 36 spectral columns,
// each patch a flat spectrum whose reflectance gives the wanted density
// (the band weights only add the same offset to every patch of a channel).
#ifndef MEASUREMENT_FILES_H
#define MEASUREMENT_FILES_H

#include <math.h>
#include <stdio.h>

#include <functional>
#include <string>
#include <vector>

#include "brindak_calib.h"

struct CgatsOptions {
  int declaredSets = CHART_SET_COUNT;
  int rows = CHART_SET_COUNT;      // data rows written
  int fieldCount = 2 + SPECTRAL_BANDS;
  std::string lineEnd = "\r\n";
  bool endData = true;
  std::vector<std::string> columns;  // empty: SAMPLE_ID, SAMPLE_NAME, SPECTRAL_NM380 ... 730
};

inline std::vector<std::string> SpectralColumns() {
  std::vector<std::string> names = {"SAMPLE_ID", "SAMPLE_NAME"};
  for (int b = 0; b < SPECTRAL_BANDS; ++b) names.push_back("SPECTRAL_NM" + std::to_string(380 + 10 * b));
  return names;
}

// A file whose set s has, in every column after the first two, the value
// value(s, column - 2).
inline std::string CgatsText(const std::function<float(int set, int band)> &value, const CgatsOptions &o = {}) {
  const std::vector<std::string> columns = o.columns.empty() ? SpectralColumns() : o.columns;
  const std::string &e = o.lineEnd;
  std::string text = "CGATS.17" + e + "ORIGINATOR\t\"test\"" + e;
  text += "NUMBER_OF_FIELDS\t" + std::to_string(o.fieldCount) + e + "BEGIN_DATA_FORMAT" + e;
  for (size_t i = 0; i < columns.size(); ++i) text += (i ? "\t" : "") + columns[i];
  text += e + "END_DATA_FORMAT" + e + "NUMBER_OF_SETS\t" + std::to_string(o.declaredSets) + e + "BEGIN_DATA" + e;
  for (int s = 0; s < o.rows; ++s) {
    text += std::to_string(s + 1) + "\tP" + std::to_string(s);
    for (size_t c = 2; c < columns.size(); ++c) {
      char number[32];
      snprintf(number, sizeof number, "\t%.6f", value(s, (int)c - 2));
      text += number;
    }
    text += e;
  }
  if (o.endData) text += "END_DATA" + e;
  return text;
}

// A chart measurement: channel c at 10 L % reads density(c, L); the paper
// and the sets the calibration does not read, density(0, 0).
inline std::string ChartMeasurement(const std::function<double(int channel, int level)> &density,
                                    const CgatsOptions &o = {}) {
  return CgatsText(
      [&](int set, int) {
        double d = density(0, 0);
        for (int c = 0; c < CHART_MAX_CHANNELS; ++c)
          for (int l = 1; l <= 10; ++l)
            if (set == ChartSetIndex(c, l)) d = density(c, l);
        return (float)pow(10.0, -d);
      },
      o);
}

#endif
