// See program_folder.h.
#include "program_folder.h"

#include <windows.h>
#include <string.h>

#include <vector>

#include "app_context.h"
#include "device.h"
#include "env_settings.h"
#include "output_machines.h"

namespace {

int Fail(std::string *error, const std::string &text) {
  if (error) *error = text;
  return 0;
}

bool MakeFolder(const std::string &path) {
  return CreateDirectoryA(path.c_str(), NULL) || GetLastError() == ERROR_ALREADY_EXISTS;
}

// The names of the current directory's subdirectories, or of its keys.
std::vector<std::string> Names(HREGS store, bool keys) {
  auto list = [&](char *slots) { return keys ? jRegsEnumKey(store, slots) : jRegsEnumDirectory(store, slots); };
  std::vector<std::string> names;
  const int n = list(NULL);
  if (n <= 0) return names;
  std::vector<char> slots((size_t)n * REGS_NAME_SLOT);
  const int listed = list(slots.data());
  for (int i = 0; i < listed && i < n; ++i) {
    slots[(size_t)i * REGS_NAME_SLOT + REGS_NAME_SLOT - 1] = '\0';
    names.push_back(&slots[(size_t)i * REGS_NAME_SLOT]);
  }
  return names;
}

// The keys of the catalogue's device of the model (the first package that
// offers it), as name and value; none without a catalogue or such a device.
std::vector<std::pair<std::string, std::string>> CatalogueKeys(const std::string &catalogue, const char *model) {
  std::vector<std::pair<std::string, std::string>> keys;
  HREGS store = catalogue.empty() ? NULL : jRegsOpen(catalogue.c_str());
  if (!store) return keys;
  char value[REGS_VALUE_BUFFER];
  jRegsOpenDirectory(store, "\\");
  for (const std::string &package : Names(store, false)) {
    jRegsOpenDirectory(store, ("\\" + package).c_str());
    for (const std::string &device : Names(store, false)) {
      const std::string path = "\\" + package + "\\" + device;
      if (!jRegsOpenDirectory(store, path.c_str()) || !jRegsGetKey(store, "CLASS", value) || strcmp(value, model))
        continue;
      for (const std::string &key : Names(store, true))
        if (jRegsGetKey(store, key.c_str(), value)) keys.push_back({key, value});
      jRegsClose(store);
      return keys;
    }
  }
  jRegsClose(store);
  return keys;
}

// The machine installed in the printer folder's device list as the device
// manager installs a device: the catalogue's keys of its model, then NAME,
// CLASS and the plug-in; devices already installed stay, in their order.
bool InstallPreparedMachine(const std::string &printer, const std::string &catalogue) {
  std::vector<std::pair<std::string, std::string>> keys = CatalogueKeys(catalogue, PREPARED_MACHINE);
  keys.push_back({"NAME", PREPARED_MACHINE});
  keys.push_back({"CLASS", PREPARED_MACHINE});
  keys.push_back({"DRIVER", "HV527KZ.dll"});
  char directory[] = "\\DEVICE\\PRINTERS\\" PREPARED_MACHINE;
  CharUpperA(directory);
  HREGS store = jRegsOpen((printer + "\\printers.rgs").c_str());
  if (!store) return false;
  bool ok = jRegsOpenDirectory(store, directory) != 0;
  for (const auto &key : keys) ok = ok && jRegsSetKey(store, key.first.c_str(), key.second.c_str());
  ok = ok && jRegsFlush(store);
  jRegsClose(store);
  return ok;
}

}  // namespace

int UseDriverColour(MachineEntry *entry) {
  HREGS store = jRegsOpen(NULL);
  if (!store) return 0;
  ColourAttributes colour;
  jColAttrInit(&colour);
  strcpy(colour.name, "Plain");
  strcpy(colour.printerProfile, "*");
  jRegsOpenDirectory(store, "\\P\\COLATTR");
  jColAttrWriteParam(store, &colour, 0, 0, 1);
  jRegsOpenDirectory(store, "\\P");
  const int taken = jPdeviceNotifyParam(entry, store, "");
  jRegsClose(store);
  return taken ? 1 : 0;
}

int PrepareProgramFolder(const PreparedFolder &p, std::string *error) {
  for (const char *sub : {"", "\\Printer", "\\Job", "\\Storage", "\\Template", "\\log", "\\ini"})
    if (!MakeFolder(p.folder + sub)) return Fail(error, "cannot make " + p.folder + sub);
  const std::string hot = p.hotFolder.empty() ? p.folder + "\\HotFolder" : p.hotFolder;
  if (!MakeFolder(hot)) return Fail(error, "cannot make " + hot);
  if (!p.catalogue.empty() && !CopyFileA(p.catalogue.c_str(), (p.folder + "\\ini\\mcn_edition.rgs").c_str(), FALSE))
    return Fail(error, "cannot copy " + p.catalogue);
  const std::string printer = p.folder + "\\Printer";
  if (!CopyFileA(p.driverDll.c_str(), (printer + "\\HV527KZ.dll").c_str(), FALSE))
    return Fail(error, "cannot copy " + p.driverDll);
  if (!InstallPreparedMachine(printer, p.catalogue)) return Fail(error, "cannot write " + printer + "\\printers.rgs");

  // The machine: colour through the driver's own link, output to a file
  // port (the port its printer settings show), saved so that every load of
  // the machine finds it so.
  MachineList *list = MachineListLoad(printer.c_str());
  if (!list) return Fail(error, "no machine list in " + printer);
  MachineEntry entry;
  const int found = MachineListFind(list, PREPARED_MACHINE, &entry);
  MachineListFree(list);
  if (!found) return Fail(error, "the driver offers no " PREPARED_MACHINE);
  if (p.outputFile.empty() || p.outputFile.size() >= sizeof entry.outputFile)
    return Fail(error, "no usable output file");
  entry.outputMode = 0;  // no spool file: the port is the file
  entry.outputFile[0] = '\0';
  if (!jPdeviceOpenMachine(&entry)) return Fail(error, "cannot open the machine");
  if (!jPdeviceSetPort(&entry, "", p.outputFile.c_str())) {
    jPdeviceCloseMachine(&entry);
    return Fail(error, "cannot set the port");
  }
  UseDriverColour(&entry);
  const int saved = jPdeviceSaveMachine(&entry);
  jPdeviceCloseMachine(&entry);
  if (!saved) return Fail(error, "cannot save the machine");

  // The environment: the machine, the hot folder, the resolution.
  AppContext *c = AppContextCreateFor(NULL, "Tarnwick 6", (p.folder + "\\Trnw6.exe").c_str());
  if (!c) return Fail(error, "no context");
  // The program's version text, recorded as the program itself records it:
  // a folder prepared here is no update of an earlier version.
  AppContextSetupLanguage(c);
  EnvSettingsInit(&c->env, c);
  EnvSettingsLoad(c->settingsPath, &c->env);
  strcpy(c->env.machine, PREPARED_MACHINE);
  strncpy(c->env.hotFolder, hot.c_str(), sizeof c->env.hotFolder - 1);
  c->env.resolutionX = c->env.resolutionY = p.resolution;
  c->env.autoOutput = p.autoOutput;
  // Set up here: no first-run prompt, no hot-folder warning at start.
  c->env.urgeNewSetup = 0;
  c->env.alertHot = 0;
  const int written = EnvSettingsSave(c->settingsPath, &c->env);
  AppContextDestroy(c);
  return written ? 1 : Fail(error, "cannot write the settings");
}
