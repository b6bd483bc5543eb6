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

/* ---------------------------------------------------------------------
 * ICC profile writers
 *
 * jIccCreate makes an empty version 2 profile: flag ICC_CREATE_PRINTER
 * gives a printer profile ('prtr', CMYK to 'Lab '), without it a device
 * link (CMYK to CMYK). Bind the tag data with jIccBindTag, then write with
 * one of the three writers; each copies the path into the profile first
 * and writes the file whole (a temporary file moved over the old one), so
 * a failed write leaves an existing file as it was.
 * ------------------------------------------------------------------- */

#define ICC_CREATE_PRINTER 2
#define ICC_CREATE_BRAND 16

IccProfile *jIccCreate(int flags);
int jIccSaveProfile(IccProfile *profile, const char *path);
int jIccSaveDeviceProfile(IccProfile *profile, const char *path);
int jIccSaveLinkProfile(IccProfile *profile, const char *path);

/* ---------------------------------------------------------------------
 * Lookup-table text files
 *
 * A CmykLut is 17^4 PackedCmyk nodes (K index fastest), an RgbLut 17^3
 * packed RGB nodes (B index fastest); index v stands for the level
 * 16v - v/16 (0, 16, ..., 240, 255). The interpolations return 0..4080.
 *
 * One release function frees any one block of the library (a CmykLut,
 * RgbLut, CmykProfile, DeviceProfile or CalibCurveSet); it is exported
 * under five names.
 * ------------------------------------------------------------------- */

#define CMYKLUT_GRID_POINTS 17
#define CMYKLUT_NODES (17 * 17 * 17 * 17)
#define RGBLUT_NODES (17 * 17 * 17)

typedef struct CmykLut {
  uint32_t nodes[CMYKLUT_NODES];
} CmykLut;

typedef struct RgbLut {
  uint32_t nodes[RGBLUT_NODES];
} RgbLut;

CmykLut *jPFCmykCreateCmykLut(void);
int jPFCmykInitCmykLut(CmykLut *table);
int jPFCmykLoadCmykLut(CmykLut *table, const char *path);
int jPFCmykSaveCmykLut(const CmykLut *table, const char *path);
void jPFCmykLutCMYKtoCMYK16(const CmykLut *table, int *values);
RgbLut *jPFRgbCreateRgbLut(void);
int jPFRgbInitRgbLut(RgbLut *table);
int jPFRgbLoadRgbLut(RgbLut *table, const char *path);
int jPFRgbSaveRgbLut(const RgbLut *table, const char *path);
void jPFRgbRGBtoRGB16(const RgbLut *table, int *values);

/* The shared release function; the five exported names are aliases. */
int jPFCmykReleaseCmykLut(void *block);
int jPFRgbReleaseRgbLut(void *block);
int jPFCmykReleaseProfile(void *block);
int jPFDevsReleaseProfile(void *block);
int jPFCalibReleaseCurve(void *block);

/* ---------------------------------------------------------------------
 * Tone curves
 *
 * A ToneCurve holds 1 (K correction), 4 (C, M, Y, K) or 6 (C, M, Y, K,
 * GCR, UCR) curves on the inputs 0..255. Its table holds, per channel,
 * 256 flags (non-zero: the input is a control point) followed by 256
 * values. Files: .bkc (one curve), .tnc (four), .dcc (six, with the
 * printer's settings).
 * ------------------------------------------------------------------- */

#define TONE_TABLE_ENTRIES 256

typedef struct ToneCurve {
  char title[64];
  char path[260];
  int32_t channelCount;
  int16_t *table;             /* channelCount x (256 flags, 256 values) */
} ToneCurve;

typedef struct DccSettings {
  int32_t dpiX;
  int32_t dpiY;
  int32_t totalInk;           /* WINK, 0..255 scale */
  int32_t lightInk;           /* LCLM, percent */
  ToneCurve *curve;           /* 6 channels; its title is the printer name */
} DccSettings;

/* A control point of the curve functions; x strictly ascending. */
typedef struct TonePoint {
  int32_t x;
  int32_t y;
} TonePoint;

ToneCurve *jPFToneCreateToneCurve(int channels);
int jPFToneInitToneCurve(ToneCurve *curve);
int jPFToneReleaseToneCurve(ToneCurve *curve);
int jPFToneEncodeToneCurve(ToneCurve *curve, int mode, int maximum);
int jPFToneGetSplineTone(const TonePoint *points, int count, int x);
int jPFToneGetLinerTone(const TonePoint *points, int count, int x);
int jPFToneLoadBkcCurve(ToneCurve *curve, const char *path);
int jPFToneSaveBkcCurve(ToneCurve *curve, const char *path);
int jPFToneLoadCmykToneCurve(ToneCurve *curve, const char *path);
int jPFToneSaveCmykToneCurve(ToneCurve *curve, const char *path);
int jPFToneLoadDcc(DccSettings *settings, const char *path);
int jPFToneLoadDccCurve(ToneCurve *curve, const char *path);
int jPFToneSaveDcc(DccSettings *settings, const char *path);
int jPFToneCMYKtoCMYK(const ToneCurve *curve, int *values);
int jPFToneRGBtoCMYK16(const ToneCurve *curve, const uint8_t *rgb, int *values);

/* ---------------------------------------------------------------------
 * CMYK correction profile
 *
 * Four input tone curves, a 33^4 grid of PackedCmyk outputs (K index
 * fastest; index v stands for the level 8v - v/32) and four output tone
 * curves. Curve node i stands for the tone 4i - i/64 (0, 4, ..., 252,
 * 255). Stored as an ICC device link, or read from .lut/.amt tables.
 * ------------------------------------------------------------------- */

#define CMYKPROFILE_GRID_POINTS 33
#define CMYKPROFILE_NODES (33 * 33 * 33 * 33)
#define CMYKPROFILE_CURVE_NODES 65

typedef struct CmykProfile {
  char name[64];
  char path[260];
  char description[500];
  uint8_t inputValues[4][CMYKPROFILE_CURVE_NODES];
  uint8_t outputValues[4][CMYKPROFILE_CURVE_NODES];
  uint8_t inputFlags[4][CMYKPROFILE_CURVE_NODES];
  uint8_t outputFlags[4][CMYKPROFILE_CURVE_NODES];
  uint32_t grid[CMYKPROFILE_NODES];
} CmykProfile;

CmykProfile *jPFCmykCreateProfile(void);
int jPFCmykInitProfile(CmykProfile *profile);
int jPFCmykLoadProfile(CmykProfile *profile, const char *path);
int jPFCmykSaveProfile(CmykProfile *profile, const char *path);
int jPFCmykLoadLutable(CmykProfile *profile, const char *path);
int jPFCmykLoadLutableAmatch(CmykProfile *profile, const char *path);
void jPFCmykCMYKtoCMYK16(const CmykProfile *profile, int *values);
CmykProfile *jPFCmykCombineProfile(const LinkBuildParams *params);
CmykProfile *jPFCmykCombineIccProfile(const LinkBuildParams *params);
uint32_t jPFCmykIccRevLong(uint32_t value);
uint16_t jPFCmykIccRevShort(uint16_t value);

/* ---------------------------------------------------------------------
 * Device profiles
 *
 * A printer's measured behaviour in the library's own grids, saved as an
 * ICC printer profile. Lab values are packed L | a<<8 | b<<16 in the 8-bit
 * ICC encoding; CMYK values are PackedCmyk.
 * ------------------------------------------------------------------- */

#define DEVICE_LAB_GRID (9 * 9 * 9 * 9)
#define DEVICE_CMYK_GRID (17 * 17 * 17)

typedef struct DeviceProfile {
  char name[64];
  char path[260];
  char description[500];
  float whitePoint[3];
  int32_t cmykToLab[DEVICE_LAB_GRID];
  int32_t labToCmykPerceptual[DEVICE_CMYK_GRID];
  int32_t labToCmykColorimetric[DEVICE_CMYK_GRID];
  uint8_t gamut[DEVICE_CMYK_GRID];
} DeviceProfile;

DeviceProfile *jPFDevsCreateProfile(void);
int jPFDevsInitProfile(DeviceProfile *profile);
int jPFDevsSaveProfile(DeviceProfile *profile, const char *path);

/* ---------------------------------------------------------------------
 * Calibration curves
 *
 * A CalibCurveSet holds 1..16 channels of up to 256 float control points
 * on 0..range, outputs limited to 0..limit; stored in .clb files.
 * ------------------------------------------------------------------- */

#define CALIB_MAX_CHANNELS 16
#define CALIB_MAX_POINTS 256

typedef struct CalibPoint {
  float x;
  float y;
} CalibPoint;

typedef struct CalibChannel {
  char name[32];
  uint32_t colour;            /* COLORREF: red in the low byte */
  int32_t pointCount;
  CalibPoint points[CALIB_MAX_POINTS];
} CalibChannel;

typedef struct CalibCurveSet {
  char title[128];
  char description[128];
  char path[260];
  int32_t channelCount;
  int32_t range;
  int32_t limit;
  int32_t curveType;          /* 1 spline, else linear */
  char formatX[8];
  char formatY[8];
  CalibChannel channels[1];   /* channelCount records */
} CalibCurveSet;

CalibCurveSet *jPFCalibCreateCurve(int channels, int range, int limit);
int jPFCalibInitCurve(CalibCurveSet *set);
CalibCurveSet *jPFCalibLoadCurve(const char *path);
int jPFCalibSaveCurve(CalibCurveSet *set, const char *path);
int jPFCalibGetCurveInfo(const CalibCurveSet *set, int *channels, int *range, int *limit);
int jPFCalibSetTitle(CalibCurveSet *set, const char *title, const char *description);
int jPFCalibGetTitle(const CalibCurveSet *set, char *title, char *description);
int jPFCalibSetToneName(CalibCurveSet *set, int channel, const char *name, uint32_t colour);
int jPFCalibGetToneName(const CalibCurveSet *set, int channel, char *name, uint32_t *colour);
int jPFCalibGetPath(const CalibCurveSet *set, char *path);
int jPFCalibSetToneValue(CalibCurveSet *set, int channel, float x, float y);
int jPFCalibDeleteToneValue(CalibCurveSet *set, int channel, float x);
float jPFCalibGetToneValue(const CalibCurveSet *set, int channel, float x);

/* ---------------------------------------------------------------------
 * Dialogs
 *
 * Modal dialogs on the caller's user-interface thread, one of each kind at
 * a time. They return 1 after OK (or Create) and 0 after Cancel and for a
 * NULL argument; when the dialog cannot be shown the selection, device-link
 * and calibration dialogs return -1, the profile and tone-curve editors 0.
 * The profile and tone-curve editors take a path of 260 bytes (in: the
 * file to edit, or a folder ending with a backslash for a new one; out:
 * the file last saved). A save that fails is shown and changes neither the
 * path nor the caption; OK in the profile editor then keeps it open.
 * ------------------------------------------------------------------- */

/* Stores the full paths of the profiles matching the pattern (a folder and
 * "\*.icc") into slots of 260 bytes from the start of the pattern buffer;
 * with a colour space ("RGB ", "CMYK") only profiles of that space and files
 * whose header cannot be read. Returns the number of paths stored. */
int jColorLoadIccFileList(char *pattern, int count, const char *space);
int jColorProfileSelectDlg(HWND parent, ProfileSelection *selection);
/* The chosen PackedCmyk after OK, else the colour passed in. */
uint32_t jColorPickDlg(HWND parent, uint32_t colour);

int jCmsDeviceLinkDlg(HWND parent, LinkBuildParams *params);
INT_PTR CALLBACK jCmsDeviceLinkDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

int jPFCmykProfileDlg(HWND parent, char *path);
int jPFToneBkcCurveDlg(HWND parent, char *path);
int jPFToneDccDlg(HWND parent, char *path);
int jPFToneCmykToneCurveDlg(HWND parent, char *path);
int jPFCalibEditCurveDlg(HWND parent, CalibCurveSet *set);

#ifdef __cplusplus
}
#endif

#endif /* TINTRA_H */
