// The wizard's work with the device layer: choosing a machine (its port
// and channel count), printing the chart through the machine's driver and
// handing the finished curves over as a temporary curve file.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "brindak_wizard.h"
#include "pixorb.h"
#include "text_field.h"

void WizardPath(const CalibWizardState *state, const char *sub, const char *name, char *out) {
  char folder[MAX_PATH];
  snprintf(folder, sizeof folder, "%s\\%s\\%s\\", state->programFolder, "Brindak", sub);
  snprintf(out, MAX_PATH, "%s%s", folder, name);
}

void WizardDeviceFolder(const CalibWizardState *state, char *out) {
  snprintf(out, MAX_PATH, "%s\\%s", state->programFolder, "Printer");
}

namespace {

// The state's machine made ready: its saved settings, else fresh ones.
bool ReadyMachine(MachineEntry *machine) { return jPdeviceLoadMachine(machine) || jPdeviceOpenMachine(machine); }

}  // namespace

bool WizardSelectMachine(CalibWizardState *state, const MachineEntry *entry) {
  state->machine = *entry;
  state->machine.driverContext = NULL;
  if (!ReadyMachine(&state->machine)) return false;
  char device[DEVICE_PATH_SIZE] = "", port[DEVICE_PATH_SIZE] = "";
  if (jPdeviceGetPort(&state->machine, device, port)) {
    CopyTextField(state->port, sizeof state->port, port);
    CopyTextField(state->device, sizeof state->device, device);
  }
  jPdeviceCloseMachine(&state->machine);
  HREGS store = jRegsOpen("@tmp");
  if (store) {
    char value[REGS_VALUE_BUFFER];
    if (jPdeviceCalibLoadMachine(&state->machine, store) && jRegsOpenDirectory(store, "\\RESPONSE") &&
        jRegsGetKey(store, "CHANNEL_NUM", value)) {
      int channels = atoi(value);
      if (channels > 0) state->channelCount = channels;
    }
    jRegsClose(store);
  }
  return true;
}

ChartPrintResult WizardPrintChart(CalibWizardState *state, HWND owner, const char *chartPath) {
  // The chart must be CMYK with a resolution both ways.
  PixorbImage *image = jPixorb_CreateInstance(chartPath);
  bool usable = false;
  float widthMm = 0, heightMm = 0;
  if (image) {
    if (jPixorb_OpenImage(image)) {
      const int w = jPixorb_GetImageWidth(image), h = jPixorb_GetImageHeight(image);
      const int xdpi = jPixorb_GetXResolution(image), ydpi = jPixorb_GetYResolution(image);
      usable = xdpi > 0 && ydpi > 0 && w > 0 && h > 0 && jPixorb_GetColorSpace(image) == IMGCS_CMYK;
      if (usable) {
        widthMm = (float)w * 25.4f / (float)xdpi;
        heightMm = (float)h * 25.4f / (float)ydpi;
      }
    }
    jPixorb_Close(image);
  }
  if (!usable) return kChartBadImage;

  // The device layer prints on an open machine: it is opened for the chart
  // and closed again afterwards.
  MachineEntry *machine = &state->machine;
  machine->driverContext = NULL;
  if (!ReadyMachine(machine)) return kChartNotPrinted;
  PrintDeviceRecord *device = jPdeviceOpen(machine, owner, "CalibrationColorChart.tif");
  bool ok = device && jPdeviceCalibLoadMachine(machine, NULL) &&
            jPdeviceSetPort(machine, state->device, state->port) && jPdeviceSetRendColSpaceEx(machine, RENDCOL_CMYK);
  const float place[4] = {state->mirror ? widthMm : 0.0f, 0.0f, state->mirror ? 0.0f : widthMm, heightMm};
  ok = ok && jGdcDrawImageLoader(device->drawingContext, chartPath, 0, place, 0) && jPdeviceSetup(device);
  const DeviceRect page = {0.0f, 0.0f, widthMm, heightMm};
  bool printed = false;
  if (ok && jPdeviceStartDoc(device)) {
    if (jPdeviceStartPage(device, &page)) {
      const bool drawn = jPdeviceDrawPage(device, &page) != 0;
      // The page counts only once it is ended and its document closed: a
      // stream whose trailer or spool end failed did not reach the printer.
      printed = jPdeviceEndPage(device, drawn ? 0 : 1) && drawn;
    }
    printed = jPdeviceEndDoc(device) && printed;
  }
  if (device) jPdeviceClose(device);
  jPdeviceCloseMachine(machine);
  return printed ? kChartPrinted : kChartNotPrinted;
}

void WizardDescription(const CalibWizardState *state, const SYSTEMTIME *time, char *out) {
  char text[1024];
  snprintf(text, sizeof text, "作成日時: %04d-%02d-%02d %02d:%02d:%02d;ポート: %s [%s]", time->wYear, time->wMonth,
           time->wDay, time->wHour, time->wMinute, time->wSecond, state->port, state->device);
  CopyTextField(out, CURVE_TITLE_SIZE, text);
}

int WizardApplyCurves(CalibWizardState *state, const char *description) {
  if (!state->curves) return 0;
  char folder[MAX_PATH], path[MAX_PATH];
  WizardPath(state, "tmp", "", folder);
  CreateDirectoryA(folder, NULL);
  WizardPath(state, "tmp", "temp.clb", path);
  int ok = CurveSetWriteClb(state->curves, path, description) && jPdeviceCalibSetParam(&state->machine, path);
  DeleteFileA(path);
  return ok ? 1 : 0;
}
