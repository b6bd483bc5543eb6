// Heap wrappers, and the helpers the other tests share.
#include <string.h>
#include "test_support.h"

std::vector<Freed> gFreed;

void RecordFree(void *value, uint32_t tag) {
  gFreed.push_back(Freed{N(value), tag});
}

void *CopyWithBudget(void *value, uint32_t, void *user) {
  int *budget = static_cast<int *>(user);
  if (*budget == 0) return NULL;
  --*budget;
  return V(N(value) + 1000);
}

size_t LiveHeapBlocks() {
  HANDLE heap = GetProcessHeap();
  size_t live = 0;
  HeapLock(heap);
  PROCESS_HEAP_ENTRY entry;
  entry.lpData = NULL;
  while (HeapWalk(heap, &entry)) {
    if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) ++live;
  }
  HeapUnlock(heap);
  return live;
}

void HeapLeakTest::SetUp() {
  // The C runtime keeps what its first number formatting and the first
  // code-page conversion allocate, GoogleTest its trace stack: make those
  // happen before counting.
  { SCOPED_TRACE("warm-up"); }
  DaggNode *warm = jDmapOpen();
  float real = 1.5f;
  int32_t number = 1;
  jDmapSetKey(warm, "r", &real, DAGG_TYPE_REAL);
  jDmapSetKey(warm, "n", &number, DAGG_TYPE_INTEGER);
  jDmapSetKey(warm, "\x93\xfa", "\x93\xfa", DAGG_TYPE_STRING);
  jDaggDumpBuffer(warm, NULL, 0, DAGG_FORMAT_INDENTED, DAGG_ENCODING_UTF8);
  jDaggClose(warm);
  gFreed.clear();
  before_ = LiveHeapBlocks();
}

void HeapLeakTest::TearDown() {
  EXPECT_EQ(LiveHeapBlocks(), before_) << "blocks left on the process heap";
}

TEST(Heap, AllocZeroFillsAndReportsSize) {
  EXPECT_EQ(jHeapMemAlloc(NULL, 0), nullptr);
  unsigned char *block = static_cast<unsigned char *>(jHeapMemAlloc(NULL, 100));
  ASSERT_NE(block, nullptr);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(block[i], 0);
  EXPECT_EQ(jHeapMemSize(NULL, block), 100u);
  EXPECT_NE(jHeapMemFree(NULL, block), 0);
}

TEST(Heap, ReallocKeepsDataAndZeroesTheGrowth) {
  unsigned char *block = static_cast<unsigned char *>(jHeapMemAlloc(NULL, 16));
  ASSERT_NE(block, nullptr);
  memset(block, 0xAB, 16);
  unsigned char *grown = static_cast<unsigned char *>(jHeapMemRealloc(NULL, block, 64));
  ASSERT_NE(grown, nullptr);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(grown[i], 0xAB);
  for (int i = 16; i < 64; ++i) EXPECT_EQ(grown[i], 0) << i;
  EXPECT_EQ(jHeapMemSize(NULL, grown), 64u);

  // Size 0 frees nothing: the block stays as it was.
  EXPECT_EQ(jHeapMemRealloc(NULL, grown, 0), nullptr);
  EXPECT_EQ(jHeapMemSize(NULL, grown), 64u);
  EXPECT_EQ(grown[0], 0xAB);
  EXPECT_NE(jHeapMemFree(NULL, grown), 0);
}

TEST(Heap, NullBlocksFail) {
  size_t before = LiveHeapBlocks();
  EXPECT_EQ(jHeapMemRealloc(NULL, NULL, 32), nullptr);
  EXPECT_EQ(LiveHeapBlocks(), before) << "a NULL block allocates nothing";
  EXPECT_EQ(jHeapMemFree(NULL, NULL), 0);
  EXPECT_EQ(jHeapMemSize(NULL, NULL), 0u);
}

TEST(Heap, NamedHeapIsUsed) {
  HANDLE heap = HeapCreate(0, 0, 0);
  ASSERT_NE(heap, nullptr);
  void *block = jHeapMemAlloc(heap, 40);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(HeapSize(heap, 0, block), 40u);
  EXPECT_EQ(jHeapMemSize(heap, block), 40u);
  block = jHeapMemRealloc(heap, block, 80);
  ASSERT_NE(block, nullptr);
  EXPECT_NE(jHeapMemFree(heap, block), 0);
  HeapDestroy(heap);
}
