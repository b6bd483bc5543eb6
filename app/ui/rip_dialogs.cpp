// The RIP settings of a job and of the environment, and the RIP limits
// that both open: each works on a copy and gives it back on OK.
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "app_helpers.h"
#include "no_throw.h"
#include "settings_dialogs_internal.h"

// Runs modal Win32 dialogs over a RipParam: one for the pixel and size limits, and one settings
// form with a job and an environment variant. The exported functions check their pointers, build
// the dialog and its template, and return 1 when RunModal ends with 1, otherwise 0. OnInit moves
// the struct into the controls and OnOk moves the controls back. The settings form passes its
// private copy to the limits dialog, so limits accepted there reach the caller only when the outer
// form is accepted too. The language check for template names stands apart from this flow.
bool EnglishTemplate(const char *name) {
  // The first test compares pointers, not text: a lookup that hands back its own argument counts
  // as no translation. The second compares text, so for the name "X" the lookup must give "X_ENG".
  return AppLangConv(name) != name && (std::string(name) + "_ENG") == AppLangConv(name);
}

namespace {

// The position in these arrays is the number kept in quality and csGuess, so reordering entries
// would change what existing values mean. OnInit passes the length 3 by hand and must follow any
// added entry.
const char *const kQualities[] = {"ドラフト", "標準", "高品位"};
const char *const kGuesses[] = {"自動判定しない", "データから推測する", "ファイル名から判定する"};

// Texts go in by array order, so the combo index equals the array index. A value outside
// 0..count-1 selects nothing: with a count of 3, 2 picks the last entry, while 3 becomes -1.
void FillCombo(HWND dialog, int id, const char *const *texts, int count, int32_t selected) {
  HWND combo = GetDlgItem(dialog, id);
  for (int i = 0; i < count; ++i) ComboAdd(combo, AppLangConv(texts[i]));
  ComboSelect(combo, selected >= 0 && selected < count ? selected : -1);
}

// ---------------------------------------------------------------------
// Limits: pixels 10..1000000 in x and y, data size 1..100000 MB.

const int32_t kPixelLow = 10, kPixelHigh = 1000000, kSizeLow = 1, kSizeHigh = 100000;
DialogPlace gLimitPlace;  // user-interface thread only

// Has no copy of its own: OnOk writes straight into the caller's struct, which must stay alive for
// the whole modal run.
class LimitDialog : public DialogBase {
 public:
  explicit LimitDialog(RipParam *rip) : DialogBase(&gLimitPlace, 0), rip_(rip) {}

  static DialogTemplate Template() {
    DialogTemplate t(AppLangConv("RIP制限値の設定"), 230, 104);
    t.Item(kNoId, DIALOG_STATIC, kLabel, 10, 12, 70, 10, AppLangConv("最大ピクセル数："));
    t.Item(kNoId, DIALOG_STATIC, kLabel, 82, 12, 8, 10, "x");
    // ES_NUMBER stops typed non-digits, but pasted text can still hold them, so the style does not
    // replace the ranges applied when the field is read.
    t.Item(IDC_LIMIT_PX, DIALOG_EDIT, kEdit | ES_NUMBER, 92, 10, 44, 13, "");
    t.Item(kNoId, DIALOG_STATIC, kLabel, 140, 12, 8, 10, "y");
    t.Item(IDC_LIMIT_PY, DIALOG_EDIT, kEdit | ES_NUMBER, 150, 10, 44, 13, "");
    t.Item(kNoId, DIALOG_STATIC, kLabel, 198, 12, 20, 10, "pix");
    t.Item(IDC_LIMIT_PFLG, DIALOG_BUTTON, kCheck, 82, 27, 140, 10, AppLangConv("ピクセル数で制限する"));
    t.Item(kNoId, DIALOG_STATIC, kLabel, 10, 46, 70, 10, AppLangConv("最大データサイズ："));
    t.Item(IDC_LIMIT_FSIZE, DIALOG_EDIT, kEdit | ES_NUMBER, 92, 44, 60, 13, "");
    t.Item(kNoId, DIALOG_STATIC, kLabel, 156, 46, 20, 10, "MB");
    t.Item(IDC_LIMIT_FSFLG, DIALOG_BUTTON, kCheck, 82, 61, 140, 10, AppLangConv("データサイズで制限する"));
    ButtonPair(t, 220, 82, "OK", AppLangConv("キャンセル"));
    return t;
  }

 private:
  BOOL OnInit(HWND d) override {
    FieldSetInt(d, IDC_LIMIT_PX, rip_->limitPx);
    FieldSetInt(d, IDC_LIMIT_PY, rip_->limitPy);
    FieldSetInt(d, IDC_LIMIT_FSIZE, rip_->limitFileSize);
    CheckSet(d, IDC_LIMIT_PFLG, rip_->limitPixelFlag);
    CheckSet(d, IDC_LIMIT_FSFLG, rip_->limitFileFlag);
    return TRUE;
  }
  bool OnCommand(HWND d, WORD id, WORD code) override {
    if (code != EN_KILLFOCUS) return false;
    // The result is dropped, because nothing is stored before OK; the call matters here only for
    // what it does to the field being left.
    if (id == IDC_LIMIT_PX || id == IDC_LIMIT_PY) FieldUnsigned(d, id, kPixelLow, kPixelHigh);
    if (id == IDC_LIMIT_FSIZE) FieldUnsigned(d, id, kSizeLow, kSizeHigh);
    return true;
  }
  void OnOk(HWND d) override {
    // Read again with the same ranges, since Enter can trigger OK while an edit field still has
    // the focus, before any EN_KILLFOCUS has come.
    rip_->limitPx = FieldUnsigned(d, IDC_LIMIT_PX, kPixelLow, kPixelHigh);
    rip_->limitPy = FieldUnsigned(d, IDC_LIMIT_PY, kPixelLow, kPixelHigh);
    rip_->limitFileSize = FieldUnsigned(d, IDC_LIMIT_FSIZE, kSizeLow, kSizeHigh);
    rip_->limitPixelFlag = CheckGet(d, IDC_LIMIT_PFLG) ? 1 : 0;
    rip_->limitFileFlag = CheckGet(d, IDC_LIMIT_FSFLG) ? 1 : 0;
    Close(d, 1);
  }
  RipParam *rip_;
};

// ---------------------------------------------------------------------
// The job's and the environment's RIP settings: one dialog, two forms.

DialogPlace gJobRipPlace, gEnvRipPlace;  // user-interface thread only

// Edits collect in copy_, and *rip_ is assigned once, at the end of OnOk. Fields that belong to
// the other form travel through the copy unchanged, for example csGuess when a job is edited.
class RipDialog : public DialogBase {
 public:
  RipDialog(RipParam *rip, bool environment)
      : DialogBase(environment ? &gEnvRipPlace : &gJobRipPlace, 0), copy_(*rip), rip_(rip), env_(environment) {}

  DialogTemplate Template() const {
    DialogTemplate t(AppLangConv("RIP設定"), 250, env_ ? 150 : 136);
    t.Item(kNoId, DIALOG_STATIC, kLabel, 10, 12, 90, 10, AppLangConv("ラスタライズ解像度："));
    t.Item(IDC_RIP_QUALITY, DIALOG_COMBOBOX, kDropList, 104, 10, 90, 80, "");
    t.Item(IDC_RIP_LIMIT_AUTO, DIALOG_BUTTON, kCheck, 10, 30, 170, 10, AppLangConv("解像度を制限値で自動制御する"));
    t.Item(IDC_RIP_LIMITS, DIALOG_BUTTON, kButton, 184, 28, 56, 14, AppLangConv("制限値"));
    // y is the running row position. The environment form goes 50, 70, 88 and puts its buttons at
    // 114; the job form skips the guess row, goes 50, 68 and puts them at 94.
    short y = 50;
    if (env_) {
      t.Item(kNoId, DIALOG_STATIC, kLabel, 10, (short)(y + 2), 90, 10, AppLangConv("カラースペース自動判定："));
      t.Item(IDC_RIP_GUESS, DIALOG_COMBOBOX, kDropList, 104, y, 136, 80, "");
      y = (short)(y + 20);
    }
    t.Item(kNoId, DIALOG_STATIC, kLabel, 10, y, 100, 10,
           AppLangConv(env_ ? "デフォルトカラースペース：" : "カラースペース："));
    t.Item(IDC_RIP_RGB, DIALOG_BUTTON, kRadioFirst, 114, y, 50, 10, "RGB");
    t.Item(IDC_RIP_CMYK, DIALOG_BUTTON, kRadio, 170, y, 50, 10, "CMYK");
    y = (short)(y + 18);
    if (!env_) {
      // WS_GROUP ends the radio group begun by RGB. These two boxes share their y with the
      // anti-alias box below, which works because OnInit hides them both.
      t.Item(IDC_RIP_COLORMODE, DIALOG_BUTTON, kCheck | WS_GROUP, 10, y, 160, 10,
             AppLangConv("データのカラーモードを優先する"));
      t.Item(IDC_RIP_CIECOLOR, DIALOG_BUTTON, kCheck, 10, y, 160, 10, AppLangConv("CIEカラー補正"));
    }
    t.Item(IDC_RIP_ANTIALIAS, DIALOG_BUTTON, kCheck | WS_GROUP, 10, y, 160, 10, AppLangConv("アンチエイリアス処理"));
    ButtonPair(t, 240, (short)(y + 26), "OK", AppLangConv("キャンセル"));
    return t;
  }

 private:
  BOOL OnInit(HWND d) override {
    FillCombo(d, IDC_RIP_QUALITY, kQualities, 3, copy_.quality);
    CheckSet(d, IDC_RIP_LIMIT_AUTO, copy_.limitFlag);
    // Any other colorSpace leaves both radio buttons clear, and OnOk then keeps the old value
    // unless the user picks one.
    if (copy_.colorSpace == 0) CheckSet(d, IDC_RIP_RGB, 1);
    if (copy_.colorSpace == 1) CheckSet(d, IDC_RIP_CMYK, 1);
    CheckSet(d, IDC_RIP_ANTIALIAS, copy_.antiAlias);
    if (env_) {
      FillCombo(d, IDC_RIP_GUESS, kGuesses, 3, copy_.csGuess);
    } else {
      // Kept, not shown: the loaders take them as they are.
      CheckSet(d, IDC_RIP_COLORMODE, copy_.colorMode);
      CheckSet(d, IDC_RIP_CIECOLOR, copy_.cieColor);
      // A hidden check box keeps its state, so OnOk can read both values back although the user
      // cannot change them.
      ShowWindow(GetDlgItem(d, IDC_RIP_COLORMODE), SW_HIDE);
      ShowWindow(GetDlgItem(d, IDC_RIP_CIECOLOR), SW_HIDE);
    }
    return TRUE;
  }
  bool OnCommand(HWND d, WORD id, WORD code) override {
    if (id != IDC_RIP_LIMITS || code != BN_CLICKED) return false;
    // The result needs no test: on Cancel the limits dialog leaves copy_ as it was.
    RipLimitDialog(d, &copy_);
    return true;
  }
  void OnOk(HWND d) override {
    const LRESULT quality = SendDlgItemMessageA(d, IDC_RIP_QUALITY, CB_GETCURSEL, 0, 0);
    // The job form has no guess combo, so a fixed 0 lets it pass the test below.
    const LRESULT guess = env_ ? SendDlgItemMessageA(d, IDC_RIP_GUESS, CB_GETCURSEL, 0, 0) : 0;
    // CB_GETCURSEL gives -1 when nothing is selected, as after an out-of-range value in FillCombo.
    // The dialog then stays open and nothing is written until an entry is picked.
    if (quality < 0 || guess < 0) return;
    copy_.quality = (int32_t)quality;
    copy_.limitFlag = CheckGet(d, IDC_RIP_LIMIT_AUTO) ? 1 : 0;
    if (CheckGet(d, IDC_RIP_RGB)) copy_.colorSpace = 0;
    if (CheckGet(d, IDC_RIP_CMYK)) copy_.colorSpace = 1;
    copy_.antiAlias = CheckGet(d, IDC_RIP_ANTIALIAS) ? 1 : 0;
    if (env_) {
      copy_.csGuess = (int32_t)guess;
    } else {
      copy_.colorMode = CheckGet(d, IDC_RIP_COLORMODE) ? 1 : 0;
      copy_.cieColor = CheckGet(d, IDC_RIP_CIECOLOR) ? 1 : 0;
    }
    *rip_ = copy_;
    Close(d, 1);
  }

  RipParam copy_;
  RipParam *rip_;
  bool env_;
};

int RunRip(HWND owner, RipParam *rip, bool environment) {
  if (!owner || !rip) return 0;
  return NoThrowAt(__func__, 0, [&] {
    // Template is called on the object, not the class, because the layout depends on env_.
    RipDialog d(rip, environment);
    return d.RunModal(owner, d.Template()) == 1 ? 1 : 0;
  });
}

}  // namespace

extern "C" int RipLimitDialog(HWND owner, RipParam *rip) {
  if (!owner || !rip) return 0;
  return NoThrowAt(__func__, 0, [&] {
    LimitDialog d(rip);
    return d.RunModal(owner, LimitDialog::Template()) == 1 ? 1 : 0;
  });
}

extern "C" int RipSetupDialog(HWND owner, RipParam *rip) { return RunRip(owner, rip, false); }
extern "C" int EnvRipParamDialog(HWND owner, RipParam *rip) { return RunRip(owner, rip, true); }
