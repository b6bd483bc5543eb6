// The weld and envelope dialogs driven by messages: what opening shows,
// how fields are tidied when they lose the focus, OK writing the record
// back and Cancel leaving it, refused values, and the rectangle each
// dialog remembers for the rest of the run.
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "dialog_driver.h"
#include "suite_testing.h"
#include "weld_api.h"
#include "weld_dialogs_rc.h"

namespace {

using dialog_driver::Press;


// Opens each dialog on a parameter record, works its controls by messages and checks both the
// controls and the record afterwards. dialog_driver::Run gets two callables, one that acts on the
// open dialog and one that opens it, and hands back the dialog's result: 1 for OK, 0 for Cancel.
// The first callable has to end with a press of OK or Cancel, which closes the dialog. The records
// are captured by reference, so what OK wrote can be read once Run is back.
std::string Text(HWND dialog, int id) { return dialog_driver::Text(GetDlgItem(dialog, id)); }
bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
// BM_CLICK takes the button through a press and release, so the dialog gets its BN_CLICKED.
// SendMessage returns after that is handled, and the next check sees the result.
void Click(HWND dialog, int id) { SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

// Types text into a field and moves the focus away from it.
void Type(HWND dialog, int id, const char *text) {
  SetDlgItemTextA(dialog, id, text);
  // Setting the text does not move the focus, so the notification that makes the dialog tidy the
  // field is sent by hand.
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), (LPARAM)GetDlgItem(dialog, id));
}

TEST(WeldDialogTest, ModeDialogChecksTheModeAndWritesTheChoice) {
  // In the third case another button is clicked before Cancel, and the mode still has to come back
  // as 3.
  struct Case {
    int32_t mode;
    int checked;     // 0: none
    int click;       // 0: none
    int button;
    int32_t expected;
  };
  const Case cases[] = {
      {2, IDC_WELD_INTERSECT, IDC_WELD_HOLLOW, IDOK, 3},
      {1, IDC_WELD_UNION, 0, IDOK, 1},
      {3, IDC_WELD_HOLLOW, IDC_WELD_UNION, IDCANCEL, 3},
      // No button stands for 4: none is checked and OK leaves it.
      {4, 0, 0, IDOK, 4},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " button " << c.button);
    int32_t mode = c.mode;
    int result = dialog_driver::Run(
        [&](HWND d) {
          // Compares each button with the one expected, so a second checked button fails as well.
          // With 0 expected, none may be checked.
          for (int id : {IDC_WELD_UNION, IDC_WELD_INTERSECT, IDC_WELD_HOLLOW}) EXPECT_EQ(id == c.checked, Checked(d, id));
          EXPECT_EQ("陰線処理", dialog_driver::Text(d));
          if (c.click) Click(d, c.click);
          Press(d, c.button);
        },
        [&] { return jWeldDlg(NULL, &mode); });
    EXPECT_EQ(c.button == IDOK ? 1 : 0, result);
    EXPECT_EQ(c.expected, mode);
  }
  // Without a record to edit the result is -1, distinct from the 0 of Cancel.
  EXPECT_EQ(-1, jWeldDlg(NULL, nullptr));
}

TEST(WeldDialogTest, OffsetFieldsAreClampedOnFocusLossAndOkWritesTheRecord) {
  WeldOffsetParams params = {2.5f, 1, 1, 0, 5, 4, 0, 0};
  int result = dialog_driver::Run(
      [&](HWND d) {
        EXPECT_EQ("2.50", Text(d, IDC_WELD_AMOUNT));
        EXPECT_TRUE(Checked(d, IDC_WELD_INWARD));
        EXPECT_TRUE(Checked(d, IDC_WELD_HORIZONTAL));
        EXPECT_FALSE(Checked(d, IDC_WELD_VERTICAL));
        EXPECT_TRUE(Checked(d, IDC_WELD_ROUND));
        EXPECT_EQ("4.00", Text(d, IDC_WELD_MITER_LIMIT));
        // The amount is held within 0 to 500 and the miter limit within 0 to 100. Text that is no
        // number becomes 0, and the rest is rewritten with two decimals. The rows run in order and
        // leave 1.23 and 0.00 in the fields.
        const struct {
          int id;
          const char *typed, *shown;
        } fields[] = {{IDC_WELD_AMOUNT, "-3", "0.00"},      {IDC_WELD_AMOUNT, "600", "500.00"},
                      {IDC_WELD_AMOUNT, "abc", "0.00"},     {IDC_WELD_MITER_LIMIT, "150", "100.00"},
                      {IDC_WELD_AMOUNT, "1.234", "1.23"},   {IDC_WELD_MITER_LIMIT, "-1", "0.00"}};
        for (const auto &f : fields) {
          SCOPED_TRACE(f.typed);
          Type(d, f.id, f.typed);
          EXPECT_EQ(f.shown, Text(d, f.id));
        }
        Click(d, IDC_WELD_OUTWARD);
        Click(d, IDC_WELD_VERTICAL);
        Click(d, IDC_WELD_BEVEL);
        Click(d, IDC_WELD_KEEP);
        // Typed and confirmed without leaving the field: taken as typed.
        SetDlgItemTextA(d, IDC_WELD_MITER_LIMIT, "250");
        Press(d, IDOK);
      },
      [&] { return jWeldOffsetDlg(NULL, &params); });
  EXPECT_EQ(1, result);
  // The value comes from the tidied text 1.23, not from the 1.234 typed.
  EXPECT_FLOAT_EQ(1.23f, params.amount);
  EXPECT_EQ(0, params.inward);
  EXPECT_EQ(1, params.horizontal);
  EXPECT_EQ(1, params.vertical);
  EXPECT_EQ(6, params.join);
  // 250 passes the limit of 100 because the clamp runs on focus loss, and this field never lost
  // the focus after the last text.
  EXPECT_FLOAT_EQ(250, params.miterLimit);
  EXPECT_EQ(1, params.keep);
  // Went in as 0 and comes back as 1, with no control clicked for it.
  EXPECT_EQ(1, params.refit);
}

TEST(WeldDialogTest, CancelLeavesTheRecordAndTheDialogReopensWhereItWasClosed) {
  // 7 and 9 stand for no side and no join button; the second half relies on that too.
  WeldOffsetParams params = {2.5f, 7, 0, 0, 9, 4, 0, 0};
  const WeldOffsetParams before = params;
  RECT closed = {};
  int result = dialog_driver::Run(
      [&](HWND d) {
        // Words outside the buttons' values check none.
        EXPECT_FALSE(Checked(d, IDC_WELD_OUTWARD) || Checked(d, IDC_WELD_INWARD));
        EXPECT_FALSE(Checked(d, IDC_WELD_MITER) || Checked(d, IDC_WELD_ROUND) || Checked(d, IDC_WELD_BEVEL));
        Type(d, IDC_WELD_AMOUNT, "42");
        Click(d, IDC_WELD_KEEP);
        // SWP_NOSIZE makes the two zeros for the size irrelevant: the dialog only moves.
        SetWindowPos(d, NULL, 37, 41, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        // Read after the move, so the comparison below uses where the window really was, whatever
        // the system made of 37, 41.
        GetWindowRect(d, &closed);
        Press(d, IDCANCEL);
      },
      [&] { return jWeldOffsetDlg(NULL, &params); });
  EXPECT_EQ(0, result);
  // The amount 42 and the click on the keep box are both dropped.
  EXPECT_EQ(0, memcmp(&before, &params, sizeof params));
  RECT reopened = {};
  // Opens the dialog again in the same process. The place is remembered even though the first run
  // ended in Cancel.
  result = dialog_driver::Run(
      [&](HWND d) {
        GetWindowRect(d, &reopened);
        Press(d, IDOK);
      },
      [&] { return jWeldOffsetDlg(NULL, &params); });
  EXPECT_EQ(1, result);
  EXPECT_EQ(closed.left, reopened.left);
  EXPECT_EQ(closed.top, reopened.top);
  // No side or join was chosen: those words go back unchanged.
  EXPECT_EQ(7, params.inward);
  EXPECT_EQ(9, params.join);
}

TEST(WeldDialogTest, WidenOkWritesWidthCapJoinAndLimit) {
  // The record goes in with round caps (2) and a miter join (4); the clicks change them to flat
  // (3) and round (5).
  WeldWidenParams params = {1, 2, 4, 4, 0};
  int result = dialog_driver::Run(
      [&](HWND d) {
        EXPECT_EQ("1.00", Text(d, IDC_WELD_AMOUNT));
        EXPECT_TRUE(Checked(d, IDC_WELD_CAP_ROUND));
        EXPECT_TRUE(Checked(d, IDC_WELD_MITER));
        Type(d, IDC_WELD_AMOUNT, "700");
        EXPECT_EQ("500.00", Text(d, IDC_WELD_AMOUNT));
        Click(d, IDC_WELD_CAP_FLAT);
        Click(d, IDC_WELD_ROUND);
        Type(d, IDC_WELD_MITER_LIMIT, "3.5");
        Press(d, IDOK);
      },
      [&] { return jWeldWidenDlg(NULL, &params); });
  EXPECT_EQ(1, result);
  // 700 was cut to 500 on focus loss, before OK read the field.
  EXPECT_FLOAT_EQ(500, params.width);
  EXPECT_EQ(3, params.cap);
  EXPECT_EQ(5, params.join);
  EXPECT_FLOAT_EQ(3.5f, params.miterLimit);
  EXPECT_EQ(1, params.refit);
}

TEST(WeldDialogTest, StripeAngleIsClampedAndWidthsThatDoNotAdvanceAreRefused) {
  WeldStripeParams params = {2, 1, 2, 45, 0};
  int result = dialog_driver::Run(
      [&](HWND d) {
        EXPECT_EQ("2.0", Text(d, IDC_STRIPE_WIDTH));
        EXPECT_EQ("1.0", Text(d, IDC_STRIPE_SLIT));
        // The angle opens with two decimals, but is rewritten with one when the clamp to 0 to 180
        // applies, hence "180.0" and "0.0" below.
        EXPECT_EQ("45.00", Text(d, IDC_STRIPE_ANGLE));
        EXPECT_TRUE(Checked(d, IDC_STRIPE_ANGLED));
        Type(d, IDC_STRIPE_ANGLE, "200");
        EXPECT_EQ("180.0", Text(d, IDC_STRIPE_ANGLE));
        Type(d, IDC_STRIPE_ANGLE, "-5");
        EXPECT_EQ("0.0", Text(d, IDC_STRIPE_ANGLE));
        // W + S <= 0 would never advance: OK is refused, the dialog stays.
        for (const char *slit : {"-2", "-3.5"}) {
          Type(d, IDC_STRIPE_SLIT, slit);
          // OK is sent as a plain command, since here the dialog is expected to survive it. With a
          // stripe of 2, the slits give 2 - 2 = 0 and 2 - 3.5 = -1.5.
          SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)GetDlgItem(d, IDOK));
          dialog_driver::Pump();
          EXPECT_TRUE(IsWindow(d) && IsWindowVisible(d)) << slit;
        }
        // 2 + 0.5 is above 0, so the OK below is accepted.
        Type(d, IDC_STRIPE_SLIT, "0.5");
        Click(d, IDC_STRIPE_VERTICAL);
        Press(d, IDOK);
      },
      [&] { return jWeldStripeDlg(NULL, &params); });
  EXPECT_EQ(1, result);
  EXPECT_FLOAT_EQ(2, params.stripe);
  EXPECT_FLOAT_EQ(0.5f, params.slit);
  EXPECT_EQ(1, params.direction);
  // The -5 typed earlier was clamped to 0, and the angle is written although the direction is now
  // vertical.
  EXPECT_FLOAT_EQ(0, params.angle);
  EXPECT_EQ(0, params.refit);
}

TEST(WeldDialogTest, ShadowKindEnablesTheReductionAndOkWritesNineWords) {
  WeldShadowParams params = {1, 2, 3, 4, 50, 1, 50, 100, 1};
  int result = dialog_driver::Run(
      [&](HWND d) {
        HWND list = GetDlgItem(d, IDC_SHADOW_KIND);
        EXPECT_EQ(4, SendMessageA(list, CB_GETCOUNT, 0, 0));
        EXPECT_EQ(1, SendMessageA(list, CB_GETCURSEL, 0, 0));
        EXPECT_TRUE(Checked(d, IDC_SHADOW_OPTION2));
        EXPECT_EQ("3.00", Text(d, IDC_SHADOW_X));
        // Goes from enabled to disabled and back, so both changes are seen. The last kind, 3, is
        // the one OK writes.
        for (int kind : {3, 0, 2, 3}) {
          SCOPED_TRACE(kind);
          SendMessageA(list, CB_SETCURSEL, kind, 0);
          // CB_SETCURSEL does not notify the parent, so the selection change is reported by hand;
          // without it the reduction controls would not follow.
          SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_SHADOW_KIND, CBN_SELCHANGE), (LPARAM)list);
          for (int id : {IDC_SHADOW_REDUCTION, IDC_SHADOW_REDUCTION_LABEL, IDC_SHADOW_REDUCTION_UNIT})
            EXPECT_EQ(kind == 3, IsWindowEnabled(GetDlgItem(d, id)) != FALSE);
        }
        Type(d, IDC_SHADOW_X, "-7.126");
        // Offsets may be negative, and the text is rounded to two decimals: -7.126 becomes -7.13.
        EXPECT_EQ("-7.13", Text(d, IDC_SHADOW_X));
        Type(d, IDC_SHADOW_REDUCTION, "60");
        Type(d, IDC_SHADOW_OFFSET, "2");
        Click(d, IDC_SHADOW_OPTION4);
        dialog_driver::Pump();  // the previews repaint
        Press(d, IDOK);
      },
      [&] { return jWeldShadowDlg(NULL, &params); });
  EXPECT_EQ(1, result);
  EXPECT_EQ(3, params.kind);
  EXPECT_EQ(4, params.option);
  EXPECT_FLOAT_EQ(-7.13f, params.x);
  EXPECT_FLOAT_EQ(4, params.y);
  EXPECT_FLOAT_EQ(60, params.reduction);
  EXPECT_FLOAT_EQ(2, params.offset);
  // The object's size goes back as it came in.
  EXPECT_FLOAT_EQ(50, params.width);
  EXPECT_FLOAT_EQ(100, params.height);
  EXPECT_EQ(1, params.refit);
}

// An object without size has no preview scale: the dialog still opens and
// paints.
TEST(WeldDialogTest, ShadowDialogOfAnObjectWithoutSizeOpens) {
  WeldShadowParams params = {0, 0, 3, 4, 50, 1, 0, 0, 1};
  int result = dialog_driver::Run(
      [&](HWND d) {
        // Invalidating and then updating brings WM_PAINT at once, so the painting happens before
        // Cancel closes the dialog.
        InvalidateRect(d, NULL, TRUE);
        UpdateWindow(d);
        Press(d, IDCANCEL);
      },
      [&] { return jWeldShadowDlg(NULL, &params); });
  EXPECT_EQ(0, result);
}

TEST(WeldDialogTest, ShapeDialogRateCellsOkAndCancel) {
  ShapeEffectParams params = {7, 40, 10, 20, 110, 70};
  int result = dialog_driver::Run(
      [&](HWND d) {
        EXPECT_EQ("シェイプ処理", dialog_driver::Text(d));
        EXPECT_EQ("40", Text(d, IDC_SHAPE_RATE));
        // The rate is clamped to 0 to 100 on every change of the text, without waiting for the
        // focus to leave. Text that is no number stays as typed.
        const struct {
          const char *typed, *shown;
        } rates[] = {{"150", "100"}, {"-5", "0"}, {"55", "55"}, {"x", "x"}};
        for (const auto &r : rates) {
          SCOPED_TRACE(r.typed);
          SetDlgItemTextA(d, IDC_SHAPE_RATE, r.typed);  // the edit reports the change itself
          EXPECT_EQ(r.shown, Text(d, IDC_SHAPE_RATE));
        }
        // The spin stays within 0..100.
        LRESULT range = SendDlgItemMessageA(d, IDC_SHAPE_SPIN, UDM_GETRANGE, 0, 0);
        // UDM_GETRANGE packs the upper limit into the low word and the lower limit into the high
        // word.
        EXPECT_EQ(0, HIWORD(range));
        EXPECT_EQ(100, LOWORD(range));
        SetDlgItemTextA(d, IDC_SHAPE_RATE, "65");
        // Reports a click on the cell with id 1222, which selects shape 17.
        SendMessageA(d, WM_COMMAND, MAKEWPARAM(1222, STN_CLICKED), (LPARAM)GetDlgItem(d, 1222));
        dialog_driver::Pump();
        Press(d, IDOK);
      },
      [&] { return jVectransShapeDlg(NULL, &params); });
  EXPECT_EQ(1, result);
  EXPECT_EQ(17, params.shape);
  EXPECT_EQ(65, params.rate);
  EXPECT_EQ(10, params.x0);
  // The box is only passed through; the dialog changes shape and rate.
  EXPECT_EQ(70, params.y1);

  // The second run starts from the record OK has just written; another cell and a new rate must
  // leave it untouched.
  const ShapeEffectParams before = params;
  result = dialog_driver::Run(
      [&](HWND d) {
        SendMessageA(d, WM_COMMAND, MAKEWPARAM(1185, STN_CLICKED), (LPARAM)GetDlgItem(d, 1185));
        SetDlgItemTextA(d, IDC_SHAPE_RATE, "5");
        Press(d, IDCANCEL);
      },
      [&] { return jVectransShapeDlg(NULL, &params); });
  EXPECT_EQ(0, result);
  EXPECT_EQ(0, memcmp(&before, &params, sizeof params));
  EXPECT_EQ(-1, jVectransShapeDlg(NULL, nullptr));
}

// A flat box has no shape to preview: the dialog opens, paints and keeps
// the box.
TEST(WeldDialogTest, ShapeDialogOfAFlatBoxOpens) {
  // Both corners are (10, 10), so width and height are 0.
  ShapeEffectParams params = {3, 50, 10, 10, 10, 10};
  int result = dialog_driver::Run(
      [&](HWND d) {
        InvalidateRect(d, NULL, TRUE);
        UpdateWindow(d);
        Press(d, IDOK);
      },
      [&] { return jVectransShapeDlg(NULL, &params); });
  EXPECT_EQ(1, result);
  EXPECT_EQ(10, params.x1);
}

}  // namespace
