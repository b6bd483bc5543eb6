// The colour-separation tool: its settings (Quorvel.rgs), the image it
// shows as a grid of tiles, the row colour conversions, the tone curves,
// the screened plate files and the separation itself. Shared by the
// program, its tests and its benchmark.
#ifndef QUORVEL_INTERNAL_H
#define QUORVEL_INTERNAL_H

#include <windows.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "base.h"
#include "image_plugin.h"
#include "tintra.h"

#define QUORVEL_NAME "Quorvel"
#define QUORVEL_VERSION "version 1.31J"
#define QUORVEL_CLASS "QUORVEL"

// ---------------------------------------------------------------------
// Language table of the tool's texts (NULL: the Japanese texts as they
// stand). Set once at start, read by every window.

extern LangTable *gQuorvelLang;
inline const char *Tr(const char *text) { return jRegsLangConv(gQuorvelLang, text); }

// ---------------------------------------------------------------------
// Settings

struct ScreeningSettings {
  int32_t style;          // DotShape 0 ... 7
  int32_t resolution;     // output dots per inch
  int32_t lines;          // screen ruling, lines per inch
  char toneCurvePath[MAX_PATH];
  float angles[4];        // C, M, Y, K in degrees
  int32_t antialias;      // 1: bilinear source sampling
  int32_t bits;           // 1 or 8 bits per plate pixel
  char platePaths[4][MAX_PATH];  // of the last separation (not stored)
};

struct SeparatorSettings {
  char imagePath[2048];
  char separationFolder[MAX_PATH];
  int32_t deleteFiles;
  char sendFolder[MAX_PATH];
  int32_t sendEnd;
  ScreeningSettings screening;
  ProfileSelection profile;
  int32_t winLeft, winTop, winRight, winBottom;

  // Of the run, not stored.
  char programFolder[MAX_PATH];
  char settingsPath[MAX_PATH];
  char helpPath[MAX_PATH];
  char toneCurveFolder[MAX_PATH];
  // Plate files this run wrote (the ones emptied at exit).
  std::vector<std::string> writtenPlates;
};

// Every default of the table for a program file's path (paths of the run
// included); window rectangle 0, 0, 800, 600.
void SeparatorSettingsInit(SeparatorSettings *settings, const char *programPath);
// Reads the store; 0 when it cannot be opened (defaults stay).
int SeparatorSettingsLoad(SeparatorSettings *settings);
// Writes the whole file anew from the settings: every key of the table, in
// its order, in \QUORVEL and nothing else (through a temporary file).
int SeparatorSettingsSave(SeparatorSettings *settings);
// The keys in their stored order and their values as written.
std::vector<std::pair<std::string, std::string>> SeparatorSettingsKeys(const SeparatorSettings *settings);
// The exit work: deletes the plate files this run wrote when DELETE_FILE
// is 1, then saves.
int SeparatorSettingsExit(SeparatorSettings *settings);

// Argument index of the command line (0 = the first after the program);
// index -1: the number of arguments. The argument's length otherwise, -1
// when there is none.
int ToolArgument(int index, char *out, int size);
int ToolArgumentOf(const char *commandLine, int index, char *out, int size);

// ---------------------------------------------------------------------
// Image model

#define SEPARATOR_GRID 16

struct SeparatorTile {
  uint8_t *block;         // BITMAPINFOHEADER, palette, rows (jMemAlloc)
  int32_t width;
  int32_t height;
  uint8_t *rows;          // row 0 is the tile's top row
  int32_t rowBytes;
};

struct SeparatorImage {
  int32_t status;         // 1 shown, 0 none, -1 the last load failed
  SeparatorTile tiles[SEPARATOR_GRID][SEPARATOR_GRID];  // [row][column]
  int32_t tileRows, tileColumns;
  int32_t depth;
  char paths[4][MAX_PATH];
  int32_t count;          // 1 single image, 4 plate set, 0 none
  int32_t colourSpace;
  int32_t width, height;
  int32_t xResolution, yResolution;
  float centreX, centreY, zoom;
};

void SeparatorImageInit(SeparatorImage *image);
void SeparatorImageReset(SeparatorImage *image);
// 1 shown, 0 nothing or cancelled, -1 mismatching plates or an unusable
// colour space. owner: the window of the loader dialog and the progress.
int SeparatorImageLoad(SeparatorImage *image, const char *list, int mask, HWND owner);
int SeparatorTilesAllocate(SeparatorImage *image, int width, int height, int depth);
// The tile (of the image's depth: 1, 4, 8 or 24 bits) reduced to width x
// height, each pixel the mean of the tile pixels it covers: rows of blue,
// green, red padded to 4 bytes, top row first, into out; sums is scratch.
// 0 when the size is no reduction (larger than the tile) or is empty.
int TileReduce(const SeparatorTile *tile, int depth, int width, int height, std::vector<uint8_t> *out,
               std::vector<uint32_t> *sums);

int ColourSpaceBits(int code);
// One row of a long operation under the process-wide progress dialog: the
// dialog's messages, and every `every` rows the text format (percent, row,
// total) at that percentage. The result of jLibProgressPeek: 1 goes on.
int ProgressRow(int y, int total, int every, const char *format);
// Converts a row in place; the buffer holds n pixels of the wider layout.
int RowToColourSpace(uint8_t *row, int n, int from, int to);
// The number of names in a file-dialog list; fills paths (4 x MAX_PATH).
int PlateListParse(const char *list, char paths[4][MAX_PATH]);

// ---------------------------------------------------------------------
// Tone curves, plate files and the separation

struct ToneTable {
  int16_t value[4][256];   // 0 ... 4080
};

// The identity, then the file's curves; 0 when the file cannot be opened.
int ToneCurveLoad(ToneTable *tables, const char *path);
// Control points to full tables; TONE_FILE_NO_POINT: no point at input i.
void ToneCurveExpand(ToneTable *tables, const int32_t points[4][256], int maximum);

HANDLE PlateFileCreate(const char *path, int width, int height, int xResolution, int yResolution, int bits);
void PlateIfdEntryWrite(uint8_t *entry, uint16_t tag, uint16_t type, uint32_t count, uint32_t value);
int PlateBandWrite(HANDLE file, uint8_t *band, int rowBytes, int rows, int flags);
void PlateFileClose(HANDLE file);

#define PLATE_SMOOTH 1
#define PLATE_FIRST 2
#define PLATE_LAST 4
#define PLATE_BAND_ROWS 100
#define PLATE_HEADER_BYTES 208

// The plate path of channel c (0 ... 3) of a source in a folder.
std::string PlatePath(const char *folder, const char *source, int channel);

// 1 when the plates were written; fills the plate paths of the settings
// and adds them to the files the run wrote.
int SeparatePlates(SeparatorSettings *settings, const char *source, HWND owner);


// ---------------------------------------------------------------------
// Windows of the tool (quorvel_windows.h holds the main window's)

// The dialog SCRNDLG on a copy of the settings; the copy goes back on OK.
INT_PTR ScreenDialog(HWND owner, SeparatorSettings *settings);
// An angle brought strictly between -360 and 360.
float ScreenAngleNormalise(float angle);
// The message that refuses a ruling and resolution, NULL when they pass.
const char *ScreenSettingsRefusal(int resolution, int lines);
// The tone-curve editor's program path and command line.
std::string KurvaneProgram(const char *toneCurveFolder);
std::string KurvaneCommandLine(const char *toneCurveFolder, const char *toneCurvePath);

// Environment (ENVSETUPDLG), version (VERSIONDLG) and send (FILESENDDLG)
// dialogs; the send dialog returns 1 after OK.
INT_PTR EnvironmentDialog(HWND owner, SeparatorSettings *settings);
INT_PTR VersionDialog(HWND owner);
INT_PTR SendDialog(HWND owner, const SeparatorSettings *settings, const char paths[4][MAX_PATH]);
// Copies the files into the folder under their own names (replacing);
// true when every copy succeeded.
bool SendFiles(const std::vector<std::string> &files, const char *folder);
// The help page in the program the system associates with it; false when
// none is associated or it cannot be started.
bool ShowHelp(const char *helpPath);
std::string HelpCommandLine(const char *program, const char *helpPath);

// The module whose resources the windows use (the program's).
HINSTANCE QuorvelInstance();

#endif
