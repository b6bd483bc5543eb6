// Templates exported from one program folder and imported into another
// keep their machine settings; names that would lead out of the chosen
// folder are refused.
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>

#include "connect_file.h"
#include "output_machines.h"
#include "suite_testing.h"
#include "template_exchange.h"

namespace {

// A machine driven by the test plug-in is given a media setting and captured into a template,
// which travels from folder one through the exchange folder to folder two and is applied to a
// newly opened machine to read the setting back. Import goes by machine name, so this entry serves
// both for the capture and for the registered list; renaming the one in the list makes import pass
// the template over. Other tests feed in hand-written tables and paths that must be refused, and
// the last checks that connection files are taken whole or not at all.
MachineEntry TestEntry() {
  MachineEntry e = {};
  strcpy(e.machineName, "Test Machine");
  snprintf(e.driverPath, sizeof e.driverPath, "%s\\device_test_plugins\\TestPlugin.dll", ProgramFolder().c_str());
  e.kindFlags = 1;
  return e;
}

std::string MachineKey(MachineEntry *entry, const char *key) {
  std::string path = ProgramFolder() + "\\exchange_keys.rgs";
  HREGS s = jRegsOpen(path.c_str());
  char value[REGS_VALUE_BUFFER] = "<none>";
  if (jRegsOpenDirectory(s, "\\P") && jPdeviceReceiveParam(entry, s, "", "colattr")) {
    // Opened again so that the lookup does not depend on which directory the machine left current.
    jRegsOpenDirectory(s, "\\P");
    if (!jRegsGetKey(s, key, value)) strcpy(value, "<missing>");
  }
  jRegsClose(s);
  // Removed so that the next call cannot read keys left by this one.
  DeleteFileA(path.c_str());
  return value;
}

class TemplateExchange : public MemLeakCheck {
 protected:
  void SetUp() override {
    MemLeakCheck::SetUp();
    for (const std::string &f : {first, second, chosen}) CreateDirectoryA(f.c_str(), NULL);
    machines = MachineListAlloc(1);
    machines->entries[0] = TestEntry();
    machines->count = 1;
    listA = TemplateListOpen();
    listB = TemplateListOpen();
  }
  void TearDown() override {
    TemplateListClose(listA);
    TemplateListClose(listB);
    MachineListFree(machines);
    // The base class comes first in SetUp and last here, so that the lists and machines are both
    // allocated and freed between its two calls.
    MemLeakCheck::TearDown();
  }
  // A template of the first folder holding the machine set to media.
  ImportTemplate *Captured(const char *id, const char *title, const char *media) {
    MachineEntry e = TestEntry();
    // EXPECT rather than ASSERT, because a fatal gtest assertion cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(jPdeviceOpenMachine(&e));
    std::string path = ProgramFolder() + "\\exchange_set.rgs";
    HREGS s = jRegsOpen(path.c_str());
    jRegsSetKey(s, "MEDIA", media);
    // The capture below reads the open machine, so the media must be set before it and the machine
    // closed only after it.
    jPdeviceSetupParam(&e, s);
    jRegsClose(s);
    DeleteFileA(path.c_str());
    ImportTemplate *t = TemplateCreate();
    EXPECT_EQ(1, TemplateFolderCreate(t, first.c_str(), id));
    EXPECT_EQ(1, TemplateCaptureMachine(t, &e));
    jPdeviceCloseMachine(&e);
    TemplateSetTitle(t, title);
    TemplateSetOwner(t, "alice");
    // The template now belongs to listA, which TearDown closes; tests use the pointer but do not
    // free it.
    TemplateListInsertSorted(listA, t);
    return t;
  }

  // Must stay above the paths: members are initialised in the order of declaration, and the paths
  // are built from dir.
  TempDir dir;
  std::string first = dir / "one", second = dir / "two", chosen = dir / "exchange";
  MachineList *machines = nullptr;
  TemplateList *listA = nullptr, *listB = nullptr;
};

TEST_F(TemplateExchange, ExportedTemplatesComeBackWithTheirMachineSettings) {
  ImportTemplate *both[] = {Captured("TMPL_0000", "Glossy", "glossy"), Captured("TMPL_0003", "Matte", "matte")};
  ASSERT_EQ(2, TemplateExportTo(both, 2, chosen.c_str()));
  // Exported templates are shared.
  std::string table = ReadBytes(chosen + "\\table.rgs");
  // The raw bytes are searched, so the owner may not appear under any key.
  EXPECT_EQ(std::string::npos, table.find("alice"));

  int loaded = 0;
  ASSERT_EQ(2, TemplateImportFrom(chosen.c_str(), machines, second.c_str(), listB, &loaded));
  EXPECT_EQ(2, loaded);
  for (const char *title : {"Glossy", "Matte"}) {
    SCOPED_TRACE(title);
    ImportTemplate *t = NULL;
    for (int i = 0; i < TemplateListCount(listB); ++i)
      if (strcmp(TemplateListGet(listB, i)->title, title) == 0) t = TemplateListGet(listB, i);
    ASSERT_TRUE(t);
    EXPECT_STREQ("", t->whose);
    // The imported template has to live below the second folder, not point back into the exchange
    // folder.
    EXPECT_EQ(0, strncmp(t->folder, second.c_str(), second.size()));
    MachineEntry e = TestEntry();
    ASSERT_TRUE(jPdeviceOpenMachine(&e));
    ASSERT_EQ(1, TemplateApplyToMachine(t, &e));
    // One side is made a std::string so that the text is compared; two char pointers would compare
    // addresses.
    EXPECT_EQ(title == std::string("Glossy") ? "glossy" : "matte", MachineKey(&e, "MEDIA"));
    jPdeviceCloseMachine(&e);
  }
}

TEST_F(TemplateExchange, ImportSkipsMachinesNotRegisteredHere) {
  ImportTemplate *t = Captured("TMPL_0000", "Glossy", "glossy");
  ASSERT_EQ(1, TemplateExportTo(&t, 1, chosen.c_str()));
  strcpy(machines->entries[0].machineName, "Other Machine");
  int loaded = 0;
  EXPECT_EQ(0, TemplateImportFrom(chosen.c_str(), machines, second.c_str(), listB, &loaded));
  // The table was read, so one template counts as loaded although none was imported, and no folder
  // is left behind for it.
  EXPECT_EQ(1, loaded);
  EXPECT_EQ(0, TemplateListCount(listB));
  EXPECT_TRUE(FolderNames(second).empty());
}

TEST_F(TemplateExchange, FoldersOutsideTheChosenFolderAreRefused) {
  // A table naming folders beside and above the chosen one.
  CreateDirectoryA((dir / "outside").c_str(), NULL);
  ImportTemplate *t = Captured("TMPL_0000", "Glossy", "glossy");
  ASSERT_EQ(1, TemplateExportTo(&t, 1, chosen.c_str()));
  // Only a plain folder name counts as inside. Going up, either kind of slash, a drive colon and
  // an empty id are all refused, even though the folder below is built from the same id and so
  // agrees with it.
  const struct {
    const char *id;
    bool inside;
  } cases[] = {{"TMPL_0000", true}, {"..", false}, {"..\\outside", false}, {"a/b", false}, {"C:x", false},
               {"", false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.id);
    ImportTemplate probe = {};
    snprintf(probe.id, sizeof probe.id, "%s", c.id);
    snprintf(probe.folder, sizeof probe.folder, "%s\\%s", chosen.c_str(), c.id);
    EXPECT_EQ(c.inside ? 1 : 0, TemplateFolderIsInside(&probe, chosen.c_str()));
  }
  // The same ID with a folder elsewhere is not inside either.
  ImportTemplate moved = *t;
  // Here the id is fine and only the folder is wrong, so the check has to look at both.
  snprintf(moved.folder, sizeof moved.folder, "%s\\TMPL_0000", (dir / "outside").c_str());
  EXPECT_EQ(0, TemplateFolderIsInside(&moved, chosen.c_str()));

  std::string bad = "<MACHINE_TAMPLATE>\r\n    <X>\r\n        ID = ..\\outside\r\n        TITLE = Bad\r\n"
                    "        MCN = Test Machine\r\n    </X>\r\n</MACHINE_TAMPLATE>\r\n";
  // Replaces the exported table. The machine it names is registered, so the refusal comes from the
  // id and not from an unknown machine.
  WriteBytes(chosen + "\\table.rgs", bad);
  EXPECT_EQ(0, TemplateImportFrom(chosen.c_str(), machines, second.c_str(), listB, NULL));
  EXPECT_TRUE(FolderNames(second).empty());
}

// The second case lacks the phrase and the third the domain. A refused file must leave the
// caller's data alone: the host stays "old" even where the file does name a domain.
TEST(ConnectFile, OnlyACompleteConnectionIsTaken) {
  TempDir dir;
  const struct {
    const char *keys;
    bool taken;
  } cases[] = {
      {"FTP_DOMAIN = ftp.example\r\nFTP_ACCOUNT = me\r\nFTP_PHRASE = pw\r\nFTP_LOCKED = 0\r\n", true},
      {"FTP_DOMAIN = ftp.example\r\nFTP_ACCOUNT = me\r\n", false},
      {"FTP_ACCOUNT = me\r\nFTP_PHRASE = pw\r\n", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.keys);
    std::string path = dir / "c.dap";
    std::string body, keys = c.keys;
    // Cuts the keys at each line end and indents them as entries of the section; the + 2 keeps the
    // line end with its line. Text after the last line end would be dropped, so the keys must
    // finish with one.
    for (size_t at = 0, end; (end = keys.find("\r\n", at)) != std::string::npos; at = end + 2)
      body += "    " + keys.substr(at, end + 2 - at);
    WriteBytes(path, "<FTP_CONNECT_INFO>\r\n" + body + "</FTP_CONNECT_INFO>\r\n");
    FtpConnectInfo info = {};
    strcpy(info.host, "old");
    EXPECT_EQ(c.taken ? 1 : 0, FtpConnectInfoImport(path.c_str(), &info));
    EXPECT_STREQ(c.taken ? "ftp.example" : "old", info.host);
    if (c.taken) {
      EXPECT_STREQ("pw", info.phrase);
    }
  }
  FtpConnectInfo info = {};
  EXPECT_EQ(0, FtpConnectInfoImport((dir / "missing.dap").c_str(), &info));
  // Asking for a missing file must not create it.
  EXPECT_FALSE(Exists(dir / "missing.dap"));
}

}  // namespace
