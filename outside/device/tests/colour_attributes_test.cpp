/*
 * Checks that colour attributes and machine entries come back from a store as they were written,
 * and that colour links turn RGB or CMYK input into the expected ink values. The store tests open
 * a directory first, because the parameter calls work on whichever directory of the store is open.
 * The link tests need no store: they fill in a ColourAttributes, create a link from it, convert
 * one colour and release the link. Refused input is checked beside the good cases, through return
 * values of 0 or a null link.
 */
#include <gtest/gtest.h>

#include "device_testing.h"

namespace {

// Changes text, number and array fields from what jColAttrInit leaves, so that a field lost on the
// way to the store can show up in the comparison.
ColourAttributes Sample() {
  ColourAttributes a;
  jColAttrInit(&a);
  strcpy(a.name, "光沢紙");
  strcpy(a.printerProfile, "C:\\profiles\\laser.icc");
  a.intent = 2;
  a.balance[1] = -20;
  a.density[3] = 90;
  a.totalInkLimit = 240;
  strcpy(a.callbackName, "RgbToCmykFunc16_80");
  a.keepPureBlack = 1;
  return a;
}

TEST(ColourAttributes, KeysRoundTrip) {
  ScratchStore s("device_colattr.rgs");
  ASSERT_NE(nullptr, s.store);
  ColourAttributes a = Sample(), b;
  ASSERT_EQ(1, jRegsOpenDirectory(s.store, "\\X\\COLATTR"));
  ASSERT_EQ(1, jColAttrWriteParam(s.store, &a, 0, 0, 2));
  jColAttrInit(&b);
  // Proves that the two records differ before the read; without it the equality below could hold
  // even if nothing had been read.
  EXPECT_EQ(0, jColAttrIsEqual(&a, &b));
  ASSERT_EQ(1, jColAttrReadParam(s.store, &b, 0));
  EXPECT_EQ(1, jColAttrIsEqual(&a, &b));
  EXPECT_STREQ("RgbToCmykFunc16_80", b.callbackName);
}

TEST(ColourAttributes, EmptyDirectoryReadsNothing) {
  ScratchStore s("device_colattr_empty.rgs");
  ColourAttributes a = Sample(), before = a;
  ASSERT_EQ(1, jRegsOpenDirectory(s.store, "\\COLATTR"));
  EXPECT_EQ(0, jColAttrReadParam(s.store, &a, 0));
  // A read that finds nothing must leave the record untouched, so callers can fill in their
  // defaults beforehand.
  EXPECT_EQ(1, jColAttrIsEqual(&a, &before));
}

TEST(ColourAttributes, RefusesWhatIsNoStoreOrRecord) {
  char notAStore[16] = "SGER";
  ColourAttributes a;
  jColAttrInit(&a);
  EXPECT_EQ(0, jColAttrReadParam((HREGS)(void *)notAStore, &a, 0));
  EXPECT_EQ(0, jColAttrWriteParam((HREGS)(void *)notAStore, &a, 0, 0, 1));
  ColourAttributes wrongSize = a;
  // A record whose size field does not match is refused by both copy and compare.
  wrongSize.size = 12;
  EXPECT_EQ(0, jColAttrCopy(&a, &wrongSize));
  EXPECT_EQ(0, jColAttrIsEqual(&a, &wrongSize));
  EXPECT_EQ(0, jColAttrInit(nullptr));
}

TEST(MachineParam, RoundTripKeepsNoPointer) {
  ScratchStore s("device_mcninfo.rgs");
  MachineEntry e = {};
  e.modelIndex = 1;
  strcpy(e.machineName, "Laser A");
  strcpy(e.driverPath, "C:\\drv\\HV527KZ.dll");
  e.kindFlags = 1;
  e.resolutionX = e.resolutionY = 1200;
  e.outputMode = 2;
  strcpy(e.outputFile, "C:\\out.prn");
  int context = 0;
  e.driverContext = &context;
  ASSERT_EQ(1, jRegsOpenDirectory(s.store, "\\DEVICE\\MCNINFO"));
  ASSERT_EQ(1, jPdeviceWriteMachineParam(s.store, &e));
  MachineEntry r;
  // Fills the record with a non-zero pattern, so that the null driverContext and the other fields
  // checked below must come from the read itself.
  memset(&r, 0x55, sizeof r);
  // The result tells whether the machine was open when written: 2 with a driverContext, 1 without,
  // 0 when the directory holds no entry. The pointer itself never comes back, since it would mean
  // nothing in a later run.
  EXPECT_EQ(2, jPdeviceReadMachineParam(s.store, &r));
  EXPECT_EQ(nullptr, r.driverContext);
  EXPECT_EQ(1, r.modelIndex);
  EXPECT_STREQ("Laser A", r.machineName);
  EXPECT_STREQ("C:\\out.prn", r.outputFile);
  EXPECT_EQ(1200, r.resolutionY);
  e.driverContext = nullptr;
  ASSERT_EQ(1, jPdeviceWriteMachineParam(s.store, &e));
  EXPECT_EQ(1, jPdeviceReadMachineParam(s.store, &r));
  ASSERT_EQ(1, jRegsOpenDirectory(s.store, "\\EMPTY"));
  EXPECT_EQ(0, jPdeviceReadMachineParam(s.store, &r));
}

}  // namespace

#include "tintra.h"

namespace {

// Receives RGB on a scale of 0 to 4080, that is 255 * 16, and overwrites it with CMYK. Halving
// cyan and fixing black at 100 gives results that a plain complement could not produce.
int32_t HalfCyan(int32_t *v) {
  v[0] = (4080 - v[0]) / 2;
  v[1] = 4080 - v[1];
  v[2] = 4080 - v[2];
  v[3] = 100;
  return 1;
}

TEST(ColourLinks, SampledFromTheCallbackOrPassedThrough) {
  ColourAttributes a;
  jColAttrInit(&a);
  strcpy(a.printerProfile, "*");
  // Inputs are 0 to 255, outputs 0 to 4080. In the first row red 0 gives cyan (4080 - 0) / 2 =
  // 2040, and green 255 gives magenta 4080 - 4080 = 0. Without a callback RGB is simply
  // complemented, with black 0. CMYK input ignores the callback and is scaled by 16, so 16 becomes
  // 256 and 240 becomes 3840.
  const struct {
    int32_t space;
    ColourCallback callback;
    int in[4];
    int out[4];
  } cases[] = {
      {RENDCOL_RGB, HalfCyan, {0, 255, 255, 0}, {2040, 0, 0, 100}},
      {RENDCOL_RGB, HalfCyan, {255, 0, 0, 0}, {0, 4080, 4080, 100}},
      {RENDCOL_RGB, nullptr, {255, 0, 0, 0}, {0, 4080, 4080, 0}},
      {RENDCOL_CMYK, HalfCyan, {0, 255, 16, 240}, {0, 4080, 256, 3840}},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(testing::Message() << k.space << ": " << k.in[0] << "," << k.in[1] << "," << k.in[2]);
    LinkProfile *link = jColAttrCreateLink(&a, k.space, k.callback, 0);
    ASSERT_NE(nullptr, link);
    int v[4] = {k.in[0], k.in[1], k.in[2], k.in[3]};
    jTintraCOLtoCMYK16(link, v);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(k.out[i], v[i]) << i;
    EXPECT_EQ(1, jColAttrReleaseLink(link));
  }
}

TEST(ColourLinks, NoLinkWithoutAPrinterProfileOrForOtherSpaces) {
  ColourAttributes a;
  jColAttrInit(&a);
  // Freshly initialised attributes yield no link; the same call needs a printer profile to be set
  // first.
  EXPECT_EQ(nullptr, jColAttrCreateLink(&a, RENDCOL_RGB, nullptr, 0));
  strcpy(a.printerProfile, "*");
  // The profile is now acceptable, so only the colour space can cause this refusal.
  EXPECT_EQ(nullptr, jColAttrCreateLink(&a, 3, nullptr, 0));
  strcpy(a.printerProfile, "no_such_profile.icc");
  strcpy(a.rgbProfile, "no_such_source.icc");
  EXPECT_EQ(nullptr, jColAttrCreateLink(&a, RENDCOL_RGB, nullptr, 0));
  EXPECT_EQ(nullptr, jColAttrCreateLink(nullptr, RENDCOL_RGB, nullptr, 0));
  EXPECT_EQ(0, jColAttrReleaseLink(nullptr));
}

}  // namespace
