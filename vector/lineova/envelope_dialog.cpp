// The envelope shape dialog: a grid of 32 cells, one per shape, the rate
// and a large preview of the chosen shape on the caller's box. OK writes
// the shape and rate back; the box goes back as it came.
#include <stdio.h>
#include <stdlib.h>

#include <windows.h>
#include <commctrl.h>

#include "envelope_internal.h"
#include "no_throw.h"
#include "weld_api.h"
#include "weld_dialog_internal.h"
#include "weld_dialogs_rc.h"
#include "weld_previews.h"

namespace {

using namespace lineova;

// Process-wide: one shape dialog at a time.
ShapeEffectParams gWork = {};
ShapeEffectParams *gTarget = nullptr;
DialogPlace gPlace;

struct Cell {
  int id;
  bool wide;    // the box (10, 10)-(210, 110), else (10, 10)-(110, 210)
  float rate;   // rate fraction of the cell's picture
};

// Row by row, shapes 1 to 32.
const Cell kCells[32] = {
    {1184, true, 0.45f}, {1200, true, 0.45f}, {1201, true, 0.3f}, {1202, true, 0.25f},
    {1203, false, 0.45f}, {1204, false, 0.45f}, {1205, false, 0.3f}, {1206, false, 0.25f},
    {1207, true, 0.45f}, {1208, true, 0.45f}, {1209, true, 0.4f}, {1210, true, 0.4f},
    {1211, false, 0.45f}, {1212, false, 0.45f}, {1213, false, 0.4f}, {1214, false, 0.4f},
    {1222, true, 0.45f}, {1223, true, 0.45f}, {1224, true, 0.3f}, {1225, true, 0.25f},
    {1226, false, 0.45f}, {1227, false, 0.45f}, {1228, false, 0.3f}, {1229, false, 0.25f},
    {1185, true, 0.45f}, {1215, true, 0.45f}, {1216, true, 0.4f}, {1217, true, 0.4f},
    {1218, false, 0.45f}, {1219, false, 0.45f}, {1220, false, 0.4f}, {1221, false, 0.4f},
};

int ShapeOfCell(int id) {
  for (int k = 0; k < 32; ++k)
    if (kCells[k].id == id) return k + 1;
  return 0;
}

int ReadRate(HWND dialog) { return FieldReadSigned(dialog, IDC_SHAPE_RATE, 5); }

void ShowRate(HWND dialog, int rate) { FieldSetInt(dialog, IDC_SHAPE_RATE, rate); }

void Paint(HWND dialog) {
  int previews[33];
  for (int k = 0; k < 32; ++k) previews[k] = kCells[k].id;
  previews[32] = IDC_SHAPE_PREVIEW;
  SettlePaint(dialog, previews, 33);
  for (int k = 0; k < 32; ++k) {
    const Cell &c = kCells[k];
    const int code = k + 1 == gWork.shape ? k + 101 : k + 1;
    PaintOver(dialog, c.id, [&](HDC dc, int w, int h) {
      ShapePreviewPaint(dc, w, h, 10, 10, c.wide ? 210 : 110, c.wide ? 110 : 210, code, c.rate);
    });
  }
  PaintOver(dialog, IDC_SHAPE_PREVIEW, [](HDC dc, int w, int h) {
    ShapePreviewPaint(dc, w, h, gWork.x0, gWork.y0, gWork.x1, gWork.y1, gWork.shape, (float)gWork.rate / 100);
  });
}

void Load(HWND dialog, LPARAM record) {
  gTarget = reinterpret_cast<ShapeEffectParams *>(record);
  gWork = *gTarget;
  SendDlgItemMessageA(dialog, IDC_SHAPE_SPIN, UDM_SETRANGE32, 0, 100);
  ShowRate(dialog, gWork.rate);
}

// OK takes the rate as typed (no clamping); the box goes back as it came.
bool Store(HWND dialog) {
  gWork.rate = ReadRate(dialog);
  *gTarget = gWork;
  return true;
}

bool Command(HWND dialog, int id, int code) {
  if (id == IDC_SHAPE_RATE) {
    if (code != EN_CHANGE) return false;
    int rate = ReadRate(dialog);
    if (rate > 100 || rate < 0) {
      rate = rate > 100 ? 100 : 0;
      gWork.rate = rate;
      ShowRate(dialog, rate);
    }
    gWork.rate = rate;
    InvalidateRect(dialog, NULL, FALSE);
    return true;
  }
  if (int shape = ShapeOfCell(id)) {
    gWork.shape = shape;
    InvalidateRect(dialog, NULL, FALSE);
    return true;
  }
  return false;
}

const EffectDialog kDialog = {&gPlace, nullptr, 0, Load, Store, Command, Paint};

}  // namespace

extern "C" int jVectransShapeDlg(HWND owner, ShapeEffectParams *params) {
  if (!params) return -1;
  return NoThrow(-1, [&] { return RunEffectDialog(owner, "VTRS_SHAPEDLG", kDialog, (LPARAM)params); });
}
