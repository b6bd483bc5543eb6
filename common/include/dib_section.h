// 32-bit top-down DIB sections: the pixel canvas that the toolkit, the
// previews and the tests draw into and read back.
#ifndef SUITE_DIB_SECTION_H
#define SUITE_DIB_SECTION_H

#include <windows.h>
#include <stdint.h>

// The header of a width x height, 32-bit, top-down bitmap (no compression).
void Dib32Header(BITMAPINFO *info, int width, int height);

// A DIB section of that form; *bits points at its first (top) row. NULL
// (and *bits NULL) on failure. Free it with DeleteObject.
HBITMAP CreateDib32(HDC dc, int width, int height, uint32_t **bits);

// A DIB section of that form holding a copy of the width x height pixels at
// (0, 0) of `source` (whatever bitmap is selected into it: a bitmap that
// is selected into a device context cannot be read with GetDIBits). NULL
// (and *bits NULL) on failure.
HBITMAP CopyDib32(HDC source, int width, int height, uint32_t **bits);

#endif
