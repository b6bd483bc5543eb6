// The system's open and save dialogs with the program's filter sheet, and
// in open mode a template of its own: a 100 x 100 thumbnail of the file
// selected in the dialog and a check box that switches it on and off (the
// choice remembered for the run). The import command opens it with the
// file types of the loader host and the drawing plug-ins.
#include <stdio.h>
#include <string.h>

#include <string>

#include <windows.h>
#include <commdlg.h>

#include "app_helpers.h"
#include "dialog_fields.h"
#include "dialog_template.h"
#include "file_dialog.h"
#include "file_thumbnail.h"
#include "imbrel.h"
#include "job_commands_internal.h"
#include "job_import.h"
#include "job_list.h"
#include "job_list_view.h"
#include "pen_brush.h"
#include "pixorb.h"

namespace {

// Upper limit in bytes for the joined filter cells, not counting the closing zeros.
const int kFilterText = 1024;
int gPreviewRemembered = 1;   // the preview box's choice, for the run
int gImportFilter = -1;       // the import's filter index, for the run; -1: not chosen yet

// The filter text of row 0 of the sheet, "|" turned into zero bytes.
std::string FilterText(HREGS sheet) {
  std::string text;
  // Without a sheet this is -1, so the loop does not run and the text is just the two closing
  // zeros.
  const int last = sheet ? jRegsSheetGetMaxColumnNum(sheet, 0) : -1;
  for (int column = 0; column <= last; ++column) {
    char cell[REGS_VALUE_BUFFER] = "";
    if (!jRegsSheetGetText(sheet, 0, column, cell)) continue;
    // A cell is dropped whole, never cut: half a label and pattern pair would shift the pairs
    // behind it. A shorter cell later in the row may still be added.
    if (text.size() + strlen(cell) > (size_t)kFilterText - 1) continue;  // a cell that does not fit
    text += cell;
  }
  for (char &ch : text)
    if (ch == '|') ch = '\0';
  // The dialog reads label and pattern pairs until it meets an empty string. "All files(*.*)|*.*|"
  // becomes two zero-terminated strings, and the zeros added here end the list.
  text.push_back('\0');
  text.push_back('\0');
  return text;
}

int FilterCount(HREGS sheet) {
  const int last = sheet ? jRegsSheetGetMaxColumnNum(sheet, 0) : -1;
  return last < 0 ? 0 : last + 1;
}

void RepaintThumbnail(HWND hook) {
  HWND frame = GetDlgItem(hook, IDC_FILEOPEN_FRAME);
  if (!frame) return;
  RECT r;
  GetWindowRect(frame, &r);
  // Centres a square of 102, the picture's 100 plus 2, in the frame: a frame 120 pixels wide gives
  // x = 9.
  const int x = (r.right - r.left - 102) / 2, y = (r.bottom - r.top - 102) / 2;
  HDC dc = GetDC(frame);
  if (!dc) return;
  const COLORREF grey = FILE_THUMBNAIL_GREY;
  RectangleDraw(dc, BS_SOLID, x, y, x + FILE_THUMBNAIL_SIDE, y + FILE_THUMBNAIL_SIDE, grey, grey, PS_SOLID);
  const FileThumbnailState *s = FileThumbnailGlobal();
  // The pixels are stored row by row, so row 2, column 5 is element 205. They go straight to the
  // control's surface and are lost when it is repainted, hence the call from WM_PAINT.
  for (int row = 0; row < FILE_THUMBNAIL_SIDE; ++row)
    for (int column = 0; column < FILE_THUMBNAIL_SIDE; ++column)
      SetPixel(dc, x + column, y + row, s->pixels[row * FILE_THUMBNAIL_SIDE + column]);
  ReleaseDC(frame, dc);
}

void PreviewSwitched(HWND hook) {
  FileThumbnailState *s = FileThumbnailGlobal();
  s->preview = CheckGet(hook, IDC_FILEOPEN_PREVIEW) ? 1 : 0;
  gPreviewRemembered = s->preview;
  // Takes no arguments and works from the shared state, so the preview flag has to be set before
  // it, and the repaint has to come after.
  FileThumbnailMake();
  SendMessageA(hook, WM_COMMAND, IDC_FILEOPEN_REPAINT, 0);
}

UINT_PTR CALLBACK FileOpenHookProc(HWND hook, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      FileThumbnailState *s = FileThumbnailGlobal();
      // The thumbnail state is global and survives the dialog. Clearing the path makes the first
      // file selected count as new, even if it was the last one shown before.
      s->path[0] = '\0';
      memset(s->pixels, 0, sizeof s->pixels);
      s->preview = gPreviewRemembered;
      SendMessageA(hook, WM_COMMAND, IDC_FILEOPEN_REPAINT, 0);
      if (s->preview) {
        // The box is set before the command is sent, because PreviewSwitched reads the setting
        // from the box.
        CheckSet(hook, IDC_FILEOPEN_PREVIEW, true);
        SendMessageA(hook, WM_COMMAND, IDC_FILEOPEN_PREVIEW, 0);
      }
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDC_FILEOPEN_PREVIEW) PreviewSwitched(hook);
      if (LOWORD(wParam) == IDC_FILEOPEN_REPAINT) RepaintThumbnail(hook);
      return TRUE;
    case WM_NOTIFY: {
      const OFNOTIFYA *n = (const OFNOTIFYA *)lParam;
      if (!n || n->hdr.code != CDN_SELCHANGE) return FALSE;
      char path[MAX_PATH] = "";
      FileThumbnailState *s = FileThumbnailGlobal();
      // The hook window is a child of the real dialog, so the request for the path goes to its
      // parent.
      const LRESULT got = SendMessageA(GetParent(hook), CDM_GETFILEPATH, sizeof path, (LPARAM)path);
      // The reply is the length needed, negative on error and above the buffer size if the path
      // did not fit. An unchanged path is skipped, so the thumbnail is not made again for nothing.
      if (got > 0 && got <= (LRESULT)sizeof path && strcmp(path, s->path) != 0) {
        StrCopyN(s->path, sizeof s->path, path);
        FileThumbnailMake();
        SendMessageA(hook, WM_COMMAND, IDC_FILEOPEN_REPAINT, 0);
      }
      SetWindowLongPtrA(hook, DWLP_MSGRESULT, 1);
      return TRUE;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // The empty pair marks the window as painted; without it WM_PAINT would keep coming. The
      // picture is drawn afterwards on the frame control's own surface.
      BeginPaint(hook, &ps);
      EndPaint(hook, &ps);
      RepaintThumbnail(hook);
      return TRUE;
    }
    case WM_SIZE:
      // The picture is centred from the frame's current size, so a resize asks for a full repaint.
      InvalidateRect(hook, NULL, TRUE);
      return FALSE;
  }
  return FALSE;
}

DialogTemplate FileOpenTemplate() {
  const bool english = strcmp(AppLangConv("IDD_FILEOPEN"), "IDD_FILEOPEN_ENG") == 0;
  DialogTemplate t("", 300, 80, WS_CHILD | WS_CLIPSIBLINGS | DS_3DLOOK | DS_CONTROL);
  t.Item(IDC_FILEOPEN_FRAME, DIALOG_STATIC, SS_ETCHEDFRAME, 6, 2, 57, 67, "");
  t.Item(IDC_FILEOPEN_PREVIEW, DIALOG_BUTTON, BS_AUTOCHECKBOX | WS_TABSTOP, 6, 70, 57, 10,
         english ? "Preview" : "ﾌﾟﾚﾋﾞｭｰ");
  const char *labels[5] = {"ID番号：", "ﾀｲﾄﾙ：", "制作者：", "ｿﾌﾄｳｪｱ：", "ﾃﾞｰﾀ："};
  // The labels stand 14 units apart at 4, 18, 32, 46 and 60. The first three line up with the
  // edits 105 to 107, the last two with the texts 108 and 109.
  for (int i = 0; i < 5; ++i) t.Item(0xFFFF, DIALOG_STATIC, SS_LEFT, 70, (short)(4 + 14 * i), 40, 10, labels[i]);
  for (int i = 0; i < 3; ++i)
    t.Item((WORD)(105 + i), DIALOG_EDIT, WS_BORDER | ES_AUTOHSCROLL | ES_READONLY, 112, (short)(2 + 14 * i), 180, 12, "");
  for (int i = 0; i < 2; ++i) t.Item((WORD)(108 + i), DIALOG_STATIC, SS_LEFT, 112, (short)(46 + 14 * i), 180, 10, "");
  t.Item(110, DIALOG_STATIC, SS_LEFT, 112, 70, 180, 10, "");
  return t;
}

}  // namespace

extern "C" int RectangleDraw(HDC dc, int brushStyle, int left, int top, int right, int bottom, COLORREF penColour,
                             COLORREF brushColour, int penStyle) {
  if (!dc) return 0;
  HPEN pen;
  HBRUSH brush;
  if (!PenBrushSelect(dc, penStyle, 1, penColour, brushColour, brushStyle, &pen, &brush)) return 0;
  // Rectangle leaves out the right and bottom edges, so left + 100 draws exactly 100 pixels.
  Rectangle(dc, left, top, right, bottom);
  PenBrushRestore(dc, pen, brush);
  return 1;
}

extern "C" int FileOpenDialog(HWND owner, UINT flags, char *path, HREGS sheet, int filterIndex) {
  // Path is both the suggested name and the result, and needs room for MAX_PATH bytes. Cancel and
  // failure both return -1.
  if (!path || !AppContextGet(owner)) return -1;
  // When both flags are set, save wins.
  const bool save = (flags & FILEDLG_SAVE) != 0;
  if (!save && !(flags & FILEDLG_OPEN)) return -1;
  const std::string filter = FilterText(sheet);
  const int count = FilterCount(sheet);
  // The dialog writes into this buffer, so path stays unchanged unless a file is chosen.
  char file[MAX_PATH];
  StrCopyN(file, sizeof file, path);
  DialogTemplate child = FileOpenTemplate();
  OPENFILENAMEA ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.hInstance = GetModuleHandleA(NULL);
  ofn.lpstrFilter = filter.data();
  // Turns the index counted from 0 into the dialog's, counted from 1, and keeps it in range. With
  // 5 filters, 5 becomes 6 and is cut to 5; -1 becomes 0 and is raised to 1; with no filters the
  // result is 1.
  ofn.nFilterIndex = (DWORD)(filterIndex + 1 > count ? (count > 0 ? count : 1) : filterIndex + 1 < 1 ? 1 : filterIndex + 1);
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrDefExt = "dummy";
  ofn.Flags = OFN_EXPLORER | OFN_ENABLESIZING | OFN_HIDEREADONLY | OFN_NOCHANGEDIR |
              (save ? OFN_OVERWRITEPROMPT : OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST);
  if (flags & FILEDLG_THUMBNAIL) {
    ofn.Flags |= OFN_ENABLETEMPLATEHANDLE | OFN_ENABLEHOOK;
    // With OFN_ENABLETEMPLATEHANDLE this field carries the template in memory instead of a module,
    // so child must live until the dialog returns.
    ofn.hInstance = (HINSTANCE)(void *)child.Get();
    ofn.lpfnHook = FileOpenHookProc;
  }
  const BOOL chosen = save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn);
  if (!chosen) return -1;
  StrCopyN(path, MAX_PATH, file);
  return (int)ofn.nFilterIndex - 1;
}

int JobImportCommand(HWND window, AppContext *c) {
  HREGS sheet = jRegsOpen("@tmp");
  if (!sheet) return 0;
  jRegsClear(sheet);  // never written back
  jRegsOpenDirectory(sheet, "\\IMPORT_FILTER");
  int column = 0;
  auto add = [&](const FileTypeRecord *types, int n) {
    for (int i = 0; i < n; ++i) {
      char cell[REGS_VALUE_BUFFER];
      // Each type becomes one cell: name and extension form the label, then the pattern, each
      // closed by a bar for FilterText to split.
      snprintf(cell, sizeof cell, "%s%s|%s|", types[i].NAME, types[i].EXT, types[i].FILTER);
      jRegsSheetSetText(sheet, 0, column++, cell);
    }
  };
  // Each source is called twice: with NULL for the number of records, then with a buffer of that
  // size. A count of zero or less skips it, and no more records are used than the buffer holds.
  for (int (*list)(FileTypeRecord *) : {jPixorb_GetFtype, jImbrel_GetFtype}) {
    const int n = list(NULL);
    if (n <= 0) continue;
    std::string records((size_t)n * sizeof(FileTypeRecord), '\0');
    const int got = list((FileTypeRecord *)&records[0]);
    add((const FileTypeRecord *)records.data(), got < n ? got : n);
  }
  jRegsSheetSetText(sheet, 0, column++, AppLangConv("SHFﾌｧｲﾙ(*.shf)|*.shf|"));
  jRegsSheetSetText(sheet, 0, column++, "All files(*.*)|*.*|");
  // One past the last column on purpose: FileOpenDialog cuts it to the last filter, "All files".
  // With 4 filters, 4 becomes 5 and is cut to 4.
  if (gImportFilter < 0) gImportFilter = jRegsSheetGetMaxColumnNum(sheet, 0) + 1;
  char path[MAX_PATH] = "";
  int chosen;
  {
    // The inner block ends the bracket as soon as the dialog is closed, before the import starts.
    DesignBracket bracket(window, c);
    chosen = FileOpenDialog(window, FILEDLG_OPEN | FILEDLG_THUMBNAIL, path, sheet, gImportFilter);
  }
  jRegsClose(sheet);
  if (chosen < 0) return 0;
  // Remembered only after a file was chosen; cancelling keeps the earlier filter.
  gImportFilter = chosen;
  ExtElem *job = JobImportFile(window, path, 1);
  if (!job) return 0;
  CommandLogJob(c, job, LOG_INFO, AppLangConv("画像・図面の取り込みが完了しました"));
  JobListRefreshView(window, JOB_LIST_READY, 0);
  JobListsSave(window);
  return 1;
}
