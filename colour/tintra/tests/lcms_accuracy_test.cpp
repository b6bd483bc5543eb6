// The print road's chained links against lcms2: sRGB to the CMYK printer
// on a 17^3 grid and CMYK to CMYK on a 9^4 grid, both results taken back
// to Lab through the printer profile (relative colorimetric, delta E 76).
//
// The chain's method is fixed: 17 grid points whose inputs are the levels
// j x 65280 / 16, a matrix source's 8-bit levels through its curves with
// 8-bit results (jIccTrcColor), the printer's LUT evaluated multilinearly
// in 16 bits (jIccLutColor16, where an 8-bit table tops out at 65280, 4080
// in the link) and node values kept in 12 bits. The bounds are what that
// method reaches with the ghostscript profiles (sRGB: largest 3.26, mean
// 0.68; CMYK: 2.11, 0.42). Taken one step at a time against lcms2, the
// 8-bit curve results give up to 3.3 in the darks (mean 0.28), the printer
// LUT's evaluation up to 2.0 (mean 0.58 and 0.38) and the 17-point grid
// alone, with exact nodes, 0.79 (mean 0.22); tintra_bench prints these.
#include <stdio.h>
#include <string.h>

#include "lcms_reference.h"
#include "test_util.h"

namespace {

struct Case {
  const char *name;
  const char *source;
  int inputs, intent;
  double largest, mean;  // bounds in delta E
};

TEST(LcmsAccuracy, ChainedLinksStayNearLcms2) {
  const Case cases[] = {
      {"sRGB to CMYK, perceptual", "srgb.icc", 3, 0, 3.4, 0.72},
      {"sRGB to CMYK, relative", "srgb.icc", 3, 1, 3.4, 0.72},
      {"CMYK to CMYK, perceptual", "default_cmyk.icc", 4, 0, 2.2, 0.45},
      {"CMYK to CMYK, saturation", "default_cmyk.icc", 4, 2, 2.2, 0.45},
  };
  std::string printer = RealProfile("default_cmyk.icc");
  REQUIRE_REAL_PROFILE(printer);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string source = RealProfile(c.source);
    REQUIRE_REAL_PROFILE(source);
    LinkBuildParams params;
    jCmsInitCms(&params);
    strcpy(params.targetPath, source.c_str());
    strcpy(params.printerPath, printer.c_str());
    params.intent = c.intent;
    LinkProfile *link = c.inputs == 3 ? jTintraCombineRgbProfile(&params) : jTintraCombineCmykProfile(&params);
    ASSERT_NE(link, nullptr);
    LinkAccuracy a;
    bool compared = c.inputs == 3 ? CompareRgbLink(link, source.c_str(), printer.c_str(), c.intent, &a)
                                  : CompareCmykLink(link, source.c_str(), printer.c_str(), c.intent, &a);
    jTintraReleaseProfile(link);
    ASSERT_TRUE(compared);
    printf("[ figures  ] %s: largest %.2f, mean %.2f delta E over %d samples\n", c.name, a.largest, a.mean,
           a.samples);
    EXPECT_LT(a.largest, c.largest);
    EXPECT_LT(a.mean, c.mean);
  }
}

}  // namespace
