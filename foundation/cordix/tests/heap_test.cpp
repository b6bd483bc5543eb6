// Heap wrappers, and the helpers the other tests share.
#include <string.h>
#include "test_support.h"

// Holds the callbacks in the order they came. It is shared by all tests, so HeapLeakTest::SetUp
// empties it.
std::vector<Freed> gFreed;

void RecordFree(void *value, uint32_t tag) {
  gFreed.push_back(Freed{N(value), tag});
}

// The copies are plain numbers that own no memory, so tests can follow them through gFreed alone.
// Once the budget is 0 it stays there and every later copy fails.
void *CopyWithBudget(void *value, uint32_t, void *user) {
  int *budget = static_cast<int *>(user);
  if (*budget == 0) return NULL;
  --*budget;
  return V(N(value) + 1000);
}

namespace {

typedef LPVOID(WINAPI *HeapAllocFunc)(HANDLE, DWORD, SIZE_T);
typedef BOOL(WINAPI *HeapFreeFunc)(HANDLE, DWORD, LPVOID);
// The hooks below forward through these pointers, which hold the import targets that RouteImport
// replaced.
HeapAllocFunc gSystemAlloc = NULL;
HeapFreeFunc gSystemFree = NULL;
volatile LONG gLiveBlocks = 0;

LPVOID WINAPI CountingAlloc(HANDLE heap, DWORD flags, SIZE_T size) {
  LPVOID block = gSystemAlloc(heap, flags, size);
  // Only a successful allocation counts. Reallocation is not routed, since one block stays one
  // block even when it moves.
  if (block) InterlockedIncrement(&gLiveBlocks);
  return block;
}

BOOL WINAPI CountingFree(HANDLE heap, DWORD flags, LPVOID block) {
  BOOL freed = gSystemFree(heap, flags, block);
  if (freed) InterlockedDecrement(&gLiveBlocks);
  return freed;
}

// Points the module's import of dll!name at hook; returns the old target.
void *RouteImport(HMODULE module, const char *dll, const char *name, void *hook) {
  // A module handle is the address of the mapped image, and the offsets in its headers are
  // relative to that base.
  BYTE *base = reinterpret_cast<BYTE *>(module);
  const IMAGE_NT_HEADERS *nt = reinterpret_cast<const IMAGE_NT_HEADERS *>(
      base + reinterpret_cast<const IMAGE_DOS_HEADER *>(base)->e_lfanew);
  const IMAGE_DATA_DIRECTORY &imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  const IMAGE_IMPORT_DESCRIPTOR *d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR *>(base + imports.VirtualAddress);
  for (; d->Name; ++d) {
    // DLL names are compared without regard to case, function names further down with it.
    if (lstrcmpiA(reinterpret_cast<const char *>(base + d->Name), dll) != 0) continue;
    const IMAGE_THUNK_DATA *names = reinterpret_cast<const IMAGE_THUNK_DATA *>(
        base + (d->OriginalFirstThunk ? d->OriginalFirstThunk : d->FirstThunk));
    // The two tables run in parallel: entry i of the names describes the function whose address
    // the loader put in slot i.
    IMAGE_THUNK_DATA *slots = reinterpret_cast<IMAGE_THUNK_DATA *>(base + d->FirstThunk);
    for (; names->u1.AddressOfData; ++names, ++slots) {
      // An import by ordinal has no name to compare.
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const IMAGE_IMPORT_BY_NAME *byName =
          reinterpret_cast<const IMAGE_IMPORT_BY_NAME *>(base + names->u1.AddressOfData);
      if (strcmp(reinterpret_cast<const char *>(byName->Name), name) != 0) continue;
      DWORD protect;
      // The page with the import slots may be read-only, so it is opened for the write and then
      // given back its former protection.
      VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &protect);
      void *old = reinterpret_cast<void *>(slots->u1.Function);
      slots->u1.Function = reinterpret_cast<ULONG_PTR>(hook);
      VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, protect, &protect);
      return old;
    }
  }
  return NULL;
}

// The routing must not be repeated once it is in place: RouteImport would then return the counting
// hooks as the old targets, and they would call themselves.
bool InstallCounters() {
  static bool installed = false;
  if (!installed) {
    HMODULE cordix = GetModuleHandleA("Cordix.dll");
    if (!cordix) return false;
    gSystemAlloc = reinterpret_cast<HeapAllocFunc>(
        RouteImport(cordix, "kernel32.dll", "HeapAlloc", reinterpret_cast<void *>(CountingAlloc)));
    gSystemFree = reinterpret_cast<HeapFreeFunc>(
        RouteImport(cordix, "kernel32.dll", "HeapFree", reinterpret_cast<void *>(CountingFree)));
    installed = gSystemAlloc && gSystemFree;
  }
  return installed;
}

}  // namespace

// The count starts when the hooks go in, not when the DLL is loaded, so only the difference
// between two readings means anything.
long CordixLiveBlocks() {
  EXPECT_TRUE(InstallCounters()) << "Cordix.dll imports HeapAlloc and HeapFree";
  return gLiveBlocks;
}

void HeapLeakTest::SetUp() {
  // Has to come before the count is read, or the blocks it leaves in place would be charged to the
  // first test.
  jDaggClose(jDmapOpen());
  gFreed.clear();
  before_ = CordixLiveBlocks();
}

void HeapLeakTest::TearDown() {
  EXPECT_EQ(CordixLiveBlocks(), before_) << "blocks left by Cordix";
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
  // A nonzero fill tells bytes that were kept from bytes that were zeroed.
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
  long before = CordixLiveBlocks();
  EXPECT_EQ(jHeapMemRealloc(NULL, NULL, 32), nullptr);
  EXPECT_EQ(CordixLiveBlocks(), before) << "a NULL block allocates nothing";
  EXPECT_EQ(jHeapMemFree(NULL, NULL), 0);
  EXPECT_EQ(jHeapMemSize(NULL, NULL), 0u);
}

TEST(Heap, NamedHeapIsUsed) {
  HANDLE heap = HeapCreate(0, 0, 0);
  ASSERT_NE(heap, nullptr);
  void *block = jHeapMemAlloc(heap, 40);
  ASSERT_NE(block, nullptr);
  // Asking the system about this heap directly shows that the block came from it and not from the
  // heap used for NULL.
  EXPECT_EQ(HeapSize(heap, 0, block), 40u);
  EXPECT_EQ(jHeapMemSize(heap, block), 40u);
  block = jHeapMemRealloc(heap, block, 80);
  ASSERT_NE(block, nullptr);
  EXPECT_NE(jHeapMemFree(heap, block), 0);
  HeapDestroy(heap);
}
