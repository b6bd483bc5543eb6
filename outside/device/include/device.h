/*
 * Device: the outside device layer. It hosts the printer-driver plug-ins
 * (loaded by path), keeps the records the plug-ins and their callers share,
 * and holds the colour attributes and the preset and profile lists the
 * plug-ins use.
 *
 * Contract of every export: 1 (or a handle or count) on success, 0 or NULL
 * on failure; every pointer argument is tested first; no exception crosses
 * an export. Settings stores are Base stores (their record begins "REGS").
 */
#ifndef DEVICE_H
#define DEVICE_H

#include <windows.h>
#include <stdint.h>

#include "base.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---------------------------------------------------------------------
 * Records shared with the printer-driver plug-ins
 * ------------------------------------------------------------------- */

#define DEVICE_NAME_SIZE 64
#define DEVICE_PATH_SIZE 260

#define RENDCOL_RGB 255
#define RENDCOL_CMYK 254

/* An output machine. The plug-in hangs its private context in
 * driverContext while the machine is open. */
typedef struct MachineEntry {
  int32_t modelIndex;
  char machineName[DEVICE_NAME_SIZE];
  char driverPath[DEVICE_PATH_SIZE];     /* full path of the plug-in */
  int32_t kindFlags;
  int32_t resolutionX;
  int32_t resolutionY;
  int32_t resolutionUnit;                /* 0 dots per inch, else dots per mm */
  void *driverContext;                   /* owned by the plug-in; NULL while closed */
  int32_t outputMode;                    /* the spooler's MODE */
  char outputFile[DEVICE_PATH_SIZE];
} MachineEntry;

typedef struct GdcContext *HGDC;

typedef intptr_t (*ProgressOpenFunc)(intptr_t user);
typedef void (*ProgressCloseFunc)(intptr_t handle);
typedef void (*ProgressSetFunc)(intptr_t handle, int32_t percent, const char *text); /* -1: text only */
typedef int32_t (*ProgressPollFunc)(intptr_t handle);                                /* 1: go on */

/* A print job as the plug-in's job exports receive it. */
typedef struct PrintJob {
  intptr_t user;                         /* handed to progressOpen */
  char jobName[DEVICE_NAME_SIZE];
  HGDC drawingContext;
  MachineEntry *machine;
  ProgressOpenFunc progressOpen;
  ProgressCloseFunc progressClose;
  void *reserved;
  ProgressSetFunc progressSet;
  ProgressPollFunc progressPoll;
} PrintJob;

/* Log handler of a machine: level 0..4; may be called on worker threads.
 * 1 when the line was written. */
typedef int32_t (*DeviceLogHandler)(intptr_t context, int32_t level, const char *text);

/* The plug-in's model enumeration calls this once per model. */
typedef void (*MachineEnumCallback)(MachineEntry *entry);

/* Colour callback of a link: four values in place on 0..4080. */
typedef int32_t (*ColourCallback)(int32_t *values);

/* ---------------------------------------------------------------------
 * Colour attributes: the colour settings of a paper profile
 * ------------------------------------------------------------------- */

typedef struct ColourAttributes {
  int32_t size;                          /* sizeof(ColourAttributes) */
  char name[DEVICE_NAME_SIZE];           /* paper-profile name */
  char printerProfile[DEVICE_PATH_SIZE]; /* "" none, "*" built from the callback */
  char rgbProfile[DEVICE_PATH_SIZE];     /* source profiles, "" for the defaults */
  char cmykProfile[DEVICE_PATH_SIZE];
  int32_t intent;                        /* 0 perceptual ... 3 absolute */
  int32_t balance[3];                    /* C, M, Y balance, -100 ... 100 */
  int32_t density[4];                    /* C, M, Y, K density in percent */
  int32_t totalInkLimit;                 /* percent; 0 = the driver's default */
  char callbackName[DEVICE_NAME_SIZE];   /* "" = the driver's default */
  int32_t keepPureBlack;
} ColourAttributes;

int jColAttrInit(ColourAttributes *attributes);
int jColAttrCopy(ColourAttributes *destination, const ColourAttributes *source);
int jColAttrIsEqual(const ColourAttributes *a, const ColourAttributes *b);
/* Reads the keys of the store's current directory; 1 when the directory
 * held colour attributes, else 0 with the record unchanged. flag: 0. */
int jColAttrReadParam(HREGS store, ColourAttributes *attributes, int32_t flag);
/* Writes the keys into the store's current directory. a, b: 0; form 1 or 2. */
int jColAttrWriteParam(HREGS store, const ColourAttributes *attributes, int32_t a, int32_t b, int32_t form);
/* A colour link for space 255 (RGB source) or 254 (CMYK source), to be
 * evaluated with Tintra's jTintraCOLtoCMYK16 and released with
 * jColAttrReleaseLink. With the printer profile "*" the link is sampled
 * from the callback (RGB; C, M, Y = 4080 - R, G, B without one) or passes
 * CMYK through; with a printer profile and a source profile of the space
 * it is built from the two. NULL when the printer profile is empty or the
 * link cannot be made. flag: 0. */
typedef struct LinkProfile LinkProfile;
LinkProfile *jColAttrCreateLink(const ColourAttributes *attributes, int32_t space, ColourCallback callback,
                                int32_t flag);
int jColAttrReleaseLink(LinkProfile *link);
/* The profile record after its defaults are set (the driver's jPrintGetCpf). */
void *jColorProfileInit(void *profile);

typedef struct ProfileList *HPFLIST;
/* Modal dialogs on a copy of the attributes, written back on OK (1);
 * Cancel (0) leaves them. The user dialog sets the printer and source
 * profiles (offered from the two profile lists, may be NULL), the intent
 * and the colour balance; the emphasis dialog the four densities, the
 * total ink limit and pure black. */
int jColAttrUserDlg(HWND owner, ColourAttributes *attributes, HPFLIST first, HPFLIST second);
int jColAttrEmphasisDlg(HWND owner, ColourAttributes *attributes);

/* ---------------------------------------------------------------------
 * Preset lists (named colour attributes with the driver's private data)
 * and profile lists (names of profile files)
 * ------------------------------------------------------------------- */

typedef struct PresetList *HPRESETLIST;

typedef void *(*PresetInitFunc)(void *data);
typedef int32_t (*PresetReadFunc)(HREGS store, void *data);
typedef int32_t (*PresetWriteFunc)(HREGS store, void *data);

/* owner: the caller's record (kept, not read); capacity: entries at most;
 * dataSize: bytes of the private data of an entry (1 ... 4096). init and
 * read and write are required; second is kept for the management dialog. */
HPRESETLIST jPresetListOpen(const void *owner, int32_t capacity, int32_t flags, int32_t dataSize,
                            PresetInitFunc init, void *second, PresetReadFunc read, PresetWriteFunc write);
int jPresetListClose(HPRESETLIST list);
/* Replaces the entries by those of the file; a missing file empties the list. */
int jPresetListLoadFile(HPRESETLIST list, const char *path);
int jPresetListSaveFile(HPRESETLIST list, const char *path);
int32_t jPresetListGetNum(HPRESETLIST list);   /* -1 without a list */
/* Copies entry index out; each output may be NULL (name: 64 bytes). */
int jPresetListGetItem(HPRESETLIST list, int32_t index, ColourAttributes *attributes, void *data, char *name);
/* Adds an entry at the end; -1 when the list is full. */
int32_t jPresetListAddItem(HPRESETLIST list, const char *name, const ColourAttributes *attributes,
                           const void *data);

/* Management dialog of a preset list (modal): entries listed with the
 * text of their data (text(data, out of 256 bytes)), renamed, deleted,
 * moved, and their data edited through detail(owner, data, entry); the
 * folders of the two profile lists come from folder(first, second, 1).
 * The list changes only on OK (1); Cancel (0) leaves it. option and
 * count: 0 / 4; log may be NULL. */
typedef int32_t (*PresetFolderFunc)(char *first, char *second, int32_t flag);
typedef int32_t (*PresetTextFunc)(const void *data, char *out);
typedef int32_t (*PresetDetailFunc)(HWND owner, void *data, void *entry);
int jPresetListManageDlg(HWND owner, HPRESETLIST list, int32_t option, HPFLIST first, HPFLIST second,
                         int32_t count, void *entry, PresetFolderFunc folder, void *reserved, PresetTextFunc text,
                         PresetDetailFunc detail, DeviceLogHandler log, intptr_t logContext);
/* Renames or removes entry index (helpers of the management dialog). */
int jPresetListSetName(HPRESETLIST list, int32_t index, const char *name);
int jPresetListDelete(HPRESETLIST list, int32_t index);

HPFLIST jPFListOpen(int32_t capacity);
int jPFListClose(HPFLIST list);
int jPFListLoadListFile(HPFLIST list, const char *path);  /* a missing file empties the list */
int jPFListSaveListFile(HPFLIST list, const char *path);
int32_t jPFListGetNum(HPFLIST list);

/* ---------------------------------------------------------------------
 * Machines
 * ------------------------------------------------------------------- */

/* The machine record at the store's current directory. Read gives 1 for a
 * machine saved closed, 2 for one saved with driver settings, 0 when
 * nothing is stored; driverContext is always NULL after a read. */
int jPdeviceReadMachineParam(HREGS store, MachineEntry *entry);
int jPdeviceWriteMachineParam(HREGS store, const MachineEntry *entry);

/* The machines of a printer folder: the devices installed in its device
 * list printers.rgs that its printer-driver plug-ins can drive, in list
 * order (none for a list without devices); a folder without a list offers
 * every model of every plug-in. The count, and with entries (room for the
 * count last reported) the entries. */
int32_t jPdeviceGetDirMachine(const char *folder, MachineEntry *entries);
/* The same filling at most capacity entries, whatever another thread
 * counted since. */
int32_t jPdeviceGetDirMachineEx(const char *folder, MachineEntry *entries, int32_t capacity);
/* Why the folder's listing left installed devices out (or could not read
 * the list): one line ending in "\n" each, empty when nothing was left out.
 * The length of the whole text; with text, at most size - 1 bytes of it
 * (never a split double-byte character) and a terminator. -1 for a NULL
 * folder or a size below 1. */
int32_t jPdeviceGetDirMachineReport(const char *folder, char *text, int32_t size);
int jPdeviceOpenMachine(MachineEntry *entry);
int jPdeviceLoadMachine(MachineEntry *entry);
int jPdeviceCloseMachine(MachineEntry *entry);
int jPdeviceSaveMachine(MachineEntry *entry);
int jPdeviceGetPort(MachineEntry *entry, char *device, char *port);
int jPdeviceSetPort(MachineEntry *entry, const char *device, const char *port);
int32_t jPdeviceGetSetupText(MachineEntry *entry, char *text);
int jPdeviceSetLogHandler(MachineEntry *entry, DeviceLogHandler handler, intptr_t context);
int jPdeviceSetRendColSpaceEx(MachineEntry *entry, int32_t space);
/* The machine's modal set-up dialog: the plug-in's own (jPrintSetupMachine,
 * the machine's settings file saved when it is confirmed) when it has one,
 * else a dialog that lists the settings the plug-in
 * exposes (jPrintGetParam) and hands the edited ones back
 * (jPrintSetupParam). The machine must be open. Non-zero when confirmed. */
int jPdeviceSetupMachine(MachineEntry *entry, HWND owner);
/* Device presets: manageable when the plug-in has jPrintManageMachine and
 * its jPrintIsManageableMachine answers non-zero for the entry's kind
 * flags. Manage runs the plug-in's preset dialog on the open machine. */
int jPdeviceIsManageableMachine(MachineEntry *entry);
int jPdeviceManageMachine(MachineEntry *entry, HWND owner, int32_t administrator);
/* Calibration: a machine whose plug-in prints CMYK bands is calibratable.
 * Load with a store writes \RESPONSE CHANNEL_NUM (its channel count); with
 * NULL it readies the open machine for the chart: its documents print
 * without curves until the print device or the machine closes. SetParam
 * checks the curve file (\CALIB, CHANNEL, one CURVE_nn per channel) and
 * keeps a copy as "calib\_<machine>.clb" beside the plug-in; from then on
 * the machine's print devices pass every CMYK pixel through its curves
 * (CH1 ... CH4: C, M, Y, K; input 0 ... RANGE, output 0 ... LIMIT). */
int jPdeviceIsCalibratableMachine(MachineEntry *entry);
int jPdeviceCalibLoadMachine(MachineEntry *entry, HREGS store);
int jPdeviceCalibSetParam(MachineEntry *entry, const char *path);

/* ---------------------------------------------------------------------
 * Parameter exchange. Store forms: the machine's parameters in the store's
 * current directory, its colour attributes and spot maps in the
 * directories COLATTR, SPCOLOR_RGB and SPCOLOR_CMYK below it (folder and
 * name: the job's folder and "colattr", not used).
 *
 * Data-block forms: the private driver data, the machine's whole driver
 * settings as one self-describing block:
 *
 *   offset 0  "PDRV"
 *          4  uint32 size of the whole block (header included)
 *          8  uint32 checksum (FNV-1a) of the bytes from 12 to size
 *         12  settings-store directory text, zero-terminated
 *
 * A block that is damaged (magic, size or checksum) is refused.
 *
 * The ...Data exports are the sized forms, the ones to use: the caller
 * gives the size of its block (or the capacity of its buffer), and a block
 * shorter than its header or whose header claims another size is refused
 * before anything past its first bytes is read. The forms named
 * jPdeviceSetupParam, jPdeviceNotifyParam and jPdeviceReceiveParam take
 * either a store or a block and tell them apart by the store's leading
 * "REGS"; a block given to them is trusted to be as long as its header
 * says (a block this layer filled), so a caller holding bytes read from a
 * file uses the sized forms.
 * ------------------------------------------------------------------- */

#define DEVICE_PRIVATE_MAGIC "PDRV"
#define DEVICE_PRIVATE_HEADER 12
#define DEVICE_PRIVATE_MAX (16u << 20)

typedef struct DevicePrivateHeader {
  char magic[4];
  uint32_t size;
  uint32_t checksum;
} DevicePrivateHeader;

/* store: a settings store or a private-data block. */
int jPdeviceSetupParam(MachineEntry *entry, const void *storeOrData);
/* (entry, store, folder): the parameters taken; (entry, block, NULL): the
 * private driver data given back. */
int jPdeviceNotifyParam(MachineEntry *entry, const void *storeOrData, const char *folder);
/* (entry, store, folder, name): parameters and colour attributes written;
 * (entry, NULL, NULL, NULL): the size of the private driver data;
 * (entry, buffer, NULL, NULL): fills the buffer, which must hold the size
 * this thread was last told (0 when the data has grown since). */
int32_t jPdeviceReceiveParam(MachineEntry *entry, void *storeOrBuffer, const char *folder, const char *name);
/* Sized forms: size is the block's length in bytes. Receive with a NULL
 * buffer gives the size needed; with a buffer it fills at most capacity
 * bytes (0 when the data does not fit) and gives the length filled. */
int jPdeviceSetupParamData(MachineEntry *entry, const void *data, uint32_t size);
int jPdeviceNotifyParamData(MachineEntry *entry, const void *data, uint32_t size);
int32_t jPdeviceReceiveParamData(MachineEntry *entry, void *buffer, uint32_t capacity);


/* ---------------------------------------------------------------------
 * Drawing contexts: a page composed as a display list of paths, masks,
 * bitmaps, metafiles and image files in millimetres (y upward), rendered
 * on demand band by band into GdcPixels.
 *
 * GdcPixel, 8 bytes:
 *
 *   byte  0    1    2    3    4..6   7
 *        +----+----+----+----+------+------+
 *   RGB  | R  | G  | B  | 0  |  0   | 255  |
 *   CMYK | K  | C  | M  | Y  |  0   | 254  |
 *   value| K  | C  | M  | Y  |  0   | kind |   direct value, kind 5..253
 *   empty| 255| 255| 255| 0  |  0   |  0   |   nothing drawn
 *        +----+----+----+----+------+------+
 *
 * Bands come top row first; device pixel (x, y) covers x / dots-per-mm to
 * (x + 1) / dots-per-mm across and likewise upward.
 * ------------------------------------------------------------------- */

typedef struct GdcPixel {
  uint8_t value[4];
  uint8_t reserved[3];
  uint8_t kind;                          /* 0 empty, 255 RGB, 254 CMYK, else direct */
} GdcPixel;

typedef struct GdcPoint {
  float x;
  float y;
} GdcPoint;

/* Path-end flags; a fill flag plus GDC_PATH_MASK makes a clip mask (the
 * fill rule chooses its inside; nothing is painted), GDC_PATH_MASK alone a
 * clip mask by the winding rule. */
#define GDC_PATH_STROKE 1
#define GDC_PATH_MASK 2
#define GDC_PATH_WINDING 16
#define GDC_PATH_ALTERNATE 32

/* Pen caps 0 flat, 1 round, 2 square; joins 0 miter, 1 round, 2 bevel. */
#define GDC_CAP_HAIRLINE 256

HGDC jGdcOpen(void);
int jGdcClose(HGDC gdc);
/* Device dots per millimetre across and upward (above 0). */
int jGdcSetup(HGDC gdc, double dotsPerMmX, double dotsPerMmY);
/* Renders device pixels x0 <= x < x1, y0 <= y < y1 into (x1 - x0) x
 * (y1 - y0) GdcPixels, top row (y1 - 1) first. space 255 delivers drawn
 * process colours as RGB, 254 keeps CMYK objects in CMYK. */
int jGdcDraw(HGDC gdc, GdcPixel *buffer, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t space);
/* Ends a page: frees what rendering keeps; the objects stay. */
int jGdcEndPage(HGDC gdc);
/* Removes every object and text. */
int jGdcClear(HGDC gdc);
int jGdcSetLayer(HGDC gdc, int32_t layer);

/* Paths: begin (expected point count or -1), segments, end with flags. */
int jGdcBeginPath(HGDC gdc, int32_t count);
int jGdcMoveTo(HGDC gdc, float x, float y);
int jGdcLineTo(HGDC gdc, float x, float y);
int jGdcBez2To(HGDC gdc, const GdcPoint *points, int32_t count);   /* control, end */
int jGdcBez3To(HGDC gdc, const GdcPoint *points, int32_t count);   /* 2 controls, end */
int jGdcClosePath(HGDC gdc);
int jGdcEndPath(HGDC gdc, int32_t flags);
/* Pops the latest clip mask. */
int jGdcRewindMask(HGDC gdc);

/* Colours: space 255 with R | G << 8 | B << 16, 254 with a PackedCmyk
 * (C << 24 | M << 16 | Y << 8 | K), another kind (5 ... 253) with a
 * direct value packed like CMYK. attr: 0. */
int jGdcSetPenColor(HGDC gdc, uint32_t rgb);
int jGdcSetPenColorEx(HGDC gdc, int32_t space, uint32_t value, int32_t attr);
int jGdcSetFillColor(HGDC gdc, uint32_t rgb);
int jGdcSetFillColorEx(HGDC gdc, int32_t space, uint32_t value, int32_t attr);
int jGdcSetPenWidth(HGDC gdc, float width);                 /* mm; 0 hairline */
int jGdcSetDash(HGDC gdc, const float *lengths);            /* six mm lengths; zeros = solid */
int jGdcSetPenCap(HGDC gdc, int32_t cap);
int jGdcSetPenJoin(HGDC gdc, int32_t join);
int jGdcSetMiterLimit(HGDC gdc, float limit);

/* Bitmaps: a BMP file image placed on four corners (image bottom-left,
 * top-left, top-right, bottom-right), copied. blend: NULL, or {0, 0,
 * constant alpha, 1} for premultiplied per-pixel alpha. 32-bit images in
 * space 254 or with compression 100 hold Y, M, C, K. */
int jGdcSetBmpCsp(HGDC gdc, int32_t space);
int jGdcCreateBmp(HGDC gdc, const void *bmp, const GdcPoint *corners, const void *blend);
/* An enhanced metafile image (copied) played into the rectangle. */
int jGdcCreateEmf(HGDC gdc, const void *bits, int32_t size, float x0, float y0, float x1, float y1);
/* An image file drawn through the loader host when bands are rendered,
 * with a copy of the loader options (store may be NULL); x0 > x1 mirrors. */
int jGdcDrawImageFileEx(HGDC gdc, const char *path, HREGS store, float x0, float y0, float x1, float y1);
/* The same for rect = {x0, y0, x1, y1}; flags and reserved: 0. */
int jGdcDrawImageLoader(HGDC gdc, const char *path, int32_t flags, const float *rect, int32_t reserved);
/* A text object (copied); it draws nothing. */
int jGdcAppendXmlText(HGDC gdc, const char *text);

/* What the printer driver reads: the number of objects (-1 without a
 * context), the extent of what draws in device pixels {left, bottom,
 * right, top} (all 0 when nothing draws), and the text of object index
 * (NULL for an object that is not a text). */
int32_t jGdcGetObjectNum(HGDC gdc);
int jGdcGetExtent(HGDC gdc, RECT *extent);
const char *jGdcGetObjectText(HGDC gdc, int32_t index);

/* ---------------------------------------------------------------------
 * Print devices: a machine opened for printing documents, with its
 * drawing context. The caller draws the page on drawingContext, may fill
 * the progress callbacks, and prints with Setup, StartDoc, then per page
 * StartPage, DrawPage and EndPage, and EndDoc; the machine must stay open
 * while the device is.
 * ------------------------------------------------------------------- */

typedef intptr_t (*DeviceProgressStart)(HWND owner);                           /* a handle */
typedef void (*DeviceProgressEnd)(intptr_t handle);
typedef int32_t (*DeviceProgressGetStatus)(intptr_t handle);                   /* 0 cancelled */
typedef void (*DeviceProgressSet)(intptr_t handle, int32_t value, const char *text);
typedef int32_t (*DeviceProgressPeek)(intptr_t handle);                        /* 0 cancelled */

typedef struct PrintDeviceRecord {
  char documentName[DEVICE_NAME_SIZE];
  HWND owner;
  HGDC drawingContext;
  MachineEntry *machine;
  DeviceProgressStart progressStart;
  DeviceProgressEnd progressEnd;
  DeviceProgressGetStatus progressGetStatus;
  DeviceProgressSet progressSet;
  DeviceProgressPeek progressPeek;
  /* Kept by the device. */
  intptr_t progressHandle;
  PrintJob job;
  void *driver;
} PrintDeviceRecord;

/* A page rectangle in millimetres, y upward. */
typedef struct DeviceRect {
  float x0, y0, x1, y1;
} DeviceRect;

/* documentName: at most 63 characters are kept. NULL when the machine is
 * not open or memory is short. */
PrintDeviceRecord *jPdeviceOpen(MachineEntry *machine, HWND owner, const char *documentName);
int jPdeviceClose(PrintDeviceRecord *device);
int jPdeviceSetup(PrintDeviceRecord *device);
int jPdeviceStartDoc(PrintDeviceRecord *device);
int jPdeviceStartPage(PrintDeviceRecord *device, const DeviceRect *page);
int jPdeviceDrawPage(PrintDeviceRecord *device, const DeviceRect *page);   /* non-zero = printed */
int jPdeviceEndPage(PrintDeviceRecord *device, int32_t abort);
int jPdeviceEndDoc(PrintDeviceRecord *device);

#ifdef __cplusplus
}
#endif

#endif /* DEVICE_H */
