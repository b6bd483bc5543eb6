/*
 * Tintra: the colour-management library of the suite.
 *
 * Contract of every export: operations return 1 (or a new record) on
 * success and 0 or NULL on failure; every pointer argument is tested first.
 * Records returned by a Create or Load call belong to the caller until the
 * matching Release. Every block that crosses the library boundary comes
 * from jMemAlloc and is freed with jMemFree. Texts are ANSI in the system
 * code page.
 *
 * Signatures (ICC tag, type and colour-space names) are 32-bit numbers whose
 * most significant byte is the first character: 'CMYK' is 0x434D594B.
 */
#ifndef TINTRA_H
#define TINTRA_H

#include <windows.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define TINTRA_SIG(a, b, c, d) \
  (((uint32_t)(uint8_t)(a) << 24) | ((uint32_t)(uint8_t)(b) << 16) | ((uint32_t)(uint8_t)(c) << 8) | (uint32_t)(uint8_t)(d))

/* ---------------------------------------------------------------------
 * Percent and byte values
 * ------------------------------------------------------------------- */

int Value100to255(int percent);   /* 0..255, rounded */
int Value255to100(int value);     /* 0..100, rounded */

/* ---------------------------------------------------------------------
 * ICC profiles (version 2)
 *
 * An IccProfile is one jMemAlloc block: the file's header with its numeric
 * fields in host order, and the tag table. Tag data is read on demand by
 * jIccLoadTag and then belongs to the profile; jIccRelease frees it all.
 * ------------------------------------------------------------------- */

#pragma pack(push, 1)
/* The 128-byte ICC header, field by field at its file offset. */
typedef struct IccHeader {
  uint32_t size;              /*   0 */
  uint32_t cmmType;           /*   4 */
  uint32_t version;           /*   8 */
  uint32_t deviceClass;       /*  12 'prtr', 'mntr', 'link', ... */
  uint32_t colorSpace;        /*  16 'CMYK', 'RGB ', ... */
  uint32_t pcs;               /*  20 'Lab ' or 'XYZ ' */
  uint16_t dateTime[6];       /*  24 year, month, day, hour, minute, second */
  uint32_t magic;             /*  36 'acsp' */
  uint32_t platform;          /*  40 */
  uint32_t flags;             /*  44 */
  uint32_t manufacturer;      /*  48 */
  uint32_t model;             /*  52 */
  uint32_t attributes[2];     /*  56 */
  uint32_t intent;            /*  64 */
  int32_t illuminant[3];      /*  68 X, Y, Z as s15Fixed16 */
  uint32_t creator;           /*  80 */
  uint8_t reserved[44];       /*  84 */
} IccHeader;
#pragma pack(pop)

typedef struct IccTagEntry {
  uint32_t signature;
  uint32_t offset;            /* in the file; 0 for a tag bound in memory */
  uint32_t size;              /* in the file, in bytes */
  void *data;                 /* loaded or bound tag data, or NULL */
} IccTagEntry;

typedef struct IccProfile {
  char path[260];
  IccHeader header;
  int32_t bigEndian;          /* 1: the file is in the ICC byte order */
  int32_t tagCount;
  IccTagEntry *tags;
} IccProfile;

/* Tag data of the kinds the reader loads, by signature:
 *   LUT  "A2B0" "A2B1" "A2B2" "B2A0" "B2A1" "B2A2" "gamt"  IccLut
 *   curve "rTRC" "gTRC" "bTRC"                             IccCurve
 *   XYZ  "wtpt" "bkpt" "rXYZ" "gXYZ" "bXYZ"                IccXYZ
 *   text "cprt"   the bytes after the type header, zero-terminated
 *   desc "desc"   the ASCII description with its terminating zero
 */

/* A LUT tag ("mft1"/"mft2"): one block, the head followed by its input
 * tables, CLUT and output tables. Entries are bytes (precision 1) or 16-bit
 * values in host order (precision 2). The CLUT holds gridPoints^inputs
 * nodes of `outputs` entries, the first input varying slowest. */
typedef struct IccLut {
  int32_t inputs;
  int32_t outputs;
  int32_t gridPoints;
  float matrix[9];            /* 3 x 3, row by row */
  uint8_t precision;          /* 1 = 8-bit, 2 = 16-bit */
  int32_t inputTableLength;
  int32_t outputTableLength;
  void *inputTables;
  void *clut;
  void *outputTables;
  int32_t *interpolation;     /* made by jIccLutSetup, freed by jIccLutClose */
} IccLut;

/* A curve tag ("curv"): count 16-bit entries follow the count. */
typedef struct IccCurve {
  int32_t count;
  uint16_t entries[1];
} IccCurve;

typedef struct IccXYZ {
  float X, Y, Z;
} IccXYZ;

IccProfile *jIccLoadHeader(const char *path);
void *jIccLoadTag(IccProfile *profile, uint32_t signature);
int jIccBindTag(IccProfile *profile, uint32_t signature, void *data);
int jIccUnbindTag(IccProfile *profile, uint32_t signature);
int jIccRelease(IccProfile *profile);

/* ---------------------------------------------------------------------
 * LUT evaluation and colour maths
 *
 * jIccLutSetup prepares a LUT of one to four inputs and outputs for
 * evaluation; jIccLutColor evaluates in the LUT's own precision (0..255 or
 * 0..65535), jIccLutColor16 in 16 bits whatever the precision. Both take
 * three or four inputs and return the number of outputs (0 when the LUT
 * cannot be evaluated). The values array holds at least four ints.
 * ------------------------------------------------------------------- */

int jIccLutSetup(IccLut *lut);
int jIccLutClose(IccLut *lut);
int jIccLutColor(IccLut *lut, int *values);
int jIccLutColor16(IccLut *lut, int *values);
void jIccTrcColor(const IccCurve *curve, int *value);

#define ICC_ENCODING_8 8
#define ICC_ENCODING_16 16

void jIccXYZtoLab(double *triple, const double *white);
void jIccLabtoXYZ(double *triple, const double *white);
void jIccLabEncode(double *triple, int type);
void jIccLabDecode(double *triple, int type);
void jIccXYZEncode(double *triple, int type);
void jIccXYZDecode(double *triple, int type);

/* ---------------------------------------------------------------------
 * Link build parameters
 * ------------------------------------------------------------------- */

typedef struct LinkBuildParams {
  char correctionPath[260];   /* correction link (.icc device link, .lut, .amt); "" = none */
  char targetPath[260];       /* colour space to reproduce: the source profile */
  char printerPath[260];      /* printer profile or .dcc file: the destination */
  char kCorrectionPath[260];  /* .bkc K-correction curve; "" = none */
  char outputPath[260];       /* device-link file to write */
  int32_t intent;             /* 0 perceptual, 1 relative, 2 saturation, 3 absolute */
  int32_t separationMode;     /* 0 none, 1 primaries pure, 2 primaries and secondaries */
  int32_t paperMode;          /* 0 from the profiles, 1 white paper, 2 paper colour below */
  int32_t paperColor[4];      /* C, M, Y, K 0..255 */
  int32_t attenuation;        /* total ink below which the paper colour is added */
} LinkBuildParams;

int jCmsInitCms(LinkBuildParams *params);

/* ---------------------------------------------------------------------
 * Link profiles
 *
 * A LinkProfile maps 3 (RGB) or 4 (CMYK) inputs 0..255 to four outputs on
 * a grid of 12-bit node values; jTintraCOLtoCMYK16 evaluates it in place,
 * outputs 0..4080. The builders read the target path (source profile),
 * the printer path (destination) and the intent of a LinkBuildParams.
 * ------------------------------------------------------------------- */

#define LINK_GRID_POINTS 17
#define LINK_TONE_NODES 65

typedef struct LinkProfile {
  char name[64];
  char path[260];
  int32_t inputs;
  int32_t gridPoints;
  char description[500];
  uint8_t toneValues[2][4][LINK_TONE_NODES];  /* [input/output side][channel][node] */
  uint8_t toneFlags[2][4][LINK_TONE_NODES];
  uint16_t *grid;             /* gridPoints^inputs nodes of four values */
} LinkProfile;

LinkProfile *jTintraCreateProfile(int inputs, int gridPoints);
int jTintraReleaseProfile(LinkProfile *link);
void jTintraCOLtoCMYK16(const LinkProfile *link, int *values);
void jTintraCOLtoCMYK16_3(const LinkProfile *link, int *values);
LinkProfile *jTintraCombineCmykProfile(const LinkBuildParams *params);
LinkProfile *jTintraCombineRgbProfile(const LinkBuildParams *params);
LinkProfile *jTintraCombineIcmRgbProfile(const LinkBuildParams *params);
LinkProfile *jTintraCombineIcmCmykProfile(const LinkBuildParams *params);
LinkProfile *jTintraCombineIcmRgbProfileEx(const LinkBuildParams *params);
LinkProfile *jTintraCombineIcmCmykProfileEx(const LinkBuildParams *params);

/* ---------------------------------------------------------------------
 * Single-colour conversions
 *
 * PackedCmyk is C<<24 | M<<16 | Y<<8 | K; packed RGB is R | G<<8 | B<<16.
 * Conversions run through the process-wide links of jColorSetupProfile,
 * or through built-in tables while none is set up. The links have no
 * lock: do not set them up while another thread converts.
 * ------------------------------------------------------------------- */

/* The user's profile choice, stored under PF_RGB, PF_CMYK and PF_INTENT. */
typedef struct ProfileSelection {
  char rgbPath[260];
  char cmykPath[260];
  int32_t intent;
} ProfileSelection;

int jColorSetupProfile(const char *rgbPath, const char *cmykPath, int intent);
void jColorEndProfile(void);
uint32_t jColorRGBtoCMYK(int r, int g, int b);
uint32_t jColorCMYKtoRGB(int c, int m, int y, int k);
int jColorRGBtoGRAY(int r, int g, int b);
int jColorCMYKtoGRAY(int c, int m, int y, int k);

#ifdef __cplusplus
}
#endif

#endif /* TINTRA_H */
