// The image the tool shows: one source image or a set of up to four plate
// files (their composite), read through Pixorb row by row into a grid of
// device-independent bitmap tiles; and the row conversions between the
// suite's pixel layouts that the separation uses as well.
#include <stdio.h>
#include <string.h>

#include "pixorb.h"
#include "quorvel_internal.h"
#include "text_field.h"

// ---------------------------------------------------------------------
// Row conversion

int ColourSpaceBits(int code) {
  switch (code) {
    case IMGCS_BILEVEL: return 1;
    case IMGCS_GRAY: return 8;
    case IMGCS_RGB: return 24;
    case IMGCS_RGBA: return 32;
    case IMGCS_CMYK: return 32;
    case IMGCS_BGR: return 24;
    case IMGCS_BGRA: return 32;
  }
  // Code 0 and unknown codes give 0, which RowToColourSpace takes as "cannot convert".
  return 0;
}

namespace {

// kAmount is a single channel where 255 means full ink: it goes to K in CMYK and is subtracted
// from 255 for BGR.
enum PixelKind { kRgb, kCmyk, kAmount };

struct Pixel {
  PixelKind kind;
  uint8_t a, b, c, d;  // R G B, C M Y K, or the amount in a
};

// The pixel is returned by value, so the source bytes are all read before WritePixel may overwrite
// them in the same row.
inline Pixel ReadPixel(const uint8_t *row, int i, int from) {
  const uint8_t *p;
  switch (from) {
    case IMGCS_RGB: p = row + i * 3; return {kRgb, p[0], p[1], p[2], 0};
    case IMGCS_BGR: p = row + i * 3; return {kRgb, p[2], p[1], p[0], 0};
    case IMGCS_RGBA: {
      p = row + i * 4;
      const int alpha = p[3];
      // Straight alpha, laid over white: black at alpha 128 gives 0 * 128 / 255 + 255 - 128 = 127.
      auto over = [alpha](int c) { return (uint8_t)(c * alpha / 255 + 255 - alpha); };
      return {kRgb, over(p[0]), over(p[1]), over(p[2]), 0};
    }
    case IMGCS_BGRA: {
      p = row + i * 4;
      const int alpha = p[3];
      // Here the colour is already multiplied by alpha, so only the white share is added: 100 at
      // alpha 128 gives 227. The clamp catches a channel larger than its alpha, which would pass
      // 255 and wrap in the cast.
      auto over = [alpha](int c) {
        const int v = c - alpha + 255;
        return (uint8_t)(v < 0 ? 0 : v > 255 ? 255 : v);
      };
      return {kRgb, over(p[2]), over(p[1]), over(p[0]), 0};
    }
    case IMGCS_CMYK: p = row + i * 4; return {kCmyk, p[0], p[1], p[2], p[3]};
    case IMGCS_GRAY: return {kAmount, row[i], 0, 0, 0};
    // Bilevel pixels are packed with the leftmost in the top bit; a set bit becomes full ink.
    default: return {kAmount, (uint8_t)((row[i >> 3] & (0x80 >> (i & 7))) ? 255 : 0), 0, 0, 0};
  }
}

// Every target other than CMYK is written as BGR, so the caller has to rule out other layouts
// first.
inline void WritePixel(uint8_t *row, int i, int to, const Pixel &px) {
  uint8_t *p;
  if (to == IMGCS_CMYK) {
    p = row + i * 4;
    if (px.kind == kCmyk) {
      p[0] = px.a, p[1] = px.b, p[2] = px.c, p[3] = px.d;
    } else if (px.kind == kRgb) {
      // The packed result carries C in its top byte and K in its lowest.
      const uint32_t cmyk = jColorRGBtoCMYK(px.a, px.b, px.c);
      p[0] = (uint8_t)(cmyk >> 24), p[1] = (uint8_t)(cmyk >> 16), p[2] = (uint8_t)(cmyk >> 8), p[3] = (uint8_t)cmyk;
    } else {
      p[0] = p[1] = p[2] = 0, p[3] = px.a;
    }
  } else {  // IMGCS_BGR
    p = row + i * 3;
    if (px.kind == kCmyk) {
      // Blue is taken from bits 16 to 23 and red from the lowest byte, the order of a COLORREF, so
      // the bytes land as B, G, R.
      const uint32_t rgb = jColorCMYKtoRGB(px.a, px.b, px.c, px.d);
      p[0] = (uint8_t)(rgb >> 16), p[1] = (uint8_t)(rgb >> 8), p[2] = (uint8_t)rgb;
    } else if (px.kind == kRgb) {
      p[0] = px.c, p[1] = px.b, p[2] = px.a;
    } else {
      p[0] = p[1] = p[2] = (uint8_t)(255 - px.a);
    }
  }
}

}  // namespace

// Converts in place, so the row needs room for n pixels of the wider of the two layouts. The
// result is 1 even when nothing is converted: null row, empty row, unknown source or a target
// other than CMYK and BGR.
int RowToColourSpace(uint8_t *row, int n, int from, int to) {
  if (!row || n <= 0 || !ColourSpaceBits(from)) return 1;
  if (from == to || (to != IMGCS_CMYK && to != IMGCS_BGR)) return 1;
  // A wider target runs ahead of its source, so the last pixel goes first: grey pixel 1 writes
  // bytes 4 to 7, which by then have been read. With an equal or narrower target the write never
  // passes the read, and going forwards is right.
  if (ColourSpaceBits(from) < ColourSpaceBits(to)) {
    for (int i = n - 1; i >= 0; --i) WritePixel(row, i, to, ReadPixel(row, i, from));
  } else {
    for (int i = 0; i < n; ++i) WritePixel(row, i, to, ReadPixel(row, i, from));
  }
  return 1;
}

// Hands back what jLibProgressPeek reported; LoadSources goes on only while that is 1. The text is
// refreshed every so many rows, and the format must take percent, row and total as ints in that
// order.
int ProgressRow(int y, int total, int every, const char *format) {
  const int peek = jLibProgressPeek();
  if (peek != 1 || total <= 0 || every <= 0 || y % every != 0) return peek;
  // Widened to 64 bits, because y * 100 leaves the int range above row 21474836.
  const int percent = (int)((int64_t)y * 100 / total);
  char text[256];
  snprintf(text, sizeof text, format, percent, y, total);
  jLibProgressSet(percent, text);
  return peek;
}

// ---------------------------------------------------------------------
// Plate lists

int PlateListParse(const char *list, char paths[4][MAX_PATH]) {
  for (int i = 0; i < 4; ++i) paths[i][0] = '\0';
  if (!list || !*list) return 0;
  const char *folder = list;
  // The list is a run of strings closed by an empty one, so even a lone path needs a second null
  // after it: this pointer is read at once.
  const char *next = list + strlen(list) + 1;
  if (!*next) {
    CopyTextField(paths[0], MAX_PATH, folder);
    return 1;
  }
  std::vector<std::string> names;
  for (const char *p = next; *p && names.size() < 4; p += strlen(p) + 1) names.push_back(p);
  auto join = [&](int slot, const std::string &name) {
    std::string path = std::string(folder) + "\\" + name;
    CopyTextField(paths[slot], MAX_PATH, path.c_str());
  };
  // A single name goes to slot 0 whatever letter it holds, since there is nothing to compare it
  // with.
  if (names.size() == 1) {
    join(0, names[0]);
    return 1;
  }
  // Starts at the full first name and shrinks to what all names share. For p._K.tif and p._C.tif
  // it ends at 3, so name[3] is the plate letter. The comparison is case-sensitive.
  size_t prefix = names[0].size();
  for (const std::string &name : names) {
    size_t k = 0;
    while (k < prefix && k < name.size() && name[k] == names[0][k]) ++k;
    prefix = k;
  }
  for (const std::string &name : names) {
    // A name that is itself the common prefix, such as x beside xc, has no letter left to look at
    // and gets no slot.
    if (prefix >= name.size()) continue;
    int slot = -1;
    switch (name[prefix]) {
      case 'c': case 'C': slot = 0; break;
      case 'm': case 'M': slot = 1; break;
      case 'y': case 'Y': slot = 2; break;
      case 'b': case 'B': case 'k': case 'K': slot = 3; break;
    }
    if (slot >= 0) join(slot, name);
  }
  // Counts the names read, at most four, not the slots filled: a name without a known letter still
  // counts, so the caller treats the list as a plate set.
  return (int)names.size();
}

// ---------------------------------------------------------------------
// Tiles

void SeparatorImageInit(SeparatorImage *image) {
  // Overwrites the tile pointers without freeing them; an image that holds tiles has to go through
  // SeparatorImageReset.
  memset(image, 0, sizeof *image);
  image->width = 100;
  image->height = 100;
  image->centreX = 50;
  image->centreY = 50;
  image->zoom = 1.0f;
}

void SeparatorImageReset(SeparatorImage *image) {
  // Walks the whole grid rather than tileRows by tileColumns, since those are set only after the
  // last tile and a half-built grid must be freed too. The image must have been initialised once
  // before.
  for (auto &row : image->tiles)
    for (SeparatorTile &tile : row)
      if (tile.block) jMemFree(tile.block);
  SeparatorImageInit(image);
}

// Begins by resetting the image, which also clears its paths, count and resolution. Callers that
// need those must keep copies.
int SeparatorTilesAllocate(SeparatorImage *image, int width, int height, int depth) {
  SeparatorImageReset(image);
  if (width <= 0 || height <= 0) return 0;
  const int tileHeight = (height + SEPARATOR_GRID - 1) / SEPARATOR_GRID;
  // Rounded up to a multiple of 32 so that a tile starts on a whole byte in bilevel rows. Width
  // 1000 in a grid of 16 gives 63, then 64: 16 columns, the last one 1000 - 15 * 64 = 40 wide.
  const int tileWidth = 32 * (((width + SEPARATOR_GRID - 1) / SEPARATOR_GRID + 31) / 32);
  const int rows = (height + tileHeight - 1) / tileHeight;
  const int columns = (width + tileWidth - 1) / tileWidth;
  const int entries = depth == 1 ? 2 : depth == 4 ? 16 : depth == 8 ? 256 : 0;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      const int w = c == columns - 1 ? width - c * tileWidth : tileWidth;
      const int h = r == rows - 1 ? height - r * tileHeight : tileHeight;
      int64_t rowBytes = depth == 1 ? (w + 7) / 8 : depth == 4 ? (w + 1) / 2 : depth == 8 ? w : 3 * (int64_t)w;
      // Bitmap rows are padded to four bytes: a bilevel tile 40 wide needs 5 bytes and takes 8.
      rowBytes = (rowBytes + 3) & ~3;
      // One block holds the 40-byte header, the palette and the rows, so freeing tile.block
      // releases everything that tile.rows points into.
      const int64_t size = 40 + 4 * entries + rowBytes * h;
      uint8_t *block = size < 0x7FFFFFFF ? (uint8_t *)jMemAlloc((DWORD)size) : NULL;
      if (!block) {
        SeparatorImageReset(image);
        return 0;
      }
      BITMAPINFOHEADER *head = (BITMAPINFOHEADER *)block;
      head->biSize = 40;
      head->biWidth = w;
      head->biHeight = -h;  // top-down: row 0 is the tile's top row
      head->biPlanes = 1;
      head->biBitCount = (WORD)depth;
      head->biCompression = BI_RGB;
      head->biSizeImage = (DWORD)(rowBytes * h);
      RGBQUAD *palette = (RGBQUAD *)(block + 40);
      if (depth == 1) {
        palette[1] = {255, 255, 255, 0};
      } else if (depth == 8) {
        for (int i = 0; i < 256; ++i) palette[i] = {(BYTE)i, (BYTE)i, (BYTE)i, 0};
      } else if (depth == 4) {
        for (int i = 0; i < 16; ++i) {
          // Index bits are C 8, M 4, Y 2, K 1, matching 8 >> p in RowToTiles. Each ink removes its
          // complement and K removes all three: index 10, C and Y, leaves only green.
          const bool k = i & 1, y = i & 2, m = i & 4, cy = i & 8;
          palette[i] = {(BYTE)(!k && !y ? 255 : 0), (BYTE)(!k && !m ? 255 : 0), (BYTE)(!k && !cy ? 255 : 0), 0};
        }
      }
      uint8_t *pixels = block + 40 + 4 * entries;
      if (depth == 24) memset(pixels, 255, (size_t)(rowBytes * h));
      image->tiles[r][c] = {block, w, h, pixels, (int32_t)rowBytes};
    }
  }
  image->tileRows = rows;
  image->tileColumns = columns;
  image->depth = depth;
  return 1;
}

// ---------------------------------------------------------------------
// Loading

namespace {

// Closes the images and frees the row buffers on every way out of LoadSources, early returns
// included.
struct OpenSources {
  PixorbImage *slot[4] = {};
  uint8_t *row[4] = {};
  ~OpenSources() {
    for (int i = 0; i < 4; ++i) {
      if (slot[i]) jPixorb_Close(slot[i]);
      if (row[i]) jMemFree(row[i]);
    }
  }
};

// One source row into the tiles of tile row r at image row y.
void RowToTiles(SeparatorImage *image, int y, const OpenSources &src, int count, int colourSpace) {
  // The first tile has the full tile size, or is the only one in its direction, so it serves as
  // the step for the whole grid.
  const int tileHeight = image->tiles[0][0].height;
  const int r = y / tileHeight, inTile = y - r * tileHeight;
  const int tileWidth = image->tiles[0][0].width;
  for (int c = 0; c < image->tileColumns; ++c) {
    SeparatorTile &tile = image->tiles[r][c];
    uint8_t *dst = tile.rows + (size_t)inTile * tile.rowBytes;
    const int x0 = c * tileWidth;
    if (count == 1) {
      const uint8_t *s = src.row[0];
      if (image->depth == 24) {
        memcpy(dst, s + (size_t)x0 * 3, (size_t)tile.width * 3);
      } else if (image->depth == 8) {
        // Inverted because the source counts ink while the grey palette counts light: 55 is stored
        // as 200.
        for (int x = 0; x < tile.width; ++x) dst[x] = (uint8_t)(255 - s[x0 + x]);
      } else {  // bilevel: x0 is a multiple of 32, so whole bytes
        const int bytes = (tile.width + 7) / 8;
        for (int b = 0; b < bytes; ++b) dst[b] = (uint8_t)~s[x0 / 8 + b];
      }
    } else if (image->depth == 24) {
      for (int x = 0; x < tile.width; ++x) {
        int ink[4];
        // Despite its name, ink holds the light each plate lets through; a plate that is not
        // loaded lets all 255 pass. With C at 255 and K at 102, red is 0 * 153 / 255 = 0 and green
        // 255 * 153 / 255 = 153.
        for (int p = 0; p < 4; ++p) ink[p] = src.row[p] ? 255 - src.row[p][x0 + x] : 255;
        dst[x * 3 + 0] = (uint8_t)(ink[2] * ink[3] / 255);
        dst[x * 3 + 1] = (uint8_t)(ink[1] * ink[3] / 255);
        dst[x * 3 + 2] = (uint8_t)(ink[0] * ink[3] / 255);
      }
    } else {  // 4-bit composite of bilevel plates
      for (int x = 0; x < tile.width; ++x) {
        const int sx = x0 + x;
        int index = 0;
        for (int p = 0; p < 4; ++p)
          if (src.row[p] && (src.row[p][sx >> 3] & (0x80 >> (sx & 7)))) index |= 8 >> p;
        // Two pixels share a byte, the left one in the high half, so each write keeps the other
        // half.
        if (x & 1)
          dst[x >> 1] = (uint8_t)((dst[x >> 1] & 0xF0) | index);
        else
          dst[x >> 1] = (uint8_t)((dst[x >> 1] & 0x0F) | index << 4);
      }
    }
  }
  (void)colourSpace;
}

// Returns 1 on success, 0 when a source cannot be opened or used or memory runs out, -1 when
// plates disagree or the layout is unsuitable, or else the value that stopped the progress.
int LoadSources(SeparatorImage *image, int count, int mask, HWND owner) {
  OpenSources src;
  int width = 0, height = 0, length = 0, xres = 0, yres = 0, space = 0;
  bool any = false;
  for (int i = 0; i < 4; ++i) {
    if (!image->paths[i][0]) continue;
    // Bit i of the mask selects slot i; a single image ignores the mask.
    if (count == 4 && !(mask & (1 << i))) continue;
    src.slot[i] = jPixorb_Open(image->paths[i]);
    if (!src.slot[i]) return 0;
    int w = jPixorb_GetImageWidth(src.slot[i]), h = jPixorb_GetImageHeight(src.slot[i]);
    int l = jPixorb_GetImageLength(src.slot[i]);
    int xr = jPixorb_GetXResolution(src.slot[i]), yr = jPixorb_GetYResolution(src.slot[i]);
    int cs = jPixorb_GetColorSpace(src.slot[i]);
    if (xr <= 0) xr = 72;
    if (yr <= 0) yr = 72;
    if (!any) {
      width = w, height = h, length = l, xres = xr, yres = yr, space = cs;
      any = true;
    } else if (w != width || h != height || l != length || xr != xres || yr != yres || cs != space) {
      return -1;
    }
  }
  if (!any || width <= 0 || height <= 0 || length <= 0) return 0;
  if (space == 0) return -1;
  int depth;
  if (count == 1) {
    depth = space == IMGCS_BILEVEL ? 1 : space == IMGCS_GRAY ? 8 : 24;
  } else if (space == IMGCS_BILEVEL) {
    depth = 4;
  } else if (space == IMGCS_GRAY) {
    depth = 24;
  } else {
    return -1;
  }
  // A colour row is converted in place to three bytes a pixel: room for both.
  const int64_t rowSize = (int64_t)length > (int64_t)width * 4 ? length : (int64_t)width * 4;
  // The source row must really hold width pixels of its layout, or the conversion would read past
  // the data.
  if (count == 1 && depth == 24 && (int64_t)length < (int64_t)width * ColourSpaceBits(space) / 8) return 0;
  if (!SeparatorTilesAllocate(image, width, height, depth)) return 0;
  for (int i = 0; i < 4; ++i)
    if (src.slot[i] && !(src.row[i] = (uint8_t *)jMemAlloc((DWORD)rowSize))) return 0;

  jLibProgressStart(owner);
  jLibProgressSet(0, Tr("読み込み中..."));
  int result = 1;
  for (int y = 0; y < height && result == 1; ++y) {
    // Checked before the row is read, so a stop takes effect at the next row.
    if ((result = ProgressRow(y, height, 50, Tr("読み込み中  [ %d %% - %d/%d ]"))) != 1) break;
    for (int i = 0; i < 4; ++i)
      if (src.slot[i] && !jPixorb_ReadImage(src.slot[i], y, src.row[i])) memset(src.row[i], 0, (size_t)rowSize);
    if (count == 1 && depth == 24) RowToColourSpace(src.row[0], width, space, IMGCS_BGR);
    RowToTiles(image, y, src, count, space);
  }
  jLibProgressSet(100, NULL);
  jLibProgressEnd(owner);
  if (result != 1) return result;
  // Set only now because the tile allocation reset the structure; count and the other values
  // survived in locals.
  image->count = count;
  image->colourSpace = space;
  image->width = width;
  image->height = height;
  image->xResolution = xres;
  image->yResolution = yres;
  return 1;
}

}  // namespace

int SeparatorImageLoad(SeparatorImage *image, const char *list, int mask, HWND owner) {
  if (!image) return 0;
  // Without a list the stored paths and count are used again, so the same plates can be reloaded
  // under another mask. After a failed load the count is 0 and such a call returns 0.
  if (list) {
    char paths[4][MAX_PATH];
    const int files = PlateListParse(list, paths);
    if (files <= 0) return 0;
    memcpy(image->paths, paths, sizeof paths);
    image->count = files == 1 ? 1 : 4;
  }
  const int count = image->count;
  if (count == 1) jPixorb_SetupDlg(owner, image->paths[0]);
  char paths[4][MAX_PATH];
  // Kept aside because LoadSources clears image->paths when it allocates the tiles; they are put
  // back after success.
  memcpy(paths, image->paths, sizeof paths);
  int result = count == 1 || count == 4 ? LoadSources(image, count, mask, owner) : 0;
  if (result != 1) {
    SeparatorImageReset(image);
    image->status = -1;
    return result;
  }
  memcpy(image->paths, paths, sizeof paths);
  image->status = 1;
  return 1;
}
