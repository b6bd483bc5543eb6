// Private to HV527KZ: the model table, the per-machine driver context, the
// module state and the helpers the driver's parts share.
#ifndef HV527KZ_INTERNAL_H
#define HV527KZ_INTERNAL_H

#include <windows.h>
#include <stdint.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "base.h"
#include "device.h"
#include "dialog_base.h"
#include "dialog_fields.h"
#include "halvern.h"
#include "hv527kz.h"
#include "no_throw.h"
#include "settings_store.h"
#include "text_field.h"
#include "pigmara.h"
#include "screening.h"
#include "spool.h"
#include "tintra.h"

#define MODEL_COUNT 3
#define MODEL_RESOLUTIONS 5
#define PRESET_MAX 50
#define PRESET_LIST_CAPACITY 20
#define PROFILE_LIST_CAPACITY 10
#define INKSLOT_SIZE 16
#define PPCID_SIZE 130
#define PPCID_MAX_CHARS 128

// The separation settings of a named preset; defaults in PresetSetDefaults.
typedef struct SeparationPreset {
  char name[64];
  int32_t lock;
  int32_t screeningType[4];   // C, M, Y, K: 0 error diffusion, 1 dot screen
  int32_t screeningDither[4]; // DotShape
  float screeningLpi[4];
  float screeningAngle[4];
  int32_t removalFilter;
  float removalTolerance;
  int32_t monotone;
  int32_t monotoneInk;
  int32_t whiteSampling;
  int32_t whiteCoverage;
  int32_t whiteUseOffset;
  float whiteOffsetValue;
} SeparationPreset;

// One built-in printer model.
typedef struct DriverModel {
  char name[64];
  int32_t index;
  int32_t defaultResolution;
  int32_t resolutions[MODEL_RESOLUTIONS][2];  // x dpi, y dpi; unused pairs 0
  char paperProfileFile[32];
  char firstProfileFile[32];                  // in the subfolder "tgp"
  char secondProfileFile[32];                 // in the subfolder "prp"
  HPRESETLIST paperProfiles;
  HPFLIST firstProfiles;
  HPFLIST secondProfiles;
  char presetFile[32];
  SeparationPreset presets[PRESET_MAX];
  int32_t presetCount;
} DriverModel;

// The entry data of the paper-profile list.
typedef struct PrintCondition {
  int32_t dpiX;
  int32_t dpiY;
  int32_t inkType;
} PrintCondition;
static_assert(sizeof(PrintCondition) == 12, "PrintCondition is 12 bytes in the list files");

// The driver's record for one open machine. Settings fields carry the key
// names of the settings store; the job fields belong to the print job.
typedef struct DriverContext {
  int32_t dpiX, dpiY;                         // DPI_X, DPI_Y
  int32_t inkType;                            // INKTYPE: 0 CMY+K, 1 CMY+W
  int32_t paperSize;                          // PAPERSIZE: 0 A4, 1 A3, 2 Letter, 3 Legal
  int32_t paperType;                          // PAPERTYPE 0 ... 11
  int32_t orientation;                        // ORIENTATION: non-zero landscape
  int32_t mediaTray;                          // MEDIATRAY 0 ... 3
  int32_t copies;                             // NUMBER_OF_COPY
  int32_t cleaning;                           // CLEANING
  int32_t screeningType[4];                   // SCREENING_x_TYPE
  int32_t screeningDither[4];                 // SCREENING_x_DITHER
  float screeningLpi[4];                      // SCREENING_x_LPI
  float screeningAngle[4];                    // SCREENING_x_ANGLE
  int32_t removalFilter;                      // REMOVAL_FILTER
  float removalTolerance;                     // REMOVAL_TOLERANCE_VALUE
  int32_t monotone;                           // MONOTONE
  int32_t monotoneInk;                        // MONOTONE_INK
  int32_t whiteSampling;                      // WHITE_SAMPLING
  int32_t whiteCoverage;                      // WHITE_COVERAGE
  int32_t whiteUseOffset;                     // WHITE_USE_OFFSET
  float whiteOffsetValue;                     // WHITE_OFFSET_VALUE
  int32_t corrIndent[4];                      // CORR_INDENT_x
  int32_t corrMultiplicate[4];                // CORR_MULTIPLICATE_x
  char ppcid[PPCID_SIZE];                     // PPCID
  ColourAttributes colour;
  int32_t rendColSpace;                       // RENDCOL_RGB or RENDCOL_CMYK
  char vrdev[DEVICE_PATH_SIZE];               // VRDEV
  char port[DEVICE_PATH_SIZE];                // PORT
  int32_t mode;                               // MODE
  int32_t bsize;                              // BSIZE
  char driverFolder[DEVICE_PATH_SIZE];

  // Print job working fields.
  HSPL spool;
  int32_t spoolAlive;                         // 1 while the spooler accepts data
  int32_t rowMode;                            // 1 each row written when drawn, 0 page first
  ErrDiffHandle *errDiff;
  RleHandle *rle;
  int16_t *lineBuffer;
  uint8_t *planeRows;
  uint8_t *outputRow;                         // bytesPerPlaneRow x 4, planes interleaved
  uint8_t *compressedRow;
  int32_t bytesPerPlaneRow;
  int32_t pageWidth, pageHeight;
  int32_t inkLimit8;
  int32_t cellSize;
  ScreenPlane screens[4];                     // cells, sines, cosines and pitches
  LinkProfile *rgbLink;
  LinkProfile *cmykLink;
  intptr_t progress;
  int32_t pageRect[4];                        // left, bottom, right, top in dots
  int32_t rowsWritten;

  char inkSlot[4][INKSLOT_SIZE];              // INKSLOT_0 ... INKSLOT_3
  int32_t planeOrder[4];                      // colour index of output planes 1 ... 4, or -1
  DeviceLogHandler logHandler;
  intptr_t logContext;
  HPIGMARA rgbSpots;
  HPIGMARA cmykSpots;
} DriverContext;

// ---------------------------------------------------------------------
// Module state (one per loaded plug-in), set up by ModuleStart.
// ---------------------------------------------------------------------

extern HMODULE gModule;
extern char gModulePath[MAX_PATH];
extern char gDriverFolder[MAX_PATH];
extern LangTable *gLang;
extern DriverModel *gModels;

// Module start and end; ModuleStart fails (0) when the model table or a
// list cannot be made.
int ModuleStart(HMODULE module);
void ModuleEnd(void);

// The model of an index, or NULL outside the table.
const DriverModel *ModelAt(int32_t index);
DriverModel *ModelAtMutable(int32_t index);
// The entry's open context, or NULL.
DriverContext *ContextOf(const MachineEntry *entry);

const char *Tr(const char *japanese);  // language-converted text

// ---------------------------------------------------------------------
// Presets and print conditions
// ---------------------------------------------------------------------

void PresetSetDefaults(SeparationPreset *preset);
// Reads the preset store; the number read (0 when it cannot be opened).
int32_t PresetStoreRead(const char *path, const char *suffix, SeparationPreset *presets, int32_t maximum);
// Replaces the presets of the store by these; the flush result (0 when the
// file cannot be opened).
int32_t PresetStoreWrite(const char *path, const char *suffix, const SeparationPreset *presets, int32_t count);
// The model's own store: written with its presets.
int32_t PresetStoreSave(const DriverModel *model);
// The separation fields of a context as a preset (name empty, not locked),
// and a preset's fields into a context.
void PresetFromContext(const DriverContext *context, SeparationPreset *preset);
void PresetToContext(const SeparationPreset *preset, DriverContext *context);
// Removes preset index of the model (later ones move up, the freed last
// slot takes the defaults); false outside the list.
bool PresetRemove(DriverModel *model, int32_t index);
void *PrintConditionInit(void *condition);
int32_t PrintConditionRead(HREGS store, void *condition);
int32_t PrintConditionWrite(HREGS store, void *condition);
// "%d x %d dpi - " and the toner text; 1, or 0 without arguments.
int32_t PrintConditionText(const PrintCondition *condition, char *out, size_t size);

// ---------------------------------------------------------------------
// Machine settings keys
// ---------------------------------------------------------------------

void SettingsRead(HREGS store, DriverContext *context);
bool SettingsWrite(HREGS store, const DriverContext *context);
void SpotMapRead(HREGS store, HPIGMARA map);    // from the current directory's PIGMARA
bool SpotMapWrite(HREGS store, HPIGMARA map);   // into the current directory
// The whole machine text of the setup summary; its length.
int32_t SetupText(const DriverContext *context, char *out);

// ---------------------------------------------------------------------
// Colour callbacks
// ---------------------------------------------------------------------

// The colour callback of a name; the default for a name that is empty or
// not one of the three callbacks.
ColourCallback ColourCallbackByName(const char *name, const char *defaultName);

// ---------------------------------------------------------------------
// Printer stream (PJL job header, PCL raster rows, trailers)
// ---------------------------------------------------------------------

// Output row, compressed copy and run-length handle for rows of width
// pixels; 0 (nothing kept) when memory is short.
int32_t StreamBuffersCreate(DriverContext *context, int32_t width);
void StreamBuffersFree(DriverContext *context);
// planeOrder from the toner slots: output planes 1 ... 4 take slots 4, 1, 2, 3.
void StreamPlaneOrder(DriverContext *context);
int32_t StreamWriteHeader(DriverContext *context);
// One drawn row of width pixels from the screened planes (byte column j:
// C, M, Y, K/W bytes).
int32_t StreamWriteRow(DriverContext *context, const uint8_t *screened, int32_t width);
int32_t StreamWriteBlankRows(DriverContext *context, int32_t count);
int32_t StreamWriteTrailer(DriverContext *context);
int32_t StreamWriteAbortTrailer(DriverContext *context);

// ---------------------------------------------------------------------
// Colour of band pixels (one row of LinePixels each)
// ---------------------------------------------------------------------

void ColourConvertRow(const DriverContext *context, const GdcPixel *in, int32_t count, LinePixel *out);
void ColourRemoval(const DriverContext *context, LinePixel *row, int32_t count);
void ColourMonotone(const DriverContext *context, LinePixel *row, int32_t count);
// Spot transfer and total-ink balancing.
void ColourSpotTransfer(const DriverContext *context, LinePixel *row, int32_t count);
// The display colour (R | G << 8 | B << 16) of a spot entry's three (RGB)
// or four (CMYK) values on 0 ... maximum; white for bad arguments.
uint32_t SpotColorPreview(const int16_t *values, int32_t count, int32_t maximum);
// Both colour links into the context; 0 (none kept) on failure.
int32_t PrintCmsSetupEx(DriverContext *context, ColourAttributes *attributes);
// Answers the missing-printer-profile question in place of the message
// box (non-zero: go on without one); NULL asks the user.
typedef int32_t (*ProfileQuestionFunc)(void);
extern ProfileQuestionFunc gProfileQuestion;

// ---------------------------------------------------------------------
// Print job helpers
// ---------------------------------------------------------------------

// The machine's dots per millimetre across and down.
void JobDotsPerMm(const MachineEntry *machine, double *dx, double *dy);
// Rows of a band of w x h dots: about 20 MB of GdcPixels, at most h, at least 1.
int32_t JobBandRows(int32_t w, int32_t h);
// The job's progress poll: 1 to go on (also without progress or job).
int32_t JobProgressPoll(const PrintJob *job, const DriverContext *context);
// Sets the progress to done x 100 / total with the language-converted
// format filled with that percent, done and total.
void JobProgressRows(const PrintJob *job, const DriverContext *context, const char *format, int32_t done,
                     int32_t total);

// ---------------------------------------------------------------------
// White toner (mask byte and white level per pixel)
// ---------------------------------------------------------------------

// The white processing of one row: masks, levels, spot transfer; in row
// mode also the extraction of the row and the white values.
void WhiteRow(const DriverContext *context, LinePixel *row, int32_t count, uint8_t *mask, uint8_t *level);
// Caps K/W so that C + M + Y + K/W stays within WHITE_COVERAGE.
void WhiteCoverageLimit(const DriverContext *context, LinePixel *pixel);
// K/W = level x 16 (kind 4, class 1) where the mask gets white.
void WhiteMarkRow(LinePixel *row, int32_t count, const uint8_t *mask, const uint8_t *level);
// Extraction over width x rows masks (job may be NULL: no progress); 0 for
// range 3 or a cancel, else the last poll answer.
int32_t WhiteExtract(const PrintJob *job, const DriverContext *context, uint8_t *mask, int32_t width,
                     int32_t rows);
// Grows or shrinks the extracted white by WHITE_OFFSET_VALUE; 1, or 0
// without memory.
int32_t WhiteOffset(const PrintJob *job, const DriverContext *context, uint8_t *mask, int32_t width,
                    int32_t rows);

// ---------------------------------------------------------------------
// Setup dialogs (modal; 1 for OK, 0 for Cancel)
// ---------------------------------------------------------------------

// A dialog of the driver: its template (a name converted through the
// language table), opened where the same kind last closed.
class DriverDialog : public DialogBase {
 public:
  // The run's result; 0 when the dialog could not be shown.
  INT_PTR Run(HWND owner);

 protected:
  DriverDialog(const char *kind, INT_PTR cancelResult = 0);

 private:
  const char *kind_;
};

int PrinterDetailDialog(HWND owner, const DriverModel *model, PrintCondition *condition);
int DitherDialog(HWND owner, DriverContext *context);
int InkDialog(HWND owner, DriverContext *context);
int DeviceSetupDialog(HWND owner, MachineEntry *entry);
int SpotSetupDialog(HWND owner, DriverContext *context);
// name: 64 bytes, in (the proposal) and out.
int PresetNameDialog(HWND owner, char *name);
int PrinterSetupDialog(HWND owner, MachineEntry *copy);

// ---------------------------------------------------------------------
// Helper threads of a page drawing (band_workers.cpp); both kinds are
// joined before jPrintDrawPage returns.
// ---------------------------------------------------------------------

// Threads a page drawing may use: HV527KZ_BAND_THREADS when set (1 keeps
// every step on the calling thread), else the processor count, at most 6:
// the calling thread, the one drawing the next band and the rest workers.
int32_t BandThreadCount();

// A fixed set of workers running task(0 ... count - 1) in any order.
class BandWorkers {
 public:
  explicit BandWorkers(int32_t threads);
  ~BandWorkers();
  BandWorkers(const BandWorkers &) = delete;
  BandWorkers &operator=(const BandWorkers &) = delete;
  // Starts the task after the previous one is done and returns at once;
  // false (nothing started) without workers.
  bool Start(const std::function<void(int32_t)> &task, int32_t count);
  // Waits for the task started last.
  void Wait();

 private:
  void Run();
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::function<void(int32_t)> task_;
  int32_t count_ = 0;
  std::atomic<int32_t> next_{0};
  int32_t busy_ = 0;
  uint64_t generation_ = 0;
  bool stop_ = false;
};

// One band drawn on a thread of its own while the previous one is printed.
class BandAhead {
 public:
  BandAhead() = default;
  ~BandAhead();
  BandAhead(const BandAhead &) = delete;
  BandAhead &operator=(const BandAhead &) = delete;
  // Starts draw; false when no thread could be started.
  bool Start(const std::function<int32_t()> &draw);
  // Waits for it; its result (0 when none ran).
  int32_t Join();

 private:
  std::thread thread_;
  int32_t result_ = 0;
};

#endif
