// A template and an open machine of the device layer: the template's
// settings handed to the machine, and the machine's settings captured into
// the template (through its temp folder, so that a failed capture leaves
// the template's colour attributes as they were).
#include <string.h>

#include <string>

#include "app_helpers.h"
#include "import_template.h"
#include "machine_exchange.h"
#include "no_throw.h"
#include "store_values.h"

namespace {

int Apply(const ImportTemplate *t, MachineEntry *machine) {
  if (strcmp(t->mcn, machine->machineName) != 0) return 0;
  ScopedStore store(TemplatePrinterStoreOpen(t, 0));
  char driverData[TEMPLATE_PATH_SIZE] = "";
  TemplateDriverDataPath(t, driverData);
  return MachineSendSettings(machine, t->device, t->port, store.get(), t->folder, driverData);
}

int Capture(ImportTemplate *t, MachineEntry *machine) {
  char temp[TEMPLATE_PATH_SIZE], colattr[TEMPLATE_PATH_SIZE], driverData[TEMPLATE_PATH_SIZE];
  if (!TemplateTempPath(t, temp) || !TemplateColattrPath(t, colattr) || !TemplateDriverDataPath(t, driverData))
    return 0;
  std::string device, port;
  if (!MachineCaptureSettings(machine, [&] { return TemplatePrinterStoreOpen(t, 1); }, temp, colattr, driverData,
                              &device, &port))
    return 0;
  StrCopyN(t->device, sizeof t->device, device.c_str());
  StrCopyN(t->port, sizeof t->port, port.c_str());
  StrCopyN(t->mcn, sizeof t->mcn, machine->machineName);
  return 1;
}

}  // namespace

extern "C" int TemplateApplyToMachine(const ImportTemplate *tmpl, MachineEntry *machine) {
  if (!tmpl || !machine) return 0;
  return NoThrowAt(__func__, 0, [&] { return Apply(tmpl, machine); });
}

extern "C" int TemplateCaptureMachine(ImportTemplate *tmpl, MachineEntry *machine) {
  if (!tmpl || !machine) return 0;
  return NoThrowAt(__func__, 0, [&] { return Capture(tmpl, machine); });
}
