// The profile editor PROFILEDLG: name, comment and two pages of a CMYK
// correction profile, the tone curves (PROFILETONEDLG) and the colour
// correction of grid nodes (PROFILECUBEDLG), with new, save and save as.
// A save that fails is reported and changes neither the path nor the
// caption; OK then keeps the editor open. Texts are Japanese as they stand.
#include "colour_dialogs_internal.h"
#include "profile_cube_internal.h"
#include "tone_editor_internal.h"

#include <commctrl.h>
#include <stdio.h>

#include <string>

namespace {

const char kFilter[] = "ICCﾌﾟﾛﾌｧｲﾙ (*.ICC)|*.icc|";
DialogPlace gProfilePlace;  // where the editor was last, for the process

// The editor's state for its run; the first opening keeps where the
// template put it, later ones open where it was closed.
struct ProfileEditor : DialogBase {
  ProfileEditor() : DialogBase(&gProfilePlace, 0, kDialogAsTemplate) {}
  // Owned by jPFCmykProfileDlg. Both pages edit this same object directly.
  CmykProfile *profile = NULL;
  char folder[MAX_PATH] = "";
  // Whether path names a file to save to. While false, Save asks for a name first.
  bool hasFile = false;
  HWND pages[2] = {NULL, NULL};

  void DestroyPages() {
    // Taking each entry by reference lets it be cleared, so the second call, on WM_DESTROY after
    // CloseEditor, finds nothing left to destroy.
    for (HWND &page : pages) {
      if (page) DestroyWindow(page);
      page = NULL;
    }
  }
  void CloseEditor(HWND dialog, int result) {
    DestroyPages();
    Close(dialog, result);
  }

 protected:
  BOOL OnInit(HWND dialog) override;
  void OnOk(HWND dialog) override;
  // The edits live only in the profile in memory, so cancelling drops them; files already saved
  // during the session stay.
  void OnCancel(HWND dialog) override { CloseEditor(dialog, 0); }
  bool OnCommand(HWND dialog, WORD id, WORD code) override;
  bool OnNotify(HWND dialog, const NMHDR *head) override;
  bool OnMessage(HWND, UINT message, WPARAM, LPARAM, INT_PTR *) override {
    if (message == WM_DESTROY) DestroyPages();
    return false;
  }
};

void ShowCaption(HWND dialog, const ProfileEditor &e) {
  char caption[MAX_PATH + 64];
  snprintf(caption, sizeof caption, "ﾌﾟﾛﾌｧｲﾙ編集 - [%s]", e.profile->path);
  SetWindowTextA(dialog, caption);
}

void ShowTexts(HWND dialog, const ProfileEditor &e) {
  SetDlgItemTextA(dialog, IDC_PF_NAME, e.profile->name);
  SetDlgItemTextA(dialog, IDC_PF_COMMENT, e.profile->description);
}

// Both pages are hidden first, so no more than one is visible. With no tab selected, both stay
// hidden.
void ShowPage(HWND dialog, const ProfileEditor &e) {
  int index = TabCtrl_GetCurSel(GetDlgItem(dialog, IDC_PF_TABS));
  for (int i = 0; i < 2; ++i) ShowWindow(e.pages[i], SW_HIDE);
  if (index >= 0 && index < 2) ShowWindow(e.pages[index], SW_SHOW);
}

// Writes the profile to `path` with ".icc" made sure of; true when written.
bool WriteTo(HWND dialog, ProfileEditor &e, const char *path) {
  char target[MAX_PATH];
  TintraCopyText(target, sizeof target, path);
  // A name that cannot take the extension is passed on as an empty one.
  if (!WithExtension(target, ".icc")) target[0] = '\0';
  if (!CheckedSave(dialog, e.profile->path, sizeof e.profile->path, target, "ﾌﾟﾛﾌｧｲﾙ", false,
                   [&](const char *file) { return jPFCmykSaveProfile(e.profile, file); }))
    return false;
  // Set only after a successful write, so a failed first save still leaves Save asking for a name.
  e.hasFile = true;
  ShowCaption(dialog, e);
  return true;
}

// Cancelling is kept apart from failing because OnOk treats the two differently.
enum class Saved { kWritten, kCancelled, kFailed };

Saved SaveAs(HWND dialog, ProfileEditor &e) {
  char path[MAX_PATH];
  if (!AskSaveName(dialog, e.folder, kFilter, path)) return Saved::kCancelled;
  return WriteTo(dialog, e, path) ? Saved::kWritten : Saved::kFailed;
}

Saved Save(HWND dialog, ProfileEditor &e) {
  if (!e.hasFile) return SaveAs(dialog, e);
  // Copied out, because e.profile->path is also the buffer that WriteTo hands to CheckedSave.
  std::string path = e.profile->path;
  return WriteTo(dialog, e, path.c_str()) ? Saved::kWritten : Saved::kFailed;
}

void Open(HWND dialog, ProfileEditor &e) {
  RememberFolder(e.profile->path, e.folder);
  e.hasFile = e.profile->path[0] != 0;
  HWND tabs = GetDlgItem(dialog, IDC_PF_TABS);
  const char *names[2] = {"ﾄｰﾝｶｰﾌﾞ", "ｶﾗｰｺﾚｸｼｮﾝ"};
  for (int i = 0; i < 2; ++i) {
    TCITEMA item = {};
    item.mask = TCIF_TEXT;
    item.pszText = (char *)names[i];
    SendMessageA(tabs, TCM_INSERTITEMA, (WPARAM)i, (LPARAM)&item);
  }
  // The order must match the tab names above, since ShowPage uses the tab index as the page index.
  e.pages[0] = CreateProfileTonePage(dialog, e.profile);
  e.pages[1] = CreateProfileCubePage(dialog, e.profile);
  RECT r;
  GetWindowRect(tabs, &r);
  // The pages are children of the dialog and not of the tab control, so the rectangle is needed in
  // the dialog's coordinates.
  MapWindowPoints(NULL, dialog, (POINT *)&r, 2);
  for (HWND page : e.pages)
    if (page) SetWindowPos(page, HWND_TOP, r.left + 5, r.top + 25, r.right - r.left - 10, r.bottom - r.top - 30, 0);
  TabCtrl_SetCurSel(tabs, 0);
  // Selecting a tab from code sends no TCN_SELCHANGE, so the page has to be shown explicitly.
  ShowPage(dialog, e);
  ShowCaption(dialog, e);
  ShowTexts(dialog, e);
}

void Command(HWND dialog, ProfileEditor &e, int id, int code) {
  if (code == EN_KILLFOCUS) {
    if (id == IDC_PF_NAME) FieldText(dialog, id, e.profile->name, sizeof e.profile->name);
    if (id == IDC_PF_COMMENT) FieldText(dialog, id, e.profile->description, sizeof e.profile->description);
    return;
  }
  if (code != BN_CLICKED) return;
  switch (id) {
    case IDC_PF_SAVE:
      Save(dialog, e);
      break;
    case IDC_PF_SAVEAS:
      SaveAs(dialog, e);
      break;
    case IDC_PF_NEW:
      if (AskInitialise(dialog, "ﾌﾟﾛﾌｧｲﾙ", false)) {
        jPFCmykInitProfile(e.profile);
        // The new profile belongs to no file yet, so the next save asks for a name.
        e.hasFile = false;
        // Each page is reset as if its own reset button had been clicked. SendMessage returns only
        // when that is done. A page that could not be created is skipped.
        if (e.pages[0]) SendMessageA(e.pages[0], WM_COMMAND, MAKEWPARAM(IDC_TONE_RESET, BN_CLICKED), 0);
        if (e.pages[1]) SendMessageA(e.pages[1], WM_COMMAND, MAKEWPARAM(IDC_CUBE_RESET, BN_CLICKED), 0);
        ShowCaption(dialog, e);
        ShowTexts(dialog, e);
      }
      break;
  }
}

BOOL ProfileEditor::OnInit(HWND dialog) {
  Open(dialog, *this);
  return TRUE;
}

// A write that failed keeps the editor open with its profile.
void ProfileEditor::OnOk(HWND dialog) {
  // Only a failed write keeps the editor open. After a cancelled Save As it closes with 1 as well.
  if (Save(dialog, *this) != Saved::kFailed) CloseEditor(dialog, 1);
}

bool ProfileEditor::OnCommand(HWND dialog, WORD id, WORD code) {
  Command(dialog, *this, id, code);
  return true;
}

bool ProfileEditor::OnNotify(HWND dialog, const NMHDR *head) {
  // This notification comes after the selection has changed, so ShowPage already reads the new
  // tab.
  if (head && head->idFrom == IDC_PF_TABS && head->code == (UINT)TCN_SELCHANGE) ShowPage(dialog, *this);
  return true;
}

}  // namespace

extern "C" int jPFCmykProfileDlg(HWND parent, char *path) {
  if (!path) return 0;
  return NoThrow(0, [&] {
    // Declared before the editor and therefore destroyed after it. It also frees the profile on
    // the early return below.
    ScopedBlock<CmykProfile, jPFCmykReleaseCmykLut> profile(jPFCmykCreateProfile());
    if (!profile) return 0;
    size_t n = strnlen(path, MAX_PATH);
    // An empty path, one ending in a backslash, or one without a terminator within MAX_PATH is not
    // loaded, and the editor starts with the newly created profile.
    if (n > 0 && n < MAX_PATH && path[n - 1] != '\\' && !jPFCmykLoadProfile(profile.get(), path)) {
      MessageBoxA(parent, "ﾌﾟﾛﾌｧｲﾙが見つかりません。", "ﾌﾟﾛﾌｧｲﾙｴﾗｰ", MB_OK | MB_ICONWARNING);
      return 0;
    }
    TintraCopyText(profile.get()->path, sizeof profile.get()->path, path);
    ProfileEditor e;
    e.profile = profile.get();
    INT_PTR result = e.RunModal(gTintraInstance, "PROFILEDLG", parent);
    // Written back whatever the result, so a name chosen with Save As reaches the caller even
    // after Cancel. The caller's buffer must hold MAX_PATH characters.
    TintraCopyText(path, MAX_PATH, profile.get()->path);
    return result == 1 ? 1 : 0;
  });
}
