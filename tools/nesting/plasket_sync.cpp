// Keeping the document, the panel's rows and the canvas's bitmaps in step:
// the five private messages of the main window. Row i, bitmap i and job i
// always stand for one job; removed and copied entries are matched by the
// index the sender reports.
#include <stdio.h>
#include <string.h>

#include "plasket_internal.h"
#include "window_layer.h"
#include "plasket_rc.h"
#include "text_field.h"

namespace {

// Carries each change from the side where it was made, through the document, to the other side. A
// panel edit goes through ApplyPanel into the jobs and on to SyncCanvas; a canvas edit goes
// through CanvasChanged into the jobs and on to SyncPanel. Neither of the two Sync functions
// reports back to the side the edit came from, so the messages do not go round in a circle. A
// deletion is told from a copy by comparing the job count with the row or bitmap count, so the
// sender must have changed its own side before it reports.
NestDocument *Doc(HWND window) { return WindowState<NestDocument>(window, APP_PROP); }

// Record i becomes a fresh copy of job `from`: its files, natural size,
// found flag and colour mode; not selected.
NestJob *TakeCopyOf(NestJobList *list, int from, int i) {
  // The callers make sure that `from` is below the count and i is not, so the two records differ.
  // Position and rotation are left to them: ApplyPanel adds the rotation and the row's values,
  // CanvasChanged the bitmap's corners. They also raise the count.
  NestJob *job = &list->items[i];
  const NestJob &f = list->items[from];
  NestJobReset(i, list->items, i + 1);
  memcpy(job->sourcePath, f.sourcePath, MAX_PATH);
  memcpy(job->imagePath, f.imagePath, MAX_PATH);
  memcpy(job->thumbnailPath, f.thumbnailPath, MAX_PATH);
  job->naturalWidth = f.naturalWidth, job->naturalHeight = f.naturalHeight;
  job->found = f.found;
  job->colourMode = f.colourMode;
  job->index = i;
  job->selected = 0;
  return job;
}

void AppendThumbnail(const NestJob *job, const BitmapAlign *at) {
  HBITMAP bitmap =
      (HBITMAP)LoadImageA(NULL, job->thumbnailPath, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
  // A thumbnail that cannot be loaded gives way to a single white pixel. The job still gets a
  // bitmap, and the bitmaps after it keep the index of their job.
  if (!bitmap) {
    uint32_t white = 0xFFFFFFFF;
    bitmap = CreateBitmap(1, 1, 1, 32, &white);
  }
  if (!bitmap) return;
  BitmapAlign align = *at;
  align.repeatCount = 1;
  jPreviewAppendBitmap(gPlasket.canvas, bitmap, &align);
  // The handle ends here, so the canvas must not depend on it after the append.
  DeleteObject(bitmap);
}

// Rewrites the rows in place; CanvasChanged appends the row of a new job before it sends for this.
// The closing WM_SIZE goes to the main window, where OnSize also renews the status texts.
void SyncPanel(HWND window, NestDocument *doc) {
  const NestEnv &e = doc->env;
  HWND panel = gPlasket.panel;
  PanelPaperSet(panel, e.paperX0, e.paperY0, e.paperX1, e.paperY1);
  PanelLayoutSet(panel, e.marginTop, e.marginBottom, e.marginLeft, e.marginRight, e.intervalVertical,
                 e.intervalHorizontal, e.overPaper, e.guideSnap);
  for (int i = 0; i < doc->jobs->count; ++i) {
    const NestJob &job = doc->jobs->items[i];
    NestJobParam param;
    memset(&param, 0, sizeof param);
    CopyTextField(param.name, sizeof param.name, FileNameOf(job.sourcePath));
    CopyTextField(param.path, sizeof param.path, job.sourcePath);
    NestJobGetParam(&job, &param);
    JobRowSelectSet(panel, i, job.selected);
    JobRowSet(panel, &param, i);
  }
  JobRowListFill(panel);
  if (panel) SendMessageA(panel, NWM_SYNC_PANEL, 0, 0);
  SendMessageA(window, WM_SIZE, 0, 0);
}

// The panel's paper, margins, intervals and flags into the settings; true
// when the paper changed.
bool EnvFromPanel(HWND panel, NestEnv &e) {
  // The comparison has to come before the new values are stored. If the panel gives no paper, the
  // old one stays and the result is false.
  float paper[4];
  bool paperChanged = false;
  if (PanelPaperGet(panel, paper)) {
    paperChanged = paper[0] != e.paperX0 || paper[1] != e.paperY0 || paper[2] != e.paperX1 || paper[3] != e.paperY1;
    e.paperX0 = paper[0], e.paperY0 = paper[1], e.paperX1 = paper[2], e.paperY1 = paper[3];
  }
  float margins[4], intervals[2];
  int outside = 0, snap = 0;
  if (PanelLayoutGet(panel, margins, intervals, &outside, &snap)) {
    e.marginTop = margins[0], e.marginBottom = margins[1], e.marginLeft = margins[2], e.marginRight = margins[3];
    e.intervalVertical = intervals[0], e.intervalHorizontal = intervals[1];
    e.overPaper = outside, e.guideSnap = snap;
  }
  return paperChanged;
}

// The job whose image was replaced gets a new working copy and thumbnail
// (jobs of the same image share them); the bitmaps from it on are made
// again.
void ImageReplaced(HWND window, NestDocument *doc, int replaced) {
  NestEnv &e = doc->env;
  NestJobList *list = doc->jobs;
  int n = list->count;
  // Removed from the end, so that the lower indexes do not shift. With 5 jobs and job 2 replaced,
  // bitmaps 4, 3 and 2 go, then jobs 2, 3 and 4 are appended in that order and stand at their old
  // indexes again.
  for (int j = n - 1; j >= replaced; --j) jPreviewRemoveBitmap(gPlasket.canvas, j);
  NestJob *r = &list->items[replaced];
  NestUndoRing *ring = WindowState<NestUndoRing>(window, BACKUP_PROP);
  for (int j = replaced; j < n; ++j) {
    NestJob *job = &list->items[j];
    if (j == replaced) {
      // A number nobody names, so no other job's files are overwritten.
      int k = NestFreeWorkNumber(list, ring);
      char folder[MAX_PATH + 16], thumbnail[MAX_PATH + 48], copy[MAX_PATH] = "";
      snprintf(folder, sizeof folder, "%s\\Nesting", e.inputFolder);
      snprintf(thumbnail, sizeof thumbnail, "%s\\thumbnail%03d.bmp", folder, k);
      float w = 0, h = 0;
      int space = 0;
      // The record's files and size are touched only after both calls succeed. On failure the job
      // keeps its previous thumbnail, working copy and size.
      if (k >= 0 && strlen(thumbnail) < MAX_PATH && ImageProbe(r->sourcePath, thumbnail, &w, &h, &space) &&
          NestWorkCopyMake(r->sourcePath, folder, k, copy)) {
        // The natural size is stored as the job lies: an image of 100 x 50 turned by 90 degrees
        // gets width 50 and height 100.
        bool quarter = r->rotation == 90 || r->rotation == 270;
        r->naturalWidth = quarter ? h : w;
        r->naturalHeight = quarter ? w : h;
        r->found = 1;
        r->colourMode = ColourModeOfSpace(space);
        CopyTextField(r->thumbnailPath, MAX_PATH, thumbnail);
        CopyTextField(r->imagePath, MAX_PATH, copy);
      }
    } else if (!strcmp(job->sourcePath, r->sourcePath)) {
      memcpy(job->imagePath, r->imagePath, MAX_PATH);
      memcpy(job->thumbnailPath, r->thumbnailPath, MAX_PATH);
      job->naturalWidth = r->naturalWidth, job->naturalHeight = r->naturalHeight;
      job->found = 1;
    }
    BitmapAlign align = {};
    NestJobAlignGet(job, &align);
    AppendThumbnail(job, &align);
  }
}

// L is the index of the row that was deleted or copied. More jobs than rows means a deletion,
// fewer means copies, and with equal counts the rows are just read into their jobs. With 3 jobs, 5
// rows and L = 0, rows 3 and 4 each become a copy of job 0 while the count rises to 4 and then 5.
void ApplyPanel(HWND window, NestDocument *doc, int L) {
  HWND panel = gPlasket.panel;
  NestEnv &e = doc->env;
  NestJobList *list = doc->jobs;
  bool paperChanged = EnvFromPanel(panel, e);
  gPlasket.copyCount = CopyCountGet(panel);
  int rows = JobRowCount(panel);
  // Taken before the loop changes the count, so that a last job without a row is still visited.
  int n = list->count > rows ? list->count : rows;
  int replaced = -1;
  bool anySelected = false;
  for (int i = 0; i < n; ++i) {
    NestJobParam row;
    memset(&row, 0, sizeof row);
    if (JobRowGet(panel, &row, i)) {
      if (i == L && list->count > rows) {
        jPreviewRemoveBitmap(gPlasket.canvas, i);
        NestJobDelete(list, i);
      } else if (list->count < rows && list->count <= i && L >= 0 && L < list->count) {
        NestJob *job = TakeCopyOf(list, L, i);
        job->rotation = list->items[L].rotation;
        NestJobSetFromParam(&row, job);
        // Layout y runs down and canvas y runs up, hence the minus signs: x 10, y 20, width 30 and
        // height 40 give the corners (10, -20), (40, -20) and (10, -60). SyncCanvas sets the
        // bitmap again from the job afterwards.
        BitmapAlign box = {row.x, -row.y, row.x + row.width, -row.y, row.x, -(row.y + row.height), 1, 0, 0, 0, i};
        AppendThumbnail(job, &box);
        list->count++;
      } else if (i < list->count) {
        NestJob *job = &list->items[i];
        if (strcmp(job->sourcePath, row.path)) {
          CopyTextField(job->sourcePath, MAX_PATH, row.path);
          if (replaced < 0) replaced = i;
        }
        NestJobSetFromParam(&row, job);
        job->selected = JobRowSelectGet(panel, i) ? 1 : 0;
      }
      if (i < list->count && list->items[i].selected) anySelected = true;
    } else if (i == n - 1 && list->count > rows) {
      // A deleted last job has no row left to read and ends up here, for example with 3 jobs, 2
      // rows and L = 2.
      jPreviewRemoveBitmap(gPlasket.canvas, i);
      NestJobDelete(list, i);
    }
  }
  // Waits for the end of the loop, because removing and appending by index needs one bitmap for
  // each job.
  if (replaced >= 0 && replaced < list->count) ImageReplaced(window, doc, replaced);
  EditCommandsEnable(gPlasket.menu, anySelected ? 1 : 0, gPlasket.toolbar);
  // Pushed after the rows have gone into the jobs, so that the undo step holds the new state.
  if (PanelUndoFlagGet()) PlasketPushed(doc);
  MenuIconsApply(window, gPlasket.menubar, gPlasket.iconStrip, e.guideView, e.guideSnap);
  SendMessageA(window, NWM_SYNC_CANVAS, 0, 0);
  // Comes last, when the canvas already has the new paper. Other edits leave the zoom alone.
  if (paperChanged) SendMessageA(window, WM_COMMAND, IDM_NEST_FIT_ALL, 0);
}

void SyncCanvas(HWND window, NestDocument *doc) {
  HWND canvas = gPlasket.canvas;
  if (!canvas) return;
  const NestEnv &e = doc->env;
  float m[4];
  LayoutRectToModel(e.paperX0, e.paperY0, e.paperX1, e.paperY1, m);
  jPreviewSetDomain(canvas, m[0], m[1], m[2], m[3]);
  // The margins shrink the paper on each side before the conversion: paper 0, 0 to 1000, 2000 with
  // margins left 10, right 20, top 5 and bottom 15 gives 10, 5 to 980, 1985.
  LayoutRectToModel(e.paperX0 + e.marginLeft, e.paperY0 + e.marginTop, e.paperX1 - e.marginRight,
                    e.paperY1 - e.marginBottom, m);
  CanvasWorkAreaSet(canvas, m[0], m[1], m[2], m[3]);
  CanvasOutsideFlagSet(canvas, e.overPaper);
  CanvasIntervalsSet(canvas, e.intervalVertical, e.intervalHorizontal);
  CanvasGuidesSet(canvas, e.guideView, e.guideSnap, e.guideColour);
  CanvasCopyCountSet(canvas, gPlasket.copyCount);
  for (int i = 0; i < doc->jobs->count; ++i) {
    BitmapAlign align = {};
    if (!NestJobAlignGet(&doc->jobs->items[i], &align)) continue;
    BitmapAlign old;
    // The step and wrap values already on the bitmap are carried over, as setting the alignment
    // would otherwise replace them with the job's.
    if (jPreviewGetBitmapAlign(canvas, i, &old)) {
      align.repeatCount = 1;
      align.stepX = old.stepX, align.stepY = old.stepY, align.wrapWidth = old.wrapWidth;
    }
    align.repeatCount = 1;
    jPreviewSetBitmapAlign(canvas, i, &align);
    jPreviewSetBitmapSelectFlag(canvas, i, doc->jobs->items[i].selected ? 1 : 0);
  }
  SendMessageA(canvas, NWM_SYNC_CANVAS, 0, 0);
  InvalidateRect(canvas, NULL, FALSE);
  SendMessageA(window, WM_SIZE, 0, 0);
}

// Works like ApplyPanel with bitmaps in place of rows. The deletion is tested before a bitmap is
// read, so a deleted last one needs no branch of its own: 3 jobs, 2 bitmaps and L = 2 still reach
// it at i = 2.
void CanvasChanged(HWND window, NestDocument *doc, int L) {
  HWND canvas = gPlasket.canvas;
  NestJobList *list = doc->jobs;
  float zx = 0, zy = 0;
  // CANVAS_SCALE_K is the canvas scale at zoom 1, which the status bar shows as 100 %.
  if (jPreviewGetScope(canvas, &zx, &zy)) doc->zoomX = zx / CANVAS_SCALE_K, doc->zoomY = zy / CANVAS_SCALE_K;
  PlasketZoomText();
  if (gPlasket.status) InvalidateRect(gPlasket.status, NULL, FALSE);
  int bitmaps = jPreviewGetBitmapNum(canvas);
  if (bitmaps < 0) bitmaps = 0;
  int n = list->count > bitmaps ? list->count : bitmaps;
  bool anySelected = false;
  for (int i = 0; i < n; ++i) {
    BitmapAlign align;
    if (i == L && list->count > bitmaps) {
      JobRowDelete(gPlasket.panel, i);
      NestJobDelete(list, i);
    } else if (list->count < bitmaps && list->count <= i && L >= 0 && L < list->count) {
      if (!jPreviewGetBitmapAlign(canvas, i, &align)) continue;
      NestJob *job = TakeCopyOf(list, L, i);
      float corners[6] = {align.p0x, align.p0y, align.p1x, align.p1y, align.p2x, align.p2y};
      // The corners go into the job first, because the new row is filled from the job.
      NestJobSetFromCorners(job, corners, align.zOrder);
      list->count++;
      NestJobParam param;
      memset(&param, 0, sizeof param);
      CopyTextField(param.name, sizeof param.name, FileNameOf(job->sourcePath));
      CopyTextField(param.path, sizeof param.path, job->sourcePath);
      NestJobGetParam(job, &param);
      JobRowAppend(gPlasket.panel, &param);
      JobRowSet(gPlasket.panel, &param, i);
    } else if (i < list->count && jPreviewGetBitmapAlign(canvas, i, &align)) {
      NestJob *job = &list->items[i];
      float corners[6] = {align.p0x, align.p0y, align.p1x, align.p1y, align.p2x, align.p2y};
      NestJobSetFromCorners(job, corners, align.zOrder);
      job->selected = jPreviewGetBitmapSelectFlag(canvas, i) ? 1 : 0;
    }
    if (i < list->count && list->items[i].selected) anySelected = true;
  }
  EditCommandsEnable(gPlasket.menu, anySelected ? 1 : 0, gPlasket.toolbar);
  if (CanvasUndoFlagGet()) PlasketPushed(doc);
  MenuIconsApply(window, gPlasket.menubar, gPlasket.iconStrip, doc->env.guideView, doc->env.guideSnap);
  SendMessageA(window, NWM_SYNC_PANEL, 0, 0);
}

// The canvas area is shown in layout direction: y from -60 to -20 reads as y 20 and H 40. With
// nothing selected, the empty text clears the part.
void SelectionChanged(NestDocument *doc) {
  if (!gPlasket.status) return;
  bool any = false;
  for (int i = 0; i < doc->jobs->count; ++i) any = any || doc->jobs->items[i].selected;
  float x0, y0, x1, y1;
  char text[160] = "";
  if (any && jPreviewGetBitmapSelectArea(gPlasket.canvas, &x0, &y0, &x1, &y1))
    snprintf(text, sizeof text, "作業原点 x:%.2f, y:%.2f  作業領域 W:%.2f, H:%.2f", x0, -y1, x1 - x0, y1 - y0);
  SendMessageA(gPlasket.status, SB_SETTEXTA, 2, (LPARAM)text);
  InvalidateRect(gPlasket.status, NULL, FALSE);
}

}  // namespace

LRESULT PlasketSyncMessage(HWND window, UINT message, LPARAM lParam) {
  NestDocument *doc = Doc(window);
  // Messages that arrive before OnCreate has attached the document, or after it is detached, are
  // dropped.
  if (!doc) return 0;
  switch (message) {
    case NWM_SYNC_PANEL: SyncPanel(window, doc); break;
    case NWM_APPLY_PANEL: ApplyPanel(window, doc, (int)lParam); break;
    case NWM_SYNC_CANVAS: SyncCanvas(window, doc); break;
    case NWM_CANVAS_CHANGED: CanvasChanged(window, doc, (int)lParam); break;
    case NWM_SELECTION_CHANGED: SelectionChanged(doc); break;
  }
  return 0;
}
