// The sheet size of new jobs, the start-up prompt and hot-folder warning,
// the storage group and the version information.
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "app_helpers.h"
#include "job_list.h"
#include "job_list_view.h"
#include "job_record.h"
#include "no_throw.h"
#include "settings_dialogs_internal.h"

// Moves floats in and out of dialog fields, and runs the small modal dialogs for sheet size,
// start-up prompts, storage group and version. Each exported dialog function checks its pointers,
// builds a box object on the stack and runs it inside NoThrowAt, so the object lives exactly as
// long as the modal run. The boxes keep plain pointers to the caller's data: OnInit fills the
// controls from it, and OnOk writes the answer back before closing with 1. The sheet size box
// relies on the float helpers for both directions.
extern "C" int DlgItemSetFloat(HWND dialog, int id, float value, int decimals) {
  // Other precisions are refused and leave the field untouched.
  if (decimals != 1 && decimals != 2) return 0;
  // Large enough for any finite float: the biggest has 39 digits before the point, so sign, point
  // and two decimals bring it to 43 characters.
  char text[64];
  snprintf(text, sizeof text, decimals == 1 ? "%.1f" : "%.2f", value);
  return SetDlgItemTextA(dialog, id, text) ? 1 : 0;
}

// strtod stops at the first character that does not fit, so "210mm" gives 210, and an empty field
// gives 0.
extern "C" float DlgItemGetFloat(HWND dialog, int id) {
  char text[256] = "";
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return (float)strtod(text, NULL);
}

namespace {

// ---------------------------------------------------------------------
// Sheet size: centred at every opening.

class SheetSizeBox : public DialogBase {
 public:
  explicit SheetSizeBox(PaperSize *paper) : DialogBase(NULL, 0), paper_(paper) {}

  static DialogTemplate Template() {
    DialogTemplate t(AppLangConv("シートサイズ設定"), 220, 132);
    // One row per dimension, laid out by offsets from y: the height row at 54 puts its radio
    // buttons at 66 and 81 and its edit field at 79.
    const struct {
      const char *group, *byJob, *fixed;
      WORD jobId, fixedId, editId;
      short y;
    } rows[] = {{"幅", "ジョブの用紙幅に依存する", "このシート幅を使用", IDC_SHEET_JOB_WIDTH, IDC_SHEET_USE_WIDTH,
                 IDC_SHEET_WIDTH, 6},
                {"高さ", "ジョブの用紙高さに依存する", "このシート高さを使用", IDC_SHEET_JOB_HEIGHT,
                 IDC_SHEET_USE_HEIGHT, IDC_SHEET_HEIGHT, 54}};
    for (const auto &r : rows) {
      t.Item(kNoId, DIALOG_BUTTON, kGroupBox, 8, r.y, 204, 44, AppLangConv(r.group));
      t.Item(r.jobId, DIALOG_BUTTON, kRadioFirst, 16, (short)(r.y + 12), 180, 10, AppLangConv(r.byJob));
      t.Item(r.fixedId, DIALOG_BUTTON, kRadio, 16, (short)(r.y + 27), 100, 10, AppLangConv(r.fixed));
      // WS_GROUP on the edit field closes the radio pair of this row. With kRadioFirst opening the
      // next pair, choosing a width option does not clear the height option.
      t.Item(r.editId, DIALOG_EDIT, kEdit | WS_GROUP, 120, (short)(r.y + 25), 60, 13, "");
      t.Item(kNoId, DIALOG_STATIC, kLabel, 184, (short)(r.y + 27), 20, 10, "mm");
    }
    ButtonPair(t, 212, 108, "OK", AppLangConv("キャンセル"));
    return t;
  }

 private:
  BOOL OnInit(HWND d) override {
    // Shown with two decimals and read back from that text, so OK also rounds an untouched value:
    // 210.129 comes back as 210.13.
    DlgItemSetFloat(d, IDC_SHEET_WIDTH, paper_->width, 2);
    DlgItemSetFloat(d, IDC_SHEET_HEIGHT, paper_->height, 2);
    // A flag other than 0 or 1 selects neither button; OnOk then stores 0 unless the fixed size is
    // picked.
    if (paper_->useWidth == 0) CheckSet(d, IDC_SHEET_JOB_WIDTH, 1);
    if (paper_->useWidth == 1) CheckSet(d, IDC_SHEET_USE_WIDTH, 1);
    if (paper_->useHeight == 0) CheckSet(d, IDC_SHEET_JOB_HEIGHT, 1);
    if (paper_->useHeight == 1) CheckSet(d, IDC_SHEET_USE_HEIGHT, 1);
    return TRUE;
  }
  // The sizes are stored even when the job's own size is chosen, so a typed number is still there
  // when the dialog is next opened on the same struct.
  void OnOk(HWND d) override {
    paper_->width = DlgItemGetFloat(d, IDC_SHEET_WIDTH);
    paper_->height = DlgItemGetFloat(d, IDC_SHEET_HEIGHT);
    paper_->useWidth = CheckGet(d, IDC_SHEET_USE_WIDTH) ? 1 : 0;
    paper_->useHeight = CheckGet(d, IDC_SHEET_USE_HEIGHT) ? 1 : 0;
    Close(d, 1);
  }
  PaperSize *paper_;
};

// ---------------------------------------------------------------------
// The start-up prompt and the hot-folder warning: centred, "確認" stores
// the answer of the check box, Esc and the close box leave it.

class PromptBox : public DialogBase {
 public:
  // field is the setting that receives the answer, and text is kept as a pointer, so both must
  // outlive the dialog.
  PromptBox(int32_t *field, bool firstSetup, const char *text)
      : DialogBase(NULL, 0), field_(field), first_(firstSetup), text_(text) {}

  DialogTemplate Template() const {
    DialogTemplate t(AppLangConv("注意"), 240, 110);
    t.Item(IDC_PROMPT_TEXT, DIALOG_STATIC, kLabel, 10, 10, 220, 50, AppLangConv(text_));
    t.Item(IDC_PROMPT_NOMORE, DIALOG_BUTTON, kCheck, 10, 66, 220, 10, AppLangConv("次回からこのダイアログを表示しない"));
    t.Item(IDOK, DIALOG_BUTTON, BS_DEFPUSHBUTTON | WS_TABSTOP, 92, 86, 56, 14, AppLangConv("確認"));
    return t;
  }

 private:
  BOOL OnInit(HWND d) override {
    // The first set-up reuses the same template: title and text are replaced, and the check box is
    // hidden and so stays clear.
    if (first_) {
      SetWindowTextA(d, AppLangConv("初期設定"));
      ShowWindow(GetDlgItem(d, IDC_PROMPT_NOMORE), SW_HIDE);
      SetDlgItemTextA(d, IDC_PROMPT_TEXT,
                      AppLangConv("これから初期設定を行ないます。\nこの設定は後でも変更が可能です。\n"
                                  "設定の手順は、マニュアルをご覧ください。"));
    }
    return TRUE;
  }
  // A ticked box stores 0, which stops the prompt, and a clear one stores 1. After a first set-up,
  // where the box is hidden, OK therefore turns 2 into 1, and the next prompt is the ordinary one
  // with the box visible.
  void OnOk(HWND d) override {
    *field_ = CheckGet(d, IDC_PROMPT_NOMORE) ? 0 : 1;
    Close(d, 1);
  }
  int32_t *field_;
  bool first_;
  const char *text_;
};

// ---------------------------------------------------------------------
// Storage group: reopens where it was last closed, on top.

DialogPlace gGroupPlace;  // user-interface thread only
// Size in bytes with the terminator; the caller's group buffer must hold at least this many.
const int kGroupSize = 100;

class GroupBox : public DialogBase {
 public:
  GroupBox(HWND mainWindow, char *group) : DialogBase(&gGroupPlace, -1), main_(mainWindow), group_(group) {}

  static DialogTemplate Template() {
    DialogTemplate t(AppLangConv("グループ選択"), 220, 88);
    t.Item(kNoId, DIALOG_STATIC, kLabel, 10, 8, 200, 10, AppLangConv("保管用グループ名を入力してください。"));
    t.Item(IDC_GROUP_NAME, DIALOG_COMBOBOX, CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP, 10, 22, 200,
           90, "");
    t.Item(kNoId, DIALOG_STATIC, kLabel, 10, 42, 200, 10,
           AppLangConv("保存ジョブでは、このグループ名で絞込み表示ができます。"));
    ButtonPair(t, 210, 64, "OK", AppLangConv("キャンセル"));
    return t;
  }

 private:
  BOOL OnInit(HWND d) override {
    HWND combo = GetDlgItem(d, IDC_GROUP_NAME);
    // Leaves one byte for the terminator: at most 99 characters can be typed.
    SendMessageA(combo, CB_LIMITTEXT, kGroupSize - 1, 0);
    // The list has to be filled before the search below can find the group of the first selected
    // job.
    StorageGroupComboFill(main_, combo, 0);
    ExtElem *first = JobListGetFirstSelected(main_, AppContextGetCurrentList(main_));
    JobRecord *job = first ? JobOfElem(first) : NULL;
    if (job) SendMessageA(combo, CB_SELECTSTRING, (WPARAM)-1, (LPARAM)job->group);
    // CB_SELECTSTRING matches by prefix, so a job in group "A" could select "AB". When the
    // selected text is not exactly the job's group, the selection is cleared again.
    if (job && ComboSelectedText(combo) != job->group) SendMessageA(combo, CB_SETCURSEL, (WPARAM)-1, 0);
    // Cleared on opening, so after Cancel the caller finds an empty string and not its earlier
    // content.
    group_[0] = '\0';
    // The zeros for position and size are ignored because of the two flags; only the topmost order
    // changes.
    SetWindowPos(d, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    return TRUE;
  }
  void OnOk(HWND d) override {
    std::string name = FieldString(d, IDC_GROUP_NAME, kGroupSize);
    StrCopyN(group_, kGroupSize, name.c_str());
    Close(d, 1);
  }
  HWND main_;
  char *group_;
};

// ---------------------------------------------------------------------
// Version information: centred; OK and Cancel end with 1.

class VersionBox : public DialogBase {
 public:
  explicit VersionBox(AppContext *c) : DialogBase(NULL, 1), c_(c) {}

  static DialogTemplate Template() {
    DialogTemplate t(AppLangConv("バージョン情報"), 240, 90);
    t.Item(IDC_VERSION_ICON, DIALOG_STATIC, SS_ICON, 10, 10, 20, 20, "");
    // SS_NOPREFIX shows an ampersand in the text as it is, where a static control would otherwise
    // underline the next letter.
    t.Item(IDC_VERSION_CAPTION, DIALOG_STATIC, kLabel | SS_NOPREFIX, 40, 10, 190, 10, "");
    t.Item(IDC_VERSION_TEXT, DIALOG_STATIC, kLabel | SS_NOPREFIX, 40, 24, 190, 10, "");
    t.Item(IDC_VERSION_ABOUT, DIALOG_STATIC, kLabel | SS_NOPREFIX, 40, 38, 190, 24, "");
    t.Item(IDOK, DIALOG_BUTTON, BS_DEFPUSHBUTTON | WS_TABSTOP, 92, 68, 56, 14, "OK");
    return t;
  }

 private:
  BOOL OnInit(HWND d) override {
    SetDlgItemTextA(d, IDC_VERSION_CAPTION, c_->caption);
    SetDlgItemTextA(d, IDC_VERSION_TEXT, c_->versionText);
    SetDlgItemTextA(d, IDC_VERSION_ABOUT, c_->aboutText);
    if (c_->icon) SendDlgItemMessageA(d, IDC_VERSION_ICON, STM_SETICON, (WPARAM)c_->icon, 0);
    return TRUE;
  }
  void OnOk(HWND d) override { Close(d, 1); }
  AppContext *c_;
};

}  // namespace

extern "C" int SheetSizeDialog(HWND owner, AppContext *context, PaperSize *paper) {
  if (!context || !paper) return 0;
  return NoThrowAt(__func__, 0, [&] {
    SheetSizeBox d(paper);
    return d.RunModal(owner, SheetSizeBox::Template()) == 1 ? 1 : 0;
  });
}

extern "C" int NewSetDialog(HWND owner, AppContext *context) {
  if (!context) return 0;
  return NoThrowAt(__func__, 0, [&] {
    // The value 2 selects the first set-up form. It is read here, before the dialog can overwrite
    // the same field through the pointer.
    PromptBox d(&context->env.urgeNewSetup, context->env.urgeNewSetup == 2,
                "新規ジョブ取り込み時の設定を行ってください。");
    return d.RunModal(owner, d.Template()) == 1 ? 1 : 0;
  });
}

extern "C" int AlertDialog(HWND owner, AppContext *context) {
  if (!context) return 0;
  return NoThrowAt(__func__, 0, [&] {
    PromptBox d(&context->env.alertHot, false,
                "ホットフォルダ内のファイルは、Tarnwickにジョブとして取り込まれる際に、ホットフォルダから削除されます。"
                "十分にご注意ください。");
    return d.RunModal(owner, d.Template()) == 1 ? 1 : 0;
  });
}

// Failure and Cancel give -1 here, unlike the 0 of the other dialogs; the fallback passed to
// NoThrowAt matches.
extern "C" int GroupSelectDialog(HWND owner, AppContext *context, char *group) {
  if (!owner || !context || !group) return -1;
  return NoThrowAt(__func__, -1, [&] {
    GroupBox d(owner, group);
    return d.RunModal(owner, GroupBox::Template()) == 1 ? 1 : -1;
  });
}

extern "C" int VersionDialog(AppContext *context, HWND owner) {
  if (!context) return 0;
  return NoThrowAt(__func__, 0, [&] {
    VersionBox d(context);
    // The result is ignored, since there is no answer to report.
    d.RunModal(owner, VersionBox::Template());
    return 1;
  });
}
