// A prepared program folder's machine is a device of its device list, as
// the device manager installs one; devices installed beside it are
// machines of the print server that open, print and keep their settings.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "device.h"
#include "output_machines.h"
#include "program_folder.h"
#include "suite_testing.h"

namespace {

// A catalogue of the laser models whose devices carry a key of their own.
const char kCatalogue[] =
    "<LASER>\r\n"
    "    TITLE = Laser\r\n"
    "    VENDOR = 1\r\n"
    "    PRODUCT = 6\r\n"
    "    EDIT_VER = 0\r\n"
    "    <MORLAKE LASER V719>\r\n"
    "        NAME = Morlake Laser V719\r\n"
    "        CLASS = Morlake Laser V719\r\n"
    "        DRIVER = HV527KZ.dll\r\n"
    "    </MORLAKE LASER V719>\r\n"
    "    <MORLAKE LASER V527>\r\n"
    "        NAME = Morlake Laser V527\r\n"
    "        CLASS = Morlake Laser V527\r\n"
    "        DRIVER = HV527KZ.dll\r\n"
    "        PAPER = A4\r\n"
    "    </MORLAKE LASER V527>\r\n"
    "</LASER>\r\n";

class ProgramFolderDevices : public ::testing::Test {
 protected:
  void SetUp() override {
    p.folder = dir.path();
    p.driverDll = ProgramFolder() + "\\HV527KZ.dll";
    p.catalogue = dir / "catalogue.rgs";
    ASSERT_TRUE(WriteBytes(p.catalogue, kCatalogue));
    p.outputFile = dir / "out.prn";
    std::string error;
    ASSERT_EQ(1, PrepareProgramFolder(p, &error)) << error;
  }

  std::string Printer() const { return dir / "Printer"; }
  std::string List() const { return dir / "Printer\\printers.rgs"; }

  // The print server's machines: names in order.
  std::vector<std::string> Machines(std::vector<MachineEntry> *entries = nullptr) const {
    std::vector<std::string> names;
    MachineList *list = MachineListLoad(Printer().c_str());
    if (!list) return names;
    MachineListFilter(list, 0x11);
    for (int32_t i = 0; i < list->count; ++i) {
      names.push_back(list->entries[i].machineName);
      if (entries) entries->push_back(list->entries[i]);
    }
    MachineListFree(list);
    return names;
  }

  // The device installed as the device manager does: the catalogue's keys
  // of its model, NAME as typed and CLASS, after the devices there.
  void Install(const char *name, const char *model) {
    HREGS store = jRegsOpen(List().c_str());
    ASSERT_TRUE(store);
    std::string directory = std::string("\\DEVICE\\PRINTERS\\") + name;
    CharUpperA(&directory[0]);
    EXPECT_TRUE(jRegsOpenDirectory(store, directory.c_str()));
    jRegsSetKey(store, "DRIVER", "HV527KZ.dll");
    jRegsSetKey(store, "NAME", name);
    jRegsSetKey(store, "CLASS", model);
    EXPECT_TRUE(jRegsFlush(store));
    jRegsClose(store);
  }

  std::string Key(const char *directory, const char *key) const {
    HREGS store = jRegsOpen(List().c_str());
    char value[REGS_VALUE_BUFFER] = "<missing>";
    if (store && jRegsOpenDirectory(store, directory)) jRegsGetKey(store, key, value);
    if (store) jRegsClose(store);
    return value;
  }

  TempDir dir;
  PreparedFolder p;
};

TEST_F(ProgramFolderDevices, ThePreparedMachineIsTheInstalledDevice) {
  const char *directory = "\\DEVICE\\PRINTERS\\MORLAKE LASER V527";
  EXPECT_EQ(Key(directory, "NAME"), PREPARED_MACHINE);
  EXPECT_EQ(Key(directory, "CLASS"), PREPARED_MACHINE);
  EXPECT_EQ(Key(directory, "DRIVER"), "HV527KZ.dll");
  EXPECT_EQ(Key(directory, "PAPER"), "A4");  // the catalogue's keys of the model
  EXPECT_EQ(Machines(), std::vector<std::string>{PREPARED_MACHINE});
  EXPECT_TRUE(Exists(Printer() + "\\_" PREPARED_MACHINE ".rgs"));
}

// A folder that has devices already keeps them, in their order, and gets
// the prepared machine after them.
TEST(ProgramFolder, DevicesInstalledBeforeStay) {
  TempDir dir;
  CreateDirectoryA((dir / "Printer").c_str(), NULL);
  ASSERT_TRUE(WriteBytes(dir / "Printer\\printers.rgs",
                         "<DEVICE>\r\n"
                         "    <PRINTERS>\r\n"
                         "        <OFFICE LASER>\r\n"
                         "            NAME = Office Laser\r\n"
                         "            CLASS = Morlake Laser V604\r\n"
                         "            DRIVER = HV527KZ.dll\r\n"
                         "        </OFFICE LASER>\r\n"
                         "    </PRINTERS>\r\n"
                         "</DEVICE>\r\n"));
  PreparedFolder p;
  p.folder = dir.path();
  p.driverDll = ProgramFolder() + "\\HV527KZ.dll";
  p.outputFile = dir / "out.prn";
  std::string error;
  ASSERT_EQ(1, PrepareProgramFolder(p, &error)) << error;
  MachineList *list = MachineListLoad((dir / "Printer").c_str());
  ASSERT_TRUE(list);
  ASSERT_EQ(2, list->count);
  EXPECT_STREQ("Office Laser", list->entries[0].machineName);
  EXPECT_EQ(2, list->entries[0].modelIndex);
  EXPECT_STREQ(PREPARED_MACHINE, list->entries[1].machineName);
  MachineListFree(list);
}

// A device installed beside the prepared machine is listed after it under
// its own name, opens as its model, prints through its port, and keeps its
// settings in a file of its own name that a later load finds.
TEST_F(ProgramFolderDevices, AnInstalledDeviceOpensAndPrints) {
  Install("Office Laser", "Morlake Laser V719");
  std::vector<MachineEntry> entries;
  ASSERT_EQ(Machines(&entries), (std::vector<std::string>{PREPARED_MACHINE, "Office Laser"}));
  MachineEntry office = entries[1];
  EXPECT_EQ(1, office.modelIndex);  // the V719
  ASSERT_EQ(1, jPdeviceOpenMachine(&office));
  const std::string output = dir / "office.prn";
  ASSERT_EQ(1, jPdeviceSetPort(&office, "", output.c_str()));
  // Without a printer profile the driver would ask first whether to print.
  EXPECT_EQ(1, UseDriverColour(&office));

  PrintDeviceRecord *d = jPdeviceOpen(&office, NULL, "office page");
  ASSERT_TRUE(d);
  jGdcSetFillColorEx(d->drawingContext, RENDCOL_RGB, 0x0000FF, 0);  // red
  jGdcBeginPath(d->drawingContext, 5);
  jGdcMoveTo(d->drawingContext, 10, 10);
  jGdcLineTo(d->drawingContext, 40, 10);
  jGdcLineTo(d->drawingContext, 40, 30);
  jGdcLineTo(d->drawingContext, 10, 30);
  jGdcClosePath(d->drawingContext);
  jGdcEndPath(d->drawingContext, GDC_PATH_WINDING);
  DeviceRect page = {0, 0, 50, 40};
  ASSERT_TRUE(jPdeviceSetup(d) && jPdeviceStartDoc(d) && jPdeviceStartPage(d, &page));
  EXPECT_NE(0, jPdeviceDrawPage(d, &page));
  jPdeviceEndPage(d, 0);
  jPdeviceEndDoc(d);
  jPdeviceClose(d);
  const std::string printed = ReadBytes(output);
  EXPECT_EQ(printed.substr(0, 9), "\x1B%-12345X");
  EXPECT_NE(printed.find("@PJL"), std::string::npos);

  EXPECT_EQ(1, jPdeviceSaveMachine(&office));
  jPdeviceCloseMachine(&office);
  EXPECT_TRUE(Exists(Printer() + "\\_Office Laser.rgs"));
  MachineEntry again = entries[1];
  ASSERT_EQ(1, jPdeviceLoadMachine(&again));
  char device[260], port[260];
  EXPECT_EQ(1, jPdeviceGetPort(&again, device, port));
  EXPECT_EQ(output, port);
  EXPECT_STREQ("Office Laser", again.machineName);
  jPdeviceCloseMachine(&again);
}

}  // namespace
