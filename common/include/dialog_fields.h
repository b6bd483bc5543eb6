// The fields of the suite's dialogs: numbers in edits read signed or
// unsigned and clamped to their range, real numbers in a format, combo
// boxes, check boxes and radio groups, and texts cut without splitting a
// double-byte character.
#ifndef SUITE_DIALOG_FIELDS_H
#define SUITE_DIALOG_FIELDS_H

#include <windows.h>
#include <stddef.h>
#include <stdint.h>

#include <string>

// ---------------------------------------------------------------------
// Numbers
// ---------------------------------------------------------------------

// The edit's text read as a decimal number: signed ("-12" is -12) or
// unsigned (a text that is no unsigned number, "-12" included, reads 0).
// Leading spaces are skipped and reading stops at the first character that
// is no digit; maxChars > 0 reads only the first maxChars characters.
// Values beyond 32 bits saturate.
int32_t FieldReadSigned(HWND dialog, int id, int maxChars = 0);
int32_t FieldReadUnsigned(HWND dialog, int id, int maxChars = 0);
// The number read, clamped to low..high and written back.
int32_t FieldSigned(HWND dialog, int id, int32_t low, int32_t high);
int32_t FieldUnsigned(HWND dialog, int id, int32_t low, int32_t high);
void FieldSetInt(HWND dialog, int id, int32_t value);

// A real number read (0 for a text that is no number); clamped to
// low..high (a text that is no number becomes low) and written back in
// format (printf, "%.1f").
double FieldReadReal(HWND dialog, int id);
double FieldReal(HWND dialog, int id, double low, double high, const char *format);
void FieldSetReal(HWND dialog, int id, double value, const char *format);

// ---------------------------------------------------------------------
// Texts
// ---------------------------------------------------------------------

// The control's text into a field of size bytes, cut without splitting a
// double-byte character; true when it fitted whole.
bool FieldText(HWND dialog, int id, char *field, size_t size);
// The control's text cut to size - 1 bytes the same way (size 0: whole).
std::string FieldString(HWND dialog, int id, size_t size = 0);
void FieldSetText(HWND dialog, int id, const char *text);
// An edit that takes at most size - 1 bytes.
void FieldLimit(HWND dialog, int id, size_t size);

// ---------------------------------------------------------------------
// Check boxes and radio groups
// ---------------------------------------------------------------------

void CheckSet(HWND dialog, int id, bool on);
bool CheckGet(HWND dialog, int id);
// The box's state into *field as 1 or 0, unless the dialog has no such
// control.
void CheckRead(HWND dialog, int id, int32_t *field);
// Radio buttons first..last: the one at first + index checked (none for an
// index outside), and the index of the checked one (-1 none).
void RadioSet(HWND dialog, int first, int last, int index);
int RadioGet(HWND dialog, int first, int last);

// ---------------------------------------------------------------------
// Combo boxes
// ---------------------------------------------------------------------

// The combo box emptied and filled with count items, selected chosen (the
// first when selected is outside).
void ComboFill(HWND combo, const char *const *items, int count, int selected);
// One item added with its data; its index (-1 on failure).
int ComboAdd(HWND combo, const char *text, LPARAM data = 0);
void ComboSelect(HWND combo, int index);
// The selected index (-1 none), its data (fallback without a selection)
// and its text ("" without one).
int ComboSelected(HWND combo);
LPARAM ComboSelectedData(HWND combo, LPARAM fallback);
std::string ComboSelectedText(HWND combo);

#endif
