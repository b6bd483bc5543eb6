// The detail edit of the jobs selected in the parameter panel: origin,
// move, size in millimetres and percent, rotation, mirror and page. Every
// field is checked and rewritten when it is left, and its linked fields
// follow; the panel's detail block receives the values on OK.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>

#include "plasket_internal.h"
#include "plasket_rc.h"
#include "dialog_base.h"
#include "dialog_fields.h"

namespace {

struct DetailEdit {
  ParamPanelState *state;
  NestSelectionSummary start;  // as the dialog opened
  NestSelectionSummary work;   // as the fields were left
  int startTurn;
  int turn;
};

void SetNumber(HWND dialog, int id, float v) { FieldSetReal(dialog, id, v, "%.2f"); }
// The base sizes of width and height: swapped while the turn has changed
// by a quarter.
float BaseForWidth(const DetailEdit *e) {
  return ((e->turn ^ e->startTurn) & 1) ? e->start.naturalHeight : e->start.naturalWidth;
}
float BaseForHeight(const DetailEdit *e) {
  return ((e->turn ^ e->startTurn) & 1) ? e->start.naturalWidth : e->start.naturalHeight;
}

float Larger(float a, float b) { return a > b ? a : b; }
float Smaller(float a, float b) { return a < b ? a : b; }

// Reads, trims and (without the over-paper flag) clamps a field; returns
// the value written back.
float ReadFieldClamped(HWND dialog, int id, float minimum, float maximum, bool clamp, float floor = -1e30f) {
  char text[1024] = "";
  FieldText(dialog, id, text, sizeof text);
  TextTrim(text);
  if (clamp) FloatTextClamp(text, maximum, minimum);
  float v = (float)atof(text);
  if (v < floor) v = floor;
  SetNumber(dialog, id, v);
  return v;
}

bool Aspect(HWND dialog) { return CheckGet(dialog, IDC_NEST_ASPECT); }

// Width or height left: the scale follows, and with the aspect kept the
// other size and scale too.
void TakeSize(HWND dialog, DetailEdit *e, bool across, bool clamp) {
  const ParamPanelState *s = e->state;
  NestSelectionSummary &w = e->work;
  float bw = BaseForWidth(e), bh = BaseForHeight(e);
  int id = across ? IDC_NEST_WIDTH : IDC_NEST_HEIGHT;
  float limit = across ? s->paperX1 - w.x - s->marginRight : s->paperY1 - w.y - s->marginBottom;
  float v = ReadFieldClamped(dialog, id, 0.01f, Larger(0.01f, limit), clamp, 0.01f);
  float base = across ? bw : bh;
  float percent = base > 0 ? v / base * 100 : 100;
  if (across)
    w.width = v, w.scaleX = percent;
  else
    w.height = v, w.scaleY = percent;
  SetNumber(dialog, across ? IDC_NEST_SCALE_X : IDC_NEST_SCALE_Y, percent);
  if (Aspect(dialog)) {
    float other = percent / 100 * (across ? bh : bw);
    SetNumber(dialog, across ? IDC_NEST_SCALE_Y : IDC_NEST_SCALE_X, percent);
    SetNumber(dialog, across ? IDC_NEST_HEIGHT : IDC_NEST_WIDTH, other);
    if (across)
      w.height = other, w.scaleY = percent;
    else
      w.width = other, w.scaleX = percent;
  }
}

// A scale left: the size follows, and with the aspect kept the other
// scale and size too.
void TakeScale(HWND dialog, DetailEdit *e, bool across, bool clamp) {
  const ParamPanelState *s = e->state;
  NestSelectionSummary &w = e->work;
  const NestSelectionSummary &st = e->start;
  float bw = BaseForWidth(e), bh = BaseForHeight(e);
  int id = across ? IDC_NEST_SCALE_X : IDC_NEST_SCALE_Y;
  // The limits keep an unrotated job inside the paper less its margins.
  float limit = across ? (st.naturalWidth > 0 ? (s->paperX1 - w.x - s->marginRight) / st.naturalWidth * 100 : 1e9f)
                       : (st.naturalHeight > 0 ? (s->paperY1 - w.y - s->marginBottom) / st.naturalHeight * 100 : 1e9f);
  float v = ReadFieldClamped(dialog, id, 0.01f, Larger(0.01f, limit), clamp, 0.01f);
  float size = v / 100 * (across ? bw : bh);
  SetNumber(dialog, across ? IDC_NEST_WIDTH : IDC_NEST_HEIGHT, size);
  if (across)
    w.scaleX = v, w.width = size;
  else
    w.scaleY = v, w.height = size;
  if (Aspect(dialog)) {
    float other = v / 100 * (across ? bh : bw);
    SetNumber(dialog, across ? IDC_NEST_SCALE_Y : IDC_NEST_SCALE_X, v);
    SetNumber(dialog, across ? IDC_NEST_HEIGHT : IDC_NEST_WIDTH, other);
    if (across)
      w.scaleY = v, w.height = other;
    else
      w.scaleX = v, w.width = other;
  }
}

// A field that was left: its value, clamped, taken into the work record
// and the fields linked to it rewritten.
void TakeFieldValue(HWND dialog, DetailEdit *e, int id) {
  const ParamPanelState *s = e->state;
  NestSelectionSummary &w = e->work;
  const NestSelectionSummary &st = e->start;
  bool clamp = !s->outsideFlag;
  switch (id) {
    case IDC_NEST_X: {
      float v = ReadFieldClamped(dialog, id, s->marginLeft, s->paperX1 - w.width - s->marginRight, clamp);
      w.x = v, w.moveX = v - st.x;
      SetNumber(dialog, IDC_NEST_MOVE_X, w.moveX);
      break;
    }
    case IDC_NEST_Y: {
      float v = ReadFieldClamped(dialog, id, s->marginTop, s->paperY1 - w.height - s->marginBottom, clamp);
      w.y = v, w.moveY = v - st.y;
      SetNumber(dialog, IDC_NEST_MOVE_Y, w.moveY);
      break;
    }
    case IDC_NEST_MOVE_X: {
      float v = ReadFieldClamped(dialog, id, Smaller(0, s->marginLeft - st.x),
                                 Larger(0, s->paperX1 - w.width - st.x - s->marginRight), clamp);
      w.moveX = v, w.x = st.x + v;
      SetNumber(dialog, IDC_NEST_X, w.x);
      break;
    }
    case IDC_NEST_MOVE_Y: {
      float v = ReadFieldClamped(dialog, id, Smaller(0, s->marginTop - st.y),
                                 Larger(0, s->paperY1 - w.height - st.y - s->marginBottom), clamp);
      w.moveY = v, w.y = st.y + v;
      SetNumber(dialog, IDC_NEST_Y, w.y);
      break;
    }
    case IDC_NEST_WIDTH:
    case IDC_NEST_HEIGHT: TakeSize(dialog, e, id == IDC_NEST_WIDTH, clamp); break;
    case IDC_NEST_SCALE_X:
    case IDC_NEST_SCALE_Y: TakeScale(dialog, e, id == IDC_NEST_SCALE_X, clamp); break;
    case IDC_NEST_PAGE: {
      char text[1024] = "";
      FieldText(dialog, id, text, sizeof text);
      TextTrim(text);
      FieldSetText(dialog, id, text);
      break;
    }
  }
}

void SwapTexts(HWND dialog, int a, int b) {
  char ta[1024] = "", tb[1024] = "";
  FieldText(dialog, a, ta, sizeof ta);
  FieldText(dialog, b, tb, sizeof tb);
  FieldSetText(dialog, a, tb);
  FieldSetText(dialog, b, ta);
}

void ShowStart(HWND dialog, DetailEdit *e) {
  bool single = e->start.selectedCount == 1;
  SetNumber(dialog, IDC_NEST_X, e->start.x);
  SetNumber(dialog, IDC_NEST_Y, e->start.y);
  FieldSetText(dialog, IDC_NEST_MOVE_X, "0.00");
  FieldSetText(dialog, IDC_NEST_MOVE_Y, "0.00");
  SetNumber(dialog, IDC_NEST_SCALE_X, single ? e->start.scaleX : 100);
  SetNumber(dialog, IDC_NEST_SCALE_Y, single ? e->start.scaleY : 100);
  SetNumber(dialog, IDC_NEST_WIDTH, e->start.width);
  SetNumber(dialog, IDC_NEST_HEIGHT, e->start.height);
  CheckSet(dialog, IDC_NEST_ASPECT, true);
  HWND combo = GetDlgItem(dialog, IDC_NEST_ROTATION);
  static const char *const kTurns[] = {"0°", "90°", "180°", "270°"};
  e->startTurn = e->turn = (e->start.rotation / 90) & 3;
  ComboFill(combo, kTurns, 4, e->turn);
  CheckSet(dialog, IDC_NEST_MIRROR, e->start.mirror != 0);
  FieldSetInt(dialog, IDC_NEST_PAGE, e->start.page);
  EnableWindow(combo, single);
  EnableWindow(GetDlgItem(dialog, IDC_NEST_MIRROR), single);
  EnableWindow(GetDlgItem(dialog, IDC_NEST_PAGE), single);
}

// A quarter turn more or less swaps the scales and sizes.
void ChooseTurn(HWND dialog, DetailEdit *e) {
  int turn = ComboSelected(GetDlgItem(dialog, IDC_NEST_ROTATION));
  if (turn >= 0 && ((turn ^ e->turn) & 1)) {
    SwapTexts(dialog, IDC_NEST_SCALE_X, IDC_NEST_SCALE_Y);
    SwapTexts(dialog, IDC_NEST_WIDTH, IDC_NEST_HEIGHT);
    float t = e->work.width;
    e->work.width = e->work.height, e->work.height = t;
    t = e->work.scaleX;
    e->work.scaleX = e->work.scaleY, e->work.scaleY = t;
  }
  if (turn >= 0) e->turn = turn;
}

void HandIn(HWND dialog, NestSelectionSummary &d) {
  d.x = (float)FieldReadReal(dialog, IDC_NEST_X);
  d.y = (float)FieldReadReal(dialog, IDC_NEST_Y);
  d.moveX = (float)FieldReadReal(dialog, IDC_NEST_MOVE_X);
  d.moveY = (float)FieldReadReal(dialog, IDC_NEST_MOVE_Y);
  d.scaleX = (float)FieldReadReal(dialog, IDC_NEST_SCALE_X);
  d.scaleY = (float)FieldReadReal(dialog, IDC_NEST_SCALE_Y);
  d.width = (float)FieldReadReal(dialog, IDC_NEST_WIDTH);
  d.height = (float)FieldReadReal(dialog, IDC_NEST_HEIGHT);
  int turn = ComboSelected(GetDlgItem(dialog, IDC_NEST_ROTATION));
  d.rotation = (turn < 0 ? 0 : turn) * 90;
  d.mirror = CheckGet(dialog, IDC_NEST_MIRROR);
  d.page = FieldReadSigned(dialog, IDC_NEST_PAGE, 63);
}

// The dialog: OK hands the fields in to the panel's detail block and ends
// with 1; Cancel ends with 0.
class DetailDialog : public DialogBase {
 public:
  explicit DetailDialog(ParamPanelState *state) : DialogBase(nullptr, 0, kDialogCentreDesktop) {
    memset(&edit_, 0, sizeof edit_);
    edit_.state = state;
  }

 protected:
  BOOL OnInit(HWND dialog) override {
    DetailEdit *e = &edit_;
    RowTableSelectionSummary(e->state->rows, &e->state->detail);
    e->start = e->work = e->state->detail;
    e->start.moveX = e->start.moveY = 0;
    e->work.moveX = e->work.moveY = 0;
    ShowStart(dialog, e);
    return TRUE;
  }
  void OnOk(HWND dialog) override {
    HandIn(dialog, edit_.state->detail);
    Close(dialog, 1);
  }
  bool OnCommand(HWND dialog, WORD id, WORD code) override {
    if (code == EN_KILLFOCUS) {
      TakeFieldValue(dialog, &edit_, id);
      return true;
    }
    if (id == IDC_NEST_ROTATION) {
      ChooseTurn(dialog, &edit_);
      return true;
    }
    if (id == IDC_NEST_ASPECT) {
      if (Aspect(dialog)) {
        char text[1024] = "";
        FieldText(dialog, IDC_NEST_SCALE_X, text, sizeof text);
        FieldSetText(dialog, IDC_NEST_SCALE_Y, text);
        SetNumber(dialog, IDC_NEST_HEIGHT, (float)atof(text) / 100 * BaseForHeight(&edit_));
      }
      return true;
    }
    return false;
  }

 private:
  DetailEdit edit_;
};

}  // namespace

extern "C" int DetailEditDialog(HWND owner, ParamPanelState *state) {
  if (!state || !state->rows) return 0;
  DetailDialog dialog(state);
  return dialog.RunModal(GetModuleHandleA(NULL), MAKEINTRESOURCEA(IDD_TRANS), owner) == 1 ? 1 : 0;
}
