// The calibration wizard: one main window showing five pages in turn
// (machine, chart, measurements, curves, apply). Every page reaches the one
// CalibWizardState through its window property "BRINDAK".
#ifndef BRINDAK_WIZARD_H
#define BRINDAK_WIZARD_H

#include <windows.h>

#include "brindak_calib.h"
#include "device.h"

#define BRINDAK_CLASS "Brindak"
#define BRINDAK_PROP "BRINDAK"
#define BRINDAK_DLG_PROP "BRINDAK_DLG"
#define BRINDAK_PAGES 5

struct CalibWizardState {
  HWND main;
  HWND pages[BRINDAK_PAGES];
  int current;
  RECT sidebar;
  HBITMAP sidebarBitmap;
  HFONT titleFont;
  int bandHeight;
  COLORREF bandColour;
  MachineEntry machine;
  char port[DEVICE_PATH_SIZE];
  char device[DEVICE_PATH_SIZE];
  int channelCount;
  HBITMAP chartBitmap;
  int chartWidth;
  int chartHeight;
  int mirror;
  char targetPath[MAX_PATH];
  char currentPath[MAX_PATH];
  int expectedSets;
  int densityLimit;
  CorrectionCurveSet *curves;
  char programFolder[MAX_PATH];
  bool quitOnDestroy;  // the program's window ends its message loop
};

// The folders and files of the wizard below the program folder.
void WizardPath(const CalibWizardState *state, const char *sub, const char *name, char *out);  // out: MAX_PATH
void WizardDeviceFolder(const CalibWizardState *state, char *out);

// Registers the class and creates the main window over the program folder
// (its Printer folder holds the machines); NULL when a page cannot be made.
// quitOnDestroy: destroying the window ends the thread's message loop.
HWND BrindakCreateWindow(HINSTANCE instance, const char *programFolder, bool quitOnDestroy);
CalibWizardState *WizardState(HWND window);   // from the page or main window

// The page templates' window procedures and the page painting they share.
INT_PTR CALLBACK MachinePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ChartPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK MeasurePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK CurvePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ApplyPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
// Handles what every page does alike (creation, painting, the page
// commands); true when the message was taken.
bool PageCommonMessage(HWND page, UINT message, WPARAM wParam, LPARAM lParam, INT_PTR *result);
int WizardMessage(HWND owner, const char *text, const char *caption, UINT type);

// Frees the curve set and, on the curve page, its histories.
void WizardDropCurves(CalibWizardState *state);

// ---------------------------------------------------------------------
// Device work, without windows

// Selects a machine entry: loads or opens it, reads its port and device,
// closes it and reads its channel count. false when it could be neither
// loaded nor opened (nothing changed).
bool WizardSelectMachine(CalibWizardState *state, const MachineEntry *entry);

enum ChartPrintResult {
  kChartPrinted = 0,
  kChartBadImage,   // not CMYK, or no resolution
  kChartNotPrinted  // a device step failed
};

// Prints the chart file through the device layer on the state's machine.
// Success needs every step through EndDoc.
ChartPrintResult WizardPrintChart(CalibWizardState *state, HWND owner, const char *chartPath);

// Writes the curves to the tool's temp.clb with the description and hands
// it to the machine; the file is removed afterwards. 1 on success.
int WizardApplyCurves(CalibWizardState *state, const char *description);
// "作成日時: ...;ポート: port [device]" cut to 127 bytes.
void WizardDescription(const CalibWizardState *state, const SYSTEMTIME *time, char *out);  // out: 128

#endif
