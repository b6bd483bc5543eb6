// The template registration dialog and the editor driven by messages: the
// name is trimmed and required; copies are titled with "+"; a deleted
// template's folder goes at once, and the editor writes no table.rgs.
#include <windows.h>
#include <commctrl.h>
#include <stdio.h>

#include "import_template.h"
#include "output_machines.h"
#include "template_dialogs.h"
#include "user_fixture.h"

namespace {

using dialog_driver::Press;

// Add puts a template on disk and into the context's list, and Edit opens the editor on that list
// with a script in place of the user. The only owner given to the editor is "alice": templates
// with her name appear in the private list, those with an empty owner in the shared one. Tests
// that need several windows or a log call the editor themselves.
class TemplateDialogs : public UserFixture {
 protected:
  void SetUp() override {
    UserFixture::SetUp();
    machines = MachineListAlloc(1);
    CreateDirectoryA(context->templateFolder, NULL);
  }
  // The machine list belongs to this class and is freed here; the context and its templates are
  // left to the base.
  void TearDown() override {
    MachineListFree(machines);
    UserFixture::TearDown();
  }
  // The folder has to exist before the setting file can be written into it, and title and owner
  // are set before the sorted insertion. The pointer returned is the one in the list, so it is
  // good only until the editor deletes that template.
  ImportTemplate *Add(const char *id, const char *title, const char *owner) {
    ImportTemplate *t = TemplateCreate();
    EXPECT_EQ(1, TemplateFolderCreate(t, context->templateFolder, id));
    WriteBytes(std::string(t->folder) + "\\setting.rgs", "<TEMPLATE>\r\n</TEMPLATE>\r\n");
    TemplateSetTitle(t, title);
    TemplateSetOwner(t, owner);
    TemplateListInsertSorted(context->templates, t);
    return t;
  }
  int Edit(std::function<void(HWND)> script) {
    char owners[1][32] = {"alice"};
    return dialog_driver::Run(script, [&] {
      return TemplateEditDialog(main, context->templates, owners, 1, machines, context->templateFolder, NULL, 0);
    });
  }
  void SelectRow(HWND d, int list, int row) {
    LVITEMA state = {};
    // The mask limits the change to the selection bit, so the other states of the row, such as the
    // focus, stay as they are.
    state.stateMask = state.state = LVIS_SELECTED;
    SendDlgItemMessageA(d, list, LVM_SETITEMSTATE, row, (LPARAM)&state);
  }
  MachineList *machines = nullptr;
};

TEST_F(TemplateDialogs, TheNameIsTrimmedAndRequired) {
  // The -1 for share means that sharing is not offered: the box is disabled, and the value comes
  // back as -1 and not as 0 or 1.
  TemplateRegisterRequest r = {"Proposal", 0, -1};
  DialogSteps steps;
  bool shareEnabled = true;
  // The warning has the same caption as the dialog, so only the order of the steps tells them
  // apart. "  Daily\t" then passes and is stored as "Daily".
  steps
      .Then("取込テンプレートの登録",
            [&](HWND d) {
              shareEnabled = IsWindowEnabled(GetDlgItem(d, IDC_TMPL_SHARE)) != 0;
              SetText(d, IDC_TMPL_NAME, "   ");
              Press(d, IDOK);
            })
      .Then("取込テンプレートの登録",
            [](HWND box) {
              EXPECT_EQ("テンプレート名を入力してください。", BoxText(box));
              Press(box, IDOK);
            })
      .Then("取込テンプレートの登録", [](HWND d) {
        SetText(d, IDC_TMPL_NAME, "  Daily\t");
        SendMessageA(GetDlgItem(d, IDC_TMPL_DEFAULT), BM_CLICK, 0, 0);
        Press(d, IDOK);
      });
  EXPECT_EQ(1, steps.Run([&] { return TemplateRegisterDialog(main, &r); }));
  EXPECT_TRUE(steps.AllRan());
  EXPECT_FALSE(shareEnabled);
  EXPECT_STREQ("Daily", r.name);
  EXPECT_EQ(1, r.makeDefault);
  EXPECT_EQ(-1, r.share);
}

TEST_F(TemplateDialogs, CopiesAreTitledWithAPlus) {
  Add("TMPL_0000", "Daily", "");
  ASSERT_EQ(1, Edit([&](HWND d) {
    SelectRow(d, IDC_TMPL_SHARED, 0);
    Press(d, IDC_TMPL_S_COPY);
    // Lets the editor handle what the copy button set off before OK closes it.
    dialog_driver::Pump();
    Press(d, IDOK);
  }));
  ASSERT_EQ(2, TemplateListCount(context->templates));
  // The copy stands behind its source in the list. It keeps the empty owner, so it is shared as
  // well, and the setting file shows that the folder's content was copied too.
  ImportTemplate *copy = TemplateListGet(context->templates, 1);
  EXPECT_STREQ("Daily+", copy->title);
  EXPECT_STREQ("", copy->whose);
  EXPECT_TRUE(Exists(std::string(copy->folder) + "\\setting.rgs"));
}

// Enter takes the typed name, Escape keeps the old one and logs nothing.
TEST_F(TemplateDialogs, RenamingInPlace) {
  Add("TMPL_0000", "Daily", "");
  // The editor takes a plain function and a number for its log, so Add is static and gets the
  // object's address through that number.
  struct Log {
    std::vector<std::string> lines;
    static int Add(intptr_t c, int32_t, const char *text) {
      ((Log *)c)->lines.push_back(text);
      return 1;
    }
  } log;
  // The order matters: Escape leaves the title at "Daily", so the second round finds the same text
  // in the edit field. With Enter first, that round would find "Weekly".
  const struct {
    WPARAM key;
    const char *title;
    size_t lines;
  } cases[] = {{VK_ESCAPE, "Daily", 0}, {VK_RETURN, "Weekly", 1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.title);
    log.lines.clear();
    char owners[1][32] = {"alice"};
    ASSERT_EQ(1, dialog_driver::Run(
                     [&](HWND d) {
                       SelectRow(d, IDC_TMPL_SHARED, 0);
                       SendMessageA(GetDlgItem(d, IDC_TMPL_S_RENAME), BM_CLICK, 0, 0);
                       // While a label is being edited, the list view owns a child window of the
                       // class "Edit", and the test types into that.
                       HWND edit = FindWindowExA(GetDlgItem(d, IDC_TMPL_SHARED), NULL, "Edit", NULL);
                       ASSERT_TRUE(edit);
                       EXPECT_EQ("Daily", dialog_driver::Text(edit));
                       SetWindowTextA(edit, "Weekly");
                       SendMessageA(edit, WM_KEYDOWN, c.key, 0);
                       dialog_driver::Pump();
                       Press(d, IDOK);
                     },
                     [&] {
                       return TemplateEditDialog(main, context->templates, owners, 1, machines,
                                                 context->templateFolder, Log::Add, (intptr_t)&log);
                     }));
    EXPECT_STREQ(c.title, TemplateListGet(context->templates, 0)->title);
    EXPECT_EQ(c.lines, log.lines.size());
  }
}

TEST_F(TemplateDialogs, ADeletedTemplatesFolderGoesAtOnceAndNoTableIsWritten) {
  Add("TMPL_0000", "Keep", "alice");
  ImportTemplate *gone = Add("TMPL_0001", "Gone", "alice");
  // The path is copied because the template that holds it is about to be deleted.
  const std::string folder = gone->folder;
  const std::string table = std::string(context->templateFolder) + "\\" TEMPLATE_TABLE_FILE;
  // Written while both templates are in the list, so any later write by the editor would change
  // the text compared at the end.
  ASSERT_EQ(1, TemplateListSave(context->templates, table.c_str()));
  const std::string tableBefore = ReadBytes(table);
  bool goneWhileOpen = false;
  DialogSteps steps;
  steps
      .Then("取込テンプレートの編集",
            [&](HWND d) {
              // Row 1 of the private list is the template added second; the id checked after the
              // run confirms that the first one is left.
              SelectRow(d, IDC_TMPL_PRIVATE, 1);
              Press(d, IDC_TMPL_P_DELETE);
            })
      .Then("テンプレートの削除", [](HWND box) { Press(box, IDYES); })
      .Then("取込テンプレートの編集", [&](HWND d) {
        // Looked at before OK, which shows that the folder is removed by the deletion itself and
        // not when the editor closes.
        goneWhileOpen = !Exists(folder);
        Press(d, IDOK);
      });
  char owners[1][32] = {"alice"};
  EXPECT_EQ(1, steps.Run([&] {
    return TemplateEditDialog(main, context->templates, owners, 1, machines, context->templateFolder, NULL, 0);
  }));
  EXPECT_TRUE(steps.AllRan());
  EXPECT_TRUE(goneWhileOpen);
  EXPECT_FALSE(Exists(folder));
  ASSERT_EQ(1, TemplateListCount(context->templates));
  EXPECT_STREQ("TMPL_0000", TemplateListGet(context->templates, 0)->id);
  // The table is the caller's to write: it still names both.
  EXPECT_EQ(tableBefore, ReadBytes(table));

  // Without a table, closing the editor makes none.
  DeleteFileA(table.c_str());
  // Run with no table on disk: the comparison above would also pass if the editor wrote the same
  // text again, but here any write would leave a file.
  EXPECT_EQ(1, Edit([](HWND d) { Press(d, IDOK); }));
  EXPECT_FALSE(Exists(table));
}

}  // namespace
