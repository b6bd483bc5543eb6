// The separation: the open image resampled to the output resolution,
// passed through the tone curves and screened into C, M, Y and K plates
// (one K plate for a grey source), written band by band so that memory
// does not grow with the image. Source rows are read once each, in order.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <vector>

#include "pixorb.h"
#include "quorvel_internal.h"
#include "screening.h"
#include "text_field.h"

namespace {

// Turns one source image into finished plate files, or deletes what it started and reports
// failure. SeparatePlates checks the source, opens a file per plate, precomputes the column
// mapping and then walks the output rows: it fetches and converts the source rows needed, screens
// them into each plate's band and writes full bands. ScreenRowOfPlates and SoftRowOfPlates are the
// two alternatives for 1-bit and 8-bit output, and both sample through SourceValue. Buffers and
// PlateScreens hold the working state of a single run. Files have to be closed before their sizes
// are checked.
void ErrorBox(const char *text) { MessageBoxA(NULL, Tr(text), QUORVEL_NAME, MB_OK | MB_ICONERROR); }

// The plate screens: one threshold cell shared by every plate, each plate
// with its own rotation. The angle is taken modulo 180 and turned by 90.
struct PlateScreens {
  // Element 0 owns the threshold cell and the others are shallow copies of it, which is why the
  // destructor releases just that one. Copying a whole PlateScreens would release the cell twice.
  ScreenPlane plane[4] = {};
  bool Init(const ScreeningSettings &c, const int angleIndex[4], int plates) {
    for (int p = 0; p < plates; ++p) {
      const float a = c.angles[angleIndex[p]];
      // Adding 720 makes a normalised angle positive before the division: 15 gives 735 - 720 = 15
      // and so 75, and -30 gives 690 - 540 = 150 and so -60.
      const float d = (float)(90.0 - (((double)a + 720.0) - 180.0 * (((int)a + 720) / 180)));
      if (p == 0) {
        if (!ScreenPlaneInit(&plane[0], c.style, SCREEN_CELL_SIZE, d, c.resolution, (float)c.lines)) return false;
        continue;
      }
      const double radians = d * 3.1415926535 / 180;
      // Building the cell once is enough, as shape, resolution and ruling are the same for all
      // plates; the rotation is all that is replaced.
      plane[p] = plane[0];
      plane[p].sine = (float)sin(radians);
      plane[p].cosine = (float)cos(radians);
    }
    return true;
  }
  ~PlateScreens() { ScreenPlaneRelease(&plane[0]); }
};

struct Buffers {
  std::vector<uint8_t> source;  // two converted rows
  std::vector<uint8_t> band[4];
  std::vector<int32_t> column;  // per output column: source column
  std::vector<float> fraction;  // and its fraction
  std::vector<LinePixel> tones;  // 1-bit plates: the row's tones for the row screening
  std::vector<uint8_t> dots;     // and its interleaved dots
};

// Turns a failed allocation into false, so that the caller can go on to its cleanup of files and
// image instead of being left by an exception.
bool Allocate(Buffers *b, size_t sourceBytes, size_t bandBytes, int plates, int wo, int bits) {
  try {
    b->source.assign(sourceBytes * 2, 0);
    for (int p = 0; p < plates; ++p) b->band[p].assign(bandBytes, 0);
    b->column.resize((size_t)wo);
    b->fraction.resize((size_t)wo);
    if (bits == 1) {
      b->tones.assign((size_t)wo, LinePixel());
      // Four bytes for each group of eight pixels, one per channel: 10 columns need 2 groups and
      // so 8 bytes.
      b->dots.assign(((size_t)wo + 7) / 8 * 4, 0);
    }
    return true;
  } catch (...) {
    return false;
  }
}

// The four weights add up to 1. With 100 and 200 side by side, fx 0.25 and fy 0, the result is 75
// + 50 = 125. Adding 0.5 rounds to the nearest value.
inline int Bilinear(const uint8_t *r0, const uint8_t *r1, int c, int c1, float fx, float fy) {
  float s = (float)r0[c] * ((1 - fx) * (1 - fy));
  s += (float)r0[c1] * (fx * (1 - fy));
  s += (float)r1[c] * ((1 - fx) * fy);
  s += (float)r1[c1] * (fx * fy);
  const int v = (int)(s + 0.5f);
  return v < 0 ? 0 : v > 255 ? 255 : v;
}

// The source value W (0 ... 255) of channel ch at output column x.
inline int SourceValue(const Buffers &b, const uint8_t *row0, const uint8_t *row1, int antialias, float fy, int wi,
                       int x, int ch) {
  const int sc = b.column[(size_t)x];
  if (!antialias) return row0[sc * 4 + ch];
  // At the right edge the last column serves as its own neighbour, which keeps the read inside the
  // row.
  const int sc1 = sc + 1 < wi ? sc + 1 : wi - 1;
  return Bilinear(row0 + ch, row1 + ch, sc * 4, sc1 * 4, b.fraction[(size_t)x], fy);
}

// 1-bit plates: the row's tones through the shared row screening, whose
// rotation and cell lookup are those of the plates, then the interleaved
// dots into each plate's band row.
void ScreenRowOfPlates(const PlateScreens &screens, const int channel[4], int plates, const ToneTable &tone,
                       Buffers &b, const uint8_t *row0, const uint8_t *row1, int antialias, float fy, int wi, int wo,
                       int y, size_t bandOffset) {
  ScreenPlane planes[4] = {};
  int32_t enables[4] = {0, 0, 0, 0};
  static const int32_t kFull[4] = {100, 100, 100, 100};
  for (int p = 0; p < plates; ++p) {
    // Planes and tones are placed by channel, not by plate number: a grey source's single plate
    // sits in slot 3, and the other three slots stay disabled.
    planes[channel[p]] = screens.plane[p];
    enables[channel[p]] = 1;
  }
  LinePixel *tones = b.tones.data();
  for (int x = 0; x < wo; ++x) {
    LinePixel &pixel = tones[x];
    pixel.pixelClass = LINE_CLASS_PROCESS;
    for (int p = 0; p < plates; ++p) {
      const int ch = channel[p];
      pixel.value[ch] = tone.value[ch][SourceValue(b, row0, row1, antialias, fy, wi, x, ch)];
    }
  }
  ScreenRowDots(planes, kFull, tones, wo, y, enables, b.dots.data(), 1);
  const int bytes = (wo + 7) / 8;
  for (int p = 0; p < plates; ++p) {
    uint8_t *out = b.band[p].data() + bandOffset;
    const uint8_t *dots = b.dots.data() + channel[p];
    // Picks one channel out of the interleaved bytes: for K, byte 2 of the band row comes from
    // dots[2 * 4 + 3].
    for (int j = 0; j < bytes; ++j) out[j] = dots[j * 4];
  }
}

// 8-bit plates: the soft screen, the amount by which the level passes the
// threshold.
void SoftRowOfPlates(const PlateScreens &screens, const int channel[4], int plates, const ToneTable &tone, Buffers &b,
                     const uint8_t *row0, const uint8_t *row1, int antialias, float fy, int wi, int wo, int y,
                     size_t bandOffset) {
  for (int p = 0; p < plates; ++p) {
    const ScreenPlane &plane = screens.plane[p];
    const int ch = channel[p];
    const int16_t *curve = tone.value[ch];
    uint8_t *out = b.band[p].data() + bandOffset;
    const float ySine = (float)y * plane.sine, yCosine = (float)y * plane.cosine;
    for (int x = 0; x < wo; ++x) {
      // Brings the tone, at most 4080, to the scale of the thresholds: at most 65280.
      const int v = curve[SourceValue(b, row0, row1, antialias, fy, wi, x, ch)] * 16;
      if (v == 0) continue;  // no threshold is below zero
      const float u = (float)x * plane.cosine - ySine + (float)wo;
      const float w = (float)x * plane.sine + yCosine;
      const int t = ScreenThreshold(&plane, u, w);
      // An excess of 40 is stored as 40, one of 300 as 255. Pixels at or below the threshold are
      // not written, so the band row must hold zeros beforehand.
      if (v > t) out[x] = (uint8_t)(v - t > 255 ? 255 : v - t);
    }
  }
}

// False as well when the file is missing or its attributes cannot be read.
bool FileHasSize(const char *path, uint64_t size) {
  WIN32_FILE_ATTRIBUTE_DATA info;
  if (!GetFileAttributesExA(path, GetFileExInfoStandard, &info)) return false;
  return (((uint64_t)info.nFileSizeHigh << 32) | info.nFileSizeLow) == size;
}

}  // namespace

int SeparatePlates(SeparatorSettings *settings, const char *source, HWND owner) {
  if (!settings || !source) return 0;
  ScreeningSettings &c = settings->screening;
  ToneTable tone;
  // The result is not needed: the tables start as the identity, so without a readable curve file
  // the tones pass unchanged.
  ToneCurveLoad(&tone, c.toneCurvePath);

  PixorbImage *image = jPixorb_Open(source);
  if (!image) {
    ErrorBox("入力ファイルの読込みに失敗しました。");
    return 0;
  }
  const int wi = jPixorb_GetImageWidth(image), hi = jPixorb_GetImageHeight(image);
  int xres = jPixorb_GetXResolution(image), yres = jPixorb_GetYResolution(image);
  const int space = jPixorb_GetColorSpace(image);
  const int length = jPixorb_GetImageLength(image);
  // A source without a usable resolution counts as 72 dpi, which also keeps the divisions below
  // from dividing by zero.
  if (xres <= 0) xres = 72;
  if (yres <= 0) yres = 72;
  // A source that cannot be separated is refused before any plate is
  // touched: the plates of the last separation stay.
  if (space == IMGCS_BILEVEL || ColourSpaceBits(space) == 0 || wi <= 0 || hi <= 0 || length <= 0) {
    jPixorb_Close(image);
    ErrorBox("このファイル形式は処理できません。");
    return 0;
  }
  const bool grey = space == IMGCS_GRAY;
  const int plates = grey ? 1 : 4;
  int channel[4] = {0, 1, 2, 3};
  // The converted row carries its black in byte 3 of each pixel, so the one plate reads channel 3.
  if (grey) channel[0] = 3;

  // The grey source's one K plate stands in the K slot.
  std::string paths[4];
  for (int p = 0; p < plates; ++p) paths[p] = PlatePath(settings->separationFolder, source, channel[p]);
  // All four are emptied first, so a grey source does not leave C, M and Y paths of an earlier
  // separation behind.
  for (int s = 0; s < 4; ++s) c.platePaths[s][0] = '\0';
  for (int p = 0; p < plates; ++p) CopyTextField(c.platePaths[channel[p]], MAX_PATH, paths[p].c_str());

  // Keeps the printed size: 300 pixels at 72 dpi become 6000 at 1440 dpi.
  const double wod = (double)wi / xres * (double)(float)c.resolution;
  const double hod = (double)hi / yres * (double)(float)c.resolution;
  // The range is tested before the cast, since converting a double that does not fit an int is
  // undefined. A size of 0 then makes the file creation below fail.
  const int wo = wod >= 1 && wod < 2e9 ? (int)wod : 0, ho = hod >= 1 && hod < 2e9 ? (int)hod : 0;
  const int bits = c.bits == 8 ? 8 : 1;
  const int rowBytes = bits == 8 ? wo : (wo + 7) / 8;

  // The result is ignored because the folder usually exists already; a folder that really cannot
  // be used shows when the plate files are created.
  CreateDirectoryA(settings->separationFolder, NULL);
  int result = 1;
  HANDLE files[4] = {INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE};
  for (int p = 0; p < plates && result == 1; ++p) {
    files[p] = wo > 0 && ho > 0 ? PlateFileCreate(paths[p].c_str(), wo, ho, c.resolution, c.resolution, bits)
                                : INVALID_HANDLE_VALUE;
    if (files[p] == INVALID_HANDLE_VALUE) result = 0;
  }
  // Rows are converted in place, so the buffer must fit the wider of the two layouts: 1000 pixels
  // of 24 bits come in as about 3000 bytes and leave as 4000.
  const size_t sourceBytes = (size_t)(length > wi * 4 ? length : wi * 4);
  Buffers buffers;
  PlateScreens screens;
  int angleIndex[4] = {0, 1, 2, 3};
  if (grey) angleIndex[0] = 3;
  if (result == 1 && !Allocate(&buffers, sourceBytes, (size_t)rowBytes * PLATE_BAND_ROWS, plates, wo, bits)) result = 0;
  if (result == 1 && !screens.Init(c, angleIndex, plates)) result = 0;

  if (result == 1) {
    jLibProgressStart(owner);
    jLibProgressSet(0, Tr("出力中..."));
    for (int x = 0; x < wo; ++x) {
      // Maps the first and last output columns onto the first and last source columns: with 5
      // columns from 3, x = 1 gives 0.5, so column 0 and fraction 0.5. A single output column is
      // handled apart to avoid 0 / 0.
      double sx = wo == 1 ? 0 : (double)x / (wo - 1) * (wi - 1);
      if (sx > wi - 1) sx = wi - 1;
      buffers.column[(size_t)x] = (int32_t)sx;
      buffers.fraction[(size_t)x] = (float)(sx - (int)sx);
    }
    uint8_t *row0 = buffers.source.data(), *row1 = row0 + sourceBytes;
    int lastRow = -1, bandRows = 0;
    bool firstBand = true;
    for (int y = 0; y < ho; ++y) {
      // Anything but 1 ends the loop and stays in result, so a cancelled run goes through the same
      // closing and deleting as a failed one.
      if ((result = ProgressRow(y, ho, 10, Tr("出力中  [ %d %% - %d/%d ]"))) != 1) break;
      double sy = ho == 1 ? 0 : (double)y / (ho - 1) * (hi - 1);
      if (sy > hi - 1) sy = hi - 1;
      const int r = (int)sy;
      const float fy = (float)(sy - r);
      // When enlarging, several output rows fall on one source row, and it is then read and
      // converted once. The row number cannot go down from one y to the next.
      if (r != lastRow) {
        jPixorb_ReadImage(image, r, row0);
        RowToColourSpace(row0, wi, space, IMGCS_CMYK);
        if (c.antialias) {
          // The last row stands in for the one below it, which does not exist.
          jPixorb_ReadImage(image, r + 1 < hi ? r + 1 : hi - 1, row1);
          RowToColourSpace(row1, wi, space, IMGCS_CMYK);
        }
        lastRow = r;
      }
      if (bits == 1)
        ScreenRowOfPlates(screens, channel, plates, tone, buffers, row0, row1, c.antialias, fy, wi, wo, y,
                          bandRows * rowBytes);
      else
        SoftRowOfPlates(screens, channel, plates, tone, buffers, row0, row1, c.antialias, fy, wi, wo, y,
                        bandRows * rowBytes);
      ++bandRows;
      if (bandRows == PLATE_BAND_ROWS || y == ho - 1) {
        // An image of up to 100 rows has one band that carries both the first and the last flag.
        const int flags = (bits == 8 ? PLATE_SMOOTH : 0) | (firstBand ? PLATE_FIRST : 0) | (y == ho - 1 ? PLATE_LAST : 0);
        int kept = 0;
        for (int p = 0; p < plates; ++p) kept = PlateBandWrite(files[p], buffers.band[p].data(), rowBytes, bandRows, flags);
        // The count returned becomes the start of the next band, so the following rows are placed
        // behind those kept. One count serves all plates because each call gets the same row count
        // and flags.
        bandRows = kept;
        firstBand = false;
      }
    }
    jLibProgressSet(100, NULL);
    jLibProgressEnd(owner);
  }
  for (int p = 0; p < plates; ++p) PlateFileClose(files[p]);
  jPixorb_Close(image);
  // The loop does not test for write errors, so this size check is what turns a short file into a
  // failure. At 6000 x 4000 with 1 bit a plate has 208 + 750 * 4000 = 3000208 bytes.
  const uint64_t fileSize = PLATE_HEADER_BYTES + (uint64_t)rowBytes * (uint64_t)ho;
  for (int p = 0; p < plates && result == 1; ++p)
    if (!FileHasSize(paths[p].c_str(), fileSize)) result = 0;
  if (result != 1) {
    // One bad plate discards the whole set, so no partial separation stays behind.
    for (int p = 0; p < plates; ++p) DeleteFileA(paths[p].c_str());
    return 0;
  }
  for (int p = 0; p < plates; ++p) {
    bool known = false;
    // Separating the same source again yields the same paths, which must not be listed twice.
    // SeparatorSettingsExit works through this list.
    for (const std::string &written : settings->writtenPlates) known = known || lstrcmpiA(written.c_str(), paths[p].c_str()) == 0;
    if (!known) settings->writtenPlates.push_back(paths[p]);
  }
  return 1;
}
