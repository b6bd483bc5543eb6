// The setup dialogs driven by messages, as a user would drive them, on
// machines of the plug-in that Device hosts: what OK stores and the next
// print uses, what Cancel leaves, presets, paper-profile management and
// the port that the next job's bytes go to.
#include <gtest/gtest.h>

#include "loopback_listener.h"  // winsock2.h before windows.h

#include <commctrl.h>

#include <algorithm>
#include <functional>

#include "dialog_driver.h"
#include "driver_test_util.h"
#include "print_page.h"
#include "setup_dialog_rc.h"

namespace {

using dialog_driver::Press;
using dialog_driver::Text;

using dialog_driver::Descendant;

std::string TextOf(HWND dialog, int id) { return Text(Descendant(dialog, id)); }

void Select(HWND dialog, int id, int index) {
  HWND combo = Descendant(dialog, id);
  SendMessageA(combo, CB_SETCURSEL, (WPARAM)index, 0);
  SendMessageA(GetParent(combo), WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), (LPARAM)combo);
}

// Types into a field and leaves it, as a user tabbing on.
void Type(HWND dialog, int id, const char *text) {
  HWND edit = Descendant(dialog, id);
  SetWindowTextA(edit, text);
  SendMessageA(GetParent(edit), WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), (LPARAM)edit);
}

void Check(HWND dialog, int id, bool on) {
  HWND button = Descendant(dialog, id);
  SendMessageA(button, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
  SendMessageA(GetParent(button), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)button);
}

bool Enabled(HWND dialog, int id) { return IsWindowEnabled(Descendant(dialog, id)) != FALSE; }

// Clicks a button that opens a modal dialog and runs script on that dialog.
void Nested(HWND dialog, int id, std::function<void(HWND)> script) {
  dialog_driver::Run(std::move(script), [&] {
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)Descendant(dialog, id));
    return 0;
  });
}

// The Pigmara editor children of the spot dialog, left (RGB) first.
std::vector<HWND> Editors(HWND dialog) {
  std::vector<HWND> found;
  for (HWND w = GetWindow(dialog, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
    if (dialog_driver::ClassOf(w) == "#32770") found.push_back(w);
  std::sort(found.begin(), found.end(), [](HWND a, HWND b) {
    RECT ra, rb;
    GetWindowRect(a, &ra);
    GetWindowRect(b, &rb);
    return ra.left < rb.left;
  });
  return found;
}

std::string StoreKey(const std::string &path, const char *directory, const char *key) {
  HREGS store = jRegsOpen(path.c_str());
  char value[REGS_VALUE_BUFFER] = "<missing>";
  if (!store || !jRegsOpenDirectory(store, directory) || !jRegsGetKey(store, key, value)) strcpy(value, "<missing>");
  if (store) jRegsClose(store);
  return value;
}

std::string MachineFile(const char *name) { return ProgramFolder() + "\\_" + name + ".rgs"; }

// A machine of a model of the plug-in, named for the test, its settings
// file removed before and after.
struct DialogMachine {
  MachineEntry entry;
  std::string name;
  DialogMachine(int model, const char *machineName) : name(machineName) {
    entry = Models().at((size_t)model);
    strcpy(entry.machineName, machineName);
    DeleteFileA(MachineFile(machineName).c_str());
  }
  ~DialogMachine() {
    jPdeviceCloseMachine(&entry);
    DeleteFileA(MachineFile(name.c_str()).c_str());
  }
  bool Open() { return jPdeviceOpenMachine(&entry) == 1; }
  int Setup(std::function<void(HWND)> script) {
    return dialog_driver::Run(std::move(script), [&] { return jPdeviceSetupMachine(&entry, NULL); });
  }
  // A key of the machine's settings as it stands.
  std::string Key(const char *key) {
    ScratchStore s("hv527kz_setup_keys.rgs");
    jRegsOpenDirectory(s.store, "\\P");
    char value[REGS_VALUE_BUFFER] = "<missing>";
    if (!jPdeviceReceiveParam(&entry, s.store, "", "colattr") || !jRegsOpenDirectory(s.store, "\\P") ||
        !jRegsGetKey(s.store, key, value))
      strcpy(value, "<missing>");
    return value;
  }
};

// Changes between set and unset dots along the rows of a plane in a
// rectangle, per dot: clustered screen dots change rarely, error diffusion
// at mid tones almost every other dot.
double Changes(const Page &page, int streamPlane, int left, int bottom, int right, int top) {
  long changes = 0, all = 0;
  for (int y = bottom; y < top; ++y) {
    const int row = page.height - 1 - y;
    if (row < 0 || row >= (int)page.raster.rows.size()) continue;
    const std::vector<uint8_t> &plane = page.raster.rows[(size_t)row][(size_t)streamPlane];
    bool last = false;
    for (int x = left; x < right; ++x, ++all) {
      size_t byte = (size_t)x / 8;
      bool dot = byte < plane.size() && (plane[byte] & (0x80 >> (x % 8)));
      if (x > left && dot != last) ++changes;
      last = dot;
    }
  }
  return all ? (double)changes / all : 0;
}

bool PlaneEmpty(const Page &page, int streamPlane) {
  for (const auto &row : page.raster.rows)
    for (uint8_t b : row[(size_t)streamPlane])
      if (b) return false;
  return true;
}

// ---------------------------------------------------------------------

// On a machine of each model: the settings changed in the dialog and its
// smaller dialogs are in the machine's settings file after OK, and the
// next print uses them: the dot shape in the screened planes, the toner
// slots in the planes that carry toner, the spot colour's values.
TEST(SetupDialog, OkStoresTheSettingsAndTheNextPrintUsesThem) {
  for (int model = 0; model < 3; ++model) {
    SCOPED_TRACE(model);
    char name[32];
    snprintf(name, sizeof name, "Setup M%d", model);
    DialogMachine m(model, name);
    const std::string output = ProgramFolder() + "\\hv527kz_setup_print.prn";
    m.entry.outputMode = 1;  // spooled to the machine's output file
    strcpy(m.entry.outputFile, output.c_str());
    ASSERT_TRUE(m.Open());
    int result = m.Setup([&](HWND d) {
      Type(d, IDC_SUB1_COPIES, "250");
      EXPECT_EQ("100", TextOf(d, IDC_SUB1_COPIES));
      Select(d, IDC_SUB1_PAPERTYPE, 2);
      Nested(d, IDC_SETUP_BALANCE, [](HWND b) {
        SetWindowTextA(GetDlgItem(b, 100), "*");
        Press(b, IDOK);
      });
      Select(d, IDC_SUB2_SCREENING, 1);
      EXPECT_TRUE(Enabled(d, IDC_SUB2_DITHER));
      Nested(d, IDC_SUB2_DITHER, [](HWND t) {
        for (int i = 0; i < 4; ++i) SendDlgItemMessageA(t, IDC_DITHER_SHAPE + i, CB_SETCURSEL, DOT_ROUND, 0);
        Type(t, IDC_DITHER_LPI, "5");
        EXPECT_EQ("10.0", TextOf(t, IDC_DITHER_LPI));
        Type(t, IDC_DITHER_ANGLE, "120");
        EXPECT_EQ("90.0", TextOf(t, IDC_DITHER_ANGLE));
        Press(t, IDOK);
      });
      Nested(d, IDC_SETUP_SLOT_BTN, [](HWND t) {
        SendDlgItemMessageA(t, IDC_INK_SLOT, CB_SETCURSEL, 4, 0);  // slot 1: no toner
        Press(t, IDOK);
      });
      Nested(d, IDC_SETUP_SPOT_BTN, [](HWND t) {
        std::vector<HWND> editors = Editors(t);
        ASSERT_EQ(2u, editors.size());
        SetDlgItemTextA(editors[0], 101, "Red");
        SetDlgItemTextA(editors[0], 102, "255,0,0");
        SetDlgItemTextA(editors[0], 103, "0,0,0,255");
        SendMessageA(editors[0], WM_COMMAND, MAKEWPARAM(104, BN_CLICKED), 0);
        EXPECT_EQ(1, (int)SendDlgItemMessageA(editors[0], 100, LB_GETCOUNT, 0, 0));
        Press(t, IDOK);
      });
      EXPECT_NE(std::string::npos, TextOf(d, IDC_SETUP_SPOT).find("RGB: 1"));
      Press(d, IDOK);
    });
    ASSERT_EQ(1, result);

    const std::string file = MachineFile(name);
    struct Stored {
      const char *directory, *key, *value;
    };
    const Stored stored[] = {
        {"\\DEVICE\\PRINTER", "NUMBER_OF_COPY", "100"},
        {"\\DEVICE\\PRINTER", "PAPERTYPE", "2"},
        {"\\DEVICE\\PRINTER", "SCREENING_C_TYPE", "1"},
        {"\\DEVICE\\PRINTER", "SCREENING_K_TYPE", "1"},
        {"\\DEVICE\\PRINTER", "SCREENING_M_DITHER", "1"},
        {"\\DEVICE\\PRINTER", "SCREENING_Y_LPI", "10.0"},
        {"\\DEVICE\\PRINTER", "SCREENING_C_ANGLE", "90.0"},
        {"\\DEVICE\\PRINTER", "SCREENING_M_ANGLE", "15.0"},
        {"\\DEVICE\\PRINTER", "INKSLOT_0", "--"},
        {"\\DEVICE\\PRINTER", "INKSLOT_3", "K/W"},
        {"\\DEVICE\\PRINTER", "MODE", "1"},
        {"\\DEVICE\\PRINTER\\SPCOLOR_RGB\\PIGMARA\\COLOR_0000", "NAME", "Red"},
        {"\\DEVICE\\PRINTER\\SPCOLOR_RGB\\PIGMARA\\COLOR_0000", "VALUE", "0,0,0,255"},
    };
    for (const Stored &s : stored) {
      SCOPED_TRACE(s.key);
      EXPECT_EQ(s.value, StoreKey(file, s.directory, s.key));
    }

    // The machine as the print server loads it next time.
    MachineEntry next = Models().at((size_t)model);
    strcpy(next.machineName, name);
    ASSERT_EQ(1, jPdeviceLoadMachine(&next));
    ASSERT_EQ(1, jPdeviceSetRendColSpaceEx(&next, RENDCOL_RGB));
    Page page = PrintPage(&next, output, 30, 20, [](HGDC gdc) {
      FillRgb(gdc, 255, 0, 0, 2, 5, 12, 15);
      FillRgb(gdc, 128, 128, 128, 16, 5, 28, 15);
    });
    jPdeviceCloseMachine(&next);
    ASSERT_TRUE(page.raster.ok) << page.raster.error;
    DeleteFileA(output.c_str());
    EXPECT_EQ(1, page.drawResult);
    // Red is the spot colour: K only, fully.
    EXPECT_GT(page.Density(kK, 2, 5, 12, 15), 0.97);
    EXPECT_EQ(0, page.Density(kM, 2, 5, 12, 15));
    // Slot 1 carries no toner: its plane stays empty although grey needs C.
    EXPECT_TRUE(PlaneEmpty(page, 1));
    // The grey is screened in round dots of a coarse ruling: few changes
    // along a row, where error diffusion changes every few dots.
    const double changes = Changes(page, 2, (int)(17 * page.dotsPerMm), (int)(6 * page.dotsPerMm),
                                   (int)(27 * page.dotsPerMm), (int)(14 * page.dotsPerMm));
    EXPECT_GT(page.Density(kM, 16, 5, 28, 15), 0.05);
    EXPECT_LT(changes, 0.1);
  }
}

// Cancel leaves the machine and writes nothing, whatever was changed.
TEST(SetupDialog, CancelWritesNothing) {
  for (int model = 0; model < 3; ++model) {
    SCOPED_TRACE(model);
    char name[32];
    snprintf(name, sizeof name, "Cancel M%d", model);
    DialogMachine m(model, name);
    ASSERT_TRUE(m.Open());
    const std::string before = m.Key("INKSLOT_1");
    int result = m.Setup([&](HWND d) {
      Type(d, IDC_SUB1_COPIES, "7");
      Nested(d, IDC_SETUP_SLOT_BTN, [](HWND t) {
        SendDlgItemMessageA(t, IDC_INK_SLOT + 1, CB_SETCURSEL, 4, 0);
        Press(t, IDOK);
      });
      Press(d, IDCANCEL);
    });
    EXPECT_EQ(0, result);
    EXPECT_FALSE(Exists(MachineFile(name)));
    EXPECT_EQ("1", m.Key("NUMBER_OF_COPY"));
    EXPECT_EQ(before, m.Key("INKSLOT_1"));
  }
}

// Numeric fields are clamped to their ranges when they lose the focus.
TEST(SetupDialog, NumericFieldsAreClampedWhenLeft) {
  struct Case {
    int id;
    const char *typed, *shown;
  };
  const Case cases[] = {
      {IDC_SUB1_COPIES, "0", "1"},           {IDC_SUB1_COPIES, "250", "100"},
      {IDC_SUB1_COPIES, "37", "37"},         {IDC_SUB2_OFFSET, "75", "50.00"},
      {IDC_SUB2_OFFSET, "-60.5", "-50.00"},  {IDC_SUB2_OFFSET, "abc", "0.00"},
      {IDC_SUB2_COVERAGE, "500", "400"},     {IDC_SUB3_MULTIPLICATE, "-5", "0"},
      {IDC_SUB3_MULTIPLICATE + 3, "201", "200"},
  };
  DialogMachine m(0, "Clamp M0");
  ASSERT_TRUE(m.Open());
  m.Setup([&](HWND d) {
    for (const Case &c : cases) {
      SCOPED_TRACE(c.typed);
      Type(d, c.id, c.typed);
      EXPECT_EQ(c.shown, TextOf(d, c.id));
    }
    Press(d, IDCANCEL);
  });
}

// The print-condition dialog offers the model's resolution pairs; the one
// chosen becomes DPI_X, DPI_Y and the machine's resolution on OK.
TEST(SetupDialog, PrintConditionOffersTheModelsResolutions) {
  struct Case {
    int model;
    std::vector<std::string> items;
    int choose;
    const char *dpi;
  };
  const Case cases[] = {
      {0, {"600 x 600"}, 0, "600"},
      {1, {"600 x 600", "1200 x 1200"}, 1, "1200"},
      {2, {"600 x 600"}, 0, "600"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.model);
    DialogMachine m(c.model, "Condition M");
    ASSERT_TRUE(m.Open());
    std::vector<std::string> items;
    ASSERT_EQ(1, m.Setup([&](HWND d) {
      Nested(d, IDC_SETUP_CONDITION_BTN, [&](HWND t) {
        HWND combo = GetDlgItem(t, IDC_DETAIL_RESOLUTION);
        for (int i = 0; i < (int)SendMessageA(combo, CB_GETCOUNT, 0, 0); ++i) {
          char text[64] = "";
          SendMessageA(combo, CB_GETLBTEXT, (WPARAM)i, (LPARAM)text);
          items.push_back(text);
        }
        SendMessageA(combo, CB_SETCURSEL, (WPARAM)c.choose, 0);
        Press(t, IDOK);
      });
      EXPECT_EQ(0u, TextOf(d, IDC_SETUP_CONDITION).find(std::string(" ") + c.dpi + " x " + c.dpi + " dpi - "));
      Press(d, IDOK);
    }));
    EXPECT_EQ(c.items, items);
    EXPECT_EQ(c.dpi, m.Key("DPI_X"));
    EXPECT_EQ(c.dpi, m.Key("DPI_Y"));
    EXPECT_EQ(atoi(c.dpi), m.entry.resolutionX);
  }
}

// The white-toner controls follow the toner set and the extraction range.
TEST(SetupDialog, WhiteControlsFollowTheTonerSetAndRange) {
  DialogMachine m(0, "White M0");
  ASSERT_TRUE(m.Open());
  m.Setup([&](HWND d) {
    for (int id : {IDC_SUB2_SAMPLE1, IDC_SUB2_COVERAGE, IDC_SUB2_OFFSET_CHECK, IDC_SUB2_OFFSET}) {
      SCOPED_TRACE(id);
      EXPECT_FALSE(Enabled(d, id));  // CMY+K
    }
    Nested(d, IDC_SETUP_CONDITION_BTN, [](HWND t) {
      SendDlgItemMessageA(t, IDC_DETAIL_INKTYPE, CB_SETCURSEL, 1, 0);
      Press(t, IDOK);
    });
    EXPECT_NE(std::string::npos, TextOf(d, IDC_SETUP_CONDITION).find("CMY+W"));
    EXPECT_TRUE(Enabled(d, IDC_SUB2_SAMPLE1));
    EXPECT_TRUE(Enabled(d, IDC_SUB2_COVERAGE));
    EXPECT_TRUE(Enabled(d, IDC_SUB2_OFFSET_CHECK));
    EXPECT_FALSE(Enabled(d, IDC_SUB2_OFFSET));  // the offset check is not set
    Check(d, IDC_SUB2_OFFSET_CHECK, true);
    EXPECT_TRUE(Enabled(d, IDC_SUB2_OFFSET));
    Check(d, IDC_SUB2_SAMPLE1, false);
    Check(d, IDC_SUB2_SAMPLE1 + 3, true);  // the fourth range
    EXPECT_FALSE(Enabled(d, IDC_SUB2_COVERAGE));
    EXPECT_FALSE(Enabled(d, IDC_SUB2_OFFSET_CHECK));
    EXPECT_FALSE(Enabled(d, IDC_SUB2_OFFSET));
    Press(d, IDOK);
  });
  EXPECT_EQ("1", m.Key("INKTYPE"));
  EXPECT_EQ("3", m.Key("WHITE_SAMPLING"));
  EXPECT_EQ("1", StoreKey(MachineFile("White M0"), "\\DEVICE\\PRINTER", "INKTYPE"));
}

// Presets registered and deleted in the dialog are written to the model's
// store at once; Cancel does not undo them.
TEST(SetupDialog, PresetsAreRegisteredAndDeletedInTheStore) {
  const std::string store = ProgramFolder() + "\\HV604KZ.isp";
  DeleteFileA(store.c_str());
  DialogMachine m(2, "Presets M2");
  ASSERT_TRUE(m.Open());
  std::string proposals[2];
  m.Setup([&](HWND d) {
    // An empty name is refused with a message; the dialog stays.
    Nested(d, IDC_SUB2_PRESET_ADD, [&](HWND t) {
      proposals[0] = TextOf(t, IDC_PRESET_NAME);
      SetDlgItemTextA(t, IDC_PRESET_NAME, "");
      dialog_driver::Run([](HWND box) { Press(box, IDOK); },
                         [&] { return SendMessageA(t, WM_COMMAND, IDOK, 0); });
      EXPECT_TRUE(IsWindowVisible(t));
      SetDlgItemTextA(t, IDC_PRESET_NAME, "Fine");
      Press(t, IDOK);
    });
    EXPECT_EQ("Fine", TextOf(d, IDC_SUB2_PRESET));
    Nested(d, IDC_SUB2_PRESET_ADD, [&](HWND t) {
      proposals[1] = TextOf(t, IDC_PRESET_NAME);
      Press(t, IDOK);
    });
    EXPECT_EQ(3, (int)SendMessageA(Descendant(d, IDC_SUB2_PRESET), CB_GETCOUNT, 0, 0));
    Select(d, IDC_SUB2_PRESET, 1);
    EXPECT_TRUE(Enabled(d, IDC_SUB2_PRESET_DEL));
    Nested(d, IDC_SUB2_PRESET_DEL, [](HWND box) { Press(box, IDYES); });
    EXPECT_EQ(2, (int)SendMessageA(Descendant(d, IDC_SUB2_PRESET), CB_GETCOUNT, 0, 0));
    EXPECT_EQ(0, (int)SendMessageA(Descendant(d, IDC_SUB2_PRESET), CB_GETCURSEL, 0, 0));
    Press(d, IDCANCEL);
  });
  EXPECT_EQ("新規プリセット", proposals[0]);
  EXPECT_EQ("Fine+", proposals[1]);
  EXPECT_EQ("Fine+", StoreKey(store, "\\IMGSEPARATE\\PRESET_0000", "NAME"));
  EXPECT_EQ("<missing>", StoreKey(store, "\\IMGSEPARATE\\PRESET_0001", "NAME"));
  DeleteFileA(store.c_str());
}

// The paper-profile box of a fresh machine: the model's first profile, or
// an empty box when the model has none (no "()" of a profile without a
// name); OK then keeps the machine without a profile.
TEST(SetupDialog, PaperProfileBoxShowsTheProfileOrNothing) {
  struct Case {
    int model;
    const char *shown;
  };
  const Case cases[] = {{0, "Plain"}, {1, ""}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.model);
    DialogMachine m(c.model, "Paper box");
    ASSERT_TRUE(m.Open());
    std::vector<std::string> items;
    std::string shown = "<not seen>";
    m.Setup([&](HWND d) {
      HWND combo = Descendant(d, IDC_SETUP_PROFILE);
      shown = Text(combo);
      const int n = (int)SendMessageA(combo, CB_GETCOUNT, 0, 0);
      for (int i = 0; i < n; ++i) {
        char item[256] = "";
        if (SendMessageA(combo, CB_GETLBTEXTLEN, (WPARAM)i, 0) < (LRESULT)sizeof item)
          SendMessageA(combo, CB_GETLBTEXT, (WPARAM)i, (LPARAM)item);
        items.push_back(item);
      }
      Press(d, IDOK);
    });
    EXPECT_EQ(c.shown, shown);
    for (const std::string &item : items) EXPECT_NE("()", item);
    EXPECT_EQ(c.shown, m.Key("PPCID"));
  }
}

// The paper-profile list managed through Device: a renamed entry is saved
// with the list on OK; Cancel leaves list and file.
TEST(SetupDialog, PaperProfilesAreRenamedThroughTheManagementDialog) {
  const std::string file = ProgramFolder() + "\\HV527KZ.pcf";
  DialogMachine m(0, "Manage M0");
  ASSERT_TRUE(m.Open());
  ASSERT_EQ(1, jPdeviceIsManageableMachine(&m.entry));
  auto rename = [&](const char *to, int button) {
    return dialog_driver::Run(
        [&](HWND d) {
          SendDlgItemMessageA(d, 300, LB_SETCURSEL, 0, 0);
          SetDlgItemTextA(d, 301, to);
          SendMessageA(d, WM_COMMAND, MAKEWPARAM(302, BN_CLICKED), 0);
          Press(d, button);
        },
        [&] { return jPdeviceManageMachine(&m.entry, NULL, 1); });
  };
  EXPECT_EQ(0, rename("Ignored", IDCANCEL));
  EXPECT_EQ("Plain", StoreKey(file, "\\PRESETLIST\\ITEM_0000", "NAME"));
  EXPECT_EQ(1, rename("Glossy", IDOK));
  EXPECT_EQ("Glossy", StoreKey(file, "\\PRESETLIST\\ITEM_0000", "NAME"));
  EXPECT_EQ(1, rename("Plain", IDOK));  // as the other tests expect it
  EXPECT_EQ("Plain", StoreKey(file, "\\PRESETLIST\\ITEM_0000", "NAME"));
}

// A port set in the dialogs is where the next job's bytes arrive: a file
// and a raw TCP port. A bad port is refused with a message; the old one
// stays.
// The spooler's current port, given back at the end: the port dialog makes
// its port the one every machine opened later starts with.
struct KeepCurrentPort {
  char vrdev[SPL_PATH_SIZE] = "", port[SPL_PATH_SIZE] = "";
  TempDir dir;
  KeepCurrentPort() { jSplGetPort(vrdev, port); }
  ~KeepCurrentPort() {
    const std::string file = dir / "DEVICE.rgs";
    HREGS store = jRegsOpen(file.c_str());
    if (store && jRegsOpenDirectory(store, "\\DEVICE_PORT") && jRegsSetKey(store, "VRDEV", vrdev) &&
        jRegsSetKey(store, "PORT", port))
      jRegsFlush(store);
    if (store) jRegsClose(store);
    jSplSaveDevicePort(file.c_str());
  }
};

TEST(SetupDialog, PortSetInTheDialogReceivesTheNextJob) {
  KeepCurrentPort keep;
  TempDir dir;
  LoopbackListener listener;
  ASSERT_TRUE(listener.Ready());
  struct Case {
    const char *what;
    std::string port;
  };
  const Case cases[] = {{"file", dir / "out.prn"}, {"tcp", listener.Address()}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    DialogMachine m(0, "Port M0");
    ASSERT_TRUE(m.Open());
    std::string refused;
    int result = m.Setup([&](HWND d) {
      Nested(d, IDC_SETUP_BALANCE, [](HWND b) {
        SetWindowTextA(GetDlgItem(b, 100), "*");
        Press(b, IDOK);
      });
      Nested(d, IDC_SETUP_PORT_BTN, [&](HWND device) {
        Nested(device, IDC_DEVICE_SET, [&](HWND port) {
          const std::string old = TextOf(port, 101);
          for (const char *bad : {"127.0.0.1:99999", "Z:\\no such folder\\out.prn", "nothing"}) {
            SetDlgItemTextA(port, 101, bad);
            dialog_driver::Run(
                [&](HWND box) {
                  refused += Text(GetDlgItem(box, 0xFFFF)) + "|";
                  Press(box, IDOK);
                },
                [&] { return SendMessageA(port, WM_COMMAND, IDOK, 0); });
            EXPECT_TRUE(IsWindowVisible(port));
          }
          SetDlgItemTextA(port, 101, c.port.c_str());
          Press(port, IDOK);
        });
        EXPECT_EQ(c.port, TextOf(device, IDC_DEVICE_PORT));
        Press(device, IDOK);
      });
      EXPECT_EQ(c.port, TextOf(d, IDC_SETUP_PORT));
      Press(d, IDOK);
    });
    ASSERT_EQ(1, result);
    EXPECT_NE(std::string::npos, refused.find("99999"));
    EXPECT_EQ(c.port, StoreKey(MachineFile("Port M0"), "\\DEVICE\\PRINTER", "PORT"));
    ASSERT_EQ(1, jPdeviceSetRendColSpaceEx(&m.entry, RENDCOL_RGB));
    Page page = PrintPage(&m.entry, "", 20, 10, [](HGDC gdc) { FillRgb(gdc, 0, 0, 0, 2, 2, 8, 8); });
    EXPECT_EQ(1, page.drawResult);
    const std::string arrived = c.port == listener.Address()
                                    ? std::string(listener.Received().begin(), listener.Received().end())
                                    : ReadBytes(c.port);
    EXPECT_EQ(0u, arrived.find("\x1B%-12345X@PJL JOB NAME"));
    EXPECT_TRUE(DecodeRaster(arrived).ok);
  }
}

// The English templates exist for the dialogs that have them.
TEST(SetupDialog, EnglishTemplatesExist) {
  ASSERT_EQ(3u, Models().size());
  HMODULE plugin = GetModuleHandleA(PluginPath().c_str());
  ASSERT_NE(nullptr, plugin);
  for (const char *name : {"PRINTERSETUPDLG", "PRINTERDETAILDLG", "INKDLG", "DEVICESETUPDLG", "SPSETUPDLG"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(nullptr, FindResourceA(plugin, name, RT_DIALOG));
    EXPECT_NE(nullptr, FindResourceA(plugin, (std::string(name) + "_ENG").c_str(), RT_DIALOG));
  }
  for (const char *name : {"PRINTERSUB1DLG", "PRINTERSUB2DLG", "PRINTERSUB3DLG", "DITHERDLG", "PRESETDLG",
                           "V527_WSAMP01", "V527_WSAMP04"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(nullptr, FindResourceA(plugin, name, name[0] == 'V' ? RT_BITMAP : RT_DIALOG));
  }
}

}  // namespace
