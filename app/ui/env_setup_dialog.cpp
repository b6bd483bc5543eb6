// The environment setup: a frame with six tabbed pages (import, profiles,
// input resolution, default RIP settings, job options, cloud connection)
// that all edit one working copy of EnvSettings; OK lets the import page
// check the hot folder, lets every page write its controls into the copy
// and gives the copy back.
#include <stdio.h>
#include <string.h>

#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <memory>
#include <string>

#include "app_helpers.h"
#include "connect_file.h"
#include "folder_browse.h"
#include "import_template.h"
#include "job_list_lock.h"
#include "no_throw.h"
#include "output_machines.h"
#include "settings_dialogs_internal.h"
#include "template_dialogs_internal.h"
#include "ui_helpers.h"
#include "window_layer.h"

namespace {

const char kStateProperty[] = "ENV_CTRL";
// Six slots are filled by CreatePages; the seventh stays null, which is why the loops over pages
// test each handle first.
const int kPageSlots = 7;
const short kPageWidth = 276, kPageHeight = 150;

class EnvPage;

// The dialog's state, on the frame as ENV_CTRL.
struct EnvState {
  AppContext *context;
  // Pages change this copy as the user works, so Cancel needs no undo: the caller's settings are
  // written in EnvFrame::OnOk alone.
  EnvSettings work;
  // Where OK writes the result. When it is the context's own env, the write goes through
  // AppEnvStore instead of a plain assignment.
  EnvSettings *caller;
  HWND pages[kPageSlots];
  // Owns the pages. Slot i here, pages[i] and tab number i belong together. Being declared after
  // work, the pages are destroyed before the copy they refer to.
  std::unique_ptr<EnvPage> pageObjects[kPageSlots];
  int tab;
};

DialogPlace gEnvPlace;  // user-interface thread only

void Show(HWND window, bool show) { ShowWindow(window, show ? SW_SHOW : SW_HIDE); }

// ---------------------------------------------------------------------
// A page: a child dialog on the frame's tab control. The frame asks it
// with WM_COMMAND IDC_ENV_VALIDATE (answer in DWLP_MSGRESULT) and IDOK
// (commit); its hidden button 1 takes the focus before it commits, so the
// edit that had it is read as it left it.

class EnvPage : public DialogBase {
 public:
  explicit EnvPage(EnvState *state) : DialogBase(nullptr, 0, kDialogAsTemplate), s_(state) {}
  virtual DialogTemplate Template() const = 0;

  HWND Create(HWND frame) {
    DialogTemplate t = Template();
    // Added here so that no page has to list it in its own Template(). OnInit hides it, and OnOk
    // needs it as a place to put the focus.
    t.Item(IDOK, DIALOG_BUTTON, BS_PUSHBUTTON, 0, 0, 1, 1, "");
    return CreateModeless(frame, t);
  }

 protected:
  static DialogTemplate PageTemplate() {
    // DS_CONTROL makes the page behave as part of the frame, so the Tab key moves through its
    // controls. Size and position given here are provisional: CreatePages fits the page to the tab
    // control.
    return DialogTemplate("", kPageWidth, kPageHeight, DS_CONTROL | WS_CHILD | DS_3DLOOK);
  }
  virtual void Init(HWND page) = 0;
  // The frame asks slot 0 alone, so an override in another page would not be called unless
  // EnvFrame::OnOk is extended too.
  virtual bool Validate(HWND) { return true; }
  // Doing nothing suits pages whose Command already stores its result in the working copy, as
  // ProfilePage and RipPage do.
  virtual void Commit(HWND) {}
  // Returns true when the page has dealt with the notification, false to leave it unhandled.
  virtual bool Command(HWND, WORD /*id*/, WORD /*code*/) { return false; }

  EnvSettings &env() { return s_->work; }
  AppContext *context() { return s_->context; }
  // Not owned: the state owns the page and outlives it.
  EnvState *s_;

 private:
  BOOL OnInit(HWND page) override {
    ShowWindow(GetDlgItem(page, IDOK), SW_HIDE);
    Init(page);
    // FALSE tells the dialog manager not to give the focus to a control of the page, which is
    // created while the frame is still initialising.
    return FALSE;
  }
  // IDOK from the frame: commit. The page never closes itself.
  void OnOk(HWND page) override {
    // SetFocus delivers the focus change before it returns, so a handler such as
    // ImagePage::Command for EN_KILLFOCUS has run by the time Commit reads the controls.
    SetFocus(GetDlgItem(page, IDOK));
    Commit(page);
  }
  // Id 2 is a button of the cloud page, not Cancel.
  void OnCancel(HWND page) override { Command(page, IDCANCEL, BN_CLICKED); }
  bool OnCommand(HWND page, WORD id, WORD code) override {
    if (id == IDC_ENV_VALIDATE) {
      // A dialog procedure's own return value only says whether the message was handled. The
      // answer therefore travels in the message result, which is what SendMessageA gives back to
      // EnvFrame::OnOk.
      SetDialogResult(page, Validate(page) ? 1 : 0);
      return true;
    }
    return Command(page, id, code);
  }
};

bool FolderHoldsFile(const char *folder) {
  // Starts at 0, so a count that is never filled in reads as a folder without files.
  int files = 0;
  FolderCountEntries(folder, 0, &files, NULL);
  return files > 0;
}

// ---------------------------------------------------------------------
// Import: the output machine of new jobs, their mirror, rotation and
// centring, the sheet size, the hot folder and the automatic output.

class ImportPage : public EnvPage {
 public:
  using EnvPage::EnvPage;
  // The list is searched by name as late as Commit, so it lives as long as the page.
  ~ImportPage() override { MachineListFree(machines_); }

  DialogTemplate Template() const override {
    // The English page leaves out three controls: register, automatic rotation and the settings
    // lock. Init and Commit still name them, so both have to cope with a control that does not
    // exist.
    const bool english = EnglishTemplate("IDD_SETUPENV_IMPORT");
    DialogTemplate t = PageTemplate();
    t.Item(kNoId, DIALOG_BUTTON, kGroupBox, 6, 4, 264, 140, AppLangConv("新規ジョブ設定"));
    t.Item(kNoId, DIALOG_STATIC, kLabel, 14, 20, 54, 10, AppLangConv("出力機器："));
    // The height of 100 covers the dropped-down list, not the closed box.
    t.Item(IDC_ENV_MACHINE, DIALOG_COMBOBOX, kDropList, 70, 18, 130, 100, "");
    t.Item(IDC_ENV_MACHINE_SETUP, DIALOG_BUTTON, kButton, 204, 17, 36, 14, AppLangConv("設定"));
    if (!english) t.Item(IDC_ENV_REGISTER, DIALOG_BUTTON, kButton, 244, 17, 20, 14, AppLangConv("★"));
    t.Item(IDC_ENV_MIRROR, DIALOG_BUTTON, kCheck, 14, 38, 60, 10, AppLangConv("反転"));
    if (!english) t.Item(IDC_ENV_AUTO_ROTATE, DIALOG_BUTTON, kCheck, 80, 38, 66, 10, AppLangConv("自動回転"));
    t.Item(IDC_ENV_AUTO_CENTRE, DIALOG_BUTTON, kCheck, 150, 38, 110, 10, AppLangConv("自動センタリング"));
    t.Item(IDC_ENV_SHEET_SIZE, DIALOG_BUTTON, kButton, 14, 54, 90, 14, AppLangConv("シートサイズ設定"));
    if (!english) t.Item(IDC_ENV_SETTINGS_LOCK, DIALOG_BUTTON, kCheck, 110, 56, 100, 10, AppLangConv("取込時に利用"));
    t.Item(kNoId, DIALOG_STATIC, kLabel, 14, 80, 120, 10, AppLangConv("ホットフォルダ："));
    t.Item(IDC_ENV_HOTDIR, DIALOG_EDIT, kEdit, 14, 92, 206, 13, "");
    t.Item(IDC_ENV_HOTDIR_BROWSE, DIALOG_BUTTON, kButton, 224, 91, 40, 14, AppLangConv("参照"));
    t.Item(IDC_ENV_AUTO_OUTPUT, DIALOG_BUTTON, kCheck, 14, 114, 240, 10,
           AppLangConv("ジョブ登録後、自動で出力する"));
    return t;
  }

 private:
  void Init(HWND p) override {
    machines_ = FilteredMachines(context());
    HWND combo = GetDlgItem(p, IDC_ENV_MACHINE);
    // Without a machine list the combo box stays empty, and Commit then keeps the stored machine
    // name because the selected text is empty.
    for (int32_t i = 0; machines_ && i < machines_->count; ++i) {
      // The row is taken from the reply, not from i, because a sorting combo box may insert the
      // name elsewhere.
      const LRESULT item = SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)machines_->entries[i].machineName);
      SendMessageA(combo, CB_SETITEMDATA, item, i);
      if (strcmp(machines_->entries[i].machineName, env().machine) == 0) SendMessageA(combo, CB_SETCURSEL, item, 0);
    }
    CheckSet(p, IDC_ENV_MIRROR, env().newJobMirror);
    CheckSet(p, IDC_ENV_AUTO_ROTATE, env().sheetAutoRotate);
    CheckSet(p, IDC_ENV_AUTO_CENTRE, env().sheetAutoCentre);
    CheckSet(p, IDC_ENV_SETTINGS_LOCK, env().importSettingsLock);
    CheckSet(p, IDC_ENV_AUTO_OUTPUT, env().autoOutput);
    // The box is hidden but still carries its setting: it was loaded just above, and Commit reads
    // it back from the control.
    ShowWindow(GetDlgItem(p, IDC_ENV_SETTINGS_LOCK), SW_HIDE);
    // One less than the buffer, which leaves room for the terminating zero.
    SendDlgItemMessageA(p, IDC_ENV_HOTDIR, EM_LIMITTEXT, sizeof env().hotFolder - 1, 0);
    SetDlgItemTextA(p, IDC_ENV_HOTDIR, env().hotFolder);
  }

  bool Command(HWND p, WORD id, WORD code) override {
    if (id == IDC_ENV_MACHINE && code == CBN_SELCHANGE) {
      std::string name = ComboSelectedText(GetDlgItem(p, IDC_ENV_MACHINE));
      // Stored at once and not just on OK, because MachineSetup and Register look the machine up
      // by env().machine and must act on the row now shown.
      StrCopyN(env().machine, sizeof env().machine, name.c_str());
      return true;
    }
    if (code != BN_CLICKED) return false;
    switch (id) {
      case IDC_ENV_MACHINE_SETUP: MachineSetup(p); return true;
      case IDC_ENV_REGISTER: Register(p); return true;
      case IDC_ENV_HOTDIR_BROWSE: Browse(p); return true;
      case IDC_ENV_SHEET_SIZE: SheetSizeDialog(p, context(), &env().paper); return true;
    }
    return false;
  }

  // The environment's machine's own set-up, kept in TMPL_ENVMCN.
  void MachineSetup(HWND p) {
    MachineEntry e;
    // The order matters: the lookup fills e, and the readiness check then works on it. Past this
    // line the machine has to be closed, so an early return must not be added below without
    // jPdeviceCloseMachine.
    if (!MachineListFind(machines_, env().machine, &e) || !MachineReadyForSetup(&e)) return;
    ImportTemplate *t = TemplateListFind(context()->templates, TEMPLATE_ENV_ID, NULL);
    // Applied before the set-up opens, so the user starts from the settings captured last time.
    if (t) TemplateApplyToMachine(t, &e);
    // The set-up call stands on the left of && so that it also runs when there is no template.
    // Settings are captured only if it reports success and a template exists to hold them.
    if (jPdeviceSetupMachine(&e, p) && t) TemplateCaptureMachine(t, &e);
    jPdeviceCloseMachine(&e);
  }

  void Register(HWND p) {
    MachineEntry e;
    if (!MachineListFind(machines_, env().machine, &e)) return;
    TemplateRegisterMachine(p, context(), &e, NULL, "環境設定");
  }

  void Browse(HWND p) {
    char folder[260];
    // Works on a local copy: leaving the browser, even after a rejected folder, keeps the hot
    // folder as it was.
    StrCopyN(folder, sizeof folder, env().hotFolder);
    for (;;) {
      // The same buffer is start folder and result, so after a rejection the browser opens again
      // at the folder just refused. The loop ends with a folder that holds no files or when the
      // user gives up.
      if (!FolderBrowseDialog(p, folder, folder, sizeof folder, BIF_RETURNONLYFSDIRS,
                              AppLangConv("ホットフォルダを選択して下さい。")))
        return;
      if (!FolderHoldsFile(folder)) break;
      Notice(p, "フォルダ内にファイルが存在します。\n空のフォルダを選択してください。", "警告",
             MB_OK | MB_ICONINFORMATION);
    }
    StrCopyN(env().hotFolder, sizeof env().hotFolder, folder);
    SetDlgItemTextA(p, IDC_ENV_HOTDIR, folder);
  }

  bool Validate(HWND p) override {
    std::string folder = FieldString(p, IDC_ENV_HOTDIR, sizeof env().hotFolder);
    // The typed path goes into the working copy before it is checked. That is harmless on failure,
    // since the frame then stays open and nothing reaches the caller.
    StrCopyN(env().hotFolder, sizeof env().hotFolder, folder.c_str());
    const DWORD a = GetFileAttributesA(env().hotFolder);
    const char *problem = NULL;
    // The test for INVALID_FILE_ATTRIBUTES must come before the directory bit: that value has all
    // bits set, so a missing path would otherwise pass as a directory. An empty path is refused
    // whatever the attributes say.
    if (!env().hotFolder[0] || a == INVALID_FILE_ATTRIBUTES || !(a & FILE_ATTRIBUTE_DIRECTORY))
      problem = "存在しないホットフォルダです。\nフォルダを選択し直してください。";
    else if (FolderHoldsFile(env().hotFolder))
      problem = "ホットフォルダ内にファイルが存在します。\n空のフォルダを選択してください。";
    if (problem) {
      Notice(p, problem, "警告", MB_OK | MB_ICONINFORMATION);
      return false;
    }
    // Puts the path back as it was stored and checked, so the field and the working copy agree.
    SetDlgItemTextA(p, IDC_ENV_HOTDIR, env().hotFolder);
    return true;
  }

  void Commit(HWND p) override {
    // A control this page's language does not offer keeps its setting.
    CheckRead(p, IDC_ENV_AUTO_OUTPUT, &env().autoOutput);
    CheckRead(p, IDC_ENV_MIRROR, &env().newJobMirror);
    CheckRead(p, IDC_ENV_SETTINGS_LOCK, &env().importSettingsLock);
    CheckRead(p, IDC_ENV_AUTO_CENTRE, &env().sheetAutoCentre);
    CheckRead(p, IDC_ENV_AUTO_ROTATE, &env().sheetAutoRotate);
    std::string name = ComboSelectedText(GetDlgItem(p, IDC_ENV_MACHINE));
    // An empty text means that no row is selected, for example when the stored machine is not in
    // the filtered list; the old name is kept then.
    if (!name.empty()) StrCopyN(env().machine, sizeof env().machine, name.c_str());
    // Must follow the line above, because the template is captured from the machine now named in
    // env().machine.
    KeepEnvironmentTemplate();
  }

  // TMPL_ENVMCN follows the environment's machine.
  void KeepEnvironmentTemplate() {
    AppContext *c = context();
    MachineEntry e;
    if (!c->templates || !MachineListFind(machines_, env().machine, &e)) return;
    ImportTemplate *t = TemplateListFind(c->templates, TEMPLATE_ENV_ID, NULL);
    // On first use the template is created with its folder, title and owner and put into the list.
    // Insertion is the last step, so if one of them fails the half-made folder is deleted and the
    // object freed here.
    if (!t) {
      t = TemplateCreate();
      if (!t) return;
      if (!TemplateFolderCreate(t, c->templateFolder, TEMPLATE_ENV_ID) ||
          !TemplateSetTitle(t, AppLangConv("環境設定の出力機器")) || !TemplateSetOwner(t, TEMPLATE_ENV_OWNER) ||
          !TemplateListInsertSorted(c->templates, t)) {
        TemplateFolderDelete(t, 1);
        TemplateFree(t);
        return;
      }
    }
    if (!MachineReadyForSetup(&e)) return;
    // The result is held in a variable so that the machine is closed on success and failure alike;
    // the table is saved only if something was captured.
    const int captured = TemplateCaptureMachine(t, &e);
    jPdeviceCloseMachine(&e);
    if (captured) TemplateTableSave(c);
  }

  // Filled in Init from FilteredMachines and owned by the page. Entries are looked up in it by
  // machine name.
  MachineList *machines_ = NULL;
};

// ---------------------------------------------------------------------
// Colour profiles

const char *FileNameOf(const char *path) {
  const char *name = path;
  // Each separator moves the start behind it: for "C:\icc\a.icc" it goes to "icc\a.icc" and ends
  // at "a.icc". CharNextA steps over whole characters, since the second byte of a Japanese
  // double-byte character can equal a backslash. The result points into path, and an empty path
  // gives an empty name.
  for (const char *p = path; *p; p = CharNextA(p))
    if (*p == '\\' || *p == '/' || *p == ':') name = p + 1;
  return name;
}

class ProfilePage : public EnvPage {
 public:
  using EnvPage::EnvPage;
  DialogTemplate Template() const override {
    DialogTemplate t = PageTemplate();
    t.Item(kNoId, DIALOG_BUTTON, kGroupBox, 6, 4, 264, 84, AppLangConv("プロファイル"));
    t.Item(kNoId, DIALOG_STATIC, kLabel, 14, 20, 60, 10, "RGB");
    // SS_NOPREFIX shows an ampersand in a file name as it is instead of turning it into an
    // underline.
    t.Item(IDC_ENV_PROFILE_RGB, DIALOG_STATIC, kLabel | SS_NOPREFIX, 80, 20, 180, 10, "");
    t.Item(kNoId, DIALOG_STATIC, kLabel, 14, 36, 60, 10, "CMYK");
    t.Item(IDC_ENV_PROFILE_CMYK, DIALOG_STATIC, kLabel | SS_NOPREFIX, 80, 36, 180, 10, "");
    t.Item(kNoId, DIALOG_STATIC, kLabel, 14, 52, 60, 10, AppLangConv("レンダリング："));
    t.Item(IDC_ENV_PROFILE_INTENT, DIALOG_STATIC, kLabel, 80, 52, 180, 10, "");
    t.Item(IDC_ENV_PROFILE_SET, DIALOG_BUTTON, kButton, 214, 68, 50, 14, AppLangConv("設定"));
    return t;
  }

 private:
  void Init(HWND p) override { Refresh(p); }
  void Refresh(HWND p) {
    // Indexed by the intent value, so the order of the names must not change.
    static const char *const kIntents[] = {"知覚的", "相対的色彩", "彩度", "絶対的色彩"};
    const ProfileSelection &s = env().profiles;
    SetDlgItemTextA(p, IDC_ENV_PROFILE_RGB, FileNameOf(s.rgbPath));
    SetDlgItemTextA(p, IDC_ENV_PROFILE_CMYK, FileNameOf(s.cmykPath));
    // The intent is left blank without an RGB profile or outside 0 to 3: 2 shows the third name, 4
    // shows nothing and never reaches the table.
    const bool shown = s.rgbPath[0] && s.intent >= 0 && s.intent < 4;
    SetDlgItemTextA(p, IDC_ENV_PROFILE_INTENT, shown ? AppLangConv(kIntents[s.intent]) : "");
  }
  bool Command(HWND p, WORD id, WORD code) override {
    if (id != IDC_ENV_PROFILE_SET || code != BN_CLICKED) return false;
    // The dialog edits a copy, so the working settings change only when it answers 1.
    ProfileSelection s = env().profiles;
    if (jColorProfileSelectDlg(p, &s) == 1) {
      // The two profiles count as a pair: if either is empty both are cleared, so a half selection
      // is never stored.
      if (!s.rgbPath[0] || !s.cmykPath[0]) s.rgbPath[0] = s.cmykPath[0] = '\0';
      env().profiles = s;
      Refresh(p);
    }
    return true;
  }
};

// ---------------------------------------------------------------------
// Input resolution of images that carry none: 5 to 5000 dpi.

class ImagePage : public EnvPage {
 public:
  using EnvPage::EnvPage;
  DialogTemplate Template() const override {
    DialogTemplate t = PageTemplate();
    t.Item(kNoId, DIALOG_BUTTON, kGroupBox, 6, 4, 264, 56, AppLangConv("入力解像度"));
    t.Item(kNoId, DIALOG_STATIC, kLabel, 14, 20, 20, 10, "X");
    t.Item(IDC_ENV_RESOLUTION_X, DIALOG_EDIT, kEdit, 36, 18, 50, 13, "");
    t.Item(kNoId, DIALOG_STATIC, kLabel, 90, 20, 20, 10, "dpi");
    t.Item(kNoId, DIALOG_STATIC, kLabel, 14, 38, 20, 10, "Y");
    t.Item(IDC_ENV_RESOLUTION_Y, DIALOG_EDIT, kEdit, 36, 36, 50, 13, "");
    t.Item(kNoId, DIALOG_STATIC, kLabel, 90, 38, 20, 10, "dpi");
    return t;
  }

 private:
  static const int32_t kLow = 5, kHigh = 5000;
  void Init(HWND p) override {
    FieldSetInt(p, IDC_ENV_RESOLUTION_X, env().resolutionX);
    FieldSetInt(p, IDC_ENV_RESOLUTION_Y, env().resolutionY);
  }
  bool Command(HWND p, WORD id, WORD code) override {
    if (code != EN_KILLFOCUS) return false;
    // A value is taken over as soon as its field loses the focus.
    if (id == IDC_ENV_RESOLUTION_X) env().resolutionX = FieldUnsigned(p, id, kLow, kHigh);
    if (id == IDC_ENV_RESOLUTION_Y) env().resolutionY = FieldUnsigned(p, id, kLow, kHigh);
    return true;
  }
  void Commit(HWND p) override {
    // Both fields are read again, so the result does not depend on a focus change having been
    // reported before.
    env().resolutionX = FieldUnsigned(p, IDC_ENV_RESOLUTION_X, kLow, kHigh);
    env().resolutionY = FieldUnsigned(p, IDC_ENV_RESOLUTION_Y, kLow, kHigh);
  }
};

// ---------------------------------------------------------------------
// The default RIP settings, shown and edited in their own dialog.

class RipPage : public EnvPage {
 public:
  using EnvPage::EnvPage;
  DialogTemplate Template() const override {
    DialogTemplate t = PageTemplate();
    t.Item(kNoId, DIALOG_BUTTON, kGroupBox, 6, 4, 264, 92, AppLangConv("RIP設定"));
    const struct {
      const char *label;
      WORD id;
    } rows[] = {{"ラスタライズ解像度：", IDC_ENV_RIP_QUALITY},
                {"カラースペース自動判定：", IDC_ENV_RIP_GUESS},
                {"デフォルトカラースペース：", IDC_ENV_RIP_SPACE},
                {"アンチエイリアス処理：", IDC_ENV_RIP_ANTIALIAS}};
    short y = 20;
    for (const auto &r : rows) {
      t.Item(kNoId, DIALOG_STATIC, kLabel, 14, y, 110, 10, AppLangConv(r.label));
      t.Item(r.id, DIALOG_STATIC, kLabel, 128, y, 130, 10, "");
      // Puts the rows at 20, 36, 52 and 68. The cast is there because short plus int yields int.
      y = (short)(y + 16);
    }
    t.Item(IDC_ENV_RIP_SET, DIALOG_BUTTON, kButton, 214, 76, 50, 14, AppLangConv("設定"));
    return t;
  }

 private:
  void Init(HWND p) override { Refresh(p); }
  void Refresh(HWND p) {
    static const char *const kQualities[] = {"ドラフト", "標準", "高品位"};
    static const char *const kGuesses[] = {"自動判定しない", "データから推測する", "ファイル名から判定する"};
    const RipParam &r = env().rip;
    // The range check guards the table: quality 1 shows the second name, while 3 or -1 leaves the
    // field blank. The guess below works the same way.
    SetDlgItemTextA(p, IDC_ENV_RIP_QUALITY, r.quality >= 0 && r.quality < 3 ? AppLangConv(kQualities[r.quality]) : "");
    SetDlgItemTextA(p, IDC_ENV_RIP_GUESS, r.csGuess >= 0 && r.csGuess < 3 ? AppLangConv(kGuesses[r.csGuess]) : "");
    // 1 stands for CMYK, and every other value is shown as RGB.
    SetDlgItemTextA(p, IDC_ENV_RIP_SPACE, r.colorSpace == 1 ? "CMYK" : "RGB");
    SetDlgItemTextA(p, IDC_ENV_RIP_ANTIALIAS, AppLangConv(r.antiAlias ? "する" : "しない"));
  }
  bool Command(HWND p, WORD id, WORD code) override {
    if (id != IDC_ENV_RIP_SET || code != BN_CLICKED) return false;
    // The dialog is handed the working copy itself, so there is nothing to copy back; the labels
    // are renewed when it reports a change.
    if (EnvRipParamDialog(p, &env().rip)) Refresh(p);
    return true;
  }
};

// ---------------------------------------------------------------------
// Jobs: pre-RIP data and the spooler's document name.

class JobPage : public EnvPage {
 public:
  using EnvPage::EnvPage;
  DialogTemplate Template() const override {
    DialogTemplate t = PageTemplate();
    t.Item(IDC_ENV_PRERIP_DISCARD, DIALOG_BUTTON, kCheck, 10, 10, 256, 10,
           AppLangConv("印刷処理完了後にプレRIP済みデータを破棄する"));
    t.Item(IDC_ENV_PRERIP_COPY, DIALOG_BUTTON, kCheck, 10, 26, 256, 10,
           AppLangConv("ジョブのコピーにプレRIP済みデータを含める"));
    t.Item(IDC_ENV_PRERIP_BACKUP, DIALOG_BUTTON, kCheck, 10, 42, 256, 10,
           AppLangConv("ジョブのバックアップ（ローカルフォルダ）にプレRIP済みデータを含める"));
    t.Item(kNoId, DIALOG_STATIC, kLabel, 10, 62, 120, 10, AppLangConv("スプーラ送信ドキュメント名："));
    t.Item(IDC_ENV_DOCNAME_TITLE, DIALOG_BUTTON, kRadioFirst, 134, 62, 60, 10, AppLangConv("タイトル"));
    t.Item(IDC_ENV_DOCNAME_FILE, DIALOG_BUTTON, kRadio, 198, 62, 70, 10, AppLangConv("ファイル名"));
    return t;
  }

 private:
  void Init(HWND p) override {
    CheckSet(p, IDC_ENV_PRERIP_DISCARD, env().preRipDiscard);
    CheckSet(p, IDC_ENV_PRERIP_COPY, env().preRipCopy);
    CheckSet(p, IDC_ENV_PRERIP_BACKUP, env().preRipBackup);
    // A type other than 0 or 1 leaves both buttons clear. Commit then finds neither set and keeps
    // the stored value.
    CheckSet(p, IDC_ENV_DOCNAME_TITLE, env().spoolerDocNameType == 0);
    CheckSet(p, IDC_ENV_DOCNAME_FILE, env().spoolerDocNameType == 1);
  }
  void Commit(HWND p) override {
    CheckRead(p, IDC_ENV_PRERIP_DISCARD, &env().preRipDiscard);
    CheckRead(p, IDC_ENV_PRERIP_COPY, &env().preRipCopy);
    CheckRead(p, IDC_ENV_PRERIP_BACKUP, &env().preRipBackup);
    if (CheckGet(p, IDC_ENV_DOCNAME_TITLE)) env().spoolerDocNameType = 0;
    if (CheckGet(p, IDC_ENV_DOCNAME_FILE)) env().spoolerDocNameType = 1;
  }
};

// ---------------------------------------------------------------------
// The cloud connection: typed in, or taken from a connection file, which
// locks it until it is released.

class FtpPage : public EnvPage {
 public:
  using EnvPage::EnvPage;
  // SecureZeroMemory is not optimised away as a plain memset before destruction could be; the copy
  // can hold an account and its password.
  ~FtpPage() override { SecureZeroMemory(&kept_, sizeof kept_); }
  DialogTemplate Template() const override {
    DialogTemplate t = PageTemplate();
    t.Item(kNoId, DIALOG_BUTTON, kGroupBox, 6, 4, 264, 90, AppLangConv("FTP接続設定"));
    t.Item(kNoId, DIALOG_STATIC, kLabel, 14, 22, 60, 10, AppLangConv("接続先："));
    t.Item(IDC_ENV_FTP_HOST, DIALOG_EDIT, kEdit, 80, 20, 180, 13, "");
    t.Item(kNoId, DIALOG_STATIC, kLabel, 14, 40, 60, 10, AppLangConv("ユーザー名："));
    t.Item(IDC_ENV_FTP_ACCOUNT, DIALOG_EDIT, kEdit, 80, 38, 180, 13, "");
    t.Item(kNoId, DIALOG_STATIC, kLabel, 14, 58, 60, 10, AppLangConv("パスワード："));
    t.Item(IDC_ENV_FTP_PHRASE, DIALOG_EDIT, kEdit | ES_PASSWORD, 80, 56, 180, 13, "");
    t.Item(IDC_ENV_FTP_IMPORT, DIALOG_BUTTON, kButton, 200, 74, 60, 14, AppLangConv("インポート"));
    return t;
  }

 private:
  void Init(HWND p) override {
    // The limits are one below the buffer sizes, so what is typed fits with its terminating zero.
    SendDlgItemMessageA(p, IDC_ENV_FTP_HOST, EM_LIMITTEXT, FTP_HOST_SIZE - 1, 0);
    SendDlgItemMessageA(p, IDC_ENV_FTP_ACCOUNT, EM_LIMITTEXT, FTP_ACCOUNT_SIZE - 1, 0);
    SendDlgItemMessageA(p, IDC_ENV_FTP_PHRASE, EM_LIMITTEXT, FTP_PHRASE_SIZE - 1, 0);
    Refresh(p);
  }
  void Refresh(HWND p) {
    const FtpConnectInfo &f = env().ftp;
    const bool locked = f.locked != 0;
    SetDlgItemTextA(p, IDC_ENV_FTP_HOST, f.host);
    // While locked, fixed strings of asterisks stand in for account and password, so not even
    // their lengths show. The real values exist only in env().ftp.
    SetDlgItemTextA(p, IDC_ENV_FTP_ACCOUNT, locked ? "**********" : f.account);
    SetDlgItemTextA(p, IDC_ENV_FTP_PHRASE, locked ? "*****" : f.phrase);
    // The host is made read-only, not disabled, so it can still be selected and copied while
    // locked.
    SendDlgItemMessageA(p, IDC_ENV_FTP_HOST, EM_SETREADONLY, locked, 0);
    EnableWindow(GetDlgItem(p, IDC_ENV_FTP_ACCOUNT), !locked);
    EnableWindow(GetDlgItem(p, IDC_ENV_FTP_PHRASE), !locked);
    SetDlgItemTextA(p, IDC_ENV_FTP_IMPORT, AppLangConv(locked ? "設定解除" : "インポート"));
  }
  bool Command(HWND p, WORD id, WORD code) override {
    if (id != IDC_ENV_FTP_IMPORT || code != BN_CLICKED) return false;
    FtpConnectInfo &f = env().ftp;
    // The one button has two jobs: with a locked connection it releases it, otherwise it imports a
    // file. Refresh sets the caption to match.
    if (f.locked) {
      if (Notice(p, "現在のFTP接続設定を解除します。\nよろしいですか？", "FTP接続情報の解除",
                 MB_YESNO | MB_ICONQUESTION) != IDYES)
        return true;
      // Wiping the record clears the locked flag along with the data, so Refresh shows empty
      // fields that can be edited again.
      SecureZeroMemory(&f, sizeof f);
      Refresh(p);
      return true;
    }
    char filter[128];
    StrCopyN(filter, sizeof filter, AppLangConv("接続情報ﾌｧｲﾙ(*.dap)|*.dap|"));
    if (jFilesOpen(p, 0, path_, filter) < 1) return true;
    // Saved before the import because that writes straight into the working copy. The question
    // comes after reading, and answering No puts this copy back.
    kept_ = f;
    if (!FtpConnectInfoImport(path_, &f)) return true;
    if (Notice(p, "読み込んだFTP接続設定で上書きします。\nよろしいですか？", "FTP接続情報のインポート",
               MB_YESNO | MB_ICONQUESTION) != IDYES) {
      // The fields on screen were not refreshed after the import, so restoring the record is
      // enough here.
      f = kept_;
      return true;
    }
    // Set after the user agrees, and before Refresh, which decides from it whether to mask and
    // disable the fields.
    f.locked = 1;
    Refresh(p);
    return true;
  }
  void Commit(HWND p) override {
    FtpConnectInfo &f = env().ftp;
    // Must stay ahead of the reads: a locked page shows asterisks, and reading them back would
    // overwrite the real account and password.
    if (f.locked) return;
    StrCopyN(f.host, sizeof f.host, FieldString(p, IDC_ENV_FTP_HOST, sizeof f.host).c_str());
    StrCopyN(f.account, sizeof f.account, FieldString(p, IDC_ENV_FTP_ACCOUNT, sizeof f.account).c_str());
    PasswordText phrase(p, IDC_ENV_FTP_PHRASE);
    StrCopyN(f.phrase, sizeof f.phrase, phrase.get());
  }

  char path_[MAX_PATH] = "";
  // The connection as it was before an import, for going back when the user declines it.
  FtpConnectInfo kept_ = {};
};

// ---------------------------------------------------------------------
// The frame

void ShowTab(EnvState *s, int tab) {
  s->tab = tab;
  for (int i = 0; i < kPageSlots; ++i)
    if (s->pages[i]) Show(s->pages[i], i == tab);
}

// The frame: the tab control over the pages, OK and Cancel. Its state
// record hangs on it as ENV_CTRL while it is open.
class EnvFrame : public DialogBase {
 public:
  explicit EnvFrame(EnvState *s) : DialogBase(&gEnvPlace, 0), s_(s) {}

 private:
  BOOL OnInit(HWND frame) override {
    // Attached before the pages are created and taken off again at WM_DESTROY.
    WindowStateSet(frame, WindowSlot::Property(kStateProperty), s_);
    // With this value the setup has to be completed. OnCancel tests the same button, so the Esc
    // key and the close box are refused as well.
    if (s_->work.urgeNewSetup == 2) EnableWindow(GetDlgItem(frame, IDCANCEL), FALSE);
    CreatePages(frame);
    return TRUE;
  }

  void CreatePages(HWND frame) {
    HWND tabs = GetDlgItem(frame, IDC_ENV_TABS);
    const char *const names[] = {"取込", "プロファイル", "画像", "RIP", "ジョブ", "クラウド"};
    // The order must match names, since the index is also the tab number. ImportPage has to stay
    // in slot 0, because OnOk sends its validation request there.
    s_->pageObjects[0].reset(new ImportPage(s_));
    s_->pageObjects[1].reset(new ProfilePage(s_));
    s_->pageObjects[2].reset(new ImagePage(s_));
    s_->pageObjects[3].reset(new RipPage(s_));
    s_->pageObjects[4].reset(new JobPage(s_));
    s_->pageObjects[5].reset(new FtpPage(s_));
    for (int i = 0; i < 6; ++i) {
      TCITEMA item = {};
      item.mask = TCIF_TEXT;
      item.pszText = (char *)AppLangConv(names[i]);
      SendMessageA(tabs, TCM_INSERTITEMA, i, (LPARAM)&item);
      // The page's parent is the frame and not the tab control, so its position is given in the
      // frame's client coordinates.
      s_->pages[i] = s_->pageObjects[i]->Create(frame);
    }
    RECT area;
    GetWindowRect(tabs, &area);
    // Turns the screen rectangle into frame coordinates, treating it as two points. TCM_ADJUSTRECT
    // with FALSE then shrinks it to the display area below the tabs.
    MapWindowPoints(NULL, frame, (POINT *)&area, 2);
    SendMessageA(tabs, TCM_ADJUSTRECT, FALSE, (LPARAM)&area);
    for (HWND page : s_->pages)
      if (page)
        SetWindowPos(page, tabs, area.left, area.top, area.right - area.left, area.bottom - area.top,
                     SWP_NOREDRAW | SWP_NOACTIVATE);
    // TCM_SETCURSEL sends no TCN_SELCHANGE, so the first page has to be shown by hand.
    SendMessageA(tabs, TCM_SETCURSEL, 0, 0);
    ShowTab(s_, 0);
  }

  void OnOk(HWND frame) override {
    // If the import page refuses, the frame stays open and no page has committed yet.
    if (s_->pages[0] && !SendMessageA(s_->pages[0], WM_COMMAND, IDC_ENV_VALIDATE, 0)) return;
    // Hidden pages commit too, as their controls keep their contents. This must be finished before
    // the copy is handed over below.
    for (HWND page : s_->pages)
      if (page) SendMessageA(page, WM_COMMAND, IDOK, 0);
    // The context's own settings are written under its list lock: a worker
    // takes its values from them under the same lock.
    if (s_->context && s_->caller == &s_->context->env)
      AppEnvStore(s_->context, &s_->work);
    else
      *s_->caller = s_->work;
    Close(frame, 1);
  }

  // Cancel only while its button is enabled (not before the first setup).
  void OnCancel(HWND frame) override {
    if (IsWindowEnabled(GetDlgItem(frame, IDCANCEL))) Close(frame, 0);
  }

  bool OnNotify(HWND, const NMHDR *h) override {
    if (h->idFrom != IDC_ENV_TABS || h->code != TCN_SELCHANGE) return false;
    // TCN_SELCHANGE arrives after the switch, so TCM_GETCURSEL already gives the new tab.
    ShowTab(s_, (int)SendMessageA(h->hwndFrom, TCM_GETCURSEL, 0, 0));
    return true;
  }

  bool OnMessage(HWND frame, UINT message, WPARAM, LPARAM, INT_PTR *) override {
    // A window property must be removed before its window is gone. Returning false leaves the
    // message to the usual handling.
    if (message == WM_DESTROY) WindowStateTake(frame, WindowSlot::Property(kStateProperty));
    return false;
  }

  EnvState *s_;
};

DialogTemplate FrameTemplate() {
  DialogTemplate t(AppLangConv("環境設定"), 300, 200);
  t.Item(IDC_ENV_TABS, WC_TABCONTROLA, WS_TABSTOP | WS_CLIPSIBLINGS, 6, 6, 288, 170, "");
  ButtonPair(t, 294, 180, "OK", AppLangConv("キャンセル"));
  return t;
}

}  // namespace

extern "C" int EnvSetupDialog(HWND owner, AppContext *context, EnvSettings *settings) {
  if (!context || !settings) return 0;
  return NoThrowAt(__func__, 0, [&] {
    // The parentheses matter: they zero the record, so the page handles start out null. It is
    // declared before the frame and therefore outlives it.
    std::unique_ptr<EnvState> s(new EnvState());
    s->context = context;
    s->work = *settings;
    s->caller = settings;
    EnvFrame frame(s.get());
    const INT_PTR result = frame.RunModal(owner, FrameTemplate());
    // Clears the account and password from the working copy after OK and Cancel alike, before its
    // memory is released.
    SecureZeroMemory(&s->work.ftp, sizeof s->work.ftp);
    // Only 1, the value OnOk closes with, counts as accepted; any other result of the modal run
    // becomes 0.
    return result == 1 ? 1 : 0;
  });
}
