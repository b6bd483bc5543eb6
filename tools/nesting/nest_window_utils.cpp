// Small window helpers of the editor: the toolbar with its three image
// strips, the menu icons cut from one strip, command enabling, centring,
// a solid fill and the key test.
#include <string.h>

#include <initializer_list>

#include "nest_program.h"
#include "plasket_rc.h"

namespace {

// Command ids of the menu-icon cells 0 to 10; cell 11 is the check mark.
const UINT kIconCommands[11] = {IDM_NEST_OPEN,      IDM_NEST_SAVE_AS, IDM_NEST_SEND,     IDM_NEST_IMPORT,
                                IDM_NEST_DUPLICATE, IDM_NEST_DELETE,  IDM_NEST_UNDO,     IDM_NEST_REDO,
                                IDM_NEST_ZOOM_IN,   IDM_NEST_ZOOM_OUT, IDM_NEST_FIT_ALL};

// A missing strip or a failed add gives NULL, so callers need one test only. The list takes a copy
// of the pixels; the bitmap stays with the caller.
HIMAGELIST StripList(HBITMAP strip, COLORREF key) {
  if (!strip) return NULL;
  // The strip is divided into cells 60 pixels wide, so one 240 pixels wide yields four images.
  HIMAGELIST list = ImageList_Create(60, 56, ILC_COLOR24 | ILC_MASK, 0, 0);
  if (list && ImageList_AddMasked(list, strip, key) < 0) {
    ImageList_Destroy(list);
    list = NULL;
  }
  return list;
}

}  // namespace

extern "C" HWND NestToolbarCreate(HWND parent, HINSTANCE instance, const TBBUTTON *buttons, int count,
                                  DesignStore design) {
  HWND toolbar = jCreateToolbarWindowEx(0, WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_NODIVIDER, 0, 0,
                                        0, 0, parent, 104, instance, design);
  if (!toolbar) return NULL;
  // The toolbar has to know the structure size before any button is added.
  SendMessageA(toolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  SendMessageA(toolbar, TB_SETBITMAPSIZE, 0, MAKELPARAM(24, 24));
  SendMessageA(toolbar, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_MIXEDBUTTONS);
  HBITMAP normal = (HBITMAP)LoadImageA(instance, MAKEINTRESOURCEA(IDB_BTN_TOOL), IMAGE_BITMAP, 0, 0, 0);
  HBITMAP hot = (HBITMAP)LoadImageA(instance, MAKEINTRESOURCEA(IDB_BTN_TOOL_HOT), IMAGE_BITMAP, 0, 0, 0);
  HBITMAP disabled = (HBITMAP)LoadImageA(instance, MAKEINTRESOURCEA(IDB_BTN_TOOL_DISABLE), IMAGE_BITMAP, 0, 0, 0);
  // This key colour serves only when the normal strip did not load.
  COLORREF key = RGB(255, 0, 255);
  if (normal) {
    HDC dc = CreateCompatibleDC(NULL);
    HGDIOBJ old = SelectObject(dc, normal);
    // The top left pixel of the normal strip is the transparent colour of all three strips, so the
    // hot and disabled ones must use the same background.
    key = GetPixel(dc, 0, 0);
    // A bitmap can be selected into one device context at a time, so it is released here before
    // the image list works with it.
    SelectObject(dc, old);
    DeleteDC(dc);
  }
  HIMAGELIST list = StripList(normal, key);
  // Buttons are added only when the normal images exist; otherwise the toolbar is returned empty.
  // The hot and disabled lists are optional.
  if (list) {
    SendMessageA(toolbar, TB_SETIMAGELIST, 0, (LPARAM)list);
    HIMAGELIST hotList = StripList(hot, key), disabledList = StripList(disabled, key);
    if (hotList) SendMessageA(toolbar, TB_SETHOTIMAGELIST, 0, (LPARAM)hotList);
    if (disabledList) SendMessageA(toolbar, TB_SETDISABLEDIMAGELIST, 0, (LPARAM)disabledList);
    if (buttons && count > 0) SendMessageA(toolbar, TB_ADDBUTTONSA, (WPARAM)count, (LPARAM)buttons);
    SendMessageA(toolbar, TB_AUTOSIZE, 0, 0);
  }
  // The image lists hold copies, so the loaded bitmaps can go.
  for (HBITMAP b : {normal, hot, disabled})
    if (b) DeleteObject(b);
  return toolbar;
}

// Cuts the 16 by 16 cell whose top left corner is (x, y). The caller must destroy the icon; NULL
// means that a step failed.
extern "C" HICON MenuIconCut(HBITMAP strip, HWND window, int x, int y) {
  if (!strip) return NULL;
  HDC windowDc = GetDC(window);
  HDC source = CreateCompatibleDC(windowDc), target = CreateCompatibleDC(windowDc);
  HBITMAP colour = CreateCompatibleBitmap(windowDc, 16, 16);
  uint8_t maskBits[32] = {0};
  HICON icon = NULL;
  if (source && target && colour) {
    HGDIOBJ oldSource = SelectObject(source, strip), oldTarget = SelectObject(target, colour);
    BitBlt(target, 0, 0, 16, 16, source, x, y, SRCCOPY);
    // The cell's own top left pixel is its transparent colour, so each cell may have a different
    // background.
    COLORREF key = GetPixel(target, 0, 0);
    for (int py = 0; py < 16; ++py)
      for (int px = 0; px < 16; ++px)
        if (GetPixel(target, px, py) == key) {
          // A transparent icon pixel needs both a set mask bit and black colour; any other colour
          // would be mixed into the background.
          SetPixel(target, px, py, RGB(0, 0, 0));
          // A mask row is two bytes with the leftmost pixel in the high bit. Pixel (10, 3) is byte
          // 3 * 2 + 1 = 7, bit 0x80 >> 2 = 0x20.
          maskBits[py * 2 + px / 8] |= (uint8_t)(0x80 >> (px % 8));
        }
    // Both bitmaps must be out of their contexts before the icon is made from one and the other is
    // cut again.
    SelectObject(source, oldSource);
    SelectObject(target, oldTarget);
    HBITMAP mask = CreateBitmap(16, 16, 1, 1, maskBits);
    if (mask) {
      ICONINFO info = {};
      info.fIcon = TRUE;
      info.hbmMask = mask;
      info.hbmColor = colour;
      icon = CreateIconIndirect(&info);
      // CreateIconIndirect copies its bitmaps, so mask and colour are deleted whether or not it
      // succeeded.
      DeleteObject(mask);
    }
  }
  if (colour) DeleteObject(colour);
  if (source) DeleteDC(source);
  if (target) DeleteDC(target);
  ReleaseDC(window, windowDc);
  return icon;
}

extern "C" int MenuIconsApply(HWND main, HWND menubar, HBITMAP strip, int guideView, int guideSnap) {
  if (!main || !menubar || !strip) return 0;
  for (int i = 0; i < 12; ++i) {
    // The cells lie side by side, 16 pixels each: cell 3 starts at x = 48.
    HICON icon = MenuIconCut(strip, main, 16 * i, 0);
    if (!icon) continue;
    if (i < 11) {
      SendMessageA(menubar, CWM_SETMENUICON, kIconCommands[i], (LPARAM)icon);
    } else {
      // The check mark cell serves both guide commands; a NULL icon is sent for the one that is
      // off, which clears an earlier mark.
      SendMessageA(menubar, CWM_SETMENUICON, IDM_NEST_GUIDE_VIEW, (LPARAM)(guideView ? icon : NULL));
      SendMessageA(menubar, CWM_SETMENUICON, IDM_NEST_GUIDE_SNAP, (LPARAM)(guideSnap ? icon : NULL));
    }
    // The messages are sent, not posted, so they have been handled before the icon goes.
    DestroyIcon(icon);
  }
  return 1;
}

// The state is read, changed and written back so that other bits, such as a check mark, survive.
// The item is found by command id, in submenus too; an unknown id gives 0.
extern "C" int MenuItemEnable(UINT command, HMENU menu, int enable) {
  if (!menu) return 0;
  MENUITEMINFOA info = {};
  info.cbSize = sizeof info;
  info.fMask = MIIM_STATE;
  if (!GetMenuItemInfoA(menu, command, FALSE, &info)) return 0;
  if (enable)
    info.fState &= ~(UINT)(MFS_GRAYED | MFS_DISABLED);
  else
    info.fState |= MFS_GRAYED | MFS_DISABLED;
  return SetMenuItemInfoA(menu, command, FALSE, &info) ? 1 : 0;
}

extern "C" int EditCommandsEnable(HMENU menu, int enable, HWND toolbar) {
  if (!menu && !toolbar) return 0;
  // A toolbar button follows only after its menu item was changed, which keeps the two in step.
  for (UINT id : {(UINT)IDM_NEST_DUPLICATE, (UINT)IDM_NEST_DELETE})
    if (MenuItemEnable(id, menu, enable) && toolbar) SendMessageA(toolbar, TB_ENABLEBUTTON, id, MAKELPARAM(enable ? 1 : 0, 0));
  return 1;
}

extern "C" int NestWindowCenter(HWND window) {
  RECT desktop, r;
  GetWindowRect(GetDesktopWindow(), &desktop);
  GetWindowRect(window, &r);
  int w = r.right - r.left, h = r.bottom - r.top;
  // Half of the space left over goes on each side: a window 800 wide on a desktop 1920 wide starts
  // at 560. A window larger than the desktop gets a negative position.
  SetWindowPos(window, NULL, (desktop.right - w) / 2, (desktop.bottom - h) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  return 1;
}

extern "C" int WindowDestroy(HWND window) { return window && DestroyWindow(window) ? 1 : 0; }

// The raster operation decides how the colour meets what is there: PATCOPY paints it plainly,
// PATINVERT combines it with the old pixels by exclusive or.
extern "C" int SolidRectFill(HDC dc, int x, int y, int width, int height, COLORREF colour, DWORD rop) {
  HBRUSH brush = CreateSolidBrush(colour);
  HGDIOBJ old = SelectObject(dc, brush);
  PatBlt(dc, x, y, width, height, rop);
  // The brush has to leave the context before it can be deleted.
  SelectObject(dc, old);
  DeleteObject(brush);
  return 1;
}

// The high bit means held down; the low bit, the toggle state, is masked off. The state is that of
// the last input message this thread took.
extern "C" int KeyIsDown(int key) { return (GetKeyState(key) & 0x8000) ? 1 : 0; }
