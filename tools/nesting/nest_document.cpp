// The nesting document: a fixed list of thirty job records, the document
// that holds it with the environment, and the undo history of ten whole-list
// snapshots.
#include "nest_internal.h"

#include <stdio.h>
#include <string.h>

#include "text_field.h"

// Keeps the layout's jobs in fixed arrays of plain records that are copied as whole blocks. A
// NestDocument owns one such list, and the undo ring owns ten more of the same size, so pushing,
// undoing and redoing allocate nothing. NestDocumentReset and NestUndoReset fill in the starting
// values that the create functions do not set. NestUndoPush is given the state after a change, so
// the snapshot at current equals the live list. Job records name image and thumbnail files, which
// NestJobListFree deletes with the list.
void NestProgramFolder(char *folder, size_t size) {
  char path[MAX_PATH] = "";
  DWORD n = GetModuleFileNameA(NULL, path, sizeof path);
  // A result equal to the buffer size means the path was cut short, so it is dropped like a failed
  // call and an empty path is passed on.
  if (n == 0 || n >= sizeof path) path[0] = 0;
  char *cut = NULL;
  // CharNextA steps over whole characters: in a double-byte code page the second byte of a
  // character can equal a backslash.
  for (char *p = path; *p; p = CharNextA(p))
    if (*p == '\\') cut = p;
  if (cut) *cut = 0;
  CopyTextField(folder, size, path);
}

void NestSettingsPath(char *path, size_t size) {
  char folder[MAX_PATH];
  NestProgramFolder(folder, sizeof folder);
  if (path && size) snprintf(path, size, "%s\\Plasket.rgs", folder);
}

void NestDeleteFile(const char *path) {
  // A missing file is skipped quietly, and a failed delete is not reported.
  if (path && path[0] && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES) DeleteFileA(path);
}

// Corner order is left top, right top, left bottom, right bottom, with y running down. A box at
// 10,20 sized 30 by 40 gives (10,20), (40,20), (10,60), (40,60). The caller must provide eight
// floats.
void NestBoxCorners(float x, float y, float width, float height, float *c) {
  c[0] = x;
  c[1] = y;
  c[2] = x + width;
  c[3] = y;
  c[4] = x;
  c[5] = y + height;
  c[6] = x + width;
  c[7] = y + height;
}

void NestEnvDefaults(NestEnv *env) {
  if (!env) return;
  memset(env, 0, sizeof *env);
  NestProgramFolder(env->inputFolder, sizeof env->inputFolder);
  // Copies the whole field, terminator included, and relies on the folder fields having the same
  // size.
  memcpy(env->outputFolder, env->inputFolder, sizeof env->outputFolder);
  memcpy(env->sendFolder, env->inputFolder, sizeof env->sendFolder);
  env->paperX1 = 210;
  env->paperY1 = 297;
  env->guideColour = 255;
}

namespace {

// Leftovers of an earlier run: the first image%03d.* of each number, then
// the dummy image. Thumbnails are overwritten on use.
void RemoveLeftovers() {
  char folder[MAX_PATH];
  NestProgramFolder(folder, sizeof folder);
  // The 32 extra bytes take the fixed tail after the folder; "\Nesting\image_dummy.bmp" needs 24
  // and the terminator.
  char pattern[MAX_PATH + 32];
  char path[MAX_PATH + 32];
  for (int i = 0; i < NEST_JOB_CAPACITY; ++i) {
    snprintf(pattern, sizeof pattern, "%s\\Nesting\\image%03d.*", folder, i);
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA(pattern, &found);
    if (find == INVALID_HANDLE_VALUE) continue;
    FindClose(find);
    // cFileName holds the bare name, so the folder has to be put in front again.
    snprintf(path, sizeof path, "%s\\Nesting\\%s", folder, found.cFileName);
    NestDeleteFile(path);
  }
  snprintf(path, sizeof path, "%s\\Nesting\\image_dummy.bmp", folder);
  NestDeleteFile(path);
}

// Copies the records, not the items pointer. A plain struct assignment would leave two lists
// owning one array, which would then be freed twice. All thirty records are copied whatever count
// says.
void CopyList(NestJobList *to, const NestJobList *from) {
  to->count = from->count;
  to->capacity = from->capacity;
  memcpy(to->items, from->items, sizeof(NestJob) * NEST_JOB_CAPACITY);
}

}  // namespace

NestJobList *NestJobListCreate(void) {
  NestJobList *list = (NestJobList *)jMemAlloc(sizeof(NestJobList));
  if (!list) return NULL;
  list->items = (NestJob *)jMemAlloc(sizeof(NestJob) * NEST_JOB_CAPACITY);
  if (!list->items) {
    jMemFree(list);
    return NULL;
  }
  // The records themselves are not filled here; count 0 marks them all as unused.
  list->count = 0;
  list->capacity = NEST_JOB_CAPACITY;
  return list;
}

int NestJobListFree(NestJobList *list) {
  if (!list) return 0;
  if (list->items) {
    // The count is held to 0..30, so a bad value cannot lead the loop past the array.
    int32_t n = list->count < 0 ? 0 : list->count > NEST_JOB_CAPACITY ? NEST_JOB_CAPACITY : list->count;
    for (int32_t i = 0; i < n; ++i) {
      NestDeleteFile(list->items[i].imagePath);
      NestDeleteFile(list->items[i].thumbnailPath);
    }
    jMemFree(list->items);
  }
  jMemFree(list);
  return 1;
}

NestDocument *NestDocumentCreate(void) {
  // Cleaning comes first, while this document has no job whose files could be among those removed.
  RemoveLeftovers();
  NestDocument *document = (NestDocument *)jMemAlloc(sizeof(NestDocument));
  if (!document) return NULL;
  // Only jobs is set here; path, zoom and environment get their values from NestDocumentReset.
  document->jobs = NestJobListCreate();
  if (!document->jobs) {
    jMemFree(document);
    return NULL;
  }
  return document;
}

int NestDocumentFree(NestDocument *document) {
  if (!document) return 0;
  NestJobListFree(document->jobs);
  jMemFree(document);
  return 1;
}

void NestDocumentReset(NestDocument *document) {
  if (!document) return;
  if (document->jobs) NestJobReset(0, document->jobs->items, NEST_JOB_CAPACITY);
  document->projectPath[0] = 0;
  document->zoomX = 100;
  document->zoomY = 100;
  NestEnvDefaults(&document->env);
}

// Resets records from first up to but not including end; 28 and 40 reset records 28 and 29. The
// image path and colour mode survive, everything else is cleared or set to its default.
void NestJobReset(int32_t first, NestJob *records, int32_t end) {
  if (first < 0 || end <= 0 || !records) return;
  if (end > NEST_JOB_CAPACITY) end = NEST_JOB_CAPACITY;
  for (int32_t r = first; r < end; ++r) {
    NestJob &j = records[r];
    char image[MAX_PATH];
    int32_t colourMode = j.colourMode;
    // Saved before the memset, which wipes the whole record.
    memcpy(image, j.imagePath, sizeof image);
    memset(&j, 0, sizeof j);
    memcpy(j.imagePath, image, sizeof image);
    j.colourMode = colourMode;
    j.index = r;
    j.zOrder = r;
    j.page = 1;
  }
}

int NestJobDelete(NestJobList *list, int32_t index) {
  if (!list || !list->items || index < 0 || index >= list->count || list->count > NEST_JOB_CAPACITY) return 0;
  // Kept now, because the shift below overwrites the record.
  int32_t z = list->items[index].zOrder;
  for (int32_t i = index; i + 1 < list->count; ++i) {
    list->items[i] = list->items[i + 1];
    list->items[i].index = i;
  }
  // Closes the gap in the stacking order: orders 0, 2, 1, 3 with the second job deleted become 0,
  // 1, 2. MafProjectSave needs a job for each order from 0 to count - 1.
  for (int32_t i = 0; i + 1 < list->count; ++i)
    if (list->items[i].zOrder > z) --list->items[i].zOrder;
  // Must run before the count drops, since both arguments use the old one. No file is deleted
  // here, so a snapshot naming the image can still bring the job back.
  NestJobReset(list->count - 1, list->items, list->count);
  --list->count;
  return 1;
}

int NestJobSetFromParam(const NestJobParam *param, NestJob *job) {
  if (!job || !param) return 0;
  job->x = param->x;
  job->y = param->y;
  job->width = param->width;
  job->height = param->height;
  // Compared before rotation is overwritten below; the natural size is stored as turned, so its
  // sides swap with a quarter turn.
  if (QuarterTurnChanged(param->rotation, job->rotation)) {
    float w = job->naturalWidth;
    job->naturalWidth = job->naturalHeight;
    job->naturalHeight = w;
  }
  job->zOrder = param->zOrder;
  job->rotation = param->rotation;
  job->mirror = param->mirror;
  job->page = param->page;
  job->found = param->found;
  NestBoxCorners(job->x, job->y, job->width, job->height, job->corners);
  return 1;
}

// Corners and natural size are left out, because NestJobSetFromParam works them out on the job
// itself.
int NestJobGetParam(const NestJob *job, NestJobParam *param) {
  if (!param || !job) return 0;
  param->x = job->x;
  param->y = job->y;
  param->width = job->width;
  param->height = job->height;
  param->zOrder = job->zOrder;
  param->rotation = job->rotation;
  param->mirror = job->mirror;
  param->page = job->page;
  param->found = job->found;
  return 1;
}

// ---------------------------------------------------------------------
// Undo history

NestUndoRing *NestUndoCreate(void) {
  NestUndoRing *ring = (NestUndoRing *)jMemAlloc(sizeof(NestUndoRing));
  if (!ring) return NULL;
  for (int i = 0; i < NEST_UNDO_DEPTH; ++i) {
    ring->snapshots[i] = NestJobListCreate();
    if (!ring->snapshots[i]) {
      NestUndoFree(ring);
      return NULL;
    }
  }
  return ring;
}

int NestUndoFree(NestUndoRing *ring) {
  if (!ring) return 0;
  for (int i = 0; i < NEST_UNDO_DEPTH; ++i)
    if (ring->snapshots[i]) NestJobListFree(ring->snapshots[i]);
  jMemFree(ring);
  return 1;
}

int NestUndoReset(NestUndoRing *ring, const NestJobList *list) {
  if (!ring || !list || !list->items) return 0;
  // The new lists are made first: a failure leaves the history as it was.
  NestJobList *fresh[NEST_UNDO_DEPTH] = {};
  for (int i = 0; i < NEST_UNDO_DEPTH; ++i) {
    fresh[i] = NestJobListCreate();
    if (!fresh[i]) {
      for (int k = 0; k < i; ++k) {
        // With count 0 the free looks at no record and so deletes no file.
        fresh[k]->count = 0;
        NestJobListFree(fresh[k]);
      }
      return 0;
    }
  }
  for (int i = 0; i < NEST_UNDO_DEPTH; ++i) {
    if (ring->snapshots[i]) NestJobListFree(ring->snapshots[i]);
    ring->snapshots[i] = fresh[i];
  }
  CopyList(ring->snapshots[0], list);
  // Only the starting state is held, so neither undo nor redo can move yet.
  ring->count = 1;
  ring->current = 0;
  return 1;
}

namespace {
// Checked before push, undo and redo index the ring; a missing list or an index out of range makes
// them return -1.
bool RingUsable(const NestUndoRing *ring) {
  for (int i = 0; i < NEST_UNDO_DEPTH; ++i)
    if (!ring->snapshots[i] || !ring->snapshots[i]->items) return false;
  return ring->current >= 0 && ring->current < NEST_UNDO_DEPTH && ring->count >= 0 &&
         ring->count <= NEST_UNDO_DEPTH;
}
}  // namespace

int NestUndoPush(const NestJobList *list, NestUndoRing *ring) {
  if (!list || !ring || !list->items || !RingUsable(ring)) return -1;
  // At the last slot the lists move down one place and the oldest is reused for the new state.
  // With states 0 to 9 held, pushing state 10 leaves 1 to 10, and current stays at 9.
  if (ring->current == NEST_UNDO_DEPTH - 1) {
    NestJobList *oldest = ring->snapshots[0];
    for (int i = 0; i + 1 < NEST_UNDO_DEPTH; ++i) ring->snapshots[i] = ring->snapshots[i + 1];
    ring->snapshots[NEST_UNDO_DEPTH - 1] = oldest;
    CopyList(oldest, list);
    ring->count = NEST_UNDO_DEPTH;
  } else {
    ++ring->current;
    CopyList(ring->snapshots[ring->current], list);
    // Cuts off what could be redone: with count 5 and current 2, the push fills slot 3 and count
    // becomes 4.
    ring->count = ring->current + 1;
  }
  return ring->count;
}

int NestUndoUndo(NestJobList *list, NestUndoRing *ring) {
  if (!list || !ring || !list->items || !RingUsable(ring)) return -1;
  // At the oldest state the list is left alone, yet the count is still returned, so the result
  // does not tell whether anything changed.
  if (ring->current > 0) {
    --ring->current;
    CopyList(list, ring->snapshots[ring->current]);
  }
  return ring->count;
}

int NestUndoRedo(NestJobList *list, NestUndoRing *ring) {
  if (!list || !ring || !list->items || !RingUsable(ring)) return -1;
  // Slots from count upward may hold stale lists from before a push, so redo stops there.
  if (ring->current + 1 < ring->count) {
    ++ring->current;
    CopyList(list, ring->snapshots[ring->current]);
  }
  return ring->count;
}
