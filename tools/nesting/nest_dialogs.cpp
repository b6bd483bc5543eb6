// The small dialogs of the editor: project save and send, folder settings,
// the list of missing files, guide settings, paper preset entry, image
// replacement, and copy count (the canvas draws its own
// coordinate tip). Each edits a copy of its
// caller's record and hands it back only on OK.
#include "plasket_internal.h"

#include <commdlg.h>
#include <float.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "folder_browse.h"
#include "pen_brush.h"
#include "plasket_rc.h"
#include "text_field.h"

namespace {

const char kEndOfList[] = "END OF LIST";
const char kNoSuchFile[] = "存在しないファイルパスです。";

void ErrorBox(HWND dialog, const char *text) { PlasketMessage(dialog, text, "エラー", MB_ICONERROR); }

std::string FieldText(HWND dialog, int id) {
  char text[1024] = "";
  GetDlgItemTextA(dialog, id, text, sizeof text);
  TextTrim(text);
  return text;
}

void FieldRead(HWND dialog, int id, char *field) {
  char text[MAX_PATH] = "";
  GetDlgItemTextA(dialog, id, text, sizeof text);
  TextTrim(text);
  CopyTextField(field, MAX_PATH, text);
}

bool IsFolder(const std::string &path) {
  DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsFile(const std::string &path) {
  DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// Leaving a path field: the trimmed text goes back; a text that does not
// pass the test is reported.
void PathFieldLeft(HWND dialog, int id, bool (*test)(const std::string &), const char *message) {
  std::string text = FieldText(dialog, id);
  SetDlgItemTextA(dialog, id, text.c_str());
  if (!text.empty() && !test(text)) ErrorBox(dialog, message);
}

void FolderFieldLeft(HWND dialog, int id) { PathFieldLeft(dialog, id, IsFolder, "存在しないフォルダです。"); }

void FolderBrowse(HWND dialog, int id, const char *title) {
  char path[MAX_PATH] = "";
  if (!FolderBrowseDialog(dialog, NULL, path, sizeof path, 0, title)) return;
  size_t n = strlen(path);
  if (n > 0 && path[n - 1] == '\\' && CharPrevA(path, path + n) == path + n - 1) path[n - 1] = 0;
  if (IsFolder(path))
    SetDlgItemTextA(dialog, id, path);
  else
    ErrorBox(dialog, "存在しないフォルダです。");
}

template <typename T>
T *Record(HWND dialog) {
  return (T *)GetWindowLongPtrA(dialog, DWLP_USER);
}

// The edited copy lives with the dialog; the caller's record is in slot 2.
template <typename T>
struct Edit {
  T copy;
  T *caller;
};

template <typename T>
INT_PTR Run(HWND owner, int id, T *record, DLGPROC proc) {
  if (!record) return 0;
  Edit<T> edit;
  edit.copy = *record;
  edit.caller = record;
  INT_PTR r = DialogBoxParamA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(id), owner, proc, (LPARAM)&edit);
  return r == 1 ? 1 : 0;
}

template <typename T>
void Accept(HWND dialog) {
  Edit<T> *e = Record<Edit<T>>(dialog);
  *e->caller = e->copy;
  EndDialog(dialog, 1);
}

// ---------------------------------------------------------------------

INT_PTR CALLBACK SaveProjectProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (Cancelled(dialog, message, wParam)) return TRUE;
  auto *e = Record<Edit<SaveProjectParam>>(dialog);
  switch (message) {
    case WM_INITDIALOG:
      e = Begin<Edit<SaveProjectParam>>(dialog, lParam);
      SetDlgItemTextA(dialog, IDC_NEST_FOLDER, e->copy.folder);
      SetDlgItemTextA(dialog, IDC_NEST_NAME, e->copy.name);
      if (e->copy.mode == 1) {
        SetDlgItemTextA(dialog, IDC_NEST_FOLDER_LABEL, "送信フォルダ：");
        EnableWindow(GetDlgItem(dialog, IDC_NEST_FOLDER), FALSE);
        EnableWindow(GetDlgItem(dialog, IDC_NEST_FOLDER_BROWSE), FALSE);
      }
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK: {
          FieldRead(dialog, IDC_NEST_FOLDER, e->copy.folder);
          FieldRead(dialog, IDC_NEST_NAME, e->copy.name);
          if (!e->copy.folder[0]) {
            ErrorBox(dialog, "保存フォルダパスが未入力です。");
          } else if (!e->copy.name[0]) {
            ErrorBox(dialog, "プロジェクト名が未入力です。");
          } else if (!IsPlainFileName(e->copy.name)) {
            // The name becomes a folder and a file name of its own.
            ErrorBox(dialog, "プロジェクト名に使えない文字が含まれています。");
          } else {
            std::string both = std::string(e->copy.folder) + "\\" + e->copy.name;
            if (e->copy.mode == 0 && IsFolder(both) &&
                PlasketMessage(dialog, "プロジェクトと同じパスのフォルダが存在します。\n続行しますか？", "エラー",
                               MB_YESNO | MB_ICONQUESTION) != IDYES)
              return TRUE;
            Accept<SaveProjectParam>(dialog);
          }
          return TRUE;
        }
        case IDC_NEST_FOLDER:
          if (HIWORD(wParam) == EN_KILLFOCUS) FolderFieldLeft(dialog, IDC_NEST_FOLDER);
          return TRUE;
        case IDC_NEST_FOLDER_BROWSE:
          FolderBrowse(dialog, IDC_NEST_FOLDER, "保存フォルダを選択して下さい。");
          return TRUE;
      }
      break;
  }
  return FALSE;
}

INT_PTR CALLBACK SetEnvProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (Cancelled(dialog, message, wParam)) return TRUE;
  auto *e = Record<Edit<NestEnv>>(dialog);
  switch (message) {
    case WM_INITDIALOG:
      e = Begin<Edit<NestEnv>>(dialog, lParam);
      SetDlgItemTextA(dialog, IDC_NEST_INPUT, e->copy.inputFolder);
      SetDlgItemTextA(dialog, IDC_NEST_OUTPUT, e->copy.outputFolder);
      SetDlgItemTextA(dialog, IDC_NEST_SEND_FOLDER, e->copy.sendFolder);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          FieldRead(dialog, IDC_NEST_INPUT, e->copy.inputFolder);
          FieldRead(dialog, IDC_NEST_OUTPUT, e->copy.outputFolder);
          FieldRead(dialog, IDC_NEST_SEND_FOLDER, e->copy.sendFolder);
          Accept<NestEnv>(dialog);
          return TRUE;
        case IDC_NEST_INPUT:
        case IDC_NEST_OUTPUT:
        case IDC_NEST_SEND_FOLDER:
          if (HIWORD(wParam) == EN_KILLFOCUS) FolderFieldLeft(dialog, LOWORD(wParam));
          return TRUE;
        case IDC_NEST_INPUT_BROWSE:
          FolderBrowse(dialog, IDC_NEST_INPUT, "入力フォルダを選択して下さい。");
          return TRUE;
        case IDC_NEST_OUTPUT_BROWSE:
          FolderBrowse(dialog, IDC_NEST_OUTPUT, "出力フォルダを選択して下さい。");
          return TRUE;
        case IDC_NEST_SEND_BROWSE:
          FolderBrowse(dialog, IDC_NEST_SEND_FOLDER, "送信するフォルダを選択して下さい。");
          return TRUE;
      }
      break;
  }
  return FALSE;
}

INT_PTR CALLBACK CheckListProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      NestWindowCenter(dialog);
      HWND list = GetDlgItem(dialog, IDC_NEST_MISSING_LIST);
      HDC dc = GetDC(dialog);
      HGDIOBJ old = SelectObject(dc, (HFONT)SendMessageA(dialog, WM_GETFONT, 0, 0));
      int widest = 0;
      for (const char *slot = (const char *)lParam; slot && strcmp(slot, kEndOfList); slot += MAX_PATH) {
        SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)slot);
        SIZE size;
        if (GetTextExtentPoint32A(dc, slot, (int)strlen(slot), &size) && size.cx > widest) widest = size.cx;
      }
      SelectObject(dc, old);
      ReleaseDC(dialog, dc);
      SendMessageA(list, LB_SETHORIZONTALEXTENT, (WPARAM)(widest + 4), 0);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(dialog, 0);
      return TRUE;
    case WM_CLOSE:
      EndDialog(dialog, 0);
      return TRUE;
  }
  return FALSE;
}

COLORREF gCustomColours[16];  // the colour chooser's custom colours, kept for the run (window thread)
bool gCustomColoursSet = false;

struct GuideEdit {
  Edit<GuideParam> edit;
  CHOOSECOLORA chooser;
};

void SwatchPaint(HWND dialog, COLORREF colour) {
  HWND swatch = GetDlgItem(dialog, IDC_NEST_GUIDE_SWATCH);
  RECT r;
  GetClientRect(swatch, &r);
  HDC dc = GetDC(swatch);
  HPEN pen;
  HBRUSH brush;
  if (PenBrushSelect(dc, PS_NULL, 1, 0, colour, BS_SOLID, &pen, &brush)) {
    Rectangle(dc, 0, 0, r.right - 1, r.bottom - 1);
    PenBrushRestore(dc, pen, brush);
  }
  ReleaseDC(swatch, dc);
}

INT_PTR CALLBACK GuideProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (Cancelled(dialog, message, wParam)) return TRUE;
  auto *g = Record<GuideEdit>(dialog);
  switch (message) {
    case WM_INITDIALOG:
      g = Begin<GuideEdit>(dialog, lParam);
      CheckDlgButton(dialog, IDC_NEST_GUIDE_VIEW, g->edit.copy.view ? BST_CHECKED : BST_UNCHECKED);
      CheckDlgButton(dialog, IDC_NEST_GUIDE_SNAP, g->edit.copy.snap ? BST_CHECKED : BST_UNCHECKED);
      if (!gCustomColoursSet) {
        for (COLORREF &c : gCustomColours) c = 0xFFFFFF;
        gCustomColoursSet = true;
      }
      memset(&g->chooser, 0, sizeof g->chooser);
      g->chooser.lStructSize = sizeof g->chooser;
      g->chooser.hwndOwner = dialog;
      g->chooser.rgbResult = g->edit.copy.colour;
      g->chooser.lpCustColors = gCustomColours;
      g->chooser.Flags = CC_RGBINIT | CC_FULLOPEN;
      PostMessageA(dialog, WM_COMMAND, IDC_NEST_SWATCH_PAINT, 0);
      return TRUE;
    case WM_PAINT:
      PostMessageA(dialog, WM_COMMAND, IDC_NEST_SWATCH_PAINT, 0);
      return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_NEST_SWATCH_PAINT:
          SwatchPaint(dialog, g->chooser.rgbResult);
          return TRUE;
        case IDC_NEST_GUIDE_SWATCH:
          if (ChooseColorA(&g->chooser)) SwatchPaint(dialog, g->chooser.rgbResult);
          return TRUE;
        case IDOK:
          g->edit.copy.view = IsDlgButtonChecked(dialog, IDC_NEST_GUIDE_VIEW) == BST_CHECKED;
          g->edit.copy.snap = IsDlgButtonChecked(dialog, IDC_NEST_GUIDE_SNAP) == BST_CHECKED;
          g->edit.copy.colour = g->chooser.rgbResult;
          Accept<GuideParam>(dialog);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

INT_PTR CALLBACK RegisterPaperProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (Cancelled(dialog, message, wParam)) return TRUE;
  auto *e = Record<Edit<PaperPreset>>(dialog);
  switch (message) {
    case WM_INITDIALOG: {
      e = Begin<Edit<PaperPreset>>(dialog, lParam);
      SetDlgItemTextA(dialog, IDC_NEST_PAPER_NAME, e->copy.name[0] ? e->copy.name : "PAPER");
      char text[64];
      snprintf(text, sizeof text, "%.2f", e->copy.width);
      SetDlgItemTextA(dialog, IDC_NEST_PAPER_WIDTH, text);
      snprintf(text, sizeof text, "%.2f", e->copy.height);
      SetDlgItemTextA(dialog, IDC_NEST_PAPER_HEIGHT, text);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_NEST_PAPER_WIDTH:
        case IDC_NEST_PAPER_HEIGHT:
          if (HIWORD(wParam) == EN_KILLFOCUS) {
            // A size below 0.01 mm becomes 0.01 when the field is left.
            char text[1024];
            GetDlgItemTextA(dialog, LOWORD(wParam), text, sizeof text);
            TextTrim(text);
            FloatTextClamp(text, FLT_MAX, 0.01f);
            SetDlgItemTextA(dialog, LOWORD(wParam), text);
          }
          return TRUE;
        case IDOK:
          FieldRead(dialog, IDC_NEST_PAPER_NAME, e->copy.name);
          e->copy.width = (float)atof(FieldText(dialog, IDC_NEST_PAPER_WIDTH).c_str());
          e->copy.height = (float)atof(FieldText(dialog, IDC_NEST_PAPER_HEIGHT).c_str());
          if (!e->copy.name[0])
            ErrorBox(dialog, "用紙登録名が未入力です。");
          else if (e->copy.width > 0 && e->copy.height > 0)
            Accept<PaperPreset>(dialog);
          else
            ErrorBox(dialog, "用紙サイズが正しくありません。");
          return TRUE;
      }
      break;
  }
  return FALSE;
}

INT_PTR CALLBACK ReplaceProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (Cancelled(dialog, message, wParam)) return TRUE;
  auto *e = Record<Edit<ReplaceParam>>(dialog);
  switch (message) {
    case WM_INITDIALOG:
      e = Begin<Edit<ReplaceParam>>(dialog, lParam);
      SetDlgItemTextA(dialog, IDC_NEST_REPLACE_NAME, e->copy.name);
      SetDlgItemTextA(dialog, IDC_NEST_REPLACE_PATH, e->copy.path);
      CheckDlgButton(dialog, IDC_NEST_REPLACE_ALL, e->copy.replaceAll ? BST_CHECKED : BST_UNCHECKED);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_NEST_REPLACE_PATH:
          if (HIWORD(wParam) == EN_KILLFOCUS) PathFieldLeft(dialog, IDC_NEST_REPLACE_PATH, IsFile, kNoSuchFile);
          return TRUE;
        case IDC_NEST_REPLACE_BROWSE: {
          char path[MAX_PATH];
          FieldRead(dialog, IDC_NEST_REPLACE_PATH, path);
          if (!PlasketChooseFile(dialog, path, "All file(*.*)|*.*|")) return TRUE;
          if (IsFile(path))
            SetDlgItemTextA(dialog, IDC_NEST_REPLACE_PATH, path);
          else
            ErrorBox(dialog, kNoSuchFile);
          return TRUE;
        }
        case IDOK:
          FieldRead(dialog, IDC_NEST_REPLACE_PATH, e->copy.path);
          e->copy.replaceAll = IsDlgButtonChecked(dialog, IDC_NEST_REPLACE_ALL) == BST_CHECKED;
          if (!e->copy.path[0])
            ErrorBox(dialog, "置換ファイルパスが未入力です。");
          else if (IsFile(e->copy.path))
            Accept<ReplaceParam>(dialog);
          else
            ErrorBox(dialog, kNoSuchFile);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

INT_PTR CALLBACK CopyCountProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (Cancelled(dialog, message, wParam)) return TRUE;
  auto *e = Record<Edit<int>>(dialog);
  switch (message) {
    case WM_INITDIALOG:
      e = Begin<Edit<int>>(dialog, lParam);
      SendDlgItemMessageA(dialog, IDC_NEST_COPY_SPIN, UDM_SETRANGE32, 1, 10);
      SetDlgItemInt(dialog, IDC_NEST_COPY_COUNT, (UINT)(e->copy < 1 ? 1 : e->copy), FALSE);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_NEST_COPY_COUNT:
          if (HIWORD(wParam) == EN_KILLFOCUS) {
            char text[1024];
            GetDlgItemTextA(dialog, IDC_NEST_COPY_COUNT, text, sizeof text);
            TextTrim(text);
            IntTextClamp(text, 10, 1);
            SetDlgItemTextA(dialog, IDC_NEST_COPY_COUNT, text);
          }
          return TRUE;
        case IDOK: {
          char text[1024];
          GetDlgItemTextA(dialog, IDC_NEST_COPY_COUNT, text, sizeof text);
          TextTrim(text);
          e->copy = IntTextClamp(text, 10, 1);
          Accept<int>(dialog);
          return TRUE;
        }
      }
      break;
  }
  return FALSE;
}

}  // namespace

extern "C" int SaveProjectDialog(HWND owner, SaveProjectParam *param) {
  return (int)Run(owner, IDD_SAVEPRJ, param, SaveProjectProc);
}

extern "C" int SetEnvDialog(HWND owner, NestEnv *env) { return (int)Run(owner, IDD_SETENV, env, SetEnvProc); }

extern "C" int CheckListDialog(HWND owner, char *slots) {
  if (!slots) return 0;
  DialogBoxParamA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(IDD_CHECKLIST), owner, CheckListProc, (LPARAM)slots);
  return 0;
}

extern "C" int GuideDialog(HWND owner, GuideParam *param) {
  if (!param) return 0;
  GuideEdit g;
  g.edit.copy = *param;
  g.edit.caller = param;
  return DialogBoxParamA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(IDD_SETGUIDE), owner, GuideProc, (LPARAM)&g) == 1;
}

extern "C" int RegisterPaperDialog(HWND owner, PaperPreset *preset) {
  return (int)Run(owner, IDD_REGISTPAPER, preset, RegisterPaperProc);
}

extern "C" int ReplaceDialog(HWND owner, ReplaceParam *param) { return (int)Run(owner, IDD_CHANGELINK, param, ReplaceProc); }

extern "C" int CopyCountDialog(HWND owner, int *count) { return (int)Run(owner, IDD_COPYNUM, count, CopyCountProc); }

// The panel's replace dialog works on its state's three replace fields.
int PanelReplaceDialog(HWND owner, ParamPanelState *state) {
  if (!state) return 0;
  ReplaceParam p;
  memset(&p, 0, sizeof p);
  CopyTextField(p.name, sizeof p.name, state->replaceName);
  CopyTextField(p.path, sizeof p.path, state->replacePath);
  p.replaceAll = state->replaceAll;
  if (!ReplaceDialog(owner, &p)) return 0;
  CopyTextField(state->replacePath, sizeof state->replacePath, p.path);
  state->replaceAll = p.replaceAll;
  return 1;
}
