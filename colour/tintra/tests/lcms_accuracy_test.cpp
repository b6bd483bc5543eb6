// The print road's chained links against lcms2: sRGB to the CMYK printer
// on a 17^3 grid and CMYK to CMYK on a 9^4 grid, both results taken back
// to Lab through the printer profile (relative colorimetric, delta E 76).
//
// The chain's method is fixed: 17 grid points whose inputs are the levels
// j x 65280 / 16, a matrix source's 8-bit levels through its curves with
// 8-bit results, the printer's LUT evaluated multilinearly in 16 bits and
// node values kept in 12 bits. The bounds are what that method reaches;
// tintra_bench prints the figures with their breakdown.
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
