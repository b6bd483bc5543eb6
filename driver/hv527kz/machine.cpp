// Opening and closing a machine: the driver context with its defaults and
// spot-colour maps, and the small exports that set its port, log handler
// and rendering colour space.
#include <string.h>

#include "hv527kz_internal.h"

namespace {

// Entry i becomes the default text of inkSlot i; the order matches kOutputNames, the output list
// of both spot maps.
const char *const kTonerNames[4] = {"C", "M", "Y", "K/W"};
const char kOutputNames[] = "C,M,Y,K/W";

void CloseSpotMaps(DriverContext *c) {
  if (c->rgbSpots) jPigmaraClose(c->rgbSpots);
  if (c->cmykSpots) jPigmaraClose(c->cmykSpots);
  c->rgbSpots = c->cmykSpots = NULL;
}

// Clears the entry's pointer after freeing, so a second close finds nothing left to free.
void FreeContext(MachineEntry *entry) {
  DriverContext *c = (DriverContext *)entry->driverContext;
  if (!c) return;
  CloseSpotMaps(c);
  jMemFree(c);
  entry->driverContext = NULL;
}

}  // namespace

DriverContext *ContextOf(const MachineEntry *entry) {
  return entry ? (DriverContext *)entry->driverContext : NULL;
}

// The new context is allocated before FreeContext drops the old one, so an entry that is already
// open keeps its context when the model is unknown or memory is short.
extern "C" int32_t jPrintOpenMachine(MachineEntry *entry) {
  if (!entry) return 0;
  const DriverModel *model = ModelAt(entry->modelIndex);
  if (!model) return 0;
  DriverContext *c = (DriverContext *)jMemAlloc(sizeof(DriverContext));
  if (!c) return 0;
  FreeContext(entry);

  // Start values from the model's default resolution, with ink type 0. The first paper profile,
  // when the list has one, is read over them and also supplies the colour attributes and the name
  // kept in ppcid.
  PrintCondition condition = {model->resolutions[model->defaultResolution][0],
                              model->resolutions[model->defaultResolution][1], 0};
  char name[DEVICE_NAME_SIZE] = "";
  ColourAttributes attributes;
  jColAttrInit(&attributes);
  if (jPresetListGetNum(model->paperProfiles) > 0)
    jPresetListGetItem(model->paperProfiles, 0, &attributes, &condition, name);

  c->dpiX = condition.dpiX;
  c->dpiY = condition.dpiY;
  c->inkType = condition.inkType;
  CopyTextField(c->ppcid, PPCID_MAX_CHARS + 1, name);
  jColAttrCopy(&c->colour, &attributes);
  c->rendColSpace = RENDCOL_RGB;
  c->copies = 1;
  SeparationPreset preset;
  PresetSetDefaults(&preset);
  PresetToContext(&preset, c);
  for (int i = 0; i < 4; ++i) {
    c->corrMultiplicate[i] = 100;
    CopyTextField(c->inkSlot[i], INKSLOT_SIZE, kTonerNames[i]);
  }
  c->cellSize = SCREEN_CELL_SIZE;
  c->mode = entry->outputMode;
  CopyTextField(c->driverFolder, sizeof c->driverFolder, gDriverFolder);
  jSplGetPort(c->vrdev, c->port);

  c->rgbSpots = jPigmaraOpen(3, 4, 255, "R,G,B", kOutputNames);
  // The CMYK map is tried only once the RGB map exists. Neither failure fails the open, so a
  // machine can be open without its spot maps.
  if (c->rgbSpots) c->cmykSpots = jPigmaraOpen(4, 4, 255, "C,M,Y,K", kOutputNames);
  entry->driverContext = c;
  return 1;
}

extern "C" int32_t jPrintCloseMachine(MachineEntry *entry) {
  if (!entry) return 0;
  FreeContext(entry);
  return 1;
}

extern "C" int32_t jPrintGetPort(MachineEntry *entry, char *device, char *port) {
  if (!entry || !device || !port) return 0;
  // Emptied before the context test, so a call on a machine that is not open returns 0 with two
  // empty strings.
  device[0] = port[0] = '\0';
  DriverContext *c = ContextOf(entry);
  if (!c) return 0;
  // Modes 8 and 9 report a fixed device name and an empty port, whatever jPrintSetPort stored.
  if (c->mode == 8 || c->mode == 9) {
    strcpy(device, "Ostrel USB2.0");
  } else {
    // Copies the whole arrays, not just the text, so both buffers need DEVICE_PATH_SIZE bytes even
    // for short names.
    memcpy(device, c->vrdev, sizeof c->vrdev);
    memcpy(port, c->port, sizeof c->port);
  }
  return 1;
}

extern "C" int32_t jPrintSetPort(MachineEntry *entry, const char *device, const char *port) {
  DriverContext *c = ContextOf(entry);
  if (!c || !device || !port) return 0;
  CopyTextField(c->vrdev, sizeof c->vrdev, device);
  CopyTextField(c->port, sizeof c->port, port);
  return 1;
}

extern "C" int32_t jPrintSetRendColSpaceEx(MachineEntry *entry, int32_t space) {
  DriverContext *c = ContextOf(entry);
  if (!c) return 0;
  c->rendColSpace = space;
  return 1;
}

extern "C" int32_t jPrintSetLogHandler(MachineEntry *entry, DeviceLogHandler handler, intptr_t context) {
  DriverContext *c = ContextOf(entry);
  if (!c) return 0;
  c->logHandler = handler;
  c->logContext = context;
  return 1;
}
