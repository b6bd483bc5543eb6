// The plug-in as Device drives it: loaded by path, its models listed,
// machines opened, their keys, files and setup text exchanged.
#include <gtest/gtest.h>

#include "driver_test_util.h"

namespace {

// A machine of the plug-in, named as the test likes, closed at the end.
struct HostMachine {
  MachineEntry entry;
  // The entry is copied out of a fresh listing and only its name is replaced, so path, model index
  // and resolution are those the plug-in reported. at() throws for a model outside the list
  // instead of reading past its end. The machine stays closed until Open, since some tests need it
  // closed.
  HostMachine(int32_t model, const char *name) {
    std::vector<MachineEntry> models = Models();
    entry = models.at((size_t)model);
    strcpy(entry.machineName, name);
  }
  // Runs after tests that already closed the machine too, which is fine because a second close
  // also returns 1, as RefusedHandlesAndClosedMachines checks.
  ~HostMachine() { jPdeviceCloseMachine(&entry); }
  // A return of 1 is not enough here: the context pointer must be set as well, since later calls
  // work through it.
  bool Open() { return jPdeviceOpenMachine(&entry) == 1 && entry.driverContext; }
  // Reads from the current directory of the store and does not look at the machine, so a test may
  // read keys another machine wrote. The buffer starts as empty text, which is what comes back if
  // the call leaves it untouched.
  std::string Key(HREGS store, const char *key) {
    char value[REGS_VALUE_BUFFER] = "";
    jRegsGetKey(store, key, value);
    return value;
  }
};

// Every key line of the current directory, in order.
std::vector<std::string> KeyLines(HREGS store) {
  // Two passes: with a null buffer the call returns the count, then it fills one slot of
  // REGS_NAME_SLOT bytes per key. The extra byte keeps the vector from being empty when there are
  // no keys.
  int32_t n = jRegsEnumKey(store, nullptr);
  std::vector<char> slots((size_t)n * REGS_NAME_SLOT + 1);
  jRegsEnumKey(store, slots.data());
  std::vector<std::string> lines;
  for (int32_t i = 0; i < n; ++i) {
    // Names lie at fixed distances, so the third name (i = 2) starts at 2 * REGS_NAME_SLOT
    // whatever the length of those before it.
    const char *name = &slots[(size_t)i * REGS_NAME_SLOT];
    char value[REGS_VALUE_BUFFER];
    jRegsGetKey(store, name, value);
    lines.push_back(std::string(name) + " = " + value);
  }
  return lines;
}


TEST(DriverHost, ListsTheThreeModels) {
  std::vector<MachineEntry> models = Models();
  ASSERT_EQ(3u, models.size());
  const char *names[3] = {"Morlake Laser V527", "Morlake Laser V719", "Morlake Laser V604"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(i, models[(size_t)i].modelIndex);
    EXPECT_STREQ(names[i], models[(size_t)i].machineName);
    // Windows paths are compared without regard to case, as the listing may spell the path
    // differently from PluginPath.
    EXPECT_EQ(0, lstrcmpiA(PluginPath().c_str(), models[(size_t)i].driverPath));
    EXPECT_EQ(1, models[(size_t)i].kindFlags);
    EXPECT_EQ(600, models[(size_t)i].resolutionX);
    EXPECT_EQ(600, models[(size_t)i].resolutionY);
    EXPECT_EQ(0, models[(size_t)i].resolutionUnit);
    // Listing a model does not open it; the context is set by jPdeviceOpenMachine.
    EXPECT_EQ(nullptr, models[(size_t)i].driverContext);
  }
}

// The listing opens a DLL again only when it changed: a file that was no
// plug-in and is replaced by one is listed, and one removed is gone. (A
// folder of the staged program folder: loaded plug-ins cannot be deleted
// before the program ends, and the staged folder goes after it.)
TEST(DriverHost, ListingFollowsChangedFiles) {
  const std::string folder = ProgramFolder() + "\\listing";
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), NULL));
  // A null buffer asks for the number of models without copying entries. The calls below come in
  // pairs where the second one sees an unchanged folder and must repeat the first answer.
  auto count = [&] { return jPdeviceGetDirMachine(folder.c_str(), nullptr); };
  auto at = [&](const char *name) { return folder + "\\" + name; };
  const std::string file = at("Printer.dll");
  // Pigmara.dll is a real DLL that lists no models, so the count of 0 comes from its being no
  // plug-in and not from a failed load. The last argument FALSE lets the next copy overwrite it
  // under the same name.
  ASSERT_TRUE(CopyFileA((ProgramFolder() + "\\Pigmara.dll").c_str(), file.c_str(), FALSE));
  EXPECT_EQ(0, count());
  EXPECT_EQ(0, count());
  ASSERT_TRUE(CopyFileA(PluginPath().c_str(), file.c_str(), FALSE));
  EXPECT_EQ(3, count());
  EXPECT_EQ(3, count());
  ASSERT_TRUE(CopyFileA(PluginPath().c_str(), at("Second.dll").c_str(), FALSE));
  // Two copies of the plug-in with three models each give 2 * 3 = 6; equal model names from
  // different files are not merged.
  EXPECT_EQ(6, count());
  // Plug-ins stay loaded: the listing forgets the file, not the module.
  ASSERT_TRUE(MoveFileA(at("Second.dll").c_str(), at("Second.old").c_str()));
  // Printer.dll is the one plug-in left under a DLL name, so its three models remain.
  EXPECT_EQ(3, count());
}

TEST(DriverHost, FreshMachinesTakeTheFirstPaperProfile) {
  // Model 0 has the profile list written by DriverEnvironment and model 1 has none, so the pair
  // shows both ways a fresh machine can start.
  HostMachine withList(0, "Laser P"), withoutList(1, "Laser Q");
  ASSERT_TRUE(withList.Open());
  ASSERT_TRUE(withoutList.Open());
  ScratchStore s("hv527kz_fresh.rgs");
  ASSERT_EQ(1, jRegsOpenDirectory(s.store, "\\A"));
  ASSERT_EQ(1, jPdeviceReceiveParam(&withList.entry, s.store, "", "colattr"));
  // The directory is opened again before reading, so that the checks do not depend on where the
  // exchange left the store.
  ASSERT_EQ(1, jRegsOpenDirectory(s.store, "\\A"));
  EXPECT_EQ("Plain", withList.Key(s.store, "PPCID"));
  ASSERT_EQ(1, jRegsOpenDirectory(s.store, "\\B"));
  ASSERT_EQ(1, jPdeviceReceiveParam(&withoutList.entry, s.store, "", "colattr"));
  ASSERT_EQ(1, jRegsOpenDirectory(s.store, "\\B"));
  // Without a list the profile name stays empty, while the keys below still carry usable defaults.
  // The keys are those of withoutList, because Key reads the store and withList merely lends the
  // method.
  EXPECT_EQ("", withList.Key(s.store, "PPCID"));
  EXPECT_EQ("600", withList.Key(s.store, "DPI_X"));
  EXPECT_EQ("0", withList.Key(s.store, "INKTYPE"));
  EXPECT_EQ("K/W", withList.Key(s.store, "INKSLOT_3"));
  EXPECT_EQ("-15.0", withList.Key(s.store, "SCREENING_C_ANGLE"));
  EXPECT_EQ("0.00", withList.Key(s.store, "WHITE_OFFSET_VALUE"));
}

TEST(DriverHost, SetupTextOfAFreshMachine) {
  HostMachine m(0, "Laser T");
  ASSERT_TRUE(m.Open());
  const std::string expected =
      "用紙プロファイル: Plain, 印刷条件: 600 x 600 dpi - 4色(CMY+K) , スクリーニング: 誤差拡散, 白色設定: "
      "抽出範囲=フィルタリング; 目標濃度=150%";
  // The length is asked for first with a null buffer; it counts bytes without the terminator, so
  // the buffer needs one more. Japanese characters take several bytes each, which expected.size()
  // counts the same way.
  int32_t length = jPdeviceGetSetupText(&m.entry, nullptr);
  ASSERT_EQ((int32_t)expected.size(), length);
  // Filled with x so that a missing terminator shows: the last x would then stay in the text and
  // the comparison below would fail.
  std::string text((size_t)length + 1, 'x');
  EXPECT_EQ(length, jPdeviceGetSetupText(&m.entry, &text[0]));
  EXPECT_EQ(expected, text.c_str());
}

TEST(DriverHost, PortsAndTheUsbModes) {
  HostMachine m(0, "Laser U");
  ASSERT_TRUE(m.Open());
  char device[260], port[260];
  ASSERT_EQ(1, jPdeviceGetPort(&m.entry, device, port));
  // A fresh machine has no device name, yet the call succeeds; an empty name is a valid answer and
  // not an error.
  EXPECT_STREQ("", device);
  ASSERT_EQ(1, jPdeviceSetPort(&m.entry, "Queue 1", "127.0.0.1:9100"));
  ASSERT_EQ(1, jPdeviceGetPort(&m.entry, device, port));
  EXPECT_STREQ("Queue 1", device);
  EXPECT_STREQ("127.0.0.1:9100", port);
  ScratchStore s("hv527kz_ports.rgs");
  // MODE 8 and MODE 9 each replace the queue set above by a fixed USB device name and clear the
  // port, so the address given to jPdeviceSetPort does not survive them.
  for (const char *mode : {"8", "9"}) {
    SCOPED_TRACE(mode);
    ASSERT_EQ(1, jRegsSetKey(s.store, "MODE", mode));
    ASSERT_EQ(1, jPdeviceSetupParam(&m.entry, s.store));
    ASSERT_EQ(1, jPdeviceGetPort(&m.entry, device, port));
    EXPECT_STREQ("Ostrel USB2.0", device);
    EXPECT_STREQ("", port);
  }
}

// Keys written by one machine and read by another come back unchanged,
// with the spot-colour maps beside the colour attributes.
TEST(DriverHost, KeysAndSpotMapsRoundTrip) {
  // The keys travel from store s into a, from a into t, from t into b and from b into u. The two
  // machines are of different models, so the exchange must not depend on the model.
  HostMachine a(0, "Laser K1"), b(2, "Laser K2");
  ASSERT_TRUE(a.Open());
  ASSERT_TRUE(b.Open());
  ScratchStore s("hv527kz_keys.rgs");
  ASSERT_EQ(1, jRegsOpenDirectory(s.store, "\\SETUP"));
  // The values cover forms that are easily lost on the way: negative numbers, fractions, the slot
  // text -- and a Japanese name with a space in it.
  const char *changes[][2] = {{"DPI_X", "1200"},        {"DPI_Y", "1200"},          {"PAPERTYPE", "8"},
                              {"SCREENING_M_LPI", "133.5"}, {"WHITE_OFFSET_VALUE", "-1.25"},
                              {"INKSLOT_2", "--"},      {"PPCID", "光沢紙 A"},     {"CORR_INDENT_C", "-2"}};
  for (auto &kv : changes) jRegsSetKey(s.store, kv[0], kv[1]);
  ASSERT_EQ(1, jPdeviceSetupParam(&a.entry, s.store));
  // The machine record repeats the resolution, so DPI_X must reach the entry as well as the driver
  // settings.
  EXPECT_EQ(1200, a.entry.resolutionX);

  ScratchStore t("hv527kz_keys2.rgs");
  ASSERT_EQ(1, jRegsOpenDirectory(t.store, "\\P"));
  ASSERT_EQ(1, jPdeviceReceiveParam(&a.entry, t.store, "", "colattr"));  // keys of a; maps of a (empty)
  // Machine a has no maps, so colour attributes and a spot-colour map are placed by hand below \P,
  // where b will look for them.
  ASSERT_EQ(1, jRegsOpenDirectory(t.store, "\\P\\COLATTR"));
  ColourAttributes colour;
  jColAttrInit(&colour);
  strcpy(colour.name, "Gloss");
  ASSERT_EQ(1, jColAttrWriteParam(t.store, &colour, 0, 0, 1));
  ASSERT_EQ(1, jRegsOpenDirectory(t.store, "\\P"));
  // This name is relative. It lands below \P because the line before went back there from
  // \P\COLATTR.
  ASSERT_EQ(1, jRegsOpenDirectory(t.store, "SPCOLOR_RGB"));
  ASSERT_EQ(1, jRegsImportDirectoryStream(t.store,
                                          "<PIGMARA>\r\n    COMPONENT = 3\r\n    OUTPUT = 4\r\n    SCALE = 255\r\n"
                                          "    <COLOR_0000>\r\n        NAME = Red\r\n        INPUT = 255,0,0\r\n"
                                          "        VALUE = 0,255,255,0\r\n    </COLOR_0000>\r\n</PIGMARA>\r\n"));
  ASSERT_EQ(1, jRegsOpenDirectory(t.store, "\\P"));
  // Taken at \P itself, so the list holds the setting keys and not those of the subdirectories,
  // which are checked one by one at the end.
  std::vector<std::string> written = KeyLines(t.store);

  ASSERT_EQ(1, jPdeviceNotifyParam(&b.entry, t.store, ""));
  EXPECT_EQ(written, KeyLines(t.store));  // back at the directory it was given
  // Machine b was listed with 600 dpi, so 1200 can only have come from the keys a wrote.
  EXPECT_EQ(1200, b.entry.resolutionY);

  ScratchStore u("hv527kz_keys3.rgs");
  ASSERT_EQ(1, jRegsOpenDirectory(u.store, "\\Q"));
  ASSERT_EQ(1, jPdeviceReceiveParam(&b.entry, u.store, "", "colattr"));
  ASSERT_EQ(1, jRegsOpenDirectory(u.store, "\\Q"));
  // Compares whole lines in order, so a lost, added, reformatted or moved key fails the test, not
  // just one of the eight changed values.
  EXPECT_EQ(written, KeyLines(u.store));
  ASSERT_EQ(1, jRegsOpenDirectory(u.store, "\\Q\\COLATTR"));
  // The maps were put into t by hand, so finding them in u shows that b took them in and gave them
  // out again.
  EXPECT_EQ("Gloss", b.Key(u.store, "NAME"));
  ASSERT_EQ(1, jRegsOpenDirectory(u.store, "\\Q\\SPCOLOR_RGB\\PIGMARA\\COLOR_0000"));
  EXPECT_EQ("255,0,0", b.Key(u.store, "INPUT"));
}

TEST(DriverHost, RefusedHandlesAndClosedMachines) {
  HostMachine m(0, "Laser R");
  char notAStore[32] = "SGER is no store";
  HREGS fake = (HREGS)(void *)notAStore;
  ASSERT_TRUE(m.Open());
  // A false value on purpose: when 600 is back below, the call must have refreshed the entry from
  // the machine before it refused the handle.
  m.entry.resolutionX = 1;
  typedef int32_t (*SetupParam)(MachineEntry *, HREGS);
  typedef int32_t (*GetParam)(MachineEntry *, HREGS);
  // The exports are called directly, without the jPdevice functions in between, so that the
  // refusal seen is the plug-in's own. GetModuleHandleA finds the module because the listing has
  // already loaded it.
  HMODULE plugin = GetModuleHandleA(PluginPath().c_str());
  ASSERT_NE(nullptr, plugin);
  auto setup = (SetupParam)(void *)GetProcAddress(plugin, "jPrintSetupParam");
  auto get = (GetParam)(void *)GetProcAddress(plugin, "jPrintGetParam");
  EXPECT_EQ(0, setup(&m.entry, fake));
  EXPECT_EQ(600, m.entry.resolutionX);  // taken from the machine also when the handle is refused
  EXPECT_EQ(0, get(&m.entry, fake));

  ASSERT_EQ(1, jPdeviceCloseMachine(&m.entry));
  EXPECT_EQ(nullptr, m.entry.driverContext);
  // Closing a closed machine succeeds again, and the destructor of HostMachine relies on that.
  EXPECT_EQ(1, jPdeviceCloseMachine(&m.entry));
  ScratchStore s("hv527kz_closed.rgs");
  // Filled beforehand so that the empty device name below proves that the failing call clears it.
  char device[260] = "x", port[260] = "y";
  EXPECT_EQ(0, jPdeviceGetPort(&m.entry, device, port));
  EXPECT_STREQ("", device);
  EXPECT_EQ(0, jPdeviceSetPort(&m.entry, "a", "b"));
  EXPECT_EQ(0, jPdeviceGetSetupText(&m.entry, nullptr));
  EXPECT_EQ(0, jPdeviceSetupParam(&m.entry, s.store));
  EXPECT_EQ(0, jPdeviceReceiveParam(&m.entry, s.store, "", ""));
  EXPECT_EQ(0, jPdeviceSetRendColSpaceEx(&m.entry, RENDCOL_CMYK));
  EXPECT_EQ(0, jPdeviceSetLogHandler(&m.entry, nullptr, 0));
  typedef int32_t (*ClassName)(MachineEntry *, char *);
  char name[64];
  // The class name follows from the model index alone, so it is still given for a closed machine.
  ASSERT_EQ(1, ((ClassName)(void *)GetProcAddress(plugin, "jPrintGetMcnClassName"))(&m.entry, name));
  EXPECT_STREQ("Morlake Laser V527", name);
}

TEST(DriverHost, OpenMachineSettings) {
  HostMachine m(0, "Laser S");
  ASSERT_TRUE(m.Open());
  EXPECT_EQ(1, jPdeviceSetRendColSpaceEx(&m.entry, RENDCOL_CMYK));
  EXPECT_EQ(0, jPdeviceSetRendColSpaceEx(&m.entry, 3));
  // The lambda captures nothing and so converts to a plain function pointer. The same request
  // returns 0 on a closed machine, as the test above checks.
  EXPECT_EQ(1, jPdeviceSetLogHandler(&m.entry, [](intptr_t, int32_t, const char *) -> int32_t { return 1; }, 5));
}

// The model index comes from the caller and from settings files: an index
// outside the three models is refused wherever it is used.
TEST(DriverFaults, ModelIndexOutsideTheTableIsRefused) {
  // The values next to the table on both sides, -1 and 3, and the largest 16-bit number.
  for (int32_t index : {-1, 3, 65535}) {
    SCOPED_TRACE(index);
    MachineEntry e = {};
    e.modelIndex = index;
    strcpy(e.machineName, "Laser X");
    EXPECT_EQ(0, jPrintOpenMachine(&e));
    EXPECT_EQ(nullptr, e.driverContext);
    char text[260] = "";
    EXPECT_EQ(0, jPrintGetMcnClassName(&e, text));
    EXPECT_EQ(0, jPrintLoadMachine(&e));
    EXPECT_EQ(0, jPrintGetCpfPath(index, text));
    // The first argument may be the index itself or the address of one, and the range check has to
    // hold for both forms. The cast to intptr_t passes the address.
    EXPECT_EQ(0, jPrintGetCpfPath((intptr_t)&index, text));
  }
  char byIndex[260], byPointer[260];
  int32_t one = 1;
  ASSERT_EQ(1, jPrintGetCpfPath(1, byIndex));
  ASSERT_EQ(1, jPrintGetCpfPath((intptr_t)&one, byPointer));
  EXPECT_STREQ(byIndex, byPointer);
  EXPECT_EQ(std::string(gDriverFolder) + "\\HV719KZ.pcf", byIndex);
}

TEST(DriverFaults, SettingsFileWithAForeignModelIndexIsRefused) {
  TestMachine m(0);
  strcpy(m.entry.machineName, "Laser F");
  ASSERT_EQ(1, jPrintSaveMachine(&m.entry));
  // Settings files are named with an underscore, the machine name and .rgs, in the driver folder.
  std::string path = std::string(gDriverFolder) + "\\_Laser F.rgs";
  {
    // Changes just the model number in an otherwise good file, so the index is the one reason for
    // refusal. The store is flushed and closed before the load so that the change is in the file.
    HREGS store = jRegsOpen(path.c_str());
    ASSERT_EQ(1, jRegsOpenDirectory(store, "\\DEVICE\\MCNINFO"));
    ASSERT_EQ(1, jRegsSetKey(store, "MODEL", "7"));
    ASSERT_EQ(1, jRegsFlush(store));
    jRegsClose(store);
  }
  // Kept to show that a refused load neither frees nor replaces the open machine's context.
  void *context = m.entry.driverContext;
  EXPECT_EQ(0, jPrintLoadMachine(&m.entry));
  EXPECT_EQ(context, m.entry.driverContext);  // unchanged
  EXPECT_EQ(0, m.entry.modelIndex);
  DeleteFileA(path.c_str());
}

TEST(MachineFile, SaveAndLoadThroughTheHost) {
  HostMachine m(0, "Laser A");
  ASSERT_TRUE(m.Open());
  ScratchStore s("hv527kz_save.rgs");
  jRegsSetKey(s.store, "NUMBER_OF_COPY", "3");
  jRegsSetKey(s.store, "MONOTONE", "1");
  ASSERT_EQ(1, jPdeviceSetupParam(&m.entry, s.store));
  // Set in the machine record and not through a key, so the file has to carry both the record and
  // the driver settings.
  m.entry.outputMode = 2;
  ASSERT_EQ(1, jPdeviceSaveMachine(&m.entry));
  std::string path = ProgramFolder() + "\\_Laser A.rgs";

  const struct {
    const char *name;
    int32_t result;
  } cases[] = {{"laser a", 1}, {"Laser A", 1}, {"Laser AB", 0}};
  // A name in other letter case finds the same file and takes over the stored spelling, Laser A.
  // Laser AB makes sure that a longer name is not matched by its beginning.
  for (const auto &k : cases) {
    SCOPED_TRACE(k.name);
    HostMachine other(0, k.name);
    // A machine named Laser AB has no file of its own; it reads the factory
    // file, which is missing.
    EXPECT_EQ(k.result, jPdeviceLoadMachine(&other.entry));
    if (k.result) {
      EXPECT_STREQ("Laser A", other.entry.machineName);
      EXPECT_EQ(2, other.entry.outputMode);
      EXPECT_EQ(0, lstrcmpiA(PluginPath().c_str(), other.entry.driverPath));
      // The machine was never opened: the load itself created the context this call needs. The
      // monochrome text in the summary shows that MONOTONE = 1 came back.
      int32_t length = jPdeviceGetSetupText(&other.entry, nullptr);
      std::string text((size_t)length + 1, '\0');
      jPdeviceGetSetupText(&other.entry, &text[0]);
      EXPECT_NE(std::string::npos, text.find(", モノトーン"));
    }
  }
  DeleteFileA(path.c_str());
}

TEST(MachineFile, NewMachinesTakeTheFactoryFile) {
  // The factory file of model 0, stored for the machine "Laser A".
  HostMachine factory(0, "Laser A");
  ASSERT_TRUE(factory.Open());
  ASSERT_EQ(1, jPdeviceSaveMachine(&factory.entry));
  std::string saved = ProgramFolder() + "\\_Laser A.rgs";
  std::string factoryPath = ProgramFolder() + "\\Morlake Laser V527.rgs";
  // Moved and not copied: if _Laser A.rgs were still there, the machine laser a would load its own
  // file and the factory file would go untested.
  ASSERT_TRUE(MoveFileExA(saved.c_str(), factoryPath.c_str(), MOVEFILE_REPLACE_EXISTING));
  const struct {
    const char *name;
    int32_t result;
  } cases[] = {{"Laser", 1}, {"laser a", 1}, {"Laser AB", 0}};
  // Laser and laser a are beginnings of the stored name Laser A, with case ignored, and load.
  // Laser AB runs past its end and is refused.
  for (const auto &k : cases) {
    SCOPED_TRACE(k.name);
    HostMachine m(0, k.name);
    EXPECT_EQ(k.result, jPdeviceLoadMachine(&m.entry));
    EXPECT_EQ(k.result == 1, m.entry.driverContext != nullptr);
  }
  DeleteFileA(factoryPath.c_str());
}

TEST(MachineFile, ClosedMachinesSaveTheirRecordOnly) {
  HostMachine m(1, "Laser C");
  ASSERT_EQ(1, jPdeviceSaveMachine(&m.entry));
  std::string path = ProgramFolder() + "\\_Laser C.rgs";
  HREGS store = jRegsOpen(path.c_str());
  ASSERT_NE(nullptr, store);
  EXPECT_EQ(1, jRegsOpenDirectory(store, "\\DEVICE"));
  // With a null buffer the call returns the number of subdirectories; driver settings would add to
  // the one expected.
  EXPECT_EQ(1, jRegsEnumDirectory(store, nullptr));  // MCNINFO only
  jRegsClose(store);
  EXPECT_EQ(0, jPdeviceLoadMachine(&m.entry));  // saved without driver settings
  EXPECT_EQ(nullptr, m.entry.driverContext);
  DeleteFileA(path.c_str());
}

TEST(MachineFile, NamesThatAreNoFileNamesAreRefused) {
  // A step up, a folder, a drive, the parent folder itself and an empty name: none may become part
  // of a file path.
  for (const char *name : {"..\\Laser", "a/b", "C:x", "..", ""}) {
    SCOPED_TRACE(name);
    HostMachine m(0, name);
    // The machine is open, so the refusals below can only be due to its name. After the failed
    // load the context must still be there.
    ASSERT_TRUE(m.Open());
    EXPECT_EQ(0, jPdeviceSaveMachine(&m.entry));
    EXPECT_EQ(0, jPdeviceLoadMachine(&m.entry));
    EXPECT_NE(nullptr, m.entry.driverContext);
  }
}

}  // namespace

namespace {

// Finds the plug-in without loading it, so a caller must have listed the models first. A failing
// step passes NULL down the chain and ends in an empty string. The size comes from SizeofResource
// because resource data need not end in a zero byte; the memory belongs to the module and is not
// freed.
std::string PluginResource(const char *name) {
  HMODULE plugin = GetModuleHandleA(PluginPath().c_str());
  HRSRC info = plugin ? FindResourceA(plugin, name, MAKEINTRESOURCEA(23)) : NULL;
  HGLOBAL data = info ? LoadResource(plugin, info) : NULL;
  const char *bytes = data ? (const char *)LockResource(data) : NULL;
  return bytes ? std::string(bytes, SizeofResource(plugin, info)) : std::string();
}

// The plug-in's English table holds exactly the dialog names, the help file
// and the progress texts of a job; every other text (the setup summary among
// them) stays Japanese.
TEST(DriverText, EnglishTableHoldsExactlyTheListedEntries) {
  ASSERT_EQ(3u, Models().size());  // the plug-in is loaded
  std::string japanese = PluginResource("TEXT_JAPANESE"), english = PluginResource("TEXT_ENGLISH");
  ASSERT_FALSE(japanese.empty());
  ASSERT_FALSE(english.empty());
  LangTable *table = jRegsLangLoad(japanese.c_str(), english.c_str());
  ASSERT_NE(nullptr, table);
  const char *pairs[][2] = {
      {"PRINTERSETUPDLG", "PRINTERSETUPDLG_ENG"},
      {"PRINTERDETAILDLG", "PRINTERDETAILDLG_ENG"},
      {"INKDLG", "INKDLG_ENG"},
      {"DEVICESETUPDLG", "DEVICESETUPDLG_ENG"},
      {"SPSETUPDLG", "SPSETUPDLG_ENG"},
      {"%s\\help\\help.htm", "%s\\help\\help_eng.htm"},
      {"印刷中...", "Printing..."},
      {"印刷中  [ %d %% - %d/%d ]", "Printing  [ %d %% - %d/%d ]"},
      {"ｼﾞｮﾌﾞを中止しています。", "Job is ending."},
      {"ｼﾞｮﾌﾞを終了しています。", "Job is finishing."},
  };
  for (auto &p : pairs) {
    SCOPED_TRACE(p[0]);
    EXPECT_STREQ(p[1], jRegsLangConv(table, p[0]));
  }
  const char *kept[] = {"用紙プロファイル: %s, ", "4色(CMY+K) ", "4色(CMY+W) ", "; オフセット=%.2fmm", "全塗り",
                        "DITHERDLG", "PRESETDLG", "PRINTERSUB1DLG", "プリンタ設定"};
  for (const char *k : kept) {
    SCOPED_TRACE(k);
    // A text without an entry comes back as it was given, which is how untranslated texts stay
    // Japanese.
    EXPECT_STREQ(k, jRegsLangConv(table, k));
  }
  // Exactly the listed entries: one line per pair between the language tags.
  size_t lines = 0;
  // Counts the separators, moving on by the three characters of each match. A translated text that
  // itself contained a spaced equals sign would be counted twice, so keep that out of the table or
  // change this count. Ten pairs are expected; a new entry must be added to the list above too.
  for (size_t at = english.find(" = "); at != std::string::npos; at = english.find(" = ", at + 3)) ++lines;
  EXPECT_EQ(sizeof pairs / sizeof pairs[0], lines);
  jRegsLangRelease(table);
}

}  // namespace

namespace {

// Writes a curve file with the given channel count and channels with points.
void WriteCurves(const std::string &path, const char *channels, int withPoints) {
  HREGS store = jRegsOpen(path.c_str());
  ASSERT_NE(nullptr, store);
  // The cases below reuse one path, so curves left from the case before must go first; four old
  // curves would otherwise complete a file meant to have three.
  jRegsClear(store);
  jRegsOpenDirectory(store, "\\CALIB");
  jRegsSetKey(store, "CHANNEL", channels);
  // The number of curves is independent of CHANNEL, which is how a file with missing curves is
  // made: 4 channels with 3 curves leaves out CURVE_03.
  for (int c = 0; c < withPoints; ++c) {
    char dir[32];
    snprintf(dir, sizeof dir, "\\CALIB\\CURVE_%02d", c);
    jRegsOpenDirectory(store, dir);
    jRegsSetKey(store, "TONE_000", "0,0");
  }
  jRegsFlush(store);
  jRegsClose(store);
}

// The plug-in's machines can be calibrated: four channels are reported and
// a sound curve file is kept beside the plug-in; a broken one is refused.
TEST(DeviceCalibration, ChannelsAndCurveFiles) {
  HostMachine m(0, "Calib A");
  ASSERT_EQ(1, jPdeviceIsCalibratableMachine(&m.entry));
  EXPECT_EQ(0, jPdeviceCalibLoadMachine(&m.entry, NULL));  // not open yet
  ASSERT_TRUE(m.Open());
  // Without a store the call just tells whether the open machine can be calibrated; with one it
  // also writes the channel count under \RESPONSE.
  EXPECT_EQ(1, jPdeviceCalibLoadMachine(&m.entry, NULL));
  ScratchStore s("hv527kz_calib_response.rgs");
  ASSERT_EQ(1, jPdeviceCalibLoadMachine(&m.entry, s.store));
  ASSERT_EQ(1, jRegsOpenDirectory(s.store, "\\RESPONSE"));
  EXPECT_EQ("4", m.Key(s.store, "CHANNEL_NUM"));

  TempDir dir;
  const std::string kept = ProgramFolder() + "\\calib\\_Calib A.clb";
  struct Case {
    const char *what, *channels;
    int withPoints, ok;
  };
  // The good file comes last because the kept file is checked after each case: once it exists, a
  // later refusal could not be told by its absence. The 17 curves are complete, so the channel
  // count alone is wrong there.
  const Case cases[] = {
      {"no channels", "0", 0, 0},
      {"a channel without points", "4", 3, 0},
      {"too many channels", "17", 17, 0},
      {"four channels", "4", 4, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir / "temp.clb";
    WriteCurves(path, c.channels, c.withPoints);
    EXPECT_EQ(c.ok, jPdeviceCalibSetParam(&m.entry, path.c_str()));
    EXPECT_EQ(c.ok == 1, Exists(kept));
  }
  EXPECT_EQ(0, jPdeviceCalibSetParam(&m.entry, (dir / "missing.clb").c_str()));
  EXPECT_EQ(0, jPdeviceCalibSetParam(&m.entry, NULL));
  char notAStore[8] = "SGER";
  EXPECT_EQ(0, jPdeviceCalibLoadMachine(&m.entry, (HREGS)(void *)notAStore));
  EXPECT_EQ(0, jPdeviceIsCalibratableMachine(NULL));
  // A kept file left behind would make the refused cases fail when the test is repeated in the
  // same folder.
  DeleteFileA(kept.c_str());
}

}  // namespace
