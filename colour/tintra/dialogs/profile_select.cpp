// The profile list of a folder and the profile selection dialog
// PFSELECTDLG: an RGB profile, a CMYK profile and a rendering intent chosen
// from the profiles of the library's profile folder.
#include "colour_dialogs_internal.h"

#include <stdio.h>

namespace {

// Both file patterns share this capacity: 120 *.icc files leave 380 slots for *.icm.
const int kListSlots = 500;
const char kNone[] = "未設定";
const char *const kIntents[4] = {"知覚的", "相対的色彩", "彩度", "絶対的色彩"};

// State of the one selection dialog: the record being edited and the two
// lists of full paths (500 slots of 260 characters each).
struct SelectState {
  ProfileSelection *record = NULL;
  char *lists[2] = {NULL, NULL};  // RGB, CMYK
};
// The record points at a local copy in jColorProfileSelectDlg, so it is valid only while that
// dialog runs.
SelectState gSelect;

// Clears each pointer after freeing it, so the several closing paths may all call it, in any
// order.
void FreeLists() {
  for (char *&list : gSelect.lists) {
    if (list) jMemFree(list);
    list = NULL;
  }
}

// Fills one combo box: "未設定", then the profiles of the folder of the
// colour space (*.icc, then *.icm); selects the record's path or clears it.
void FillList(HWND dialog, int id, int which, const char *space, char *recordPath) {
  HWND combo = GetDlgItem(dialog, id);
  SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)TintraText(kNone));
  int selected = 0, count = 0;
  // The list outlives this call because TakeChoice turns a combo index back into a full path with
  // it. Without memory the combo keeps its first entry alone and the record's path is cleared.
  char *list = gSelect.lists[which] = (char *)jMemAlloc(kListSlots * FILES_SLOT);
  if (list) {
    for (const char *pattern : {"%s\\*.icc", "%s\\*.icm"}) {
      if (count >= kListSlots) break;
      // The first free slot carries the search pattern in and receives the first match. After 3
      // *.icc files the *.icm pattern goes into slot 3; if nothing matches, the text stays there
      // but lies beyond count.
      char *slot = list + (size_t)count * FILES_SLOT;
      snprintf(slot, FILES_SLOT, pattern, gTintraProfileFolder);
      count += jColorLoadIccFileList(slot, kListSlots - count, space);
    }
    for (int i = 0; i < count; ++i) {
      const char *path = list + (size_t)i * FILES_SLOT;
      char name[MAX_PATH] = "";
      jFilesSplitPath(path, NULL, name);
      SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)name);
      // Entry 0 is "未設定", so slot i is combo entry i + 1. The combo must keep the order of
      // insertion for this to hold.
      if (!selected && recordPath[0] && lstrcmpiA(path, recordPath) == 0) selected = i + 1;
    }
  }
  // A recorded profile that is not in the list is dropped, so the record agrees with what the
  // combo shows.
  if (!selected) recordPath[0] = '\0';
  SendMessageA(combo, CB_SETCURSEL, (WPARAM)selected, 0);
}

void TakeChoice(HWND dialog, int id, int which, char *recordPath) {
  int index = ComboSelected(GetDlgItem(dialog, id));
  // Entry 3 takes slot 2; entry 0 or no selection empties the path.
  if (index > 0 && gSelect.lists[which])
    TintraCopyText(recordPath, MAX_PATH, gSelect.lists[which] + (size_t)(index - 1) * FILES_SLOT);
  else
    recordPath[0] = '\0';
}

class SelectDialog : public DialogBase {
 public:
  SelectDialog() : DialogBase(nullptr, 0, kDialogAsTemplate) {}

 protected:
  BOOL OnInit(HWND dialog) override {
    ProfileSelection *record = gSelect.record;
    // FillList overwrites the list pointers, so older lists have to go first.
    FreeLists();
    FillList(dialog, IDC_PFS_RGB, 0, "RGB ", record->rgbPath);
    FillList(dialog, IDC_PFS_CMYK, 1, "CMYK", record->cmykPath);
    if (record->intent < 0 || record->intent > 3) record->intent = 0;
    const char *intents[4];
    for (int i = 0; i < 4; ++i) intents[i] = TintraText(kIntents[i]);
    ComboFill(GetDlgItem(dialog, IDC_PFS_INTENT), intents, 4, record->intent);
    return TRUE;
  }
  void OnOk(HWND dialog) override {
    FreeLists();
    Close(dialog, 1);
  }
  void OnCancel(HWND dialog) override {
    FreeLists();
    Close(dialog, 0);
  }
  bool OnCommand(HWND dialog, WORD id, WORD code) override {
    ProfileSelection *record = gSelect.record;
    if (code != CBN_SELCHANGE || !record) return false;
    if (id == IDC_PFS_RGB) TakeChoice(dialog, id, 0, record->rgbPath);
    if (id == IDC_PFS_CMYK) TakeChoice(dialog, id, 1, record->cmykPath);
    if (id == IDC_PFS_INTENT) {
      int index = ComboSelected(GetDlgItem(dialog, id));
      record->intent = index >= 0 && index <= 3 ? index : 0;
    }
    return true;
  }
  bool OnMessage(HWND, UINT message, WPARAM, LPARAM, INT_PTR *) override {
    // Covers a window destroyed without OK or Cancel.
    if (message == WM_DESTROY) FreeLists();
    return false;
  }
};

}  // namespace

// The pattern buffer is also the result: it must hold count slots of FILES_SLOT characters.
// Returns the number of slots filled, 0 on bad arguments or no match.
extern "C" int jColorLoadIccFileList(char *pattern, int count, const char *space) {
  if (!pattern || count <= 0) return 0;
  return NoThrow(0, [&] {
    char copy[MAX_PATH], folder[MAX_PATH] = "";
    if (!TintraCopyText(copy, sizeof copy, pattern)) return 0;
    jFilesSplitPath(copy, folder, NULL);
    WIN32_FIND_DATAA found;
    ScopedFind search(FindFirstFileA(copy, &found));
    if (!search) return 0;
    // The search yields bare file names, so the folder is put back in front.
    bool separator = folder[0] && !TintraEndsWithBackslash(folder);
    int stored = 0;
    do {
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      // Room for 259 + 1 + 259 characters and the terminator, so a long path is measured in full
      // and skipped rather than cut short.
      char path[MAX_PATH * 2];
      snprintf(path, sizeof path, "%s%s%s", folder, separator ? "\\" : "", found.cFileName);
      if (strlen(path) >= FILES_SLOT) continue;
      // A NULL space accepts every file. Otherwise space needs four characters, hence "RGB " with
      // its blank. A file whose header cannot be loaded stays in the list.
      if (space) {
        IccProfile *header = jIccLoadHeader(path);
        bool fits = !header || header->header.colorSpace == TINTRA_SIG(space[0], space[1], space[2], space[3]);
        if (header) jIccRelease(header);
        if (!fits) continue;
      }
      strcpy(pattern + (size_t)stored * FILES_SLOT, path);
      ++stored;
    } while (stored < count && FindNextFileA(search.get(), &found));
    return stored;
  });
}

// Returns 1 on OK, 0 on Cancel or a NULL selection, -1 on failure. The dialog edits a copy, so the
// caller's record changes on OK alone.
extern "C" int jColorProfileSelectDlg(HWND parent, ProfileSelection *selection) {
  if (!selection) return 0;
  return NoThrow(-1, [&] {
    ProfileSelection copy = *selection;
    copy.rgbPath[MAX_PATH - 1] = copy.cmykPath[MAX_PATH - 1] = '\0';
    gSelect.record = &copy;
    SelectDialog dialog;
    INT_PTR result = dialog.RunModal(gTintraInstance, TintraText("PFSELECTDLG"), parent);
    // Cleared before the copy goes out of scope; OnCommand ignores messages while it is NULL.
    gSelect.record = NULL;
    FreeLists();
    if (result == 1) *selection = copy;
    return result == 1 ? 1 : result == 0 ? 0 : -1;
  });
}
