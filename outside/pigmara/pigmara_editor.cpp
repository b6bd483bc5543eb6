// The map editor: a child window listing a map's entries (preview swatch,
// name, input, outputs) with fields to add, change and delete an entry and
// buttons to load and save the map as a file. It edits the map in place.
#include <windows.h>
#include <commdlg.h>
#include <stdio.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "dialog_base.h"
#include "dialog_fields.h"
#include "window_layer.h"
#include "no_throw.h"
#include "pigmara_internal.h"

namespace {

enum { kList = 100, kName = 101, kInput = 102, kOutput = 103, kAdd = 104, kChange = 105, kDelete = 106,
       kLoad = 107, kSave = 108, kNameLabel = 110, kInputLabel = 111, kOutputLabel = 112 };

const char kEditorProp[] = "PIGMARA_EDITOR";

struct Editor {
  HPIGMARA map;
  PigmaraPreviewFunc preview;
  std::string filter;  // NUL-separated pairs for the file dialogs
};

Editor *EditorOf(HWND w) { return WindowState<Editor>(w, kEditorProp); }

std::string Numbers(const int32_t *values, int32_t count) {
  std::string text;
  for (int32_t i = 0; i < count; ++i) {
    if (i) text += ',';
    text += std::to_string(values[i]);
  }
  return text;
}

std::string InputText(const PigmaraMap &map, const PigmaraEntry &e) {
  int32_t v[4];
  for (int i = 0; i < 4; ++i) v[i] = e.input[i];
  return Numbers(v, map.components);
}

std::string Row(const PigmaraMap &map, const PigmaraEntry &e) {
  return e.name + "  [" + InputText(map, e) + "] → [" + Numbers(e.value, map.outputs) + "]";
}

void Refill(HWND w, int selected) {
  Editor *ed = EditorOf(w);
  HWND list = GetDlgItem(w, kList);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  for (const PigmaraEntry &e : ed->map->entries) SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)Row(*ed->map, e).c_str());
  if (selected >= (int)ed->map->entries.size()) selected = (int)ed->map->entries.size() - 1;
  SendMessageA(list, LB_SETCURSEL, (WPARAM)selected, 0);
}

void ShowSelected(HWND w) {
  Editor *ed = EditorOf(w);
  int i = (int)SendDlgItemMessageA(w, kList, LB_GETCURSEL, 0, 0);
  if (i < 0 || i >= (int)ed->map->entries.size()) return;
  const PigmaraEntry &e = ed->map->entries[(size_t)i];
  FieldSetText(w, kName, e.name.c_str());
  FieldSetText(w, kInput, InputText(*ed->map, e).c_str());
  FieldSetText(w, kOutput, Numbers(e.value, ed->map->outputs).c_str());
}

// The fields as an entry; false (with a message) for a bad field.
bool FieldsEntry(HWND w, PigmaraEntry *e) {
  Editor *ed = EditorOf(w);
  char name[PIGMARA_NAME_SIZE] = "", input[128] = "", output[128] = "";
  FieldText(w, kName, name, sizeof name);
  FieldText(w, kInput, input, sizeof input);
  FieldText(w, kOutput, output, sizeof output);
  int32_t in[4] = {0, 0, 0, 0}, out[4] = {0, 0, 0, 0};
  char message[256];
  if (!name[0]) {
    snprintf(message, sizeof message, "名前を入力してください。");
  } else if (!PigmaraParseNumbers(input, ed->map->components, 255, in)) {
    snprintf(message, sizeof message, "入力色は 0～255 の値を %d 個、コンマで区切って入力してください。",
             (int)ed->map->components);
  } else if (!PigmaraParseNumbers(output, ed->map->outputs, ed->map->scale, out)) {
    snprintf(message, sizeof message, "出力値は 0～%d の値を %d 個、コンマで区切って入力してください。",
             (int)ed->map->scale, (int)ed->map->outputs);
  } else {
    e->name = name;
    for (int i = 0; i < 4; ++i) e->input[i] = (uint8_t)in[i], e->value[i] = out[i];
    return true;
  }
  MessageBoxA(GetAncestor(w, GA_ROOT), message, "色置換・特色", MB_OK | MB_ICONWARNING);
  return false;
}

void Change(HWND w, int command) {
  Editor *ed = EditorOf(w);
  std::vector<PigmaraEntry> entries = ed->map->entries;
  int selected = (int)SendDlgItemMessageA(w, kList, LB_GETCURSEL, 0, 0);
  if (command != kAdd && (selected < 0 || selected >= (int)entries.size())) return;
  if (command == kDelete) {
    entries.erase(entries.begin() + selected);
  } else {
    PigmaraEntry e;
    if (!FieldsEntry(w, &e)) return;
    if (command == kAdd) {
      entries.push_back(e);
      selected = (int)entries.size() - 1;
    } else {
      entries[(size_t)selected] = e;
    }
  }
  ed->map->Replace(&entries);
  Refill(w, selected);
  ShowSelected(w);
}

// "text|pattern|" pairs as the file dialogs want them.
std::string DialogFilter(const char *filter) {
  std::string f = filter && *filter ? filter : "*.*|*.*|";
  for (char &c : f)
    if (c == '|') c = '\0';
  f.push_back('\0');
  return f;
}

void LoadOrSave(HWND w, bool save) {
  Editor *ed = EditorOf(w);
  char path[MAX_PATH] = "";
  OPENFILENAMEA ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = GetAncestor(w, GA_ROOT);
  ofn.lpstrFilter = ed->filter.c_str();
  ofn.lpstrFile = path;
  ofn.nMaxFile = sizeof path;
  ofn.lpstrDefExt = "spd";
  ofn.Flags = save ? OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST : OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
  if (!(save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn))) return;
  bool ok;
  if (save) {
    std::string text = PigmaraFormat(*ed->map);
    HANDLE f = CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    DWORD written = 0;
    ok = f != INVALID_HANDLE_VALUE && WriteFile(f, text.data(), (DWORD)text.size(), &written, NULL) &&
         written == text.size();
    if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
  } else {
    std::string text;
    HANDLE f = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    ok = f != INVALID_HANDLE_VALUE;
    if (ok) {
      DWORD size = GetFileSize(f, NULL), got = 0;
      ok = size != INVALID_FILE_SIZE && size < (16u << 20);
      if (ok) {
        text.resize(size);
        ok = ReadFile(f, &text[0], size, &got, NULL) && got == size;
      }
      CloseHandle(f);
    }
    ok = ok && jPigmaraReadBuffer(ed->map, text.c_str(), (int32_t)text.size(), 0);
    if (ok) Refill(w, 0), ShowSelected(w);
  }
  if (!ok)
    MessageBoxA(GetAncestor(w, GA_ROOT), save ? "ファイルを保存できませんでした。" : "ファイルを読み込めませんでした。",
                "色置換・特色", MB_OK | MB_ICONERROR);
}

void DrawRow(HWND w, const DRAWITEMSTRUCT *d) {
  Editor *ed = EditorOf(w);
  const bool selected = (d->itemState & ODS_SELECTED) != 0;
  FillRect(d->hDC, &d->rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  if (d->itemID == (UINT)-1 || d->itemID >= ed->map->entries.size()) return;
  const PigmaraEntry &e = ed->map->entries[d->itemID];
  int16_t values[4] = {0, 0, 0, 0};
  for (int i = 0; i < 4; ++i) values[i] = (int16_t)(i < ed->map->outputs ? e.value[i] : 0);
  COLORREF colour = RGB(192, 192, 192);
  if (ed->preview) {
    uint32_t c = ed->preview(values, ed->map->outputs, ed->map->scale);
    colour = RGB(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
  }
  const int h = d->rcItem.bottom - d->rcItem.top;
  RECT swatch = {d->rcItem.left + 2, d->rcItem.top + 2, d->rcItem.left + 2 + 2 * (h - 4), d->rcItem.bottom - 2};
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(d->hDC, &swatch, brush);
  DeleteObject(brush);
  FrameRect(d->hDC, &swatch, (HBRUSH)GetStockObject(BLACK_BRUSH));
  SetBkMode(d->hDC, TRANSPARENT);
  SetTextColor(d->hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  RECT text = d->rcItem;
  text.left = swatch.right + 6;
  std::string row = Row(*ed->map, e);
  DrawTextA(d->hDC, row.c_str(), (int)row.size(), &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
}

// Lays the controls out over the window's client area.
void Layout(HWND w) {
  RECT r;
  GetClientRect(w, &r);
  RECT unit = {0, 0, 4, 8};
  MapDialogRect(w, &unit);
  const int line = unit.bottom * 14 / 8, gap = unit.right;
  const int width = r.right, fieldsTop = r.bottom - 4 * (line + gap);
  auto at = [&](int id, int x, int y, int cx, int cy) { MoveWindow(GetDlgItem(w, id), x, y, cx, cy, TRUE); };
  const int label = 10 * unit.right;
  at(kList, 0, 0, width, fieldsTop - gap > line ? fieldsTop - gap : line);
  int y = fieldsTop;
  at(kNameLabel, 0, y + 2, label, line), at(kName, label, y, width - label, line);
  y += line + gap;
  at(kInputLabel, 0, y + 2, label, line), at(kInput, label, y, width - label, line);
  y += line + gap;
  at(kOutputLabel, 0, y + 2, label, line), at(kOutput, label, y, width - label, line);
  y += line + gap;
  const int button = (width - 4 * gap) / 5;
  for (int i = 0; i < 5; ++i) at(kAdd + i, i * (button + gap), y, button, line);
}

// The rows' height: 12 dialog units.
UINT RowHeight(HWND w) {
  RECT unit = {0, 0, 4, 8};
  MapDialogRect(w, &unit);
  return (UINT)(unit.bottom * 12 / 8);
}

// The editor, a child dialog of its caller's window; it frees itself and
// its record when the window is gone.
class EditorDialog : public DialogBase {
 public:
  explicit EditorDialog(Editor *ed) : DialogBase(nullptr, IDCANCEL, kDialogAsTemplate), ed_(ed) {}

 protected:
  BOOL OnInit(HWND w) override {
    WindowStateSet(w, WindowSlot::Property(kEditorProp), ed_);
    // The list measured its rows before the dialog had its object.
    SendDlgItemMessageA(w, kList, LB_SETITEMHEIGHT, 0, RowHeight(w));
    FieldLimit(w, kName, PIGMARA_NAME_SIZE);
    Refill(w, 0);
    ShowSelected(w);
    Layout(w);
    return FALSE;
  }
  // Enter and Esc leave the editor as it is.
  void OnOk(HWND) override {}
  void OnCancel(HWND) override {}
  bool OnCommand(HWND w, WORD id, WORD code) override {
    switch (id) {
      case kList:
        if (code == LBN_SELCHANGE) ShowSelected(w);
        return true;
      case kAdd:
      case kChange:
      case kDelete: Change(w, id); return true;
      case kLoad:
      case kSave: LoadOrSave(w, id == kSave); return true;
    }
    return false;
  }
  bool OnMessage(HWND w, UINT message, WPARAM wParam, LPARAM lParam, INT_PTR *) override {
    switch (message) {
      case WM_SIZE: Layout(w); return true;
      case WM_MEASUREITEM: ((MEASUREITEMSTRUCT *)lParam)->itemHeight = RowHeight(w); return true;
      case WM_DRAWITEM:
        if (wParam == kList) DrawRow(w, (const DRAWITEMSTRUCT *)lParam);
        return true;
      case WM_NCDESTROY: WindowStateTake(w, WindowSlot::Property(kEditorProp)); return false;
    }
    return false;
  }
  void OnFinal() override {
    delete ed_;
    delete this;
  }

 private:
  Editor *ed_;
};

}  // namespace

extern "C" HWND jPigmaraEditWindow(HWND parent, HPIGMARA map, PigmaraPreviewFunc preview, const char *filter) {
  if (!parent || !map) return NULL;
  return NoThrow<HWND>(NULL, [&]() -> HWND {
    std::unique_ptr<Editor> ed(new Editor{map, preview, DialogFilter(filter)});
    DialogTemplate t("", 220, 190, DS_CONTROL | WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN);
    t.Item(kList, DIALOG_LISTBOX,
           LBS_OWNERDRAWFIXED | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 0, 0, 220,
           110, "");
    t.Item(kNameLabel, DIALOG_STATIC, SS_LEFT, 0, 116, 40, 10, "名前：");
    t.Item(kName, DIALOG_EDIT, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 40, 114, 180, 12, "");
    t.Item(kInputLabel, DIALOG_STATIC, SS_LEFT, 0, 132, 40, 10, "入力：");
    t.Item(kInput, DIALOG_EDIT, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 40, 130, 180, 12, "");
    t.Item(kOutputLabel, DIALOG_STATIC, SS_LEFT, 0, 148, 40, 10, "出力：");
    t.Item(kOutput, DIALOG_EDIT, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 40, 146, 180, 12, "");
    const char *buttons[5] = {"追加", "変更", "削除", "読込...", "保存..."};
    for (int i = 0; i < 5; ++i)
      t.Item((WORD)(kAdd + i), DIALOG_BUTTON, BS_PUSHBUTTON | WS_TABSTOP, (short)(i * 44), 168, 42, 14, buttons[i]);
    std::unique_ptr<EditorDialog> box(new EditorDialog(ed.get()));
    HWND w = box->CreateModeless(parent, t);
    // Made, the window owns the dialog and its record (a dialog that is
    // not made never had its object attached).
    if (w) ed.release(), box.release();
    return w;
  });
}
