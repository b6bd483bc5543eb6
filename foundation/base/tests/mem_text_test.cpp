// Memory counters, double-byte text routines, local time and bounding boxes.
#include <gtest/gtest.h>
#include <string.h>
#include <time.h>

#include <vector>

#include "base.h"

TEST(Memory, CountersFollowAllocations) {
  DWORD blocks = jMemGetMemorySize(1), bytes = jMemGetMemorySize(0);
  void *a = jMemAlloc(0);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(jMemGetMemorySize(1), blocks + 1);
  EXPECT_EQ(jMemGetMemorySize(0), bytes + HeapSize(GetProcessHeap(), 0, a));
  void *b = jMemAlloc(100);
  ASSERT_NE(b, nullptr);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(((unsigned char *)b)[i], 0) << "zero-filled";
  EXPECT_EQ(jMemFree(a), 1);
  EXPECT_EQ(jMemFree(b), 1);
  EXPECT_EQ(jMemGetMemorySize(1), blocks);
  EXPECT_EQ(jMemGetMemorySize(0), bytes);
}

// Blocks of every size, the large ones too, are zero-filled, counted and
// given back, including heap blocks that happen to lie where a large
// block's header would.
TEST(Memory, LargeBlocksAreZeroFilledAndCounted) {
  DWORD blocks = jMemGetMemorySize(1), bytes = jMemGetMemorySize(0);
  const DWORD sizes[] = {128 * 1024 - 1, 128 * 1024, 230 * 1024, 4u << 20};
  std::vector<void *> held;
  DWORD large = 0;
  for (DWORD size : sizes) {
    unsigned char *p = (unsigned char *)jMemAlloc(size);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[size / 2], 0);
    EXPECT_EQ(p[size - 1], 0);
    EXPECT_EQ((uintptr_t)p % 16, 0u);
    memset(p, 0xA5, size);
    if (size >= 128 * 1024) large += size;
    held.push_back(p);
  }
  EXPECT_EQ(jMemGetMemorySize(1), blocks + 4);
  EXPECT_GE(jMemGetMemorySize(0), bytes + large);
  for (int i = 0; i < 2000; ++i) held.push_back(jMemAlloc((DWORD)(16 + i % 200)));
  for (void *p : held) EXPECT_EQ(jMemFree(p), 1);
  EXPECT_EQ(jMemGetMemorySize(1), blocks);
  EXPECT_EQ(jMemGetMemorySize(0), bytes);
}

// A large block given back is handed out again for a request of about its
// size, zero-filled again; a request it does not fit gets a block of its
// own (which the system may place where the given-back one was).
TEST(Memory, LargeBlocksGivenBackComeAgainZeroFilled) {
  DWORD blocks = jMemGetMemorySize(1), bytes = jMemGetMemorySize(0);
  struct Case {
    DWORD first, second;
    bool same;   // the second request gets the first block again
  } cases[] = {
      {4u << 20, 4u << 20, true},
      {4u << 20, (4u << 20) - 300 * 1024, true},
      {4u << 20, 2u << 20, false},    // too much to spare
      {1u << 20, 2u << 20, false},    // too small
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.second);
    unsigned char *a = (unsigned char *)jMemAlloc(c.first);
    ASSERT_NE(a, nullptr);
    memset(a, 0xA5, c.first);
    EXPECT_EQ(jMemFree(a), 1);
    unsigned char *b = (unsigned char *)jMemAlloc(c.second);
    ASSERT_NE(b, nullptr);
    if (c.same) {
      EXPECT_EQ(b, a);
    }
    size_t nonzero = 0;
    for (DWORD i = 0; i < c.second; ++i) nonzero += b[i] != 0;
    EXPECT_EQ(nonzero, 0u);
    memset(b, 0x5A, c.second);
    EXPECT_EQ(jMemFree(b), 1);
  }
  // A page's buffers given back, then a small request that fits none of
  // them before they are asked for again: they are still kept.
  unsigned char *a = (unsigned char *)jMemAlloc(4u << 20), *b = (unsigned char *)jMemAlloc(4u << 20);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(jMemFree(a), 1);
  EXPECT_EQ(jMemFree(b), 1);
  void *small = jMemAlloc(256u << 10);
  ASSERT_NE(small, nullptr);
  auto kept = [](unsigned char *block) {
    MEMORY_BASIC_INFORMATION info;
    void *region = block - 32;   // the block's header
    return VirtualQuery(region, &info, sizeof info) && info.State == MEM_COMMIT && info.AllocationBase == region &&
           info.RegionSize >= (4u << 20);
  };
  EXPECT_TRUE(kept(a) || kept(b));
  unsigned char *again = (unsigned char *)jMemAlloc(4u << 20);
  EXPECT_TRUE(again == a || again == b);
  EXPECT_EQ(jMemFree(again), 1);
  EXPECT_EQ(jMemFree(small), 1);
  EXPECT_EQ(jMemGetMemorySize(1), blocks);
  EXPECT_EQ(jMemGetMemorySize(0), bytes);
}

TEST(Memory, CheckIsSilentWhenNothingIsLive) {
  if (jMemGetMemorySize(1) == 0 && jMemGetMemorySize(0) == 0) {
    EXPECT_EQ(jMemCheck(), 0);
  }
}

TEST(Text, CompareIgnoringCaseOverCount) {
  struct Case {
    const char *a, *b;
    int n;
    bool equal;
  } cases[] = {
      {"Profile.ICC", "profile.icm", 9, true},
      {"Profile.ICC", "profile.icm", 11, false},
      {"abc", "ABCDEF", 3, true},
      {"abc", "ABCDEF", 4, false},
      {"", "", 5, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(jStrCmpNI(c.a, c.b, c.n) == 0, c.equal);
  }
}

TEST(Text, FindIgnoringCase) {
  const char *path = "C:\\Images\\Photo.TIF";
  EXPECT_EQ(jStrStr(path, ".tif"), path + 15);
  EXPECT_EQ(jStrStr("ab", "abc"), nullptr);
  EXPECT_EQ(jStrStr(path, ""), path);
  // A pattern longer than 255 characters is compared whole.
  std::string text(600, 'x'), pattern(300, 'X');
  text.replace(250, 1, "y");
  EXPECT_EQ(jStrStr(text.c_str(), pattern.c_str()), text.c_str() + 251);
  pattern[299] = 'z';
  EXPECT_EQ(jStrStr(text.c_str(), pattern.c_str()), nullptr);
}

TEST(Text, CorrectDropsDanglingLeadByte) {
  char cut[16] = "\x93\xfa\x96\x7b";  // two double-byte characters
  cut[3] = '\0';                       // cut inside the second one
  jStrCorrect(cut);
  EXPECT_STREQ(cut, "\x93\xfa");
  char whole[] = "\x93\xfa\x96\x7b";
  jStrCorrect(whole);
  EXPECT_STREQ(whole, "\x93\xfa\x96\x7b");
  char ascii[] = "plain text";
  jStrCorrect(ascii);
  EXPECT_STREQ(ascii, "plain text");
}

TEST(Time, LocalSecondsAndFormat) {
  char text[64] = "%04d-%02d-%02d";
  SYSTEMTIME before;
  GetLocalTime(&before);
  int32_t seconds = jGetLocalTime(text);
  // Seconds on the local calendar without a time-zone conversion.
  struct tm fields = {};
  fields.tm_year = before.wYear - 1900;
  fields.tm_mon = before.wMonth - 1;
  fields.tm_mday = before.wDay;
  fields.tm_hour = before.wHour;
  fields.tm_min = before.wMinute;
  fields.tm_sec = before.wSecond;
  long long expected = (long long)_mkgmtime(&fields);
  EXPECT_LE(std::llabs(seconds - expected), 2);
  char want[64];
  snprintf(want, sizeof want, "%04d-%02d-%02d", before.wYear, before.wMonth, before.wDay);
  EXPECT_STREQ(text, want);
  EXPECT_NE(jGetLocalTime(nullptr), 0);
}

TEST(Geometry, MinMaxGrowsEachSideIndependently) {
  float box[4] = {0, 0, 0, 0};
  jMinMaxJudge(box, -1.5f, 2.0f);
  EXPECT_EQ(box[0], -1.5f);
  EXPECT_EQ(box[1], 0.0f);
  EXPECT_EQ(box[2], 0.0f);
  EXPECT_EQ(box[3], 2.0f);
  int32_t ibox[4] = {10, 10, 10, 10};
  jMinMaxiJudge(ibox, 12, 7);
  EXPECT_EQ(ibox[0], 10);
  EXPECT_EQ(ibox[1], 7);
  EXPECT_EQ(ibox[2], 12);
  EXPECT_EQ(ibox[3], 10);
}

TEST(System, WindowsVersionIsAKnownCode) {
  int code = jWindowsOS();
  const int known[] = {0, 95, 98, 99, 40, 2000, 2001, 60, 61, 62};
  EXPECT_NE(std::find(std::begin(known), std::end(known), code), std::end(known));
}
