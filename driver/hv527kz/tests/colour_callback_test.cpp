/*
 * Checks the colour callbacks by calling them directly, then the lookup that turns a settings name
 * into one of them. The callbacks convert four values in place on the 0 ... 4080 scale and return
 * 1, or 0 for a null pointer. No machine is opened, so a failure here points at the functions
 * themselves.
 */
#include <gtest/gtest.h>

#include "driver_test_util.h"

namespace {

TEST(ColourCallbacks, ValuesOfTheThreeCallbacks) {
  // In the second case K is 4080 minus the largest input, 4080 - 2000 = 2080. The _80 variant
  // stops black at 3264, 80 percent of 4080. RgbToCmyFunc16 only complements, 4080 - 1000 = 3080,
  // and overwrites the fourth value with 0.
  const struct {
    ColourCallback callback;
    int32_t in[4], out[4];
  } cases[] = {
      {RgbToCmykFunc16, {0, 0, 0, 0}, {0, 0, 0, 4080}},
      {RgbToCmykFunc16, {0, 0, 2000, 0}, {2093, 2093, 0, 2080}},
      {RgbToCmykFunc16, {4080, 4080, 4080, 0}, {0, 0, 0, 0}},
      {RgbToCmykFunc16_80, {0, 0, 0, 0}, {1785, 1785, 1785, 3264}},
      {RgbToCmyFunc16, {0, 1000, 4080, 77}, {4080, 3080, 0, 0}},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(testing::Message() << k.in[0] << "," << k.in[1] << "," << k.in[2]);
    int32_t v[4] = {k.in[0], k.in[1], k.in[2], k.in[3]};
    EXPECT_EQ(1, k.callback(v));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(k.out[i], v[i]) << i;
  }
  EXPECT_EQ(0, RgbToCmykFunc16(nullptr));
}

// The name comes from settings files: only the three callbacks are taken,
// any other name (another export of the plug-in included) gives the default.
TEST(ColourCallbacks, LookupTakesOnlyTheCallbackNames) {
  // Names must match exactly: different case or a trailing blank falls back to the default, as
  // does a null name.
  const struct {
    const char *name;
    const char *defaultName;
    ColourCallback expected;
  } cases[] = {
      {"RgbToCmykFunc16_80", "RgbToCmykFunc16", RgbToCmykFunc16_80},
      {"RgbToCmyFunc16", "RgbToCmykFunc16", RgbToCmyFunc16},
      {"", "RgbToCmyFunc16", RgbToCmyFunc16},
      {nullptr, "RgbToCmykFunc16", RgbToCmykFunc16},
      {"jPrintOpenMachine", "RgbToCmykFunc16", RgbToCmykFunc16},
      {"jPrintCloseMachine", "RgbToCmyFunc16", RgbToCmyFunc16},
      {"rgbtocmykfunc16_80", "RgbToCmykFunc16", RgbToCmykFunc16},
      {"RgbToCmykFunc16 ", "RgbToCmyFunc16", RgbToCmyFunc16},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.name ? k.name : "(none)");
    EXPECT_EQ(k.expected, ColourCallbackByName(k.name, k.defaultName));
  }
}

}  // namespace
