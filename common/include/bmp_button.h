// The bitmap button: a child control that shows one of four bitmaps
// (normal, hover, pressed, disabled), shaped by a window region that leaves
// out every pixel of a mask colour. It tracks the mouse for its hover look
// and reports a click to its parent as WM_COMMAND (the button's id, second
// parameter 0). It keeps no texts and takes no focus.
//
//   HWND b = BmpButtonCreate(parent, IDC_ZOOM, 4, 4, normal, hover, pressed,
//                            disabled, 0x0000FFFF, 0);   // yellow left out
//   BmpButtonSetState(b, BMPBTN_LATCHED, 1);
//   BmpButtonDestroy(b);
//
// Calls on a window that is not a bitmap button change nothing and return
// 0 (or -1 where the result is a state).
#ifndef SUITE_BMP_BUTTON_H
#define SUITE_BMP_BUTTON_H

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

#define BMPBTN_CLASS_NAME "_BMPBTN_CLASS_"
#define BMPBTN_DATA_PROP "_BMPBTN_DATA_"

// Mask word of BmpButtonCreate: the low 24 bits are the mask colour unless
// BMPBTN_MASK_TOPLEFT takes it from the normal image's top-left pixel.
// With BMPBTN_FROM_RESOURCES the four image arguments are names of bitmap
// resources (MAKEINTRESOURCE ids or strings, cast to HBITMAP) of the module
// holding this code; the button loads them and owns them.
#define BMPBTN_FROM_RESOURCES 0x08000000u
#define BMPBTN_MASK_TOPLEFT 0x80000000u

// Options: bit 0 also posts the button's mouse moves to the parent.
#define BMPBTN_FORWARD_MOUSE 0x00000001u

// States.
#define BMPBTN_NORMAL 0
#define BMPBTN_PRESSED 1
#define BMPBTN_LATCHED 2
#define BMPBTN_DISABLED 3

// Image slots.
#define BMPBTN_IMAGE_NORMAL 0
#define BMPBTN_IMAGE_HOVER 1
#define BMPBTN_IMAGE_PRESSED 2
#define BMPBTN_IMAGE_DISABLED 3

// The state record on the window property BMPBTN_DATA_PROP.
typedef struct BmpButtonState {
  UINT id;              // command id reported to the parent
  int x, y;             // position in the parent
  int state;            // BMPBTN_NORMAL .. BMPBTN_DISABLED
  int hover;            // the mouse is over the button
  HBITMAP images[4];    // normal, hover, pressed, disabled; NULL paints nothing
  HRGN region;          // made from image 0; belongs to the window once applied
  COLORREF maskColor;   // left out of the region (24 bits)
  int ownsImages;       // the button loaded its images and deletes them
  DWORD options;        // BMPBTN_FORWARD_MOUSE
  HBITMAP owned[4];     // the images the button loaded (freed with the window)
} BmpButtonState;

// Creates a visible child button at (x, y), sized to the normal image.
// NULL when the parent is not a window, the normal image is missing or not
// a bitmap, a resource cannot be loaded (what was loaded is freed) or the
// window cannot be made. Hover, pressed and disabled default to the normal
// image when NULL.
HWND BmpButtonCreate(HWND parent, UINT id, int x, int y, HBITMAP normal, HBITMAP hover, HBITMAP pressed,
                     HBITMAP disabled, DWORD maskWord, DWORD options);

// Destroys the button; images it loaded itself are deleted with it, images
// of the caller never. 1 (also for NULL or a window that is not a button).
int BmpButtonDestroy(HWND button);

// The state; -1 for a window that is not a button.
int BmpButtonGetState(HWND button);

// Sets the state (a value outside 0..3 keeps the current one); redraw 1
// repaints at once. The previous state; -1 for a window that is not a button.
int BmpButtonSetState(HWND button, int state, int redraw);

// Stores an image in slot 0..3 and repaints. For slot 0 the window region
// is made from the new image and the mask colour and the window takes the
// image's size at its position. 1; 0 for a slot out of range, a window that
// is not a button, or for slot 0 an image that is not a bitmap or whose
// region cannot be made (nothing is changed then).
int BmpButtonSetImage(HWND button, int slot, HBITMAP image);

// Sets the mask colour (low 24 bits) and re-applies image 0. 1; 0 for a
// window that is not a button or when the region cannot be made.
int BmpButtonSetMaskColor(HWND button, COLORREF color);

// A new DIB section holding the part of the source from (x, y), width x
// height cut down to what the source holds there, with the source's planes
// and bits per pixel. NULL when the source is not a bitmap, (x, y) lies
// outside it, or the size is not positive. The caller owns the result.
HBITMAP BmpButtonCutImage(HBITMAP source, int x, int y, int width, int height);

// Registers the window class (BMPBTN_CLASS_NAME for NULL) in the module
// holding this code. The atom; 0 when it is already registered or fails.
ATOM BmpButtonRegisterClass(const char *className);

// The button's window procedure.
LRESULT CALLBACK BmpButtonWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The region of every pixel of the bitmap whose colour differs from the
// mask colour, one rectangle per run of a row; empty when there is none.
// NULL when the bitmap cannot be read or the region cannot be made.
HRGN BmpButtonMakeRegion(HBITMAP bitmap, COLORREF maskColor);

#ifdef __cplusplus
}
#endif

#endif
