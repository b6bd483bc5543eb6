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
#include "dialog_base.h"
#include "dialog_fields.h"

namespace {

// Sentinel that closes the slot array of CheckList. MissingImageList writes the same text after
// its last path, so the two spellings must stay equal or the list loop would run past the end of
// the array.
const char kEndOfList[] = "END OF LIST";
const char kNoSuchFile[] = "存在しないファイルパスです。";

void ErrorBox(HWND dialog, const char *text) { PlasketMessage(dialog, text, "エラー", MB_ICONERROR); }

// A field's text, cut to 1023 bytes and trimmed.
std::string TrimmedField(HWND dialog, int id) {
  char text[1024] = "";
  FieldText(dialog, id, text, sizeof text);
  TextTrim(text);
  return text;
}

// A path field into a record's field of MAX_PATH bytes, trimmed.
void PathRead(HWND dialog, int id, char *field) {
  FieldText(dialog, id, field, MAX_PATH);
  TextTrim(field);
}

// A path that cannot be looked up gives INVALID_FILE_ATTRIBUTES, which has every bit set, the
// directory bit included. It has to be ruled out first, or a missing path would count as a folder.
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
  // The trimmed text is put back before the test, so the user sees exactly what was judged. An
  // empty field passes in silence, and a text that fails stays in the field: this step reports but
  // does not block, so whatever must hold on OK is checked again in OnOk.
  std::string text = TrimmedField(dialog, id);
  FieldSetText(dialog, id, text.c_str());
  if (!text.empty() && !test(text)) ErrorBox(dialog, message);
}

void FolderFieldLeft(HWND dialog, int id) { PathFieldLeft(dialog, id, IsFolder, "存在しないフォルダです。"); }

// Cancelling the chooser leaves the field as it was; a chosen path reaches the field after it has
// passed IsFolder.
void FolderBrowse(HWND dialog, int id, const char *title) {
  char path[MAX_PATH] = "";
  if (!FolderBrowseDialog(dialog, NULL, path, sizeof path, 0, title)) return;
  size_t n = strlen(path);
  // Drops one trailing backslash, so "D:\Jobs\" becomes "D:\Jobs" and joining a name with "\\"
  // later gives no doubled separator. CharPrevA is needed because in a double-byte code page such
  // as Shift-JIS the second byte of a character can equal '\\'; it then returns the lead byte, two
  // before the end, and the path is left whole.
  if (n > 0 && path[n - 1] == '\\' && CharPrevA(path, path + n) == path + n - 1) path[n - 1] = 0;
  if (IsFolder(path))
    FieldSetText(dialog, id, path);
  else
    ErrorBox(dialog, "存在しないフォルダです。");
}

// An editing dialog: the edited copy lives with the dialog; OK hands it
// back to the caller's record and ends with 1, Cancel ends with 0.
template <typename T>
class EditDialog : public DialogBase {
 public:
  // Copies the caller's record at once, so caller must not be NULL; the exported functions test
  // for that before they construct a dialog. The pointer is kept as well and must stay valid until
  // Run returns.
  explicit EditDialog(T *caller) : DialogBase(nullptr, 0, kDialogCentreDesktop), copy_(*caller), caller_(caller) {}
  // Any result of RunModal other than 1, a failure to open included, is reported as 0, the same as
  // Cancel.
  int Run(HWND owner, int id) { return RunModal(GetModuleHandleA(NULL), MAKEINTRESOURCEA(id), owner) == 1 ? 1 : 0; }

 protected:
  // The one place where the caller's record is written. A derived OnOk calls it last, after its
  // checks, so that a refused entry leaves the record alone and the dialog open.
  void Accept(HWND dialog) {
    *caller_ = copy_;
    Close(dialog, 1);
  }
  // The derived OnOk methods read the fields into this copy before checking them, so after a
  // refused OK it may hold values that did not pass.
  T copy_;

 private:
  T *caller_;
};

// ---------------------------------------------------------------------

class SaveProjectEdit : public EditDialog<SaveProjectParam> {
 public:
  using EditDialog::EditDialog;

 protected:
  BOOL OnInit(HWND dialog) override {
    FieldSetText(dialog, IDC_NEST_FOLDER, copy_.folder);
    FieldSetText(dialog, IDC_NEST_NAME, copy_.name);
    // When sending, the folder is the one the caller supplied: the field and its browse button are
    // disabled, yet OnOk still reads the folder back from the field, since a disabled control
    // keeps its text.
    if (copy_.mode == 1) {
      FieldSetText(dialog, IDC_NEST_FOLDER_LABEL, "送信フォルダ：");
      EnableWindow(GetDlgItem(dialog, IDC_NEST_FOLDER), FALSE);
      EnableWindow(GetDlgItem(dialog, IDC_NEST_FOLDER_BROWSE), FALSE);
    }
    return TRUE;
  }
  // The checks run in order and the first that fails is reported, with the dialog left open for
  // correction. IsPlainFileName comes before the two parts are joined, because the joined path is
  // meaningful only when the name is a single path component.
  void OnOk(HWND dialog) override {
    PathRead(dialog, IDC_NEST_FOLDER, copy_.folder);
    PathRead(dialog, IDC_NEST_NAME, copy_.name);
    if (!copy_.folder[0]) {
      ErrorBox(dialog, "保存フォルダパスが未入力です。");
    } else if (!copy_.name[0]) {
      ErrorBox(dialog, "プロジェクト名が未入力です。");
    } else if (!IsPlainFileName(copy_.name)) {
      // The name becomes a folder and a file name of its own.
      ErrorBox(dialog, "プロジェクト名に使えない文字が含まれています。");
    } else {
      // The project's own folder: "D:\Out" and "Job1" give "D:\Out\Job1". If that folder exists
      // already the user must agree to go on; any answer but Yes returns to the dialog with the
      // fields unchanged.
      std::string both = std::string(copy_.folder) + "\\" + copy_.name;
      if (IsFolder(both) &&
          PlasketMessage(dialog, "プロジェクトと同じパスのフォルダが存在します。\n続行しますか？", "エラー",
                         MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
      Accept(dialog);
    }
  }
  bool OnCommand(HWND dialog, WORD id, WORD code) override {
    switch (id) {
      case IDC_NEST_FOLDER:
        if (code == EN_KILLFOCUS) FolderFieldLeft(dialog, IDC_NEST_FOLDER);
        return true;
      case IDC_NEST_FOLDER_BROWSE:
        FolderBrowse(dialog, IDC_NEST_FOLDER, "保存フォルダを選択して下さい。");
        return true;
    }
    return false;
  }
};

class EnvEdit : public EditDialog<NestEnv> {
 public:
  using EditDialog::EditDialog;

 protected:
  BOOL OnInit(HWND dialog) override {
    FieldSetText(dialog, IDC_NEST_INPUT, copy_.inputFolder);
    FieldSetText(dialog, IDC_NEST_OUTPUT, copy_.outputFolder);
    FieldSetText(dialog, IDC_NEST_SEND_FOLDER, copy_.sendFolder);
    return TRUE;
  }
  // Takes the three folders as they stand, empty ones included. The existence test happens when a
  // field is left or a folder is browsed for, and it gives a message without holding back OK.
  void OnOk(HWND dialog) override {
    PathRead(dialog, IDC_NEST_INPUT, copy_.inputFolder);
    PathRead(dialog, IDC_NEST_OUTPUT, copy_.outputFolder);
    PathRead(dialog, IDC_NEST_SEND_FOLDER, copy_.sendFolder);
    Accept(dialog);
  }
  bool OnCommand(HWND dialog, WORD id, WORD code) override {
    switch (id) {
      case IDC_NEST_INPUT:
      case IDC_NEST_OUTPUT:
      case IDC_NEST_SEND_FOLDER:
        if (code == EN_KILLFOCUS) FolderFieldLeft(dialog, id);
        return true;
      case IDC_NEST_INPUT_BROWSE:
        FolderBrowse(dialog, IDC_NEST_INPUT, "入力フォルダを選択して下さい。");
        return true;
      case IDC_NEST_OUTPUT_BROWSE:
        FolderBrowse(dialog, IDC_NEST_OUTPUT, "出力フォルダを選択して下さい。");
        return true;
      case IDC_NEST_SEND_BROWSE:
        FolderBrowse(dialog, IDC_NEST_SEND_FOLDER, "送信するフォルダを選択して下さい。");
        return true;
    }
    return false;
  }
};

// The missing files, one slot of MAX_PATH bytes each up to kEndOfList;
// OK, Cancel and the close box end it with 0.
class CheckList : public DialogBase {
 public:
  // Keeps the pointer without copying the slots, so the array must outlive the modal run.
  explicit CheckList(const char *slots) : DialogBase(nullptr, 0, kDialogCentreDesktop), slots_(slots) {}

 protected:
  BOOL OnInit(HWND dialog) override {
    HWND list = GetDlgItem(dialog, IDC_NEST_MISSING_LIST);
    HDC dc = GetDC(dialog);
    // A fresh DC carries the system font, so the dialog's font is selected before measuring;
    // otherwise the widths would not match the text shown.
    HGDIOBJ old = SelectObject(dc, (HFONT)SendMessageA(dialog, WM_GETFONT, 0, 0));
    int widest = 0;
    // Steps from slot to slot by MAX_PATH, whatever the length of the path inside: with two
    // missing files the paths start at bytes 0 and 260 and the sentinel at 520. An array that
    // starts with the sentinel gives an empty list.
    for (const char *slot = slots_; slot && strcmp(slot, kEndOfList); slot += MAX_PATH) {
      SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)slot);
      SIZE size;
      if (GetTextExtentPoint32A(dc, slot, (int)strlen(slot), &size) && size.cx > widest) widest = size.cx;
    }
    // The font belongs to the dialog, so the DC gets its former font back before it is released.
    SelectObject(dc, old);
    ReleaseDC(dialog, dc);
    // A list box does not work out its own scroll width; without this extent, paths wider than the
    // box could not be scrolled into view. The 4 extra pixels leave a little room after the
    // longest one.
    SendMessageA(list, LB_SETHORIZONTALEXTENT, (WPARAM)(widest + 4), 0);
    return TRUE;
  }
  void OnOk(HWND dialog) override { Close(dialog, 0); }
  bool OnCommand(HWND dialog, WORD id, WORD) override {
    if (id == IDOK || id == IDCANCEL) Close(dialog, 0);
    return true;
  }
  bool OnMessage(HWND dialog, UINT message, WPARAM, LPARAM, INT_PTR *) override {
    if (message != WM_CLOSE) return false;
    Close(dialog, 0);
    return true;
  }

 private:
  const char *slots_;
};

COLORREF gCustomColours[16];  // the colour chooser's custom colours, kept for the run (window thread)
bool gCustomColoursSet = false;

// Draws straight onto the swatch control from outside its own painting. The colour is therefore
// lost whenever the control repaints, and GuideEdit has to call this again through
// IDC_NEST_SWATCH_PAINT.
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

class GuideEdit : public EditDialog<GuideParam> {
 public:
  using EditDialog::EditDialog;

 protected:
  BOOL OnInit(HWND dialog) override {
    CheckSet(dialog, IDC_NEST_GUIDE_VIEW, copy_.view != 0);
    CheckSet(dialog, IDC_NEST_GUIDE_SNAP, copy_.snap != 0);
    // White is filled in on the first opening of the run only; doing it on each opening would wipe
    // the custom colours the user has defined since.
    if (!gCustomColoursSet) {
      for (COLORREF &c : gCustomColours) c = 0xFFFFFF;
      gCustomColoursSet = true;
    }
    memset(&chooser_, 0, sizeof chooser_);
    chooser_.lStructSize = sizeof chooser_;
    chooser_.hwndOwner = dialog;
    // rgbResult serves as both input and output: with CC_RGBINIT the chooser starts from it, and
    // on OK writes the chosen colour there. It holds the current colour while the dialog is open,
    // and OnOk copies it into the record.
    chooser_.rgbResult = copy_.colour;
    chooser_.lpCustColors = gCustomColours;
    chooser_.Flags = CC_RGBINIT | CC_FULLOPEN;
    // Posted rather than called, because the dialog is not on the screen yet during initialisation
    // and a swatch painted now would not last.
    PostMessageA(dialog, WM_COMMAND, IDC_NEST_SWATCH_PAINT, 0);
    return TRUE;
  }
  void OnOk(HWND dialog) override {
    copy_.view = CheckGet(dialog, IDC_NEST_GUIDE_VIEW);
    copy_.snap = CheckGet(dialog, IDC_NEST_GUIDE_SNAP);
    copy_.colour = chooser_.rgbResult;
    Accept(dialog);
  }
  bool OnCommand(HWND dialog, WORD id, WORD) override {
    switch (id) {
      case IDC_NEST_SWATCH_PAINT:
        SwatchPaint(dialog, chooser_.rgbResult);
        return true;
      case IDC_NEST_GUIDE_SWATCH:
        // Cancelling the chooser leaves rgbResult and the swatch as they were.
        if (ChooseColorA(&chooser_)) SwatchPaint(dialog, chooser_.rgbResult);
        return true;
    }
    return false;
  }
  // Posting lets the swatch be drawn after the current paint has finished. The result is false so
  // that the dialog's normal WM_PAINT handling still takes place; swallowing the message would
  // leave the window invalid and bring WM_PAINT back endlessly.
  bool OnMessage(HWND dialog, UINT message, WPARAM, LPARAM, INT_PTR *) override {
    if (message == WM_PAINT) PostMessageA(dialog, WM_COMMAND, IDC_NEST_SWATCH_PAINT, 0);
    return false;
  }

 private:
  CHOOSECOLORA chooser_;
};

class PaperEdit : public EditDialog<PaperPreset> {
 public:
  using EditDialog::EditDialog;

 protected:
  BOOL OnInit(HWND dialog) override {
    FieldSetText(dialog, IDC_NEST_PAPER_NAME, copy_.name[0] ? copy_.name : "PAPER");
    FieldSetReal(dialog, IDC_NEST_PAPER_WIDTH, copy_.width, "%.2f");
    FieldSetReal(dialog, IDC_NEST_PAPER_HEIGHT, copy_.height, "%.2f");
    return TRUE;
  }
  // The sizes are tested here although leaving a field clamps them, because Enter can trigger OK
  // while the focus is still in the field. Both must be greater than zero; written this way, the
  // test also refuses a value that is not a number.
  void OnOk(HWND dialog) override {
    PathRead(dialog, IDC_NEST_PAPER_NAME, copy_.name);
    copy_.width = (float)FieldReadReal(dialog, IDC_NEST_PAPER_WIDTH);
    copy_.height = (float)FieldReadReal(dialog, IDC_NEST_PAPER_HEIGHT);
    if (!copy_.name[0])
      ErrorBox(dialog, "用紙登録名が未入力です。");
    else if (copy_.width > 0 && copy_.height > 0)
      Accept(dialog);
    else
      ErrorBox(dialog, "用紙サイズが正しくありません。");
  }
  bool OnCommand(HWND dialog, WORD id, WORD code) override {
    if (id != IDC_NEST_PAPER_WIDTH && id != IDC_NEST_PAPER_HEIGHT) return false;
    if (code == EN_KILLFOCUS) {
      // A size below 0.01 mm becomes 0.01 when the field is left.
      char text[1024];
      FieldText(dialog, id, text, sizeof text);
      TextTrim(text);
      // The maximum comes before the minimum. FLT_MAX means no practical upper limit, so "0"
      // becomes "0.01" while a large size stays. The result is written back into text, which is
      // why the buffer has the 1024 bytes that FloatTextClamp expects.
      FloatTextClamp(text, FLT_MAX, 0.01f);
      FieldSetText(dialog, id, text);
    }
    return true;
  }
};

class ReplaceEdit : public EditDialog<ReplaceParam> {
 public:
  using EditDialog::EditDialog;

 protected:
  BOOL OnInit(HWND dialog) override {
    FieldSetText(dialog, IDC_NEST_REPLACE_NAME, copy_.name);
    FieldSetText(dialog, IDC_NEST_REPLACE_PATH, copy_.path);
    CheckSet(dialog, IDC_NEST_REPLACE_ALL, copy_.replaceAll != 0);
    return TRUE;
  }
  // The name field is for display and is not read back. The path must name an existing file that
  // is not a folder, and it is tested again here because the test on leaving the field does not
  // block OK.
  void OnOk(HWND dialog) override {
    PathRead(dialog, IDC_NEST_REPLACE_PATH, copy_.path);
    copy_.replaceAll = CheckGet(dialog, IDC_NEST_REPLACE_ALL);
    if (!copy_.path[0])
      ErrorBox(dialog, "置換ファイルパスが未入力です。");
    else if (IsFile(copy_.path))
      Accept(dialog);
    else
      ErrorBox(dialog, kNoSuchFile);
  }
  bool OnCommand(HWND dialog, WORD id, WORD code) override {
    switch (id) {
      case IDC_NEST_REPLACE_PATH:
        if (code == EN_KILLFOCUS) PathFieldLeft(dialog, IDC_NEST_REPLACE_PATH, IsFile, kNoSuchFile);
        return true;
      case IDC_NEST_REPLACE_BROWSE: {
        char path[MAX_PATH];
        // The chooser is handed the path now in the field and overwrites the buffer with the
        // choice; on cancel the field keeps its text.
        PathRead(dialog, IDC_NEST_REPLACE_PATH, path);
        if (!PlasketChooseFile(dialog, path, "All file(*.*)|*.*|")) return true;
        if (IsFile(path))
          FieldSetText(dialog, IDC_NEST_REPLACE_PATH, path);
        else
          ErrorBox(dialog, kNoSuchFile);
        return true;
      }
    }
    return false;
  }
};

class CopyCountEdit : public EditDialog<int> {
 public:
  using EditDialog::EditDialog;

 protected:
  BOOL OnInit(HWND dialog) override {
    SendDlgItemMessageA(dialog, IDC_NEST_COPY_SPIN, UDM_SETBUDDY, (WPARAM)GetDlgItem(dialog, IDC_NEST_COPY_COUNT), 0);
    // The same range, 1 to 10, is used by the clamp in OnCommand; change both together. The spin
    // range does not restrict typing, and EM_LIMITTEXT limits the number of characters, not the
    // value.
    SendDlgItemMessageA(dialog, IDC_NEST_COPY_SPIN, UDM_SETRANGE32, 1, 10);
    SendDlgItemMessageA(dialog, IDC_NEST_COPY_COUNT, EM_LIMITTEXT, 4, 0);
    FieldSetInt(dialog, IDC_NEST_COPY_COUNT, copy_);
    return TRUE;
  }
  // The count as typed; only leaving the field clamps it.
  void OnOk(HWND dialog) override {
    char text[1024];
    FieldText(dialog, IDC_NEST_COPY_COUNT, text, sizeof text);
    // atoi gives 0 for an empty text or one that does not start with a number. With Enter pressed
    // inside the field no clamp has run, so a typed 25 is returned as 25 and the caller must
    // expect counts outside 1 to 10.
    copy_ = atoi(text);
    Accept(dialog);
  }
  bool OnCommand(HWND dialog, WORD id, WORD code) override {
    if (id != IDC_NEST_COPY_COUNT) return false;
    if (code == EN_KILLFOCUS) {
      char text[1024];
      FieldText(dialog, IDC_NEST_COPY_COUNT, text, sizeof text);
      TextTrim(text);
      // Maximum first, then minimum, as in FloatTextClamp: "25" becomes "10" and "0" becomes "1".
      IntTextClamp(text, 10, 1);
      FieldSetText(dialog, IDC_NEST_COPY_COUNT, text);
    }
    return true;
  }
};

}  // namespace

extern "C" int SaveProjectDialog(HWND owner, SaveProjectParam *param) {
  return param ? SaveProjectEdit(param).Run(owner, IDD_SAVEPRJ) : 0;
}

extern "C" int SetEnvDialog(HWND owner, NestEnv *env) { return env ? EnvEdit(env).Run(owner, IDD_SETENV) : 0; }

// Returns 0 however the dialog ends, since the list offers nothing to choose; callers cannot tell
// OK from Cancel.
extern "C" int CheckListDialog(HWND owner, char *slots) {
  if (!slots) return 0;
  CheckList(slots).RunModal(GetModuleHandleA(NULL), MAKEINTRESOURCEA(IDD_CHECKLIST), owner);
  return 0;
}

extern "C" int GuideDialog(HWND owner, GuideParam *param) {
  return param ? GuideEdit(param).Run(owner, IDD_SETGUIDE) : 0;
}

extern "C" int RegisterPaperDialog(HWND owner, PaperPreset *preset) {
  return preset ? PaperEdit(preset).Run(owner, IDD_REGISTPAPER) : 0;
}

extern "C" int ReplaceDialog(HWND owner, ReplaceParam *param) {
  return param ? ReplaceEdit(param).Run(owner, IDD_CHANGELINK) : 0;
}

extern "C" int CopyCountDialog(HWND owner, int *count) { return count ? CopyCountEdit(count).Run(owner, IDD_COPYNUM) : 0; }

// The panel's replace dialog works on its state's three replace fields.
int PanelReplaceDialog(HWND owner, ParamPanelState *state) {
  if (!state) return 0;
  ReplaceParam p;
  memset(&p, 0, sizeof p);
  CopyTextField(p.name, sizeof p.name, state->replaceName);
  CopyTextField(p.path, sizeof p.path, state->replacePath);
  p.replaceAll = state->replaceAll;
  // On Cancel the panel's state has not been touched, because the dialog worked on the local
  // record p.
  if (!ReplaceDialog(owner, &p)) return 0;
  // The path and the flag go back, but not replaceName: the dialog shows the name without editing
  // it.
  CopyTextField(state->replacePath, sizeof state->replacePath, p.path);
  state->replaceAll = p.replaceAll;
  return 1;
}
