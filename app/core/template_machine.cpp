// A template and an open machine of the device layer: the template's
// settings handed to the machine, and the machine's settings captured into
// the template (through its temp folder, so that a failed capture leaves
// the template's colour attributes as they were).
#include <string.h>

#include "app_helpers.h"
#include "import_template.h"
#include "machine_exchange.h"
#include "no_throw.h"
#include "store_values.h"
#include "template_internal.h"

namespace {

bool MakeFolder(const char *path) { return TemplateFolderExists(path) || CreateDirectoryA(path, NULL); }

int Apply(const ImportTemplate *t, MachineEntry *machine) {
  if (strcmp(t->mcn, machine->machineName) != 0) return 0;
  jPdeviceSetPort(machine, t->device, t->port);
  int result = 0;
  {
    ScopedStore store(TemplatePrinterStoreOpen(t, 0));
    if (store && TemplateFolderExists(t->folder)) result = jPdeviceNotifyParam(machine, store.get(), t->folder);
  }
  char driverData[TEMPLATE_PATH_SIZE];
  if (TemplateDriverDataPath(t, driverData)) MachineDriverDataSend(machine, driverData);
  return result ? 1 : 0;
}

int Capture(ImportTemplate *t, MachineEntry *machine) {
  char device[DEVICE_PATH_SIZE] = "", port[DEVICE_PATH_SIZE] = "";
  jPdeviceGetPort(machine, device, port);
  char temp[TEMPLATE_PATH_SIZE], tempColattr[TEMPLATE_PATH_SIZE], colattr[TEMPLATE_PATH_SIZE];
  if (!TemplateTempPath(t, temp) || !TemplateColattrPath(t, colattr)) return 0;
  ImportTemplate scratch = {};
  strcpy(scratch.folder, temp);
  if (!TemplateColattrPath(&scratch, tempColattr)) return 0;
  int result = 0;
  if (!MakeFolder(temp) || !MakeFolder(tempColattr)) {
    FolderDeleteContents(temp);
    RemoveDirectoryA(temp);
    return 0;
  }
  if (TemplateFolderExists(colattr)) {
    ScopedStore store(TemplatePrinterStoreOpen(t, 1));
    if (store && jPdeviceReceiveParam(machine, store.get(), temp, "colattr")) result = jRegsFlush(store.get());
  }
  if (result) {
    FolderDeleteContents(colattr);
    FolderMove(colattr, tempColattr);
    StrCopyN(t->device, sizeof t->device, device);
    StrCopyN(t->port, sizeof t->port, port);
    StrCopyN(t->mcn, sizeof t->mcn, machine->machineName);
    char driverData[TEMPLATE_PATH_SIZE];
    if (TemplateDriverDataPath(t, driverData)) MachineDriverDataReceive(machine, driverData);
  }
  if (FolderDeleteContents(temp)) RemoveDirectoryA(temp);
  return result ? 1 : 0;
}

}  // namespace

extern "C" int TemplateApplyToMachine(const ImportTemplate *tmpl, MachineEntry *machine) {
  if (!tmpl || !machine) return 0;
  return NoThrow(0, [&] { return Apply(tmpl, machine); });
}

extern "C" int TemplateCaptureMachine(ImportTemplate *tmpl, MachineEntry *machine) {
  if (!tmpl || !machine) return 0;
  return NoThrow(0, [&] { return Capture(tmpl, machine); });
}
