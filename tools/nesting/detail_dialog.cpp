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

namespace {

struct DetailEdit {
  ParamPanelState *state;
  NestSelectionSummary start;  // as the dialog opened
  NestSelectionSummary work;   // as the fields were left
  int startTurn;
  int turn;
};

DetailEdit *EditOf(HWND dialog) { return (DetailEdit *)GetWindowLongPtrA(dialog, DWLP_USER); }

void SetNumber(HWND dialog, int id, float v) {
  char text[64];
  snprintf(text, sizeof text, "%.2f", v);
  SetDlgItemTextA(dialog, id, text);
}

float GetNumber(HWND dialog, int id) {
  char text[1024] = "";
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return (float)atof(text);
}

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
float FieldLeft(HWND dialog, int id, float minimum, float maximum, bool clamp, float floor = -1e30f) {
  char text[1024] = "";
  GetDlgItemTextA(dialog, id, text, sizeof text);
  TextTrim(text);
  if (clamp) FloatTextClamp(text, maximum, minimum);
  float v = (float)atof(text);
  if (v < floor) v = floor;
  SetNumber(dialog, id, v);
  return v;
}

bool Aspect(HWND dialog) { return IsDlgButtonChecked(dialog, IDC_NEST_ASPECT) == BST_CHECKED; }

void Left(HWND dialog, int id) {
  DetailEdit *e = EditOf(dialog);
  const ParamPanelState *s = e->state;
  NestSelectionSummary &w = e->work;
  const NestSelectionSummary &st = e->start;
  bool clamp = !s->outsideFlag;
  float bw = BaseForWidth(e), bh = BaseForHeight(e);
  switch (id) {
    case IDC_NEST_X: {
      float v = FieldLeft(dialog, id, s->marginLeft, s->paperX1 - w.width - s->marginRight, clamp);
      w.x = v, w.moveX = v - st.x;
      SetNumber(dialog, IDC_NEST_MOVE_X, w.moveX);
      break;
    }
    case IDC_NEST_Y: {
      float v = FieldLeft(dialog, id, s->marginTop, s->paperY1 - w.height - s->marginBottom, clamp);
      w.y = v, w.moveY = v - st.y;
      SetNumber(dialog, IDC_NEST_MOVE_Y, w.moveY);
      break;
    }
    case IDC_NEST_MOVE_X: {
      float v = FieldLeft(dialog, id, Smaller(0, s->marginLeft - st.x),
                          Larger(0, s->paperX1 - w.width - st.x - s->marginRight), clamp);
      w.moveX = v, w.x = st.x + v;
      SetNumber(dialog, IDC_NEST_X, w.x);
      break;
    }
    case IDC_NEST_MOVE_Y: {
      float v = FieldLeft(dialog, id, Smaller(0, s->marginTop - st.y),
                          Larger(0, s->paperY1 - w.height - st.y - s->marginBottom), clamp);
      w.moveY = v, w.y = st.y + v;
      SetNumber(dialog, IDC_NEST_Y, w.y);
      break;
    }
    case IDC_NEST_WIDTH:
    case IDC_NEST_HEIGHT: {
      bool across = id == IDC_NEST_WIDTH;
      float limit = across ? s->paperX1 - w.x - s->marginRight : s->paperY1 - w.y - s->marginBottom;
      float v = FieldLeft(dialog, id, 0.01f, Larger(0.01f, limit), clamp, 0.01f);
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
      break;
    }
    case IDC_NEST_SCALE_X:
    case IDC_NEST_SCALE_Y: {
      bool across = id == IDC_NEST_SCALE_X;
      // The limits keep an unrotated job inside the paper less its margins.
      float limit = across ? (st.naturalWidth > 0 ? (s->paperX1 - w.x - s->marginRight) / st.naturalWidth * 100 : 1e9f)
                           : (st.naturalHeight > 0 ? (s->paperY1 - w.y - s->marginBottom) / st.naturalHeight * 100 : 1e9f);
      float v = FieldLeft(dialog, id, 0.01f, Larger(0.01f, limit), clamp, 0.01f);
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
      break;
    }
    case IDC_NEST_PAGE: {
      char text[1024] = "";
      GetDlgItemTextA(dialog, id, text, sizeof text);
      TextTrim(text);
      SetDlgItemTextA(dialog, id, text);
      break;
    }
  }
}

void SwapTexts(HWND dialog, int a, int b) {
  char ta[1024] = "", tb[1024] = "";
  GetDlgItemTextA(dialog, a, ta, sizeof ta);
  GetDlgItemTextA(dialog, b, tb, sizeof tb);
  SetDlgItemTextA(dialog, a, tb);
  SetDlgItemTextA(dialog, b, ta);
}

INT_PTR CALLBACK DetailProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (Cancelled(dialog, message, wParam)) return TRUE;
  DetailEdit *e = EditOf(dialog);
  switch (message) {
    case WM_INITDIALOG: {
      e = Begin<DetailEdit>(dialog, lParam);
      RowTableSelectionSummary(e->state->rows, &e->state->detail);
      e->start = e->work = e->state->detail;
      e->start.moveX = e->start.moveY = 0;
      e->work.moveX = e->work.moveY = 0;
      bool single = e->start.selectedCount == 1;
      SetNumber(dialog, IDC_NEST_X, e->start.x);
      SetNumber(dialog, IDC_NEST_Y, e->start.y);
      SetDlgItemTextA(dialog, IDC_NEST_MOVE_X, "0.00");
      SetDlgItemTextA(dialog, IDC_NEST_MOVE_Y, "0.00");
      SetNumber(dialog, IDC_NEST_SCALE_X, single ? e->start.scaleX : 100);
      SetNumber(dialog, IDC_NEST_SCALE_Y, single ? e->start.scaleY : 100);
      SetNumber(dialog, IDC_NEST_WIDTH, e->start.width);
      SetNumber(dialog, IDC_NEST_HEIGHT, e->start.height);
      CheckDlgButton(dialog, IDC_NEST_ASPECT, BST_CHECKED);
      HWND combo = GetDlgItem(dialog, IDC_NEST_ROTATION);
      SendMessageA(combo, CB_RESETCONTENT, 0, 0);
      for (const char *t : {"0°", "90°", "180°", "270°"}) SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)t);
      e->startTurn = e->turn = (e->start.rotation / 90) & 3;
      SendMessageA(combo, CB_SETCURSEL, (WPARAM)e->turn, 0);
      CheckDlgButton(dialog, IDC_NEST_MIRROR, e->start.mirror ? BST_CHECKED : BST_UNCHECKED);
      SetDlgItemInt(dialog, IDC_NEST_PAGE, (UINT)e->start.page, TRUE);
      EnableWindow(combo, single);
      EnableWindow(GetDlgItem(dialog, IDC_NEST_MIRROR), single);
      EnableWindow(GetDlgItem(dialog, IDC_NEST_PAGE), single);
      return TRUE;
    }
    case WM_COMMAND: {
      int id = LOWORD(wParam);
      if (HIWORD(wParam) == EN_KILLFOCUS) {
        Left(dialog, id);
        return TRUE;
      }
      switch (id) {
        case IDC_NEST_ROTATION: {
          int turn = (int)SendDlgItemMessageA(dialog, IDC_NEST_ROTATION, CB_GETCURSEL, 0, 0);
          if (turn >= 0 && ((turn ^ e->turn) & 1)) {
            SwapTexts(dialog, IDC_NEST_SCALE_X, IDC_NEST_SCALE_Y);
            SwapTexts(dialog, IDC_NEST_WIDTH, IDC_NEST_HEIGHT);
            float t = e->work.width;
            e->work.width = e->work.height, e->work.height = t;
            t = e->work.scaleX;
            e->work.scaleX = e->work.scaleY, e->work.scaleY = t;
          }
          if (turn >= 0) e->turn = turn;
          return TRUE;
        }
        case IDC_NEST_ASPECT:
          if (Aspect(dialog)) {
            char text[1024] = "";
            GetDlgItemTextA(dialog, IDC_NEST_SCALE_X, text, sizeof text);
            SetDlgItemTextA(dialog, IDC_NEST_SCALE_Y, text);
            SetNumber(dialog, IDC_NEST_HEIGHT, (float)atof(text) / 100 * BaseForHeight(e));
          }
          return TRUE;
        case IDOK: {
          NestSelectionSummary &d = e->state->detail;
          d.x = GetNumber(dialog, IDC_NEST_X);
          d.y = GetNumber(dialog, IDC_NEST_Y);
          d.moveX = GetNumber(dialog, IDC_NEST_MOVE_X);
          d.moveY = GetNumber(dialog, IDC_NEST_MOVE_Y);
          d.scaleX = GetNumber(dialog, IDC_NEST_SCALE_X);
          d.scaleY = GetNumber(dialog, IDC_NEST_SCALE_Y);
          d.width = GetNumber(dialog, IDC_NEST_WIDTH);
          d.height = GetNumber(dialog, IDC_NEST_HEIGHT);
          int turn = (int)SendDlgItemMessageA(dialog, IDC_NEST_ROTATION, CB_GETCURSEL, 0, 0);
          d.rotation = (turn < 0 ? 0 : turn) * 90;
          d.mirror = IsDlgButtonChecked(dialog, IDC_NEST_MIRROR) == BST_CHECKED;
          char text[64] = "";
          GetDlgItemTextA(dialog, IDC_NEST_PAGE, text, sizeof text);
          d.page = atoi(text);
          EndDialog(dialog, 1);
          return TRUE;
        }
      }
      break;
    }
  }
  return FALSE;
}

}  // namespace

extern "C" int DetailEditDialog(HWND owner, ParamPanelState *state) {
  if (!state || !state->rows) return 0;
  DetailEdit edit;
  memset(&edit, 0, sizeof edit);
  edit.state = state;
  return DialogBoxParamA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(IDD_TRANS), owner, DetailProc, (LPARAM)&edit) == 1
             ? 1
             : 0;
}
