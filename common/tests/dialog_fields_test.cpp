/*
 * Runs the field helpers against real controls in a dialog built in memory. The fixture creates a
 * fresh dialog before each test and destroys it afterwards, so no text or selection carries over.
 * Tests put text or a state into a control, call a helper, then compare its result and, for the
 * clamping readers, the text left in the edit field.
 */
#include <gtest/gtest.h>

#include <string>

#include "dialog_fields.h"
#include "dialog_template.h"

namespace {

// The radio ids must stay consecutive (102, 103, 104), since the radio helpers are given just the
// first and last. kMissing is never added to the dialog.
enum { kEdit = 100, kCheck = 101, kRadio1 = 102, kRadio2, kRadio3, kCombo = 105, kMissing = 999 };

// A dialog of every kind of field, made modeless for the test's run.
class Fields : public ::testing::Test {
 protected:
  void SetUp() override {
    DialogTemplate t("Fields", 200, 120, WS_POPUP | WS_CAPTION);
    t.Item(kEdit, DIALOG_EDIT, WS_BORDER | ES_AUTOHSCROLL, 5, 5, 100, 12, "");
    t.Item(kCheck, DIALOG_BUTTON, BS_AUTOCHECKBOX, 5, 20, 60, 10, "check");
    // WS_GROUP on the first button opens the group in which the automatic radio buttons clear one
    // another.
    t.Item(kRadio1, DIALOG_BUTTON, BS_AUTORADIOBUTTON | WS_GROUP, 5, 32, 60, 10, "a");
    t.Item(kRadio2, DIALOG_BUTTON, BS_AUTORADIOBUTTON, 5, 44, 60, 10, "b");
    t.Item(kRadio3, DIALOG_BUTTON, BS_AUTORADIOBUTTON, 5, 56, 60, 10, "c");
    t.Item(kCombo, DIALOG_COMBOBOX, CBS_DROPDOWNLIST | WS_VSCROLL, 5, 70, 100, 60, "");
    dialog = CreateDialogIndirectParamA(GetModuleHandleA(NULL), t.Get(), NULL, Proc, 0);
    ASSERT_TRUE(dialog);
  }
  void TearDown() override { DestroyWindow(dialog); }
  // TRUE for WM_INITDIALOG lets the system set the initial focus; FALSE for the rest leaves it to
  // the default dialog handling.
  static INT_PTR CALLBACK Proc(HWND, UINT m, WPARAM, LPARAM) { return m == WM_INITDIALOG; }
  std::string Text() {
    char text[256] = "";
    GetDlgItemTextA(dialog, kEdit, text, sizeof text);
    return text;
  }
  HWND dialog = NULL;
};

TEST_F(Fields, NumbersAreReadSignedOrUnsignedAndClamped) {
  // Text without a number reads as 0 and is then clamped: "" in 3..10 gives 3, while "abc" in
  // -3..10 stays 0. The unsigned reader takes "-5" as 0 before clamping, so 1..10 gives 1.
  struct Case {
    const char *text;
    int32_t low, high;
    int32_t asSigned, asUnsigned;
  } cases[] = {
      {"42", 0, 100, 42, 42},
      {"  7x", 0, 100, 7, 7},
      {"-5", -10, 10, -5, 0},
      {"-5", 1, 10, 1, 1},
      {"", 3, 10, 3, 3},
      {"abc", -3, 10, 0, 0},
      {"999999999999", 0, 2147483647, 2147483647, 2147483647},
      {"-999999999999", -2147483647 - 1, 0, -2147483647 - 1, 0},
      {"150", 0, 100, 100, 100},
  };
  for (const Case &c : cases) {
    SetDlgItemTextA(dialog, kEdit, c.text);
    EXPECT_EQ(FieldSigned(dialog, kEdit, c.low, c.high), c.asSigned) << c.text;
    EXPECT_EQ(Text(), std::to_string(c.asSigned)) << c.text;
    // The signed read has replaced the text with its clamped value ("150" became "100"), so the
    // original is set again for the unsigned read.
    SetDlgItemTextA(dialog, kEdit, c.text);
    EXPECT_EQ(FieldUnsigned(dialog, kEdit, c.low, c.high), c.asUnsigned) << c.text;
  }
  SetDlgItemTextA(dialog, kEdit, "12345");
  // The last argument limits the characters read: three of "12345" give 123.
  EXPECT_EQ(FieldReadSigned(dialog, kEdit, 3), 123);
  EXPECT_EQ(FieldReadUnsigned(dialog, kMissing), 0);
}

TEST_F(Fields, RealNumbersAreClampedInTheirFormat) {
  // Only the shown text is rounded: "2.26" returns 2.26 but leaves "2.3" in the field.
  struct Case {
    const char *text;
    double value;
    const char *shown;
  } cases[] = {{"2.26", 2.26, "2.3"}, {"junk", 0.5, "0.5"}, {"-3", 0.5, "0.5"}, {"1e9", 100.0, "100.0"}};
  for (const Case &c : cases) {
    SetDlgItemTextA(dialog, kEdit, c.text);
    EXPECT_DOUBLE_EQ(FieldReal(dialog, kEdit, 0.5, 100.0, "%.1f"), c.value) << c.text;
    EXPECT_EQ(Text(), c.shown) << c.text;
  }
}

TEST_F(Fields, TextsAreCutBetweenCharacters) {
  // "あいう" is six bytes in the double-byte code page.
  SetDlgItemTextA(dialog, kEdit, "a\x82\xa0\x82\xa2\x82\xa4");
  // Six bytes hold "a", two double-byte characters and the terminator; the third character is
  // dropped and the result is false to report the cut.
  char field[6];
  EXPECT_FALSE(FieldText(dialog, kEdit, field, sizeof field));
  EXPECT_STREQ(field, "a\x82\xa0\x82\xa2");
  char small[5];  // room for four bytes: the second character would be split
  EXPECT_FALSE(FieldText(dialog, kEdit, small, sizeof small));
  EXPECT_STREQ(small, "a\x82\xa0");
  // The limit of 3 counts the terminator, leaving two bytes, and "a" plus half a character is not
  // allowed.
  EXPECT_EQ(FieldString(dialog, kEdit, 3), "a");
  EXPECT_EQ(FieldString(dialog, kEdit), "a\x82\xa0\x82\xa2\x82\xa4");
  char whole[16];
  EXPECT_TRUE(FieldText(dialog, kEdit, whole, sizeof whole));
  EXPECT_EQ(FieldString(dialog, kMissing, 10), "");
}

TEST_F(Fields, ChecksRadiosAndCombos) {
  CheckSet(dialog, kCheck, true);
  EXPECT_TRUE(CheckGet(dialog, kCheck));
  // Both start at 7, a value no check state gives, so a write and a skipped write can be told
  // apart.
  int32_t value = 7, untouched = 7;
  CheckRead(dialog, kCheck, &value);
  CheckRead(dialog, kMissing, &untouched);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(untouched, 7);

  RadioSet(dialog, kRadio1, kRadio3, 2);
  EXPECT_EQ(RadioGet(dialog, kRadio1, kRadio3), 2);
  // Three buttons take indexes 0 to 2; 5 leaves none checked, which reads back as -1.
  RadioSet(dialog, kRadio1, kRadio3, 5);
  EXPECT_EQ(RadioGet(dialog, kRadio1, kRadio3), -1);

  HWND combo = GetDlgItem(dialog, kCombo);
  const char *const items[] = {"one", "two", "three"};
  ComboFill(combo, items, 3, 1);
  EXPECT_EQ(ComboSelected(combo), 1);
  EXPECT_EQ(ComboSelectedText(combo), "two");
  // Index 9 is beyond the three items, so the selection falls back to the first.
  ComboFill(combo, items, 3, 9);
  EXPECT_EQ(ComboSelected(combo), 0);
  const int added = ComboAdd(combo, "four", 44);
  ComboSelect(combo, added);
  EXPECT_EQ(ComboSelectedData(combo, -1), 44);
  ComboSelect(combo, -1);
  // With nothing selected, the result is the fallback passed by the caller.
  EXPECT_EQ(ComboSelectedData(combo, -1), -1);
  EXPECT_EQ(ComboSelectedText(combo), "");
}

}  // namespace
