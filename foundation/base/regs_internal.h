// The settings store's record and the line operations that every store
// operation is built from.
#ifndef REGS_INTERNAL_H
#define REGS_INTERNAL_H

#include "base_internal.h"
#include <string>
#include <vector>

#define REGS_MAGIC "REGS"
#define REGS_CAPACITY_STEP 10000
#define REGS_MAX_LINES 1000000

// One open store. Lines strictly between openLine and closeLine are the
// current directory's contents; at the root openLine is -1 and closeLine
// equals lineCount. The line array holds no NULL entry below lineCount
// between operations.
//
// The lines read at open stay in one large block, the file's bytes with
// each line end made a NUL; a line made later is a block of its own. A line
// of the file block that is replaced or removed keeps its bytes there until
// the store is cleared or closed. The line array is a large block too.
struct RegsStore {
  char magic[8];              // "REGS"
  HANDLE mutex;               // this store's handle of "MUTEX_REGISTRY"
  char filePath[MAX_PATH];    // the file read at open, replaced by a write-back
  char editorCaption[MAX_PATH];
  char currentDir[1024];      // "\" at the root, else "\A\B"
  int32_t lineCount;
  int32_t lineCapacity;
  int32_t openLine;
  int32_t closeLine;
  int32_t depth;
  char **lines;
  size_t linesBlockSize;      // bytes of the line array's block
  char *fileLines;            // the lines read at open, or NULL
  size_t fileLinesSize;       // bytes of that block
  // The file as this store last read or wrote it: its size, last write
  // time and the hash of its bytes; known is 0 until then.
  int32_t fileKnown;
  uint64_t fileSize;
  FILETIME fileWrite;
  uint64_t fileHash;
};

// Event log store of Base (opened by the load routine); may be NULL.
extern RegsStore *gEventLogStore;

// Large blocks (regs_blocks.cpp): at least `size` bytes, not zeroed, or
// NULL; *granted tells the block's size, which goes back with it. Blocks
// given back are kept for the next store.
void *RegsTakeBlock(size_t size, size_t *granted);
void RegsGiveBlock(void *block, size_t size);
// Frees the kept blocks (when Base is unloaded).
void RegsReleaseKeptBlocks(void);

// An empty store bound to no file (root current); NULL when out of memory.
RegsStore *RegsNewStore(void);

// A store handle, or the event log text, as a store; NULL for neither.
RegsStore *RegsResolveHandle(HREGS handle);

// A private copy of text (len bytes) as a line, or NULL when out of memory;
// it becomes the store's once placed in its line array, else it goes back
// through RegsFreeLine.
char *RegsNewLine(const char *text, size_t len);
void RegsFreeLine(RegsStore *s, char *line);

int RegsInsertLine(RegsStore *s, int32_t index, const char *text);
// Inserts all texts as lines index, index+1, ...; all or nothing.
int RegsInsertLines(RegsStore *s, int32_t index, const std::vector<std::string> &texts);
int RegsRemoveLine(RegsStore *s, int32_t index);
int RegsClearLine(RegsStore *s, int32_t index);
int32_t RegsPackLines(RegsStore *s);
int RegsMoveBlock(RegsStore *s, int32_t first, int32_t last, int32_t target);
// Replaces line i by a private copy of text; 0 (line unchanged) when out of memory.
int RegsReplaceLine(RegsStore *s, int32_t index, const char *text);
// Grows the line array so that `count` lines fit; 0 when that is not possible.
int RegsReserve(RegsStore *s, int32_t count);

// Navigation shared by the directory, stream and sheet operations.
void RegsEnterRoot(RegsStore *s);
// The own text of line i when it is a direct line at the given depth
// (exactly 4 x depth blanks followed by a non-blank), else NULL.
const char *RegsDirectText(const char *line, int32_t depth);
// Index of the first key line of the current directory with this name, or -1.
int32_t RegsFindKey(RegsStore *s, const char *name);
// Finds the block of child `name` (name of `nameLen` bytes) of the current directory.
bool RegsFindChild(RegsStore *s, const char *name, size_t nameLen, int32_t *open, int32_t *close);
// The state of the directory whose opening line is `open`; setting it
// gives the state it had.
int RegsBlockState(const RegsStore *s, int32_t open);
int RegsSetBlockState(RegsStore *s, int32_t open, int state);
// Removes lines first .. last and makes the root current.
void RegsDeleteBlock(RegsStore *s, int32_t first, int32_t last);
// Lists key names (keys = true) or child names into 64-byte slots.
int RegsListNames(RegsStore *s, char *slots, bool keys);
std::string RegsIndent(int32_t depth);

#endif
