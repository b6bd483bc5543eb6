// Small operations every page of the print dialog shares: limits, images
// cut from bitmap strips, enabling controls, the ranges of the layout
// record's edited fields and the machine's port check.
#include "print_dialog_internal.h"
#include "print_dialog_rc.h"
#include "dorvask_internal.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <initializer_list>
#include <type_traits>

// Holds the print dialog's value limits, its icon images and its port check. Strip images pass
// through one chain: a strip is loaded, one cell is cut into an icon, the icon is kept in the
// caller's slot and then handed to a static or button. That chain needs the open dialog only for
// label images, whose slots live in its state. The layout limits run over a record in place and
// gather one changed flag, while the port check loads or opens a machine just long enough to read
// its names.
int ClampInt(int value, int lower, int upper) { return value < lower ? lower : value > upper ? upper : value; }

// A value that is no number (a NaN copied into the record) takes the lower bound.
float ClampFloat(float value, float lower, float upper) {
  if (!(value >= lower)) return lower;
  return value > upper ? upper : value;
}

// Returns a new icon that the caller must destroy, or NULL on failure. A transparent value of
// 0xFF000000 takes the key colour from the cell's top-left pixel.
HICON IconFromBitmapCell(HWND window, HBITMAP bitmap, int left, int top, int width, int height,
                         COLORREF transparent) {
  if (!window || !bitmap || width <= 0 || height <= 0) return NULL;
  HDC screen = GetDC(window);
  HDC source = CreateCompatibleDC(screen);
  HDC target = CreateCompatibleDC(screen);
  HBITMAP colour = CreateCompatibleBitmap(screen, width, height);
  HBITMAP mask = CreateBitmap(width, height, 1, 1, NULL);
  HICON icon = NULL;
  if (source && target && colour && mask) {
    HGDIOBJ oldSource = SelectObject(source, bitmap);
    HGDIOBJ oldTarget = SelectObject(target, colour);
    BitBlt(target, 0, 0, width, height, source, left, top, SRCCOPY);
    COLORREF key = transparent == 0xFF000000 ? GetPixel(source, left, top) : transparent;
    // This also takes the colour bitmap out of target; a bitmap can be selected into only one
    // device context at a time, and colourDc needs it next.
    SelectObject(target, mask);
    // A bitmap created without bits has undefined contents; black makes every pixel opaque until
    // the key test clears it.
    PatBlt(target, 0, 0, width, height, BLACKNESS);
    if (key != (COLORREF)-1) {
      // Mask white where the key colour stands; the colour image black there.
      HDC colourDc = CreateCompatibleDC(screen);
      HGDIOBJ oldColour = SelectObject(colourDc, colour);
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
          if (GetPixel(colourDc, x, y) == key) {
            SetPixel(target, x, y, RGB(255, 255, 255));
            // Drawing ANDs the mask and XORs the colour, so white over black leaves the background
            // unchanged.
            SetPixel(colourDc, x, y, RGB(0, 0, 0));
          }
      SelectObject(colourDc, oldColour);
      DeleteDC(colourDc);
    }
    // Both bitmaps must be out of any device context before CreateIconIndirect, which copies them;
    // the originals are therefore deleted below.
    SelectObject(target, oldTarget);
    SelectObject(source, oldSource);
    ICONINFO info = {TRUE, 0, 0, mask, colour};
    icon = CreateIconIndirect(&info);
  }
  if (colour) DeleteObject(colour);
  if (mask) DeleteObject(mask);
  if (target) DeleteDC(target);
  if (source) DeleteDC(source);
  ReleaseDC(window, screen);
  return icon;
}

// Bits in both add and remove end up cleared, because the removal is applied last.
void WindowStyleChange(HWND window, LONG_PTR add, LONG_PTR remove) {
  if (!window) return;
  LONG_PTR style = GetWindowLongPtrA(window, GWL_STYLE);
  SetWindowLongPtrA(window, GWL_STYLE, (style | add) & ~remove);
}

void SetControlIcon(HWND page, int control, HICON icon) {
  HWND item = page ? GetDlgItem(page, control) : NULL;
  if (!item || !icon) return;
  char name[16] = "";
  GetClassNameA(item, name, sizeof name);
  if (lstrcmpiA(name, "Static") == 0) {
    // Leaves exactly SS_ICON in the type bits: type 0x0B ORed with 3 stays 0x0B, and clearing 0x1C
    // gives 3.
    WindowStyleChange(item, SS_ICON | SS_CENTERIMAGE, SS_TYPEMASK & ~SS_ICON);
    SendMessageA(item, STM_SETICON, (WPARAM)icon, 0);
  } else {
    WindowStyleChange(item, BS_ICON, 0);
    SendMessageA(item, BM_SETIMAGE, IMAGE_ICON, (LPARAM)icon);
  }
}

void ShowStripImage(HWND page, int control, HICON *slot, int strip, int cell, int size) {
  HWND item = page ? GetDlgItem(page, control) : NULL;
  if (!item || !slot) return;
  // A filled slot is reused whatever strip, cell and size say, so each image needs its own slot. A
  // failed load leaves it NULL and the next call tries again.
  if (!*slot) {
    HBITMAP bitmap = (HBITMAP)LoadImageA(gModule, MAKEINTRESOURCEA(strip), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
    if (!bitmap) return;
    *slot = IconFromBitmapCell(page, bitmap, cell * size, 0, size, size, 0xFF000000);
    DeleteObject(bitmap);
  }
  SetControlIcon(page, control, *slot);
}

// The image number picks both slot and cell: LABEL_X is 2, so its cell starts at pixel 32.
void ShowLabelImage(HWND page, int control, LabelImage image) {
  if (gDialog) ShowStripImage(page, control, &gDialog->labelImages[image], IDB_PD_LABELS, image, 16);
}

void Enable(HWND window, int control, bool on) {
  HWND item = window ? GetDlgItem(window, control) : NULL;
  if (item) EnableWindow(item, on ? TRUE : FALSE);
}

namespace {

template <class T>
void Limit(T *field, T lower, T upper, bool *changed) {
  T limited;
  if constexpr (std::is_floating_point<T>::value)
    limited = ClampFloat(*field, lower, upper);
  else
    limited = ClampInt(*field, lower, upper);
  // A NaN differs in its bytes from the lower bound that replaces it, so it counts as a change.
  if (memcmp(&limited, field, sizeof limited) != 0) {
    *field = limited;
    *changed = true;
  }
}

// A flag: any value but 0 means on.
void Flag(int32_t *field, int32_t on, bool *changed) {
  if (*field != 0 && *field != on) {
    *field = on;
    *changed = true;
  }
}

}  // namespace

// Edits the record in place; JW, JH, DW, DH, the partition counts XNUM, YNUM and SELNUM, and the
// cut fields stay as they are.
bool LayoutClampToRanges(PrintLayoutParam *p) {
  bool changed = false;
  Limit<int32_t>(&p->TYPE, 0, 3, &changed);
  Flag(&p->REV, 1, &changed);
  Flag(&p->ROTATE, 1, &changed);
  Limit<float>(&p->PW, -100, 20000, &changed);
  Limit<float>(&p->PH, -100, 20000, &changed);
  Flag(&p->SCFLG, 1, &changed);
  Limit<int32_t>(&p->SCALE, 5, 2000, &changed);
  Limit<float>(&p->OFSX, -20000, 20000, &changed);
  Limit<float>(&p->OFSY, -20000, 20000, &changed);
  Limit<float>(&p->W, 10, 20000, &changed);
  Limit<float>(&p->H, 10, 20000, &changed);
  Limit<float>(&p->OVERLAP, 0, 20000, &changed);
  // Keeps the part count within the SELECT and FRAME arrays.
  Limit<int32_t>(&p->DIV_NUM, 0, PRINT_LAYOUT_MAX_PARTS, &changed);
  Flag(&p->STEPREP, 1, &changed);
  Limit<float>(&p->SW, -100, 20000, &changed);
  Limit<float>(&p->SH, -100, 20000, &changed);
  for (float *f : {&p->DISX, &p->DISY, &p->LAPX, &p->LAPY, &p->OFS_LEFT, &p->OFS_RIGHT, &p->OFS_TOP, &p->OFS_BOTTOM})
    Limit<float>(f, 0, 500, &changed);
  Limit<int32_t>(&p->NUM, 1, 100, &changed);
  Flag(&p->INVERT, 1, &changed);
  Limit<int32_t>(&p->PRERAST, -1, 1, &changed);
  Limit<int32_t>(&p->REPEAT, 1, 100, &changed);
  // On is stored as 3 here, so a 1 becomes 3 and reports a change.
  Flag(&p->TOMBO, 3, &changed);
  Flag(&p->PRINT_INFO, 1, &changed);
  Flag(&p->STRIPE, 1, &changed);
  Limit<float>(&p->STRIPE_W, 1, 100, &changed);
  Limit<float>(&p->STRIPE_DIS, 1, 200, &changed);
  Limit<int32_t>(&p->STRIPE_DEN, 0, 100, &changed);
  Flag(&p->FOLLOW, 1, &changed);
  return changed;
}

// Opening is tried only when loading fails. Both buffers must be supplied, and both are empty
// after a failure; a port read that yields two empty names also returns false.
bool MachineHasPort(MachineEntry *machine, char *device, char *port) {
  device[0] = port[0] = '\0';
  if (!jPdeviceLoadMachine(machine) && !jPdeviceOpenMachine(machine)) return false;
  int got = jPdeviceGetPort(machine, device, port);
  jPdeviceCloseMachine(machine);
  if (!got) device[0] = port[0] = '\0';
  return got && (device[0] || port[0]);
}
