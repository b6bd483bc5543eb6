// Private to Device: the drawing context's display list and its renderer.
//
// Every call that adds to a page appends one object to the list, holding
// copies of what the caller passed by reference. jGdcDraw replays the list
// over the requested rectangle in tiles of at most kGdcTilePixels, so the
// memory of rendering depends on the tile, never on the page.
#ifndef GDC_INTERNAL_H
#define GDC_INTERNAL_H

#include <memory>
#include <string>
#include <vector>

#include "device_internal.h"
#include "image_plugin.h"
#include "pixorb.h"

const int32_t kGdcTilePixels = 1 << 20;

// A colour as it lands in a GdcPixel: bytes 0..3 and the kind byte.
struct GdcColour {
  uint8_t value[4] = {255, 255, 255, 0};
  uint8_t kind = RENDCOL_RGB;
};

struct GdcPen {
  float width = 0.0f;             // mm; 0 hairline
  int32_t cap = 0;
  int32_t join = 0;
  float miterLimit = 10.0f;
  float dash[6] = {0, 0, 0, 0, 0, 0};
};

// A rectangle in millimetres.
struct GdcBox {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty = true;
  void Add(double x, double y);
};

enum class GdcObjectKind { kPath, kMaskPop, kBitmap, kMetafile, kImageFile, kText };

// Path segments in mm: types as GDI's PolyDraw takes them (PT_MOVETO,
// PT_LINETO, PT_BEZIERTO, | PT_CLOSEFIGURE).
struct GdcPath {
  std::vector<GdcPoint> points;
  std::vector<uint8_t> types;
  int32_t flags = 0;
  GdcColour pen;
  GdcColour fill;
  GdcPen penStyle;
};

// A bitmap copied into rows of 4-byte texels from the top: R, G, B, A
// (colour multiplied by alpha) or K, C, M, Y.
struct GdcBitmap {
  int32_t width = 0;
  int32_t height = 0;
  bool cmyk = false;
  bool blend = false;
  uint8_t constantAlpha = 255;
  std::vector<uint8_t> texels;
  GdcPoint corners[4];            // image bottom-left, top-left, top-right, bottom-right
};

struct GdcMetafile {
  std::vector<uint8_t> bits;
  float x0, y0, x1, y1;
};

// An image file read through the loader host while bands render. The
// reader stays open across bands going down the page and is closed once
// a band lies below the image.
struct GdcImageFile {
  std::string path;
  HREGS options = nullptr;        // private copy of the loader options
  GdcPoint corners[4];
  // Reader state.
  PixorbImage *image = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t colorSpace = 0;
  int32_t rowRead = -1;           // the row in `row`, -1 none
  bool failed = false;
  bool cmyk = false;
  std::vector<uint8_t> row;       // texels of rowRead
  ~GdcImageFile();
  void CloseReader();
};

struct GdcObject {
  GdcObjectKind kind;
  int32_t layer = 0;
  GdcBox box;                     // what it may draw, mm; empty for masks and texts
  std::unique_ptr<GdcPath> path;
  std::unique_ptr<GdcBitmap> bitmap;
  std::unique_ptr<GdcMetafile> metafile;
  std::unique_ptr<GdcImageFile> imageFile;
  std::string text;
};

// Tiles reused from one jGdcDraw to the next.
struct GdcTiles {
  HDC dc = nullptr;
  HBITMAP coverage = nullptr;     // 32-bit top-down: what an object touches
  HBITMAP second = nullptr;       // metafiles played on white
  HGDIOBJ original = nullptr;
  uint32_t *coverageBits = nullptr;
  uint32_t *secondBits = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  std::vector<POINT> points;      // one path in tile pixels, curves flattened
  std::vector<uint8_t> types;
  ~GdcTiles();
  void Release();
  bool Ensure(int32_t w, int32_t h);
};

struct GdcContext {
  char magic[4] = {'G', 'D', 'C', ' '};
  double dotsX = 1.0;
  double dotsY = 1.0;
  int32_t layer = 0;
  GdcColour pen;
  GdcColour fill;
  GdcPen penStyle;
  int32_t bmpSpace = RENDCOL_RGB;
  std::vector<GdcObject> objects;
  std::unique_ptr<GdcPath> building;   // between BeginPath and EndPath
  GdcPoint current{0, 0};
  GdcPoint figureStart{0, 0};
  GdcTiles tiles;
  std::vector<uint8_t> transfer;       // GDC_TRANSFER_SIZE bytes for CMYK pixels, empty for none
  CRITICAL_SECTION lock;               // one call at a time per context
};

inline bool GdcValid(HGDC gdc) {
  return gdc && memcmp(reinterpret_cast<GdcContext *>(gdc)->magic, "GDC ", 4) == 0;
}

// Parses a BMP file image into texels; false for a damaged image.
bool GdcBitmapFromBmp(const void *bmp, int32_t space, GdcBitmap *bitmap);
// Converts one host row of colorSpace into texels; cmyk tells the form.
void GdcRowToTexels(const uint8_t *row, int32_t width, int32_t colorSpace, uint8_t *texels);
bool GdcSpaceIsCmyk(int32_t colorSpace);
bool GdcSpaceKnown(int32_t colorSpace);

// The loader host's reading calls, found in Pixorb.dll beside Device.dll
// at first use; NULL when it cannot be loaded (image files then draw
// nothing).
struct GdcLoaderHost {
  decltype(&jPixorb_CreateInstance) createInstance;
  decltype(&jPixorb_Setup) setup;
  decltype(&jPixorb_OpenImage) openImage;
  decltype(&jPixorb_GetImageWidth) width;
  decltype(&jPixorb_GetImageHeight) height;
  decltype(&jPixorb_GetColorSpace) colorSpace;
  decltype(&jPixorb_ReadImage) readImage;
  decltype(&jPixorb_Close) close;
};
const GdcLoaderHost *GdcHost();

// Renders the rectangle of device pixels into the buffer.
bool GdcRender(GdcContext *gdc, GdcPixel *buffer, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t space);

#endif
