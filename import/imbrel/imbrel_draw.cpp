// Drawing image files on device drawing contexts: through the image
// extension, as a file the device layer draws itself, or read whole into a
// 32-bit MemoryBmp placed on four transformed corners.
//
// MemoryBmp as built here:
//
//   0   "BM", size 54 + 4 w h, 0, 0, pixel offset 54
//   14  40, w, h (bottom-up), 1 plane, 32 bits, compression 0 or 100 (CMYK),
//       4 w h, pixels per metre x and y, 0, 0
//   54  rows from the bottom: B G R A (colour times alpha) or Y M C K
#include "imbrel_internal.h"

#include <math.h>

#include "pixorb.h"
#include "plugin_support.h"

namespace {

const float kIdentity[6] = {1, 0, 0, 1, 0, 0};

void Transform(const float *m, float x, float y, GdcPoint *out) {
  // The matrix holds the two factors for x, the two for y, then the shift. With {2, 0, 0, 3, 10,
  // 20} the point (1, 1) becomes (12, 23).
  out->x = m[0] * x + m[1] * y + m[4];
  out->y = m[2] * x + m[3] * y + m[5];
}

// With no rotation or shear, two opposite corners describe the whole target. A matrix with m[3]
// zero or negative does not qualify, while a negative m[0] does.
bool PlainScale(const float *m) { return m[0] != 0 && m[1] == 0 && m[2] == 0 && m[3] > 0; }

// An inch is 25.4 mm, and the fraction is dropped: 300 dpi gives 11811.
int32_t PixelsPerMetre(int dpi) { return (int32_t)(dpi * 1000 / 25.4); }

// The four components of pixel x of a host row, in the order the bitmap
// stores them reversed (component 0 first): R, G, B, A or C, M, Y, K.
void Components(const uint8_t *row, int colorSpace, int x, uint8_t *c) {
  switch (colorSpace) {
    case IMGCS_BILEVEL:
      c[0] = c[1] = c[2] = 0;
      // The leftmost pixel is the highest bit, and a set bit becomes full black. Pixel 10 is in
      // byte 1 under mask 0x20.
      c[3] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
      break;
    case IMGCS_GRAY:
      c[0] = c[1] = c[2] = 0;
      // The grey byte is used as the amount of black as it stands, without inversion.
      c[3] = row[x];
      break;
    case IMGCS_RGB:
      memcpy(c, row + 3 * x, 3);
      c[3] = 255;
      break;
    case IMGCS_RGBA:
    case IMGCS_CMYK:
      memcpy(c, row + 4 * x, 4);
      break;
    case IMGCS_BGR:
      c[0] = row[3 * x + 2];
      c[1] = row[3 * x + 1];
      c[2] = row[3 * x];
      c[3] = 255;
      break;
    case IMGCS_BGRA:
      c[0] = row[4 * x + 2];
      c[1] = row[4 * x + 1];
      c[2] = row[4 * x];
      c[3] = row[4 * x + 3];
      break;
    default:
      c[0] = c[1] = c[2] = 255;
      c[3] = 0;
      break;
  }
}

// Closes the image on every way out of the drawing function, early returns included.
struct HostImage {
  PixorbImage *image = nullptr;
  ~HostImage() {
    if (image) jPixorb_Close(image);
  }
};

}  // namespace

extern "C" int jImbrel_GdcRegistImgFileAsBitmap(HGDC gdc, const char *path, HREGS store, float x0, float y0,
                                                float x1, float y1, const float *matrix) {
  if (!gdc || !path) return 0;
  return NoThrow(0, [&] {
    const float *m = matrix ? matrix : kIdentity;
    HostImage host;
    host.image = jPixorb_CreateInstance(path);
    if (!host.image) return 0;
    // The store is optional, but when given it has to be set up before the image is opened.
    if ((store && !jPixorb_Setup(host.image, store)) || !jPixorb_OpenImage(host.image)) return 0;
    int xdpi = jPixorb_GetXResolution(host.image), ydpi = jPixorb_GetYResolution(host.image);
    int w = jPixorb_GetImageWidth(host.image), h = jPixorb_GetImageHeight(host.image);
    int space = jPixorb_GetColorSpace(host.image);
    if (w <= 0 || h <= 0 || ColorSpaceBits(space) == 0) return 0;
    // Computed in 64 bits so that large sizes cannot wrap. Header and pixels together must fit a
    // signed 32-bit size: 23170 x 23170 pixels pass, 23171 x 23171 are refused.
    uint64_t pixelBytes = (uint64_t)4 * w * h;
    if (pixelBytes > 0x7fffffffu - 54) return 0;
    // The zero fill also supplies the header fields that are not written below.
    std::vector<uint8_t> bmp((size_t)(54 + pixelBytes), 0);
    uint8_t *p = bmp.data();
    // Bilevel and grey images travel as CMYK with only the black component in use.
    bool cmyk = space == IMGCS_BILEVEL || space == IMGCS_GRAY || space == IMGCS_CMYK;
    p[0] = 'B';
    p[1] = 'M';
    PutLe32(p + 2, (uint32_t)bmp.size());
    PutLe32(p + 10, 54);
    PutLe32(p + 14, 40);
    PutLe32(p + 18, (uint32_t)w);
    PutLe32(p + 22, (uint32_t)h);
    PutLe16(p + 26, 1);
    PutLe16(p + 28, 32);
    PutLe32(p + 30, cmyk ? BMP_COMPRESSION_CMYK : 0);
    PutLe32(p + 34, (uint32_t)pixelBytes);
    PutLe32(p + 38, (uint32_t)PixelsPerMetre(xdpi));
    PutLe32(p + 42, (uint32_t)PixelsPerMetre(ydpi));
    bool premultiply = space == IMGCS_RGB || space == IMGCS_RGBA;
    for (int i = 0; i < h; ++i) {
      const uint8_t *row = static_cast<const uint8_t *>(jPixorb_ReadImage(host.image, i, nullptr));
      // A row that cannot be read gives up the whole image; nothing has been placed on the device
      // yet.
      if (!row) return 0;
      // Host row 0 is the top and goes last: with h = 3 it lands in stored row 2. Four bytes per
      // pixel keep rows aligned without padding.
      uint8_t *out = p + 54 + (size_t)(h - 1 - i) * w * 4;
      for (int x = 0; x < w; ++x, out += 4) {
        uint8_t c[4];
        Components(row, space, x, c);
        // With alpha 128 a colour of 200 becomes 100, while the fixed 255 of RGB changes nothing.
        // CMYK must stay out, since its fourth component is black and not alpha.
        if (premultiply)
          for (int k = 0; k < 3; ++k) c[k] = (uint8_t)(c[k] * c[3] / 255);
        out[0] = c[2];
        out[1] = c[1];
        out[2] = c[0];
        out[3] = c[3];
      }
    }
    GdcPoint corners[4];
    // The corners go round the rectangle in the order given by the caller, so a rotation, shear or
    // flip carries over to the placed bitmap.
    Transform(m, x0, y0, &corners[0]);
    Transform(m, x0, y1, &corners[1]);
    Transform(m, x1, y1, &corners[2]);
    Transform(m, x1, y0, &corners[3]);
    const uint8_t blend[4] = {0, 0, 255, 1};
    bool alpha = space == IMGCS_RGBA || space == IMGCS_BGRA;
    return jGdcCreateBmp(gdc, bmp.data(), corners, alpha ? blend : nullptr);
  });
}

extern "C" int jImbrel_GdcRegistImgFile(HGDC gdc, const char *path, HREGS store, float x0, float y0, float x1,
                                        float y1, const float *matrix, int32_t usePlugin, int32_t forceBitmap,
                                        int32_t *raw) {
  if (!gdc || !path) return 0;
  return NoThrow(0, [&] {
    // The plugin and device routes get sorted corners; the bitmap route gets them as passed, so
    // swapped corners still mirror the image there.
    float ox0 = x0 < x1 ? x0 : x1, ox1 = x0 < x1 ? x1 : x0;
    float oy0 = y0 < y1 ? y0 : y1, oy1 = y0 < y1 ? y1 : y0;
    if (usePlugin == 1) {
      // Held in a local so that the module stays loaded while its draw function runs.
      ScopedModule module = ImbrelLoadPlugin(path);
      if (!module) return 0;
      auto draw = (ImbxGdcRegistImgFileFunc)(void *)GetProcAddress(module.get(), "jImbx_GdcRegistImgFile");
      int answer = draw ? draw(gdc, path, store, ox0, oy0, ox1, oy1, matrix) : 0;
      // Only an answer of 1 counts as drawn. A missing plugin, a missing export or any other
      // answer ends in 0 without trying the other routes.
      return answer == 1 ? IMBREL_DRAWN_BY_PLUGIN : 0;
    }
    if (jPixorb_IsPathAvailable(path) != 1) return 0;
    const float *m = matrix ? matrix : kIdentity;
    int result;
    int drawn;
    // The device route passes on just two corners, which cannot express rotation or shear, so such
    // matrices take the bitmap route.
    if (forceBitmap || !PlainScale(m)) {
      drawn = jImbrel_GdcRegistImgFileAsBitmap(gdc, path, store, x0, y0, x1, y1, matrix);
      result = drawn ? IMBREL_DRAWN_AS_BITMAP : 0;
    } else {
      GdcPoint a, b;
      Transform(m, ox0, oy0, &a);
      Transform(m, ox1, oy1, &b);
      drawn = jGdcDrawImageFileEx(gdc, path, store, a.x, a.y, b.x, b.y);
      result = drawn ? IMBREL_DRAWN_BY_DEVICE : 0;
    }
    // raw receives the answer of the drawing call itself, while the return value names the route
    // that succeeded.
    if (raw) *raw = drawn;
    return result;
  });
}
