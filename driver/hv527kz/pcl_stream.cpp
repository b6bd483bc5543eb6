// The printer stream of one page: a PJL job header with the engine's
// settings, the PCL page set-up, raster rows of four one-bit planes in
// run-length pairs, and the PJL trailer. Every byte goes through SPOOL.
//
// A raster row is four plane commands, output planes 1 to 4 in plane order:
//
//   ESC "*b" <n> "V" <n bytes>   ESC "*b" <n> "V" ...   ESC "*b" <n> "W" ...
//
// each plane's (width + 7) / 8 bytes compressed as (count - 1, byte) pairs,
// a whole plane row at a time through Halvern's encoder.
#include <stdio.h>
#include <string.h>

#include <initializer_list>

#include "halvern_rle.h"
#include "hv527kz_internal.h"

namespace {

const char kEsc = 0x1B;
// Takes the printer out of its current language and back to PJL, so it both opens the job and
// closes the PCL part.
const char kUniversalExit[] = "\x1B%-12345X";

// The position of a name is its plane number in the screened row. Black and white toner share
// plane 3, so one name covers both.
const char *const kTonerNames[4] = {"C", "M", "Y", "K/W"};

// Paper sizes 0 ... 3: short and long side in mm, PCL page size command.
const struct {
  const char *shortSide;
  const char *longSide;
  const char *command;
} kPapers[4] = {
    {"210", "297", "&l26A"},
    {"297", "420", "&l27A"},
    {"216", "280", "&l2A"},
    {"216", "356", "&l3A"},
};

// Media lines by paper type 0 ... 11 (NULL: no line).
const struct {
  const char *weight;
  const char *type;
} kMedia[12] = {
    {NULL, NULL},
    {"LIGHT", "PLAIN"},
    {"MEDIUMLIGHT", "PLAIN"},
    {"MEDIUM", "PLAIN"},
    {"HEAVY", "PLAIN"},
    {"ULTRAHEAVY", "PLAIN"},
    {"ULTRAHEAVY2", "PLAIN"},
    {"ULTRAHEAVY3", "PLAIN"},
    {"HEAVY", "LABELS"},
    {"ULTRAHEAVY", "LABELS"},
    {NULL, "GLOSSY1"},
    {NULL, "TRANSPARENCY"},
};

const char *const kTrays[4] = {"&l7H", "&l2H", "&l4H", "&l1H"};

const char *const kFixedLines1[] = {
    "@PJL SET OKIPAPERSIZECHECK=DISABLE", "@PJL SET OKICUPAPERSIZECHECK=DISABLE", "@PJL SET MANUALFEED=OFF",
    "@PJL SET LPARM:PCL OKIA4PRINTWIDTH=80", "@PJL SET OKIUNITOFMEASURE=MILLIMETER",
};

const char *const kTraySources[] = {
    "@PJL SET MEDIASRCMANUAL=2",  "@PJL SET MEDIASRCINTRAY1=4",  "@PJL SET MEDIASRCINTRAY2=1",
    "@PJL SET MEDIASRCINTRAY3=5", "@PJL SET MEDIASRCINTRAY4=6",  "@PJL SET MEDIASRCINTRAY5=20",
    "@PJL SET MEDIASRCINTRAY6=21", "@PJL SET MEDIASRCINTRAY7=22",
};

const char *const kEngineLines[] = {
    "@PJL SET OKIDENSITYCONTROL=ON",
    "@PJL SET OKIINKSIMULATIONMODE=OFF",
    "@PJL SET LOWTONER=ON",
    "@PJL SET OKIJAMRECOVERY=ON",
    "@PJL SET OKIPRINTERRORS=OFF",
    "@PJL SET BITSPERPIXEL=1",
    "@PJL SET OKISTAPLER=OFF",
    "@PJL SET OKISADDLESTITCH=OFF",
    "@PJL SET OKIPUNCH=OFF",
    "@PJL SET OKIAUTOTRAYSWITCH=OFF",
    "@PJL SET RENDERMODE=COLOR",
    "@PJL SET LPARM:PCL OKICOLORSCREEN=NORMAL",
    "@PJL SET OKIHIGHHUMIDITYMODE=OFF",
    "@PJL SET LPARM:PCL OKI5CSELECT=OKI5CTYPE1",
    "@PJL SET LPARM:PCL OKITHROUGHMODE=OFF",
    "@PJL SET OKICMY100PERCENTDENSITY=ENABLE",
    "@PJL SET OKIUCR=LOW",
    "@PJL SET OKICMYKCONVERSION=OFF",
    "@PJL SET OKITRAP=OFF",
    "@PJL SET OKIBKGENERATEMODE=IMAGE1GRAPHIC1",
    "@PJL SET OKITEXTBKGENERATEMODE=AUTO",
    "@PJL SET OKICOLOROPERATIONTYPE=QUALITY",
    "@PJL SET OKIBKPRESERVATIONMODE=ENABLE",
    "@PJL SET LPARM:PCL OKITRUEBLACK=ON",
    "@PJL SET LPARM:PCL OKIGRAPHICTRUEBLACK=ON",
    "@PJL SET LPARM:PCL OKITEXTTRUEBLACK=ON",
    "@PJL SET LPARM:PCL OKIPENWIDTHADJUST=OFF",
};

const char *const kTrailerComments[] = {
    "@PJL COMMENT PREPRINTINFO : QTY=1",
    "@PJL COMMENT PREPRINTINFO : COPIES=1",
    "@PJL COMMENT PREPRINTINFO : RENDERMODE=COLOR",
    "@PJL COMMENT PREPRINTINFO : PAPERSIZE=357",
    "@PJL COMMENT PREPRINTINFO : PRINTPAGES=1",
    "@PJL COMMENT PREPRINTINFO : PRINTLAYOUT=NORMAL",
    "@PJL COMMENT PREPRINTINFO : DUPLEX=SIMPLEX",
    "@PJL COMMENT PREPRINTINFO : MULTIPAGE=1",
    "@PJL COMMENT PREPRINTINFO : SPREADPAGE=1",
    "@PJL COMMENT PREPRINTINFO : OFFICEMODE=OFF",
    "@PJL COMMENT PREPRINTINFO : TONERSAVEMODE=OFF",
};

// Format 2, four components, each 600 x 600 dots with 2 levels.
const unsigned char kRasterConfiguration[26] = {
    0x02, 0x04,                                //
    0x02, 0x58, 0x02, 0x58, 0x00, 0x02,        //
    0x02, 0x58, 0x02, 0x58, 0x00, 0x02,        //
    0x02, 0x58, 0x02, 0x58, 0x00, 0x02,        //
    0x02, 0x58, 0x02, 0x58, 0x00, 0x02,
};

// Blank row: three empty plane commands and the empty last one.
const char kBlankRow[] = "\x1B*b0V\x1B*b0V\x1B*b0V\x1B*b0W";

// Borrows the spool handle and neither opens nor closes it. Write results are not collected here;
// the stream functions learn of a dead spool through RefreshAlive.
class Writer {
 public:
  explicit Writer(HSPL spool) : spool_(spool) {}
  void Text(const char *text) { jSplWrite_s(spool_, text); }
  void Byte(char byte) { jSplWrite_c(spool_, (unsigned char)byte); }
  void Bytes(const void *bytes, int32_t length) {
    // A length of 0 writes nothing, which lets StreamWriteRow pass a null sequence for an empty
    // plane.
    if (length > 0) jSplWrite_buff(spool_, bytes, length);
  }
  void Number(long long value) {
    char text[24];
    snprintf(text, sizeof text, "%lld", value);
    Text(text);
  }
  // A line: the text and LF.
  void Line(const char *text) {
    Text(text);
    Byte('\n');
  }
  void Line(const char *text, const char *tail) {
    Text(text);
    Line(tail);
  }
  // A command: CR, ESC and the text.
  void Command(const char *text) {
    Byte('\r');
    Byte(kEsc);
    Text(text);
  }
  void Flush() { jSplWritePrinter(spool_); }

 private:
  HSPL spool_;
};

// The spool-alive flag after asking the spooler.
int32_t RefreshAlive(DriverContext *c) {
  // The flag is only cleared here, never set: once the spooler has reported another status, later
  // calls keep returning 0 even if it recovers. A missing spool clears it too, so callers that
  // test the result need no null check before building a Writer.
  if (!c->spool || jSplGetStatus(c->spool) != 1) c->spoolAlive = 0;
  return c->spoolAlive;
}

int32_t TonerIndex(const char *slot) {
  for (int32_t i = 0; i < 4; ++i)
    if (strcmp(slot, kTonerNames[i]) == 0) return i;
  // StreamWriteRow turns this -1 into an empty plane command, so an unknown ink name prints
  // nothing in its plane.
  return -1;
}

// Byte j of plane p of the screened row, shifted right by shift columns:
// source columns outside 0 ... width - 1 are empty.
inline uint32_t SourceByte(const uint8_t *screened, int32_t p, int32_t b, int32_t bytes, uint8_t lastMask) {
  if (b < 0 || b >= bytes) return 0;
  // The screened row is interleaved by plane: byte column b of plane p is at b * 4 + p.
  uint8_t v = screened[b * 4 + p];
  // Padding bits after the last column are cleared before shifting, because a negative shift would
  // otherwise pull them into the picture.
  return b == bytes - 1 ? (uint8_t)(v & lastMask) : v;
}

// Each output byte is cut from two neighbouring source bytes. With shift 3 and j = 1, start is 5,
// so b = 0 and r = 5; the pair of bytes 0 and 1 moved right by 3 gives the low three bits of byte
// 0 followed by the high five of byte 1.
void ShiftPlane(const uint8_t *screened, uint8_t *out, int32_t p, int32_t shift, int32_t bytes, uint8_t lastMask) {
  for (int32_t j = 0; j < bytes; ++j) {
    // Output bits 8j ... 8j+7 come from source bits 8j - shift ... 8j+7 - shift.
    int64_t start = (int64_t)j * 8 - shift;
    // Rounds down for negative starts as well, where plain division would round towards zero.
    // Start -3 gives b = -1 and r = 5; with b = 0, r would be -3 and the shift below would be
    // wrong. This keeps r within 0 ... 7.
    int64_t b = start >= 0 ? start / 8 : -((-start + 7) / 8);
    int32_t r = (int32_t)(start - b * 8);
    // Byte b + 1 is fetched even when r is 0; the shift by 8 then drops it again. SourceByte
    // returns 0 for it past the row end.
    uint32_t pair = SourceByte(screened, p, (int32_t)b, bytes, lastMask) << 8 |
                    SourceByte(screened, p, (int32_t)b + 1, bytes, lastMask);
    out[j * 4 + p] = (uint8_t)(pair >> (8 - r));
  }
  // A right shift can move picture bits into the padding past the width, so the output is masked
  // as well as the source.
  out[(bytes - 1) * 4 + p] &= lastMask;
}

}  // namespace

// Old buffers are freed first, so this can be called again for another width. On failure nothing
// stays allocated. The width given here is the upper limit for StreamWriteRow, which refuses rows
// needing more bytes per plane.
int32_t StreamBuffersCreate(DriverContext *c, int32_t width) {
  if (!c || width < 1) return 0;
  StreamBuffersFree(c);
  int32_t bytes = (width + 7) / 8;
  c->bytesPerPlaneRow = bytes;
  c->outputRow = (uint8_t *)jMemAlloc((DWORD)bytes * 4);
  // In the worst case no two neighbouring bytes are equal and each becomes a pair of its own,
  // which doubles the row; 32 bytes are spare.
  c->compressedRow = (uint8_t *)jMemAlloc((DWORD)bytes * 2 + 32);
  c->rle = jRleCompOpen(bytes * 2 + 32, 0);
  if (!c->outputRow || !c->compressedRow || !c->rle) {
    StreamBuffersFree(c);
    return 0;
  }
  return 1;
}

// Copes with a partly built set, as StreamBuffersCreate needs on failure, and resets the pointers
// so that a repeated call is harmless and StreamWriteRow returns 0.
void StreamBuffersFree(DriverContext *c) {
  if (!c) return;
  if (c->outputRow) jMemFree(c->outputRow);
  if (c->compressedRow) jMemFree(c->compressedRow);
  if (c->rle) jRleCompClose(c->rle);
  c->outputRow = c->compressedRow = NULL;
  c->rle = NULL;
  c->bytesPerPlaneRow = 0;
}

// Has to run before the rows are written and again when inkSlot changes. Output plane 1 takes the
// ink of slot 3, then come slots 0, 1 and 2. With C, M, Y and K/W in slots 0 to 3, planeOrder
// becomes 3, 0, 1, 2: the black or white plane is sent first.
void StreamPlaneOrder(DriverContext *c) {
  static const int kSlots[4] = {3, 0, 1, 2};
  for (int i = 0; i < 4; ++i) c->planeOrder[i] = TonerIndex(c->inkSlot[kSlots[i]]);
}

// The order matters: the PJL settings must precede ENTER LANGUAGE, after which the printer reads
// PCL, and the raster set-up must be complete before the first row. The spool status is asked at
// the end, so the result tells whether the spool was still alive after the header.
int32_t StreamWriteHeader(DriverContext *c) {
  if (!c || !c->spool) return 0;
  Writer w(c->spool);
  w.Text(kUniversalExit);
  w.Line("@PJL JOB NAME = \"\"");
  for (const char *line : kFixedLines1) w.Line(line);
  if (c->paperSize >= 0 && c->paperSize < 4) {
    w.Line("@PJL SET OKIYDIMENSIONMILLIMETER=", kPapers[c->paperSize].shortSide);
    w.Line("@PJL SET OKIYDIMENSIONMILLIMETER=", kPapers[c->paperSize].longSide);
  }
  // Type 0 must stay excluded, because its type text is NULL and would be passed to the spool.
  // Types 10 and 11 lack only a weight and send one line.
  if (c->paperType > 0 && c->paperType < 12) {
    if (kMedia[c->paperType].weight) w.Line("@PJL SET OKIMEDIAINTRAY1=", kMedia[c->paperType].weight);
    w.Line("@PJL SET OKIMEDIATYPEINTRAY1=", kMedia[c->paperType].type);
  }
  for (const char *line : kTraySources) w.Line(line);
  w.Line("@PJL SET QTY=1");
  w.Text("@PJL SET COPIES=");
  w.Number(c->copies);
  w.Byte('\n');
  w.Text("@PJL SET RESOLUTION=");
  w.Number(c->dpiX);
  w.Byte('\n');
  // These pieces form one line; at 600 x 600 it ends in OKIRESOLUTION=X600Y600LEVEL2.
  w.Text("@PJL SET OKIRESOLUTION=X");
  w.Number(c->dpiX);
  w.Text("Y");
  w.Number(c->dpiY);
  w.Line("LEVEL2");
  w.Line("@PJL SET LPARM:PCL OKIPRINTMARGIN=INCH1D6");
  w.Line("@PJL SET OKITONERSAVEMODE=OFF");
  w.Line("@PJL SET OKITONERSAVEVALUE=0");
  w.Line(c->orientation ? "@PJL SET ORIENTATION=LANDSCAPE" : "@PJL SET ORIENTATION=PORTRAIT");
  for (const char *line : kEngineLines) w.Line(line);
  w.Line("@PJL SET OKIDRUMCLEANINGMODE=", c->cleaning == 1 ? "ON" : "OFF");
  w.Line("@PJL ENTER LANGUAGE=PCL");
  w.Byte(kEsc);
  w.Text("E");
  w.Command(c->mediaTray >= 0 && c->mediaTray < 4 ? kTrays[c->mediaTray] : "");
  w.Command("&n1Wd");
  w.Command("&l0S");
  w.Command(c->paperSize >= 0 && c->paperSize < 4 ? kPapers[c->paperSize].command : "");
  w.Command(c->orientation ? "&l1O" : "&l0O");
  w.Command("&u");
  w.Number(c->dpiY);
  w.Text("D");
  for (const char *command : {"&l0E", "&a0L", "&a0H", "&a0V", "%1A", "*r-4U"}) w.Command(command);
  w.Command("*p");
  // A vertical offset of 5 mm in dots, with the fraction dropped: 600 * 5 / 25.4 = 118.1 is sent
  // as 118, and 1200 dpi gives 236.
  w.Number((long long)((double)c->dpiY * 5 / 25.4));
  w.Text("Y");
  w.Command("*p0X");
  w.Command("*r0F");
  w.Command("*t");
  w.Number(c->dpiX);
  w.Text("R");
  w.Command("*r1A");
  w.Command("*b0Y");
  // The 26 announces the number of bytes that follow and must equal the size of
  // kRasterConfiguration; otherwise the printer would take data for commands or commands for data.
  w.Command("*g26W");
  w.Bytes(kRasterConfiguration, (int32_t)sizeof kRasterConfiguration);
  // Selects run-length compression, the form in which StreamWriteRow sends its planes.
  w.Command("*b1M");
  w.Byte('\r');
  w.Flush();
  return RefreshAlive(c);
}

int32_t StreamWriteRow(DriverContext *c, const uint8_t *screened, int32_t width) {
  if (!c || !screened || width < 1) return 0;
  if (RefreshAlive(c) != 1) return c->spoolAlive;
  int32_t bytes = (width + 7) / 8;
  if (!c->outputRow || !c->rle || bytes > c->bytesPerPlaneRow) return 0;
  // Keeps the used high bits of the last byte. Width 13 uses 5 of them: the shift is 3 and the
  // mask 0xF8. For width 16 the outer % 8 turns a shift of 8 into 0, so the mask stays 0xFF.
  uint8_t lastMask = (uint8_t)(0xFF << ((8 - width % 8) % 8));
  memset(c->outputRow, 0, (size_t)bytes * 4);
  // corrIndent is indexed by source plane, not by output position, so each toner keeps its own
  // correction whatever planeOrder says.
  for (int32_t p = 0; p < 4; ++p) ShiftPlane(screened, c->outputRow, p, c->corrIndent[p], bytes, lastMask);

  Writer w(c->spool);
  for (int32_t k = 0; k < 4; ++k) {
    int32_t plane = c->planeOrder[k], length = 0;
    const uint8_t *sequence = NULL;
    // A plane without an ink skips the encoder but still sends its command with length 0; leaving
    // it out would move the following planes to the wrong toner.
    if (plane >= 0 && plane < 4) {
      // Starting at the plane's first byte with a step of 4 picks this plane alone out of the
      // interleaved row.
      RleCompressRow(c->rle, c->outputRow + plane, bytes, 4);
      sequence = jRleCompGetSeq(c->rle, &length);
      // A sequence that cannot be fetched is sent as an empty plane, which keeps the row at four
      // commands.
      if (!sequence || length < 0) length = 0;
    }
    w.Byte(kEsc);
    w.Text("*b");
    w.Number(length);
    // V leaves the row open for another plane, while W ends it and moves on to the next row.
    w.Text(k < 3 ? "V" : "W");
    w.Bytes(sequence, length);
  }
  return c->spoolAlive;
}

int32_t StreamWriteBlankRows(DriverContext *c, int32_t count) {
  if (!c) return 0;
  if (RefreshAlive(c) != 1) return c->spoolAlive;
  Writer w(c->spool);
  // The - 1 leaves out the string's closing NUL, which must not reach the printer. A count of 0 or
  // less writes no rows.
  for (int32_t i = 0; i < count; ++i) w.Bytes(kBlankRow, (int32_t)sizeof kBlankRow - 1);
  w.Flush();
  return c->spoolAlive;
}

int32_t StreamWriteTrailer(DriverContext *c) {
  if (!c) return 0;
  if (RefreshAlive(c) != 1) return c->spoolAlive;
  Writer w(c->spool);
  // Raster graphics are ended and the printer reset before the exit to PJL, since the lines after
  // it are understood only there.
  w.Byte(kEsc);
  w.Text("*rC");
  w.Byte('\r');
  w.Byte(kEsc);
  w.Text("E");
  w.Byte('\r');
  w.Text(kUniversalExit);
  w.Line("@PJL RDYMSG DISPLAY = \"\"");
  for (const char *line : kTrailerComments) w.Line(line);
  w.Line("@PJL EOJ NAME = \"End \"");
  w.Text(kUniversalExit);
  w.Flush();
  return RefreshAlive(c);
}

// The trailer goes through the usual status check, so it is written only if the spooler still
// reports status 1 after the abort; otherwise the result is 0.
int32_t StreamWriteAbortTrailer(DriverContext *c) {
  if (!c) return 0;
  if (c->spool) {
    jSplSetAbortPoint(c->spool);
    jSplAbort(c->spool);
  }
  return StreamWriteTrailer(c);
}
