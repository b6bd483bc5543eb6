// The calibration wizard: one main window showing five pages in turn
// (machine, chart, measurements, curves, apply). Every page reaches the one
// CalibWizardState through its window property "BRINDAK".
#ifndef BRINDAK_WIZARD_H
#define BRINDAK_WIZARD_H

#include <windows.h>

#include "brindak_calib.h"
#include "device.h"
#include "dialog_base.h"

#define BRINDAK_CLASS "Brindak"
#define BRINDAK_PROP "BRINDAK"
#define BRINDAK_DLG_PROP "BRINDAK_DLG"
#define BRINDAK_PAGES 5

class WizardPage;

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
  WizardPage *pageObjects[BRINDAK_PAGES];  // the pages' dialog objects, freed with the state
};

// The folders and files of the wizard below the program folder.
void WizardPath(const CalibWizardState *state, const char *sub, const char *name, char *out);  // out: MAX_PATH
void WizardDeviceFolder(const CalibWizardState *state, char *out);

// Registers the class and creates the main window over the program folder
// (its Printer folder holds the machines); NULL when a page cannot be made.
// quitOnDestroy: destroying the window ends the thread's message loop.
HWND BrindakCreateWindow(HINSTANCE instance, const char *programFolder, bool quitOnDestroy);
CalibWizardState *WizardState(HWND window);   // from the page or main window

// A page: a modeless child dialog over the one state. It does what every
// page does alike (the state under BRINDAK, the heading's font, the
// painting, the page commands posted to the main window); each page adds
// its own through the hooks.
class WizardPage : public DialogBase {
 public:
  // The page from its template, a child of main; NULL when it could not be
  // made or refused itself.
  HWND Create(HINSTANCE instance, const char *templateName, HWND main, CalibWizardState *state);

 protected:
  WizardPage() : DialogBase(nullptr, IDCANCEL, kDialogAsTemplate) {}
  CalibWizardState *state() const { return state_; }
  // The page's own start, after the common one; false refuses the page.
  virtual bool Start(HWND) { return true; }
  // A command seen before the page commands; true when the page took it
  // (the main window is then not told).
  virtual bool Before(HWND, WORD /*id*/, WORD /*code*/) { return false; }
  // Any other command.
  virtual bool Command(HWND, WORD /*id*/, WORD /*code*/) { return false; }
  // Just before the page paints.
  virtual void BeforePaint(HWND) {}
  // Any other message; as DialogBase::OnMessage.
  virtual bool Message(HWND, UINT, WPARAM, LPARAM, INT_PTR *) { return false; }

 private:
  BOOL OnInit(HWND page) override;
  // Enter and Esc leave the page as it is.
  void OnOk(HWND) override {}
  void OnCancel(HWND) override {}
  bool OnCommand(HWND page, WORD id, WORD code) override;
  bool OnMessage(HWND page, UINT message, WPARAM wParam, LPARAM lParam, INT_PTR *answer) override;

  CalibWizardState *state_ = nullptr;
};

// The five pages, in order (NULL when out of memory).
WizardPage *NewMachinePage();
WizardPage *NewChartPage();
WizardPage *NewMeasurePage();
WizardPage *NewCurvePage();
WizardPage *NewApplyPage();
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
