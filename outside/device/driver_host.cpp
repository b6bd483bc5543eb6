// The driver host: loads printer-driver plug-ins by full path, lists their
// machines and forwards the machine calls to the plug-in of each machine.
// Plug-ins stay loaded until the process ends; the table is guarded by
// gHostLock because callers may list machines from several threads. A
// listing reads the folder once and opens only DLLs that are new or changed.
//
// The machines of a printer folder are the devices installed in its device
// list "printers.rgs", in list order:
//
//   \DEVICE\PRINTERS\<NAME in upper case>   NAME, CLASS, DRIVER, ...
//
// each the model named CLASS of the plug-in DRIVER (a file of the folder),
// under the machine name NAME. A list that holds no device offers no
// machine; only a folder without a list (a folder of plug-ins that no
// device manager has set up) offers every model of every plug-in under the
// model's name. Each installed device that cannot be driven is left out,
// and the listing keeps a line saying why (jPdeviceGetDirMachineReport).
#include <stdio.h>

#include <deque>
#include <mutex>
#include <vector>

#include "device_internal.h"
#include "scoped_handle.h"

namespace {

typedef int32_t (*EnumFunc)(MachineEnumCallback callback);
typedef int32_t (*EntryFunc)(MachineEntry *entry);
typedef int32_t (*PortGetFunc)(MachineEntry *entry, char *first, char *second);
typedef int32_t (*PortSetFunc)(MachineEntry *entry, const char *first, const char *second);
typedef int32_t (*TextFunc)(MachineEntry *entry, char *text);
typedef int32_t (*LogFunc)(MachineEntry *entry, DeviceLogHandler handler, intptr_t context);
typedef int32_t (*SpaceFunc)(MachineEntry *entry, int32_t space);
typedef int32_t (*StoreFunc)(MachineEntry *entry, HREGS store);
typedef int32_t (*NotifyFunc)(MachineEntry *entry, HREGS store, int32_t flag);
typedef int32_t (*ReceiveFunc)(MachineEntry *entry, HREGS store, int32_t a, int32_t b);
typedef int32_t (*SetupDialogFunc)(MachineEntry *entry, HWND owner);
typedef int32_t (*ManageableFunc)(int32_t flag);
typedef int32_t (*ManageFunc)(MachineEntry *entry, HWND owner, int32_t option);

struct DriverPlugin {
  std::string path;
  HMODULE module = NULL;
  EnumFunc enumMachine = nullptr;
  EntryFunc openMachine = nullptr, closeMachine = nullptr, loadMachine = nullptr, saveMachine = nullptr;
  PortGetFunc getPort = nullptr;
  PortSetFunc setPort = nullptr;
  TextFunc setupText = nullptr;
  LogFunc setLogHandler = nullptr;
  SpaceFunc setRendColSpace = nullptr;
  StoreFunc setupParam = nullptr, getParam = nullptr;
  SetupDialogFunc setupMachine = nullptr;
  ManageableFunc isManageable = nullptr;
  ManageFunc manageMachine = nullptr;
  NotifyFunc notifyParam = nullptr;
  ReceiveFunc receiveParam = nullptr;
};

std::mutex gHostLock;
std::deque<DriverPlugin> gPlugins;  // a deque: entries never move
int32_t gLastCount = 0;
thread_local std::vector<MachineEntry> *tEnumTarget = nullptr;

template <typename T>
void Bind(HMODULE module, const char *name, T *slot) {
  *slot = reinterpret_cast<T>(reinterpret_cast<void *>(GetProcAddress(module, name)));
}

// The plug-in at path, loaded on first use; NULL when the file is no
// printer-driver plug-in.
const DriverPlugin *PluginAt(const char *path) {
  if (!path || !*path) return nullptr;
  for (const DriverPlugin &p : gPlugins)
    if (lstrcmpiA(p.path.c_str(), path) == 0) return &p;
  UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  HMODULE module = LoadLibraryExA(path, NULL, LOAD_WITH_ALTERED_SEARCH_PATH);
  SetErrorMode(oldMode);
  if (!module) return nullptr;
  DriverPlugin p;
  p.path = path;
  p.module = module;
  Bind(module, "jPrintEnumMachine", &p.enumMachine);
  Bind(module, "jPrintOpenMachine", &p.openMachine);
  Bind(module, "jPrintCloseMachine", &p.closeMachine);
  if (!p.enumMachine || !p.openMachine || !p.closeMachine) {
    FreeLibrary(module);
    return nullptr;
  }
  Bind(module, "jPrintLoadMachine", &p.loadMachine);
  Bind(module, "jPrintSaveMachine", &p.saveMachine);
  Bind(module, "jPrintGetPort", &p.getPort);
  Bind(module, "jPrintSetPort", &p.setPort);
  Bind(module, "jPrintGetSetupText", &p.setupText);
  Bind(module, "jPrintSetLogHandler", &p.setLogHandler);
  Bind(module, "jPrintSetRendColSpaceEx", &p.setRendColSpace);
  Bind(module, "jPrintSetupParam", &p.setupParam);
  Bind(module, "jPrintNotifyParam", &p.notifyParam);
  Bind(module, "jPrintReceiveParam", &p.receiveParam);
  Bind(module, "jPrintGetParam", &p.getParam);
  Bind(module, "jPrintSetupMachine", &p.setupMachine);
  Bind(module, "jPrintIsManageableMachine", &p.isManageable);
  Bind(module, "jPrintManageMachine", &p.manageMachine);
  gPlugins.push_back(p);
  return &gPlugins.back();
}

// Whether the DLL at path exports the name, read from its export table
// without running any of its code (the file is mapped as an image resource).
bool ExportsName(const char *path, const char *name) {
  HMODULE mapped = LoadLibraryExA(path, NULL, LOAD_LIBRARY_AS_IMAGE_RESOURCE | LOAD_LIBRARY_AS_DATAFILE);
  if (!mapped) return false;
  const uint8_t *base = (const uint8_t *)((ULONG_PTR)mapped & ~(ULONG_PTR)3);
  bool found = false;
  const IMAGE_DOS_HEADER *dos = (const IMAGE_DOS_HEADER *)base;
  if (dos->e_magic == IMAGE_DOS_SIGNATURE && dos->e_lfanew > 0 && dos->e_lfanew < 4096) {
    const IMAGE_NT_HEADERS *nt = (const IMAGE_NT_HEADERS *)(base + dos->e_lfanew);
    if (nt->Signature == IMAGE_NT_SIGNATURE && nt->OptionalHeader.Magic == IMAGE_NT_OPTIONAL_HDR_MAGIC &&
        nt->OptionalHeader.NumberOfRvaAndSizes > IMAGE_DIRECTORY_ENTRY_EXPORT) {
      const DWORD imageSize = nt->OptionalHeader.SizeOfImage;
      const IMAGE_DATA_DIRECTORY &dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
      if (dir.VirtualAddress && dir.Size >= sizeof(IMAGE_EXPORT_DIRECTORY) && dir.VirtualAddress < imageSize &&
          imageSize - dir.VirtualAddress >= sizeof(IMAGE_EXPORT_DIRECTORY)) {
        const IMAGE_EXPORT_DIRECTORY *exports = (const IMAGE_EXPORT_DIRECTORY *)(base + dir.VirtualAddress);
        DWORD count = exports->NumberOfNames, names = exports->AddressOfNames;
        size_t nameLength = strlen(name);
        if (names < imageSize && count <= (imageSize - names) / sizeof(DWORD)) {
          const DWORD *rvas = (const DWORD *)(base + names);
          for (DWORD i = 0; i < count && !found; ++i)
            found = rvas[i] < imageSize && imageSize - rvas[i] > nameLength &&
                    memcmp(base + rvas[i], name, nameLength + 1) == 0;
        }
      }
    }
  }
  FreeLibrary(mapped);
  return found;
}

// What the listing of a folder last said of a DLL, and whether it exports
// the plug-in entry. A file whose size and time are unchanged is not opened
// again: the export table is read once per version of the file.
struct FolderFile {
  std::string path;
  FILETIME written;
  DWORD sizeHigh, sizeLow;
  bool driver;
};
std::vector<FolderFile> gFolderFiles;  // guarded by gHostLock

bool IsDriverFile(const std::string &path, const FILETIME &written, DWORD sizeHigh, DWORD sizeLow) {
  for (FolderFile &f : gFolderFiles) {
    if (lstrcmpiA(f.path.c_str(), path.c_str()) != 0) continue;
    if (CompareFileTime(&f.written, &written) != 0 || f.sizeHigh != sizeHigh || f.sizeLow != sizeLow) {
      f.written = written;
      f.sizeHigh = sizeHigh;
      f.sizeLow = sizeLow;
      f.driver = ExportsName(path.c_str(), "jPrintEnumMachine");
    }
    return f.driver;
  }
  // Only printer-driver plug-ins are loaded: no other DLL of the folder
  // runs any code.
  const bool driver = ExportsName(path.c_str(), "jPrintEnumMachine");
  gFolderFiles.push_back({path, written, sizeHigh, sizeLow, driver});
  return driver;
}

// The plug-in of the folder's file name, loaded when it is a printer-driver
// plug-in; NULL for anything else (a name that is no plain file name, a
// missing file, a folder, any other DLL).
const DriverPlugin *FolderPlugin(const std::string &base, const char *name) {
  if (!IsPlainFileName(name) || strpbrk(name, "*?")) return nullptr;
  const std::string path = base + name;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (path.size() >= DEVICE_PATH_SIZE || !GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return nullptr;
  if (!IsDriverFile(path, data.ftLastWriteTime, data.nFileSizeHigh, data.nFileSizeLow)) return nullptr;
  return PluginAt(path.c_str());
}

void CollectEntry(MachineEntry *entry) {
  if (entry && tEnumTarget) tEnumTarget->push_back(*entry);
}

// Runs call on the plug-in of the entry; failure when there is none.
template <typename F>
int32_t WithPlugin(MachineEntry *entry, F call) {
  if (!entry) return 0;
  return NoThrow(0, [&]() -> int32_t {
    const DriverPlugin *p;
    {
      std::lock_guard<std::mutex> lock(gHostLock);
      char path[DEVICE_PATH_SIZE];
      CopyTextField(path, sizeof path, entry->driverPath);
      p = PluginAt(path);
    }
    return p ? call(*p) : 0;
  });
}

}  // namespace

namespace {

// The models a plug-in offers, in its order.
std::vector<MachineEntry> Models(const DriverPlugin *p) {
  std::vector<MachineEntry> models;
  tEnumTarget = &models;
  p->enumMachine(CollectEntry);
  tEnumTarget = nullptr;
  return models;
}

// Every model of every plug-in of the folder, under the model's name.
std::vector<MachineEntry> FolderModels(const std::string &base) {
  std::vector<MachineEntry> found;
  WIN32_FIND_DATAA data;
  ScopedFind find(FindFirstFileA((base + "*.dll").c_str(), &data));
  if (find) {
    do {
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      std::string path = base + data.cFileName;
      if (path.size() >= DEVICE_PATH_SIZE) continue;
      if (!IsDriverFile(path, data.ftLastWriteTime, data.nFileSizeHigh, data.nFileSizeLow)) continue;
      const DriverPlugin *p = PluginAt(path.c_str());
      if (!p) continue;
      std::vector<MachineEntry> models = Models(p);
      found.insert(found.end(), models.begin(), models.end());
    } while (FindNextFileA(find.get(), &data));
  }
  return found;
}

// A device of the device list, as its keys stand.
struct InstalledDevice {
  std::string directory, name, modelName, driver;
};

std::string Value(HREGS store, const char *key) {
  char value[REGS_VALUE_BUFFER] = "";
  return jRegsGetKey(store, key, value) ? value : "";
}

// Whether the folder has a device list.
bool HasDeviceList(const std::string &base) {
  const DWORD attributes = GetFileAttributesA((base + "printers.rgs").c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The devices of the folder's device list, in list order (none when the
// folder has no device list); false when the list is there but cannot be
// read: the folder then offers no machine rather than others.
bool InstalledDevices(const std::string &base, std::vector<InstalledDevice> *devices) {
  if (!HasDeviceList(base)) return true;
  ScopedStore list(jRegsOpen((base + "printers.rgs").c_str()));
  HREGS store = list.get();
  if (!store) return false;
  std::vector<std::string> directories;
  if (jRegsOpenDirectory(store, "\\DEVICE\\PRINTERS")) {
    const int n = jRegsEnumDirectory(store, NULL);
    if (n > 0) {
      std::vector<char> slots((size_t)n * REGS_NAME_SLOT);
      const int listed = jRegsEnumDirectory(store, slots.data());
      for (int i = 0; i < listed && i < n; ++i) {
        slots[(size_t)i * REGS_NAME_SLOT + REGS_NAME_SLOT - 1] = '\0';
        directories.push_back(&slots[(size_t)i * REGS_NAME_SLOT]);
      }
    }
  }
  for (const std::string &directory : directories) {
    if (!jRegsOpenDirectory(store, ("\\DEVICE\\PRINTERS\\" + directory).c_str())) continue;
    devices->push_back({directory, Value(store, "NAME"), Value(store, "CLASS"), Value(store, "DRIVER")});
  }
  return true;
}

// A line of the listing's report on a device it leaves out.
std::string Left(const InstalledDevice &device, const std::string &why) {
  const std::string &shown = device.name.empty() ? device.directory : device.name;
  return "出力デバイス「" + shown + "」を使えません: " + why + "\n";
}

// The installed devices that can be driven: each the model named by its
// CLASS of the plug-in named by its DRIVER, renamed to the device's NAME.
// A device is left out, with a line in the report, when its plug-in or
// model is not found, or when its name is no plain file name (the plug-in
// names the machine's settings files by it) or is already taken by an
// earlier device (the two would share those files).
std::vector<MachineEntry> DeviceMachines(const std::string &base, const std::vector<InstalledDevice> &devices,
                                         std::string *report) {
  std::vector<MachineEntry> found;
  std::vector<std::pair<const DriverPlugin *, std::vector<MachineEntry>>> models;  // each plug-in asked once
  for (const InstalledDevice &device : devices) {
    char name[DEVICE_NAME_SIZE] = {};
    CopyTextField(name, sizeof name, device.name.c_str());
    if (!IsPlainFileName(name)) {
      *report += Left(device, name[0] ? "名前がファイル名に使えません" : "名前(NAME)がありません");
      continue;
    }
    bool taken = false;
    for (const MachineEntry &e : found) taken = taken || lstrcmpiA(e.machineName, name) == 0;
    if (taken) {
      *report += Left(device, "同じ名前の出力デバイスが先にあります");
      continue;
    }
    if (device.driver.empty()) {
      *report += Left(device, "ドライバ(DRIVER)の指定がありません");
      continue;
    }
    const DriverPlugin *p = FolderPlugin(base, device.driver.c_str());
    if (!p) {
      *report += Left(device, "ドライバ「" + device.driver + "」がフォルダにないか、プリンタドライバではありません");
      continue;
    }
    size_t at = 0;
    while (at < models.size() && models[at].first != p) ++at;
    if (at == models.size()) models.push_back({p, Models(p)});
    bool bound = false;
    for (const MachineEntry &model : models[at].second) {
      char modelName[DEVICE_NAME_SIZE];
      CopyTextField(modelName, sizeof modelName, model.machineName);
      if (device.modelName != modelName) continue;
      MachineEntry e = model;
      memcpy(e.machineName, name, sizeof e.machineName);
      found.push_back(e);
      bound = true;
      break;
    }
    if (!bound)
      *report += Left(device, device.modelName.empty() ? std::string("機種(CLASS)の指定がありません")
                                                       : "ドライバ「" + device.driver + "」に機種「" +
                                                             device.modelName + "」がありません");
  }
  return found;
}

// What the machines of a folder follow: the device list's bytes, and the
// name, attributes, size and time of last write of every file in the folder
// (the plug-ins and the files the list names). A plug-in's models are fixed
// while it is loaded, and plug-ins stay loaded. Empty when the folder or a
// device list there cannot be read whole.
std::string FolderStamp(const std::string &base) {
  const DWORD kListLimit = 1u << 20;
  std::string stamp;
  ScopedFile list(CreateFileA((base + "printers.rgs").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              NULL, OPEN_EXISTING, 0, NULL));
  if (list) {
    DWORD high = 0, low = GetFileSize(list.get(), &high), got = 0;
    if (low == INVALID_FILE_SIZE || high || low > kListLimit) return stamp;
    stamp.resize(low);
    if (low && (!ReadFile(list.get(), &stamp[0], low, &got, NULL) || got != low)) return std::string();
    stamp += '\0';
  } else if (GetLastError() != ERROR_FILE_NOT_FOUND) {
    return stamp;
  }
  stamp += "|";
  WIN32_FIND_DATAA data;
  ScopedFind find(FindFirstFileA((base + "*").c_str(), &data));
  if (!find) return std::string();
  do {
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    char line[96];
    snprintf(line, sizeof line, "|%lx:%lx:%lx:%lx:%lx|", (unsigned long)data.dwFileAttributes,
             (unsigned long)data.nFileSizeHigh, (unsigned long)data.nFileSizeLow,
             (unsigned long)data.ftLastWriteTime.dwHighDateTime, (unsigned long)data.ftLastWriteTime.dwLowDateTime);
    stamp += data.cFileName;
    stamp += line;
  } while (FindNextFileA(find.get(), &data));
  return stamp;
}

// The last folder's machines, kept while its files stand as they were:
// a job's lookup then reads no device list and asks no plug-in.
struct FolderMachines {
  std::string base, stamp;
  std::vector<MachineEntry> found;
  std::string report;   // why installed devices were left out, a line each
};
FolderMachines gLastFolder;   // guarded by gHostLock

// The machines of the folder, listed again unless its files stand as they
// did at the last listing. The caller holds gHostLock.
const FolderMachines &ListFolder(const char *folder) {
  std::string base = folder;
  if (!base.empty() && base.back() != '\\' && base.back() != '/') base += '\\';
  // The folder by its full path: a relative one names another folder
  // after the current one changed.
  char full[MAX_PATH];
  const DWORD fullLength = GetFullPathNameA(base.c_str(), sizeof full, full, NULL);
  std::string stamp = fullLength > 0 && fullLength < sizeof full ? FolderStamp(base) : std::string();
  if (stamp.empty() || lstrcmpiA(gLastFolder.base.c_str(), full) != 0 || gLastFolder.stamp != stamp) {
    std::vector<InstalledDevice> devices;
    std::vector<MachineEntry> listed;
    std::string report;
    if (!InstalledDevices(base, &devices))
      report = "出力デバイスの一覧「" + base + "printers.rgs」を読めません\n";
    else if (!HasDeviceList(base))
      listed = FolderModels(base);
    else
      listed = DeviceMachines(base, devices, &report);
    // A folder that changed while it was read is read again next time.
    gLastFolder.base = !stamp.empty() && FolderStamp(base) == stamp ? full : "";
    gLastFolder.stamp = stamp;
    gLastFolder.found.swap(listed);
    gLastFolder.report.swap(report);
  }
  return gLastFolder;
}

// capacity < 0: the count last reported by a counting call.
int32_t GetDirMachine(const char *folder, MachineEntry *entries, int32_t capacity) {
  if (!folder) return -1;
  return NoThrow(-1, [&]() -> int32_t {
    std::lock_guard<std::mutex> lock(gHostLock);
    const std::vector<MachineEntry> &found = ListFolder(folder).found;
    int32_t count = (int32_t)found.size();
    if (!entries) {
      gLastCount = count;
      return count;
    }
    const int32_t room = capacity < 0 ? gLastCount : capacity;
    int32_t n = count < room ? count : room;
    for (int32_t i = 0; i < n; ++i) entries[i] = found[(size_t)i];
    return n;
  });
}

}  // namespace

extern "C" int32_t jPdeviceGetDirMachine(const char *folder, MachineEntry *entries) {
  return GetDirMachine(folder, entries, -1);
}

extern "C" int32_t jPdeviceGetDirMachineEx(const char *folder, MachineEntry *entries, int32_t capacity) {
  if (entries && capacity < 0) return -1;
  return GetDirMachine(folder, entries, capacity);
}

extern "C" int32_t jPdeviceGetDirMachineReport(const char *folder, char *text, int32_t size) {
  if (!folder || (text && size < 1)) return -1;
  return NoThrow(-1, [&]() -> int32_t {
    std::string report;
    {
      std::lock_guard<std::mutex> lock(gHostLock);
      report = ListFolder(folder).report;
    }
    if (text) CopyTextField(text, (size_t)size, report.c_str());
    return (int32_t)report.size();
  });
}

extern "C" int jPdeviceOpenMachine(MachineEntry *entry) {
  return WithPlugin(entry, [&](const DriverPlugin &p) { return p.openMachine(entry); });
}

extern "C" int jPdeviceLoadMachine(MachineEntry *entry) {
  return WithPlugin(entry, [&](const DriverPlugin &p) { return p.loadMachine ? p.loadMachine(entry) : 0; });
}

extern "C" int jPdeviceCloseMachine(MachineEntry *entry) {
  if (entry) DeviceCalibChartMode(entry, false);
  return WithPlugin(entry, [&](const DriverPlugin &p) { return p.closeMachine(entry); });
}

extern "C" int jPdeviceSaveMachine(MachineEntry *entry) {
  return WithPlugin(entry, [&](const DriverPlugin &p) { return p.saveMachine ? p.saveMachine(entry) : 0; });
}

extern "C" int jPdeviceGetPort(MachineEntry *entry, char *device, char *port) {
  if (!device || !port) return 0;
  device[0] = port[0] = '\0';
  return WithPlugin(entry, [&](const DriverPlugin &p) { return p.getPort ? p.getPort(entry, device, port) : 0; });
}

extern "C" int jPdeviceSetPort(MachineEntry *entry, const char *device, const char *port) {
  if (!device || !port) return 0;
  return WithPlugin(entry, [&](const DriverPlugin &p) { return p.setPort ? p.setPort(entry, device, port) : 0; });
}

extern "C" int32_t jPdeviceGetSetupText(MachineEntry *entry, char *text) {
  return WithPlugin(entry, [&](const DriverPlugin &p) { return p.setupText ? p.setupText(entry, text) : 0; });
}

extern "C" int jPdeviceSetLogHandler(MachineEntry *entry, DeviceLogHandler handler, intptr_t context) {
  return WithPlugin(entry, [&](const DriverPlugin &p) {
    return p.setLogHandler ? p.setLogHandler(entry, handler, context) : 0;
  });
}

extern "C" int jPdeviceSetRendColSpaceEx(MachineEntry *entry, int32_t space) {
  if (space != RENDCOL_RGB && space != RENDCOL_CMYK) return 0;
  return WithPlugin(entry, [&](const DriverPlugin &p) {
    return p.setRendColSpace ? p.setRendColSpace(entry, space) : 0;
  });
}

namespace {

// The size of the private data this thread was last told, for the fill
// of the form without a capacity: a buffer of that size is all the caller
// has.
thread_local size_t tPrivateSizeTold = 0;

// The size a block's own header claims (0 for no block), for the forms that
// are given no size: their block comes from a fill of this layer.
uint32_t ClaimedSize(const void *data) {
  DevicePrivateHeader header;
  memcpy(&header, data, sizeof header);
  return memcmp(header.magic, DEVICE_PRIVATE_MAGIC, 4) == 0 ? header.size : 0;
}

int32_t ReceiveData(MachineEntry *entry, void *buffer, size_t capacity) {
  return WithPlugin(entry, [&](const DriverPlugin &p) -> int32_t {
    ScopedStore scratch = ScratchStoreOpen();
    if (!p.receiveParam || !scratch || !p.receiveParam(entry, scratch.get(), 0, 0)) return 0;
    std::string block = PrivateDataMake(scratch.get());
    if (block.empty()) return 0;
    if (!buffer) {
      tPrivateSizeTold = block.size();
      return (int32_t)block.size();
    }
    if (block.size() > capacity) return 0;  // grown since the caller asked
    memcpy(buffer, block.data(), block.size());
    return (int32_t)block.size();
  });
}

}  // namespace

extern "C" int jPdeviceSetupParamData(MachineEntry *entry, const void *data, uint32_t size) {
  if (!data) return 0;
  return WithPlugin(entry, [&](const DriverPlugin &p) -> int32_t {
    ScopedStore scratch = ScratchStoreOpen();
    if (!p.setupParam || !PrivateDataRead(data, size, scratch.get())) return 0;
    return p.setupParam(entry, scratch.get()) ? 1 : 0;
  });
}

extern "C" int jPdeviceNotifyParamData(MachineEntry *entry, const void *data, uint32_t size) {
  if (!data) return 0;
  return WithPlugin(entry, [&](const DriverPlugin &p) -> int32_t {
    ScopedStore scratch = ScratchStoreOpen();
    if (!p.notifyParam || !PrivateDataRead(data, size, scratch.get())) return 0;
    return p.notifyParam(entry, scratch.get(), 0) ? 1 : 0;
  });
}

extern "C" int32_t jPdeviceReceiveParamData(MachineEntry *entry, void *buffer, uint32_t capacity) {
  return ReceiveData(entry, buffer, capacity);
}

extern "C" int jPdeviceSetupParam(MachineEntry *entry, const void *storeOrData) {
  if (!storeOrData) return 0;
  if (!IsSettingsStoreHandle(storeOrData)) return jPdeviceSetupParamData(entry, storeOrData, ClaimedSize(storeOrData));
  HREGS store = (HREGS)storeOrData;
  return WithPlugin(entry, [&](const DriverPlugin &p) { return p.setupParam ? p.setupParam(entry, store) : 0; });
}

extern "C" int jPdeviceNotifyParam(MachineEntry *entry, const void *storeOrData, const char *folder) {
  if (!storeOrData) return 0;
  if (!folder) return jPdeviceNotifyParamData(entry, storeOrData, ClaimedSize(storeOrData));
  if (!IsSettingsStoreHandle(storeOrData)) return 0;
  HREGS store = (HREGS)storeOrData;
  return WithPlugin(entry, [&](const DriverPlugin &p) {
    return p.notifyParam ? p.notifyParam(entry, store, 0) : 0;
  });
}

extern "C" int32_t jPdeviceReceiveParam(MachineEntry *entry, void *storeOrBuffer, const char *folder,
                                        const char *name) {
  // Without folder and name the buffer is the caller's memory, never
  // looked at before it is filled; it holds the size this thread was told.
  if (!folder && !name) return ReceiveData(entry, storeOrBuffer, tPrivateSizeTold);
  if (!IsSettingsStoreHandle(storeOrBuffer)) return 0;
  HREGS store = (HREGS)storeOrBuffer;
  return WithPlugin(entry, [&](const DriverPlugin &p) {
    return p.receiveParam ? p.receiveParam(entry, store, 0, 0) : 0;
  });
}

extern "C" int jPdeviceSetupMachine(MachineEntry *entry, HWND owner) {
  if (!entry || !entry->driverContext) return 0;
  return WithPlugin(entry, [&](const DriverPlugin &p) -> int32_t {
    // A confirmed dialog is kept: the machine's settings file is written
    // at once (a caller closes the machine right after).
    if (p.setupMachine) {
      if (!p.setupMachine(entry, owner)) return 0;
      if (p.saveMachine) p.saveMachine(entry);
      return 1;
    }
    ScopedStore scratch = ScratchStoreOpen();
    if (!p.getParam || !p.setupParam || !scratch || !p.getParam(entry, scratch.get())) return 0;
    char caption[DEVICE_NAME_SIZE];
    CopyTextField(caption, sizeof caption, entry->machineName);
    if (!DeviceSettingsDialog(owner, caption, scratch.get())) return 0;
    return p.setupParam(entry, scratch.get()) ? 1 : 0;
  });
}

extern "C" int jPdeviceIsManageableMachine(MachineEntry *entry) {
  return WithPlugin(entry, [&](const DriverPlugin &p) -> int32_t {
    return p.manageMachine && p.isManageable && p.isManageable(entry->kindFlags) ? 1 : 0;
  });
}

extern "C" int jPdeviceManageMachine(MachineEntry *entry, HWND owner, int32_t administrator) {
  if (!entry || !entry->driverContext) return 0;
  return WithPlugin(entry, [&](const DriverPlugin &p) -> int32_t {
    return p.manageMachine ? p.manageMachine(entry, owner, administrator) : 0;
  });
}

// ---------------------------------------------------------------------
// Calibration: a machine whose plug-in prints CMYK bands can be
// calibrated; its four channels are reported, and the curve file handed
// over is checked and kept as "calib\_<machine>.clb" beside the plug-in
// (calib_transfer.cpp applies it to the machine's CMYK pixels).
// ---------------------------------------------------------------------

namespace {

const int32_t kCalibChannels = 4;

// A curve file: \CALIB with CHANNEL 1 ... 16 and a CURVE_nn directory per
// channel holding at least one TONE_nnn point.
bool IsCurveFile(const char *path) {
  if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) return false;
  HREGS store = jRegsOpen(path);
  if (!store) return false;
  int32_t channels = 0;
  bool ok = jRegsOpenDirectory(store, "\\CALIB") && DeviceGetInt(store, "CHANNEL", &channels) && channels >= 1 &&
            channels <= 16;
  for (int32_t c = 0; ok && c < channels; ++c) {
    char dir[32], value[REGS_VALUE_BUFFER];
    snprintf(dir, sizeof dir, "\\CALIB\\CURVE_%02d", (int)c);
    ok = jRegsOpenDirectory(store, dir) && jRegsGetKey(store, "TONE_000", value);
  }
  jRegsClose(store);
  return ok;
}

}  // namespace

extern "C" int jPdeviceIsCalibratableMachine(MachineEntry *entry) {
  return WithPlugin(entry, [&](const DriverPlugin &p) -> int32_t { return p.setRendColSpace ? 1 : 0; });
}

extern "C" int jPdeviceCalibLoadMachine(MachineEntry *entry, HREGS store) {
  if (store && !IsSettingsStoreHandle(store)) return 0;
  return WithPlugin(entry, [&](const DriverPlugin &p) -> int32_t {
    if (!p.setRendColSpace) return 0;
    if (!store) {
      // The chart prints without curves: the open machine's next
      // documents until it closes.
      if (!entry->driverContext) return 0;
      DeviceCalibChartMode(entry, true);
      return 1;
    }
    return jRegsOpenDirectory(store, "\\RESPONSE") && DeviceSetInt(store, "CHANNEL_NUM", kCalibChannels) ? 1 : 0;
  });
}

extern "C" int jPdeviceCalibSetParam(MachineEntry *entry, const char *path) {
  if (!path) return 0;
  return WithPlugin(entry, [&](const DriverPlugin &p) -> int32_t {
    const std::string target = DeviceCalibPath(entry);
    if (!p.setRendColSpace || target.empty() || !IsCurveFile(path)) return 0;
    CreateDirectoryA(target.substr(0, target.rfind('\\')).c_str(), NULL);
    return CopyFileA(path, target.c_str(), FALSE) ? 1 : 0;
  });
}
