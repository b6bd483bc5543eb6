// Numbers, texts, check boxes and combo boxes of dialogs.
#include "dialog_fields.h"

#include <stdio.h>
#include <stdlib.h>

#include <vector>

#include "text_field.h"

namespace {

// The control's whole text.
std::string WholeText(HWND dialog, int id) {
  // A control that does not exist reads as an empty text, so the number readers return 0 for it.
  HWND item = GetDlgItem(dialog, id);
  const int length = item ? GetWindowTextLengthA(item) : 0;
  std::vector<char> text((size_t)(length > 0 ? length : 0) + 1, '\0');
  if (item) GetWindowTextA(item, text.data(), (int)text.size());
  return text.data();
}

// The text's decimal number: sign allowed or not (then a sign reads 0),
// saturated at 32 bits.
int32_t ParseNumber(std::string text, bool allowSign, int maxChars) {
  // The cut comes first, so blanks and a sign count too: with maxChars 3, "-1234" reads -12.
  if (maxChars > 0 && text.size() > (size_t)maxChars) text.resize((size_t)maxChars);
  const char *p = text.c_str();
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (*p == '-' || *p == '+') {
    if (!allowSign) return 0;
    negative = *p == '-';
    ++p;
  }
  long long value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    // Capping at each digit keeps a long text from overflowing. The cap is one above INT32_MAX, so
    // "-2147483648" comes out exactly, while the same digits without a sign end at 2147483647.
    if (value > 0x80000000LL) value = 0x80000000LL;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) value = INT32_MAX;
  return (int32_t)value;
}

int32_t Clamp(int32_t value, int32_t low, int32_t high) { return value < low ? low : value > high ? high : value; }

}  // namespace

int32_t FieldReadSigned(HWND dialog, int id, int maxChars) {
  return ParseNumber(WholeText(dialog, id), true, maxChars);
}

int32_t FieldReadUnsigned(HWND dialog, int id, int maxChars) {
  return ParseNumber(WholeText(dialog, id), false, maxChars);
}

// Writes the clamped number back, so the field shows what the caller gets: "300" with limits 0 and
// 255 becomes 255 in both. Setting an edit control's text raises EN_CHANGE, so a handler of that
// notification would be entered again.
int32_t FieldSigned(HWND dialog, int id, int32_t low, int32_t high) {
  const int32_t value = Clamp(FieldReadSigned(dialog, id), low, high);
  FieldSetInt(dialog, id, value);
  return value;
}

int32_t FieldUnsigned(HWND dialog, int id, int32_t low, int32_t high) {
  const int32_t value = Clamp(FieldReadUnsigned(dialog, id), low, high);
  FieldSetInt(dialog, id, value);
  return value;
}

void FieldSetInt(HWND dialog, int id, int32_t value) {
  char text[16];
  snprintf(text, sizeof text, "%d", (int)value);
  SetDlgItemTextA(dialog, id, text);
}

double FieldReadReal(HWND dialog, int id) { return atof(WholeText(dialog, id).c_str()); }

double FieldReal(HWND dialog, int id, double low, double high, const char *format) {
  double value = FieldReadReal(dialog, id);
  // The negated comparison also catches a NaN, which compares false with everything. A text like
  // "abc" reads as 0 and is clamped as such.
  if (!(value >= low)) value = low;  // also for a text that is no number
  if (value > high) value = high;
  FieldSetReal(dialog, id, value, format);
  // The value returned is not rounded to the format: with "%.1f" the field shows 0.3 for 0.26, but
  // the caller gets 0.26.
  return value;
}

void FieldSetReal(HWND dialog, int id, double value, const char *format) {
  char text[64];
  snprintf(text, sizeof text, format, value);
  SetDlgItemTextA(dialog, id, text);
}

// True only if the whole text fitted; otherwise the field holds a shortened one.
bool FieldText(HWND dialog, int id, char *field, size_t size) {
  if (!field || !size) return false;
  return CopyTextField(field, size, WholeText(dialog, id).c_str()) == 1;
}

// The size counts the terminator, so 4 leaves room for 3 bytes; 0 means no limit.
std::string FieldString(HWND dialog, int id, size_t size) {
  std::string text = WholeText(dialog, id);
  if (!size || text.size() < size) return text;
  std::vector<char> cut(size, '\0');
  CopyTextField(cut.data(), size, text.c_str());
  return cut.data();
}

void FieldSetText(HWND dialog, int id, const char *text) { SetDlgItemTextA(dialog, id, text ? text : ""); }

void FieldLimit(HWND dialog, int id, size_t size) {
  // The control counts characters without the terminator. A size of 0 is skipped, as size - 1
  // would wrap round to a huge limit.
  if (size) SendDlgItemMessageA(dialog, id, EM_LIMITTEXT, (WPARAM)(size - 1), 0);
}

void CheckSet(HWND dialog, int id, bool on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }

bool CheckGet(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// Leaves the field as it was if the dialog has no such box.
void CheckRead(HWND dialog, int id, int32_t *field) {
  if (field && GetDlgItem(dialog, id)) *field = CheckGet(dialog, id) ? 1 : 0;
}

// The ids must be consecutive; an index outside the group, such as -1, clears all its buttons.
void RadioSet(HWND dialog, int first, int last, int index) {
  for (int id = first; id <= last; ++id) CheckSet(dialog, id, id - first == index);
}

int RadioGet(HWND dialog, int first, int last) {
  for (int id = first; id <= last; ++id)
    if (CheckGet(dialog, id)) return id - first;
  return -1;
}

void ComboFill(HWND combo, const char *const *items, int count, int selected) {
  SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  for (int i = 0; i < count; ++i) SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)items[i]);
  ComboSelect(combo, selected >= 0 && selected < count ? selected : 0);
}

// The data goes to the index the combo box reports, which in a sorted one need not be the last.
// Both failure codes, CB_ERR and CB_ERRSPACE, are negative and become -1.
int ComboAdd(HWND combo, const char *text, LPARAM data) {
  const LRESULT index = SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)(text ? text : ""));
  if (index < 0) return -1;
  SendMessageA(combo, CB_SETITEMDATA, (WPARAM)index, data);
  return (int)index;
}

// An index of -1 clears the selection. CB_SETCURSEL raises no CBN_SELCHANGE, so a caller that
// relies on that handler must do its work itself.
void ComboSelect(HWND combo, int index) { SendMessageA(combo, CB_SETCURSEL, (WPARAM)index, 0); }

int ComboSelected(HWND combo) { return (int)SendMessageA(combo, CB_GETCURSEL, 0, 0); }

LPARAM ComboSelectedData(HWND combo, LPARAM fallback) {
  const int index = ComboSelected(combo);
  if (index < 0) return fallback;
  const LRESULT data = SendMessageA(combo, CB_GETITEMDATA, (WPARAM)index, 0);
  // CB_ERR is -1, so an item whose data is -1 cannot be told from a failure and also gives the
  // fallback.
  return data == CB_ERR ? fallback : data;
}

std::string ComboSelectedText(HWND combo) {
  const int index = ComboSelected(combo);
  if (index < 0) return "";
  const LRESULT length = SendMessageA(combo, CB_GETLBTEXTLEN, (WPARAM)index, 0);
  if (length < 0) return "";
  // CB_GETLBTEXTLEN leaves out the terminator, which CB_GETLBTEXT does write.
  std::vector<char> text((size_t)length + 1, '\0');
  SendMessageA(combo, CB_GETLBTEXT, (WPARAM)index, (LPARAM)text.data());
  return text.data();
}
