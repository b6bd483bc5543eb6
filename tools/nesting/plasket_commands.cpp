// The document commands of the main window: open, save, save as, send,
// folder settings, undo and redo, import, duplicate, delete, restacking,
// automatic layout, guides and the manual. Every change of the job list
// keeps job i, panel row i and canvas bitmap i together and pushes one
// undo snapshot.
#include "plasket_internal.h"
#include "window_layer.h"

#include <shellapi.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "plasket_rc.h"
#include "text_field.h"

namespace {

// The document may be null; PlasketDocumentCommand tests it once before dispatch, so the handlers
// below take doc as valid.
NestDocument *Doc(HWND window) { return WindowState<NestDocument>(window, APP_PROP); }
NestUndoRing *Ring(HWND window) { return WindowState<NestUndoRing>(window, BACKUP_PROP); }

// The struct is cleared first, so nothing uninitialised reaches the panel. The displayed name is
// the file part of the source path, not that of the working copy.
void ParamOf(const NestJob *job, NestJobParam *param) {
  memset(param, 0, sizeof *param);
  CopyTextField(param->name, sizeof param->name, FileNameOf(job->sourcePath));
  CopyTextField(param->path, sizeof param->path, job->sourcePath);
  NestJobGetParam(job, param);
}

// The thumbnail path is a separate argument from the job. When the job yields no alignment,
// nothing is appended.
void CanvasAppend(const NestJob *job, const char *thumbnailPath) {
  BitmapAlign align = {};
  if (!NestJobAlignGet(job, &align)) return;
  align.repeatCount = 1;
  HBITMAP bitmap = (HBITMAP)LoadImageA(NULL, thumbnailPath, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
  if (!bitmap) {
    // A job keeps its bitmap slot even without a readable thumbnail.
    uint32_t white = 0xFFFFFFFF;
    bitmap = CreateBitmap(1, 1, 1, 32, &white);
  }
  // The handle belongs to this function whether it was loaded or created, so it is freed here
  // after the canvas call.
  if (bitmap) {
    jPreviewAppendBitmap(gPlasket.canvas, bitmap, &align);
    DeleteObject(bitmap);
  }
}

// Takes the largest y over the corners of all jobs, y growing down the sheet; corners holds x,y
// pairs, so the odd entries are the y values. Corner y values of 10, 10, 60, 60 and 30, 30, 45, 45
// give 60. top is the answer for an empty list only and is no lower bound otherwise.
float LowestCorner(const NestJobList *list, float top) {
  if (list->count == 0) return top;
  float y = list->items[0].corners[1];
  for (int i = 0; i < list->count; ++i)
    for (int k = 0; k < 4; ++k)
      if (list->items[i].corners[2 * k + 1] > y) y = list->items[i].corners[2 * k + 1];
  return y;
}

// The common gate of Save, SaveAs and Send. An empty list is refused silently, a missing image
// with a message; the search ends at the first one, so several missing files still give one
// message.
bool ExportChecks(HWND window, NestDocument *doc) {
  if (doc->jobs->count == 0) return false;
  for (int i = 0; i < doc->jobs->count; ++i)
    if (!doc->jobs->items[i].found) {
      MainBracket bracket(window);
      PlasketMessage(window, "存在しないファイルパスの画像が指定されています。", "書き出しエラー", MB_ICONERROR);
      return false;
    }
  return true;
}

void Refresh(HWND window, NestDocument *doc) {
  MenuIconsApply(window, gPlasket.menubar, gPlasket.iconStrip, doc->env.guideView, doc->env.guideSnap);
}

// After jobs were added or removed: the status bar's job count follows.
void JobCountChanged(HWND window, NestDocument *doc) {
  Refresh(window, doc);
  PlasketStatusTexts();
}

// After jobs were added: one undo snapshot, icons, rows and canvas redrawn.
void JobsAdded(HWND window, NestDocument *doc) {
  PlasketPushed(doc);
  JobCountChanged(window, doc);
  JobRowListFill(gPlasket.panel);
  InvalidateRect(gPlasket.canvas, NULL, FALSE);
}

// SendMessage returns after the fit command has been handled, and UpdateWindow paints the pending
// area at once instead of waiting for the message loop. Save, SaveAs and Send call this before
// they hand the canvas to MafProjectSave.
void FitWidthNow(HWND window) {
  SendMessageA(window, WM_COMMAND, IDM_NEST_FIT_WIDTH, 0);
  if (gPlasket.canvas) UpdateWindow(gPlasket.canvas);
}

LRESULT Open(HWND window, NestDocument *doc) {
  NestUndoRing *ring = Ring(window);
  // A project path ending in a backslash is a folder without a file. Save and SaveAs test for that
  // ending and treat such a document as not yet saved.
  if (!doc->projectPath[0]) snprintf(doc->projectPath, sizeof doc->projectPath, "%s\\", doc->env.inputFolder);
  MainBracket bracket(window);
  char path[MAX_PATH];
  // The dialog edits a local copy, so cancelling it or answering no to the question below keeps
  // the project path and the current jobs.
  CopyTextField(path, sizeof path, doc->projectPath);
  if (!PlasketChooseFile(window, path, "MAF file(*.maf)|*.maf|")) return 1;
  if (PlasketMessage(window, "編集中のデータを破棄してファイルの読込を行います。\nよろしいですか？", "読み込み確認",
                     MB_YESNO | MB_ICONQUESTION) != IDYES)
    return 1;
  CopyTextField(doc->projectPath, sizeof doc->projectPath, path);
  NestJobList *list = doc->jobs;
  // Rows move up as they are deleted, so row 0 is removed once per job. The count must still be
  // that of the old list here.
  for (int i = 0; i < list->count; ++i) JobRowDelete(gPlasket.panel, 0);
  jPreviewClearBitmap(gPlasket.canvas);
  // Undo can still bring back the jobs of the snapshots: their files stay,
  // and the opened jobs' working files take numbers none of them uses.
  for (int i = 0; i < list->count; ++i) {
    if (!NestUndoNamesFile(ring, list->items[i].imagePath)) DeleteFileA(list->items[i].imagePath);
    if (!NestUndoNamesFile(ring, list->items[i].thumbnailPath)) DeleteFileA(list->items[i].thumbnailPath);
  }
  // The range to reset is taken from the old count, so the count is set to zero after this call.
  NestJobReset(0, list->items, list->count);
  list->count = 0;
  int ok = OpenLayoutIntoDocument(window, doc, doc->projectPath);
  if (ok) {
    MenuItemEnable(IDM_NEST_SAVE, gPlasket.menu, 1);
    PlasketPushed(doc);
  }
  Refresh(window, doc);
  return 1;
}

LRESULT Save(HWND window, NestDocument *doc) {
  if (!ExportChecks(window, doc)) return 0;
  // The empty test comes first because strlen - 1 would otherwise index before the string. Without
  // a file name the command is passed on to SaveAs, which asks for one.
  if (!doc->projectPath[0] || doc->projectPath[strlen(doc->projectPath) - 1] == '\\') {
    SendMessageA(window, WM_COMMAND, IDM_NEST_SAVE_AS, 0);
    return 1;
  }
  MainBracket bracket(window);
  FitWidthNow(window);
  const NestEnv &e = doc->env;
  if (MafProjectSave(doc->jobs, e.paperX0, e.paperY0, e.paperX1, e.paperY1, 0, gPlasket.canvas, doc->projectPath))
    PlasketMessage(window, "プロジェクトの上書きが完了しました。", "書き出し完了", MB_OK);
  else
    PlasketMessage(window, "プロジェクトの上書きに失敗しました。", "書き出しエラー", MB_ICONERROR);
  return 1;
}

// folder is base or lies below it (compared without regard to case).
bool FolderWithin(const std::string &folder, const char *base) {
  std::string f = folder, b = base;
  // Trailing backslashes are stripped so that both spellings of a folder compare equal. CharPrevA
  // confirms that the last byte is a character of its own: in a double-byte code page the second
  // byte of a character can have the value of a backslash and must stay.
  for (std::string *t : {&f, &b})
    while (!t->empty() && t->back() == '\\' && CharPrevA(t->c_str(), t->c_str() + t->size()) == t->c_str() + t->size() - 1)
      t->pop_back();
  // An empty base would be a prefix of every folder, so empty strings are answered with false.
  if (f.empty() || b.empty() || f.size() < b.size() || _strnicmp(f.c_str(), b.c_str(), b.size())) return false;
  // A matching prefix must end at a folder boundary. With the base D:\Hot, the folder d:\hot\jobs
  // is within, while D:\Hot2 is not, since the character after the prefix is 2.
  return f.size() == b.size() || f[b.size()] == '\\';
}

LRESULT SaveAs(HWND window, NestDocument *doc) {
  if (!ExportChecks(window, doc)) return 0;
  SaveProjectParam p;
  memset(&p, 0, sizeof p);
  const char *project = doc->projectPath;
  if (!project[0] || project[strlen(project) - 1] == '\\') {
    CopyTextField(p.folder, sizeof p.folder, doc->env.outputFolder);
    CopyTextField(p.name, sizeof p.name, "Plasket");
  } else {
    // A project lies in a folder of its own name, so the proposal goes up two levels.
    // D:\Work\A\A.maf splits into the name A.maf and the folder D:\Work\A; its parent D:\Work
    // becomes the proposed folder and A the proposed name. Saving then puts the same path together
    // again.
    std::string path = project;
    std::string name = FileNameOf(project);
    std::string folder = path.substr(0, path.size() - name.size());
    if (!folder.empty()) folder.pop_back();
    std::string parent = folder.substr(0, folder.size() - std::string(FileNameOf(folder.c_str())).size());
    if (!parent.empty()) parent.pop_back();
    CopyTextField(p.folder, sizeof p.folder, parent.c_str());
    // The name is cut at its last dot: a.b.maf proposes a.b.
    size_t dot = name.rfind('.');
    CopyTextField(p.name, sizeof p.name, (dot == std::string::npos ? name : name.substr(0, dot)).c_str());
  }
  // The send folder is the print server's hot folder, which takes layouts
  // only and never clears a project folder: a save is never proposed there.
  if (FolderWithin(p.folder, doc->env.sendFolder)) {
    NestEnv defaults;
    NestEnvDefaults(&defaults);
    CopyTextField(p.folder, sizeof p.folder, defaults.outputFolder);
  }
  MainBracket bracket(window);
  FitWidthNow(window);
  if (!SaveProjectDialog(window, &p)) return 1;
  // The buffer is larger than MAX_PATH so that an overlong path can be measured below and reported
  // as a failed save rather than be cut short to another name.
  char path[MAX_PATH * 3 + 16];
  snprintf(path, sizeof path, "%s\\%s\\%s.maf", p.folder, p.name, p.name);
  const NestEnv &e = doc->env;
  if (strlen(path) < MAX_PATH &&
      MafProjectSave(doc->jobs, e.paperX0, e.paperY0, e.paperX1, e.paperY1, 0, gPlasket.canvas, path)) {
    PlasketMessage(window, "プロジェクトの書き出しが完了しました。", "書き出し完了", MB_OK);
    // The document takes the new path after a successful write, so from then on Save writes there
    // without asking. A failure leaves the former path in force.
    CopyTextField(doc->projectPath, sizeof doc->projectPath, path);
    MenuItemEnable(IDM_NEST_SAVE, gPlasket.menu, 1);
    Refresh(window, doc);
  } else {
    PlasketMessage(window, "プロジェクトの書き出しに失敗しました。", "書き出しエラー", MB_ICONERROR);
  }
  return 1;
}

// A job lying wholly off the sheet prints nothing: the user is told which
// before anything is sent, and may stop. true: go on.
bool OffSheetConfirmed(HWND window, const NestDocument *doc) {
  const NestEnv &e = doc->env;
  std::string names;
  int n = 0;
  for (int i = 0; i < doc->jobs->count; ++i) {
    const NestJob &job = doc->jobs->items[i];
    if (!NestJobOffSheet(&job, e.paperX0, e.paperY0, e.paperX1, e.paperY1)) continue;
    // All jobs off the sheet are counted, but ten at most are named to keep the message short.
    // With 13 of them, ten names are followed by a line for the remaining 3.
    if (++n <= 10) names += std::string("\n・") + FileNameOf(job.sourcePath);
  }
  if (n == 0) return true;
  if (n > 10) names += "\n・ほか " + std::to_string(n - 10) + " 件";
  std::string text = "次のジョブは用紙の外にあるため印刷されません。" + names + "\n\n送信しますか？";
  MainBracket bracket(window);
  return PlasketMessage(window, text.c_str(), "送信確認", MB_YESNO | MB_ICONWARNING) == IDYES;
}

LRESULT Send(HWND window, NestDocument *doc) {
  if (!ExportChecks(window, doc)) return 0;
  if (!OffSheetConfirmed(window, doc)) return 1;
  SaveProjectParam p;
  memset(&p, 0, sizeof p);
  CopyTextField(p.folder, sizeof p.folder, doc->env.sendFolder);
  CopyTextField(p.name, sizeof p.name, "Plasket");
  p.mode = 1;
  SendAppRegistryPrune();
  // The answer is carried out of the block below so that the bracket's destructor runs while the
  // window still exists; DestroyWindow comes after it.
  bool quit = false;
  {
    MainBracket bracket(window);
    FitWidthNow(window);
    if (!SaveProjectDialog(window, &p)) return 1;
    char path[MAX_PATH * 2 + 32];
    snprintf(path, sizeof path, "%s\\%s.maf", doc->env.sendFolder, p.name);
    // INVALID_FILE_ATTRIBUTES is taken to mean that the name is free. If Plasket.maf and
    // Plasket001.maf exist, the loop moves on to Plasket002.maf; the numbering ends at 999.
    for (int k = 1; GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES && k < 1000; ++k)
      snprintf(path, sizeof path, "%s\\%s%03d.maf", doc->env.sendFolder, p.name, k);
    const NestEnv &e = doc->env;
    int ok = strlen(path) < MAX_PATH &&
             MafProjectSave(doc->jobs, e.paperX0, e.paperY0, e.paperX1, e.paperY1, 1, gPlasket.canvas, path);
    // Both outcomes ask whether to quit, so a yes closes the window after a failed send too.
    int answer = ok ? PlasketMessage(window, "アプリケーションへの送信が完了しました。\nアプリケーションを終了しますか？",
                                     "送信完了", MB_YESNO | MB_ICONQUESTION)
                    : PlasketMessage(window, "アプリケーションへの送信に失敗しました。\nアプリケーションを終了しますか？",
                                     "送信エラー", MB_YESNO | MB_ICONERROR);
    quit = answer == IDYES;
  }
  if (quit) DestroyWindow(window);
  return 1;
}

LRESULT UndoRedo(HWND window, NestDocument *doc, bool undo) {
  NestUndoRing *ring = Ring(window);
  if (!ring) return 1;
  // The panel still holds this many rows after the list has been replaced, so the number is needed
  // to remove them.
  int before = doc->jobs->count;
  // The images shown before: a step across an open or a replacement may
  // keep the count and still bring other images back.
  std::vector<std::string> shown;
  // One string per job identifies its images. A vertical bar cannot occur in a Windows file name,
  // so the joined paths cannot be confused with another pair.
  for (int i = 0; i < before; ++i)
    shown.push_back(std::string(doc->jobs->items[i].sourcePath) + "|" + doc->jobs->items[i].thumbnailPath);
  if (undo)
    NestUndoUndo(doc->jobs, ring);
  else
    NestUndoRedo(doc->jobs, ring);
  bool others = doc->jobs->count != before;
  // The test of others also guards the index: if a step takes the list from 2 jobs to 3, the
  // counts differ and the loop never reads shown[2].
  for (int i = 0; i < doc->jobs->count && !others; ++i)
    others = shown[i] != std::string(doc->jobs->items[i].sourcePath) + "|" + doc->jobs->items[i].thumbnailPath;
  // Rows and bitmaps are rebuilt when the images differ. After a mere move or resize they are
  // kept, and the sync messages below bring them to the restored values.
  if (others) {
    for (int i = 0; i < before; ++i) JobRowDelete(gPlasket.panel, 0);
    jPreviewClearBitmap(gPlasket.canvas);
    for (int i = 0; i < doc->jobs->count; ++i) AddRowAndBitmap(window, &doc->jobs->items[i]);
  }
  PlasketUndoState(ring, undo);
  Refresh(window, doc);
  SendMessageA(window, NWM_SYNC_PANEL, 0, 0);
  SendMessageA(window, NWM_SYNC_CANVAS, 0, 0);
  InvalidateRect(gPlasket.canvas, NULL, FALSE);
  return 1;
}

LRESULT Import(HWND window, NestDocument *doc) {
  NestJobList *list = doc->jobs;
  char path[MAX_PATH];
  snprintf(path, sizeof path, "%s\\", doc->env.inputFolder);
  // Capacity is tested before the file dialog, so the user does not pick a file that could not be
  // added.
  if (list->count >= NEST_JOB_CAPACITY) {
    MainBracket bracket(window);
    PlasketMessage(window, "ジョブ登録数が最大を超えます。", "読み込みエラー", MB_ICONERROR);
    return 0;
  }
  const NestEnv &e = doc->env;
  float x = e.marginLeft;
  // The new job goes below everything placed so far. With a lowest corner at 60 and an interval of
  // 5 it starts at y = 65; on an empty sheet it starts at the top margin.
  float y = list->count == 0 ? e.marginTop : LowestCorner(list, e.marginTop) + e.intervalVertical;
  MainBracket bracket(window);
  if (!PlasketChooseFile(window, path, "All file(*.*)|*.*|")) return 1;
  // The first number no job (here or in the undo history) uses: a new job
  // never overwrites the files of one that undo may bring back.
  int number = NestFreeWorkNumber(list, Ring(window));
  char folder[MAX_PATH + 16], thumbnail[MAX_PATH + 48];
  snprintf(folder, sizeof folder, "%s\\Nesting", e.inputFolder);
  snprintf(thumbnail, sizeof thumbnail, "%s\\thumbnail%03d.bmp", folder, number);
  float w = 0, h = 0;
  int space = 0;
  char copy[MAX_PATH] = "";
  // The checks run left to right and stop at the first failure: a free number, a thumbnail path
  // that fits, the probe of the image, then the working copy. The job list is untouched until all
  // have passed.
  if (number < 0 || strlen(thumbnail) >= MAX_PATH || !ImageProbe(path, thumbnail, &w, &h, &space) ||
      !NestWorkCopyMake(path, folder, number, copy)) {
    PlasketMessage(window, "画像データの読み込みに失敗しました。", "読み込みエラー", MB_ICONERROR);
    return 1;
  }
  int n = list->count;
  NestJob *job = &list->items[n];
  // The slot past the end is cleared before it is filled, so nothing of a job that used it earlier
  // survives in fields not set below.
  NestJobReset(n, list->items, n + 1);
  CopyTextField(job->sourcePath, MAX_PATH, path);
  CopyTextField(job->thumbnailPath, MAX_PATH, thumbnail);
  CopyTextField(job->imagePath, MAX_PATH, copy);
  // Natural and current size start equal, which means the image is placed unscaled.
  job->naturalWidth = job->width = w;
  job->naturalHeight = job->height = h;
  job->x = x;
  job->y = y;
  // The corners are stored as top left, top right, bottom left, bottom right, not in order around
  // the outline. For x = 10, y = 20, w = 100, h = 50 they are 10,20, 110,20, 10,70 and 110,70.
  job->corners[0] = x, job->corners[1] = y, job->corners[2] = x + w, job->corners[3] = y;
  job->corners[4] = x, job->corners[5] = y + h, job->corners[6] = x + w, job->corners[7] = y + h;
  job->found = 1;
  job->colourMode = ColourModeOfSpace(space);
  // Stacking numbers start at 0 and Delete closes their gaps, so the old count is the next number.
  job->zOrder = n;
  AddRowAndBitmap(window, job);
  list->count = n + 1;
  JobsAdded(window, doc);
  return 1;
}

LRESULT Duplicate(HWND window, NestDocument *doc) {
  NestJobList *list = doc->jobs;
  int c = CopyCountGet(gPlasket.panel);
  if (c < 1) c = 1;
  // This refuses when count + c would exceed the capacity. With two slots left, c = 2 passes and c
  // = 3 is refused.
  if (list->count + c - 1 >= NEST_JOB_CAPACITY) {
    MainBracket bracket(window);
    PlasketMessage(window, "画像登録数が最大を超えます。", "複製エラー", MB_ICONERROR);
    return 0;
  }
  const NestEnv &e = doc->env;
  float x = e.marginLeft;
  float y = list->count == 0 ? e.marginTop : LowestCorner(list, e.marginTop) + e.intervalVertical;
  int source = -1;
  // With several jobs selected, the last one in the list is the source.
  for (int i = 0; i < list->count; ++i)
    if (list->items[i].selected) source = i;
  if (source < 0) return 0;
  NestJob s = list->items[source];
  for (int k = 0; k < c; ++k) {
    if (k > 0) {
      x += s.width + e.intervalHorizontal;
      // Copies run from left to right and wrap when the copy, one interval and the right margin no
      // longer fit. With a left and right margin of 10, an interval of 5, a width of 100 and a
      // paper edge at 330, the second copy at x = 115 needs 230 and stays; the third at 220 needs
      // 335 and starts a new line at x = 10. The first copy is placed without this test.
      if (x + s.width + e.intervalHorizontal + e.marginRight > e.paperX1) {
        x = e.marginLeft;
        y += s.height + e.intervalVertical;
      }
    }
    int d = list->count;
    NestJob *job = &list->items[d];
    *job = s;
    // The struct copy also brought over the source's identity, so index, selection, position and
    // stacking are set anew. The file paths stay as copied: duplicates share the source's working
    // files.
    job->index = d;
    job->selected = 0;
    job->x = x, job->y = y;
    job->corners[0] = x, job->corners[1] = y, job->corners[2] = x + s.width, job->corners[3] = y;
    job->corners[4] = x, job->corners[5] = y + s.height, job->corners[6] = x + s.width, job->corners[7] = y + s.height;
    job->zOrder = d;
    list->count = d + 1;
    NestJobParam param;
    ParamOf(job, &param);
    // The appended row becomes row d, matching job d; it has to exist before JobRowSet can fill
    // it.
    JobRowAppend(gPlasket.panel, &param);
    param.width = job->width, param.height = job->height;
    JobRowSet(gPlasket.panel, &param, d);
    CanvasAppend(job, s.thumbnailPath);
  }
  // Called once after the loop, so a single undo takes back all the copies.
  JobsAdded(window, doc);
  return 1;
}

LRESULT Delete(HWND window, NestDocument *doc) {
  NestJobList *list = doc->jobs;
  bool any = false;
  for (int i = 0; i < list->count; ++i) any = any || list->items[i].selected;
  if (!any) return 0;
  {
    MainBracket bracket(window);
    if (PlasketMessage(window, "選択中のジョブを削除しますか？", "削除確認", MB_YESNO | MB_ICONQUESTION) != IDYES)
      return 0;
  }
  // Going from the last job to the first keeps the indices still to be visited valid, since a
  // removal shifts only the jobs behind it.
  for (int i = list->count - 1; i >= 0; --i) {
    if (!list->items[i].selected) continue;
    // Both numbers are read before the shift below overwrites this slot.
    int32_t z = list->items[i].zOrder, index = list->items[i].index;
    JobRowDelete(gPlasket.panel, i);
    jPreviewRemoveBitmap(gPlasket.canvas, i);
    for (int j = i; j + 1 < list->count; ++j) list->items[j] = list->items[j + 1];
    NestJob *freed = &list->items[list->count - 1];
    // After the shift the last slot repeats the job before it, so its paths are blanked. The files
    // on disk stay, as a duplicate or an undo snapshot may still name them.
    freed->sourcePath[0] = freed->imagePath[0] = freed->thumbnailPath[0] = 0;
    list->count--;
    for (int j = 0; j < list->count; ++j) {
      NestJob &job = list->items[j];
      // Closes the gap in the stacking order: removing 1 from 0, 1, 2, 3 turns 2 and 3 into 1 and
      // 2. The canvas keeps its own copy of the number, so its alignment is read, changed in this
      // one field and written back.
      if (job.zOrder > z) {
        job.zOrder--;
        BitmapAlign align;
        if (jPreviewGetBitmapAlign(gPlasket.canvas, j, &align)) {
          align.zOrder = job.zOrder;
          jPreviewSetBitmapAlign(gPlasket.canvas, j, &align);
        }
      }
      if (job.index > index) job.index--;
    }
  }
  InvalidateRect(gPlasket.canvas, NULL, FALSE);
  // The selected jobs are gone, so the commands that work on a selection are switched off.
  EditCommandsEnable(gPlasket.menu, 0, gPlasket.toolbar);
  PlasketPushed(doc);
  JobCountChanged(window, doc);
  JobRowListFill(gPlasket.panel);
  return 1;
}

// The layout is computed on the panel rows and then carried over by NWM_APPLY_PANEL. Nothing is
// applied when NestAutoLayout returns zero.
LRESULT AutoLayout(HWND window) {
  MainBracket bracket(window);
  if (NestAutoLayout(gPlasket.panel)) {
    for (int i = 0; i < JobRowCount(gPlasket.panel); ++i) JobRowSelectSet(gPlasket.panel, i, 0);
    JobRowListFill(gPlasket.panel);
    // SendMessage returns after the message has been handled, so the flag is set for exactly this
    // one apply and cleared before any later panel edit.
    PanelUndoFlagSet(1);
    SendMessageA(window, NWM_APPLY_PANEL, 0, 0);
    PanelUndoFlagSet(0);
  }
  return 0;
}

void GuidesChanged(HWND window, NestDocument *doc) {
  Refresh(window, doc);
  SendMessageA(window, NWM_SYNC_PANEL, 0, 0);
  SendMessageA(window, NWM_SYNC_CANVAS, 0, 0);
  InvalidateRect(gPlasket.canvas, NULL, FALSE);
}

LRESULT Help(HWND window) {
  MainBracket bracket(window);
  char path[MAX_PATH + 64];
  snprintf(path, sizeof path, "%s\\document\\help\\manual_nest.pdf", gPlasket.folder);
  INT_PTR r = (INT_PTR)ShellExecuteA(window, "open", path, NULL, NULL, SW_SHOWNORMAL);
  // ShellExecute reports success with a value above 32; smaller ones are error codes.
  if (r > 32) return 1;
  // Codes 2 and 3 mean that the file or its path was not found, 31 that no program is associated
  // with the file type. Any other code is shown as a number, so 5 gives "Error : No. 5".
  if (r == 2 || r == 3 || r == 31) {
    PlasketMessage(window, "ヘルプマニュアルファイルが見つかりません。", "エラー", MB_ICONERROR);
  } else {
    char text[64];
    snprintf(text, sizeof text, "Error : No. %d", (int)r);
    PlasketMessage(window, text, "エラー", MB_ICONERROR);
  }
  return 1;
}

}  // namespace

int OpenLayoutIntoDocument(HWND window, NestDocument *doc, const char *path) {
  NestEnv &e = doc->env;
  // The array goes in with the current sheet and comes back with the sheet to use. It is copied to
  // the settings whatever the result, so the sheet and the jobs shown stay in step after a
  // cancelled read.
  float paper[4] = {e.paperX0, e.paperY0, e.paperX1, e.paperY1};
  int ok = MafProjectOpenKeeping(doc->jobs, path, gPlasket.canvas, paper, window, Ring(window));
  e.paperX0 = paper[0], e.paperY0 = paper[1], e.paperX1 = paper[2], e.paperY1 = paper[3];
  // Whatever was read (all of it, or the jobs before a cancel) is shown whole.
  float m[4];
  LayoutRectToModel(paper[0], paper[1], paper[2], paper[3], m);
  // The canvas gets its new extent before the bitmaps are rebuilt and before the fit command at
  // the end, which would otherwise work from the former sheet.
  jPreviewSetDomain(gPlasket.canvas, m[0], m[1], m[2], m[3]);
  RebuildRowsAndBitmaps(window, doc->jobs);
  SendMessageA(window, NWM_SYNC_PANEL, 0, 0);
  InvalidateRect(gPlasket.canvas, NULL, FALSE);
  SendMessageA(window, WM_COMMAND, IDM_NEST_FIT_WIDTH, 0);
  return ok;
}

// Adds one row and one bitmap at the end of panel and canvas, so callers must go through the jobs
// in list order to keep the indices matched.
void AddRowAndBitmap(HWND window, const NestJob *job) {
  (void)window;
  NestJobParam param;
  ParamOf(job, &param);
  JobRowAppend(gPlasket.panel, &param);
  CanvasAppend(job, job->thumbnailPath);
}

void RebuildRowsAndBitmaps(HWND window, const NestJobList *list) {
  // The list may already hold other jobs than the panel shows, so the panel's own row count drives
  // the loop. The break prevents an endless loop when a row cannot be deleted.
  while (JobRowCount(gPlasket.panel) > 0)
    if (!JobRowDelete(gPlasket.panel, 0)) break;
  jPreviewClearBitmap(gPlasket.canvas);
  for (int i = 0; i < list->count; ++i) AddRowAndBitmap(window, &list->items[i]);
}

// Handled is set in advance and taken back only for a command that matches no case. Without a
// document every command counts as handled and does nothing.
LRESULT PlasketDocumentCommand(HWND window, UINT command, bool *handled) {
  *handled = true;
  NestDocument *doc = Doc(window);
  if (!doc) return 1;
  switch (command) {
    case IDM_NEST_OPEN: return Open(window, doc);
    case IDM_NEST_SAVE: return Save(window, doc);
    case IDM_NEST_SAVE_AS: return SaveAs(window, doc);
    case IDM_NEST_SEND: return Send(window, doc);
    case IDM_NEST_SETTINGS: {
      MainBracket bracket(window);
      // The dialog is given the live settings themselves, unlike the guide dialog below, which
      // works on a copy.
      SetEnvDialog(window, &doc->env);
      return 1;
    }
    case IDM_NEST_UNDO: return UndoRedo(window, doc, true);
    case IDM_NEST_REDO: return UndoRedo(window, doc, false);
    case IDM_NEST_IMPORT: return Import(window, doc);
    case IDM_NEST_DUPLICATE: return Duplicate(window, doc);
    case IDM_NEST_DELETE: return Delete(window, doc);
    case IDM_NEST_FORWARD: ZOrderMoveSelected(gPlasket.panel, 0); return 1;
    case IDM_NEST_BACKWARD: ZOrderMoveSelected(gPlasket.panel, 1); return 1;
    case IDM_NEST_TO_FRONT: ZOrderMoveSelected(gPlasket.panel, 2); return 1;
    case IDM_NEST_TO_BACK: ZOrderMoveSelected(gPlasket.panel, 3); return 1;
    case IDM_NEST_AUTO_LAYOUT: return AutoLayout(window);
    case IDM_NEST_GUIDE_VIEW:
      doc->env.guideView = !doc->env.guideView;
      GuidesChanged(window, doc);
      return 1;
    case IDM_NEST_GUIDE_SNAP:
      doc->env.guideSnap = !doc->env.guideSnap;
      GuidesChanged(window, doc);
      return 1;
    case IDM_NEST_GUIDE_SETTINGS: {
      // The dialog edits this copy, so the settings change only when it returns nonzero.
      GuideParam g = {doc->env.guideView, doc->env.guideSnap, (COLORREF)doc->env.guideColour};
      int ok;
      {
        // The inner block ends the bracket before the guides are redrawn.
        MainBracket bracket(window);
        ok = GuideDialog(window, &g);
      }
      if (ok) {
        doc->env.guideView = g.view, doc->env.guideSnap = g.snap, doc->env.guideColour = (int32_t)g.colour;
        GuidesChanged(window, doc);
      }
      return 1;
    }
    case IDM_NEST_HELP: return Help(window);
  }
  *handled = false;
  return 0;
}
