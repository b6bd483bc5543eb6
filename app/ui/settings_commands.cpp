// The main window's commands of the settings dialogs: the environment
// setup with what follows its OK, the start-up prompts and the version.
#include "app_helpers.h"
#include "bmp_button.h"
#include "job_import.h"
#include "no_throw.h"
#include "settings_dialogs_internal.h"
#include "template_dialogs.h"

extern "C" int EnvSetupCommand(AppContext *c, HWND main) {
  if (!c) return 0;
  return NoThrowAt(__func__, 0, [&] {
    int changed;
    {
      DesignBracket bracket(main, c->design);
      changed = EnvSetupDialog(main, c, &c->env);
    }
    if (changed) {
      ColorProfileSetup(&c->env);
      if (c->parts.autoOutputButton)
        BmpButtonSetState(c->parts.autoOutputButton, c->env.autoOutput ? BMPBTN_LATCHED : BMPBTN_NORMAL, 1);
      if (main && HotFolderWatch(c->env.hotFolder, main)) JobImportFolder(main, c->env.hotFolder);
      LogHandlerContext log = UserLogContext(c);
      LogHandler((intptr_t)&log, LOG_INFO, AppLangConv("環境設定を変更しました"));
    }
    if (main) {
      SendMessageA(main, WM_COMMAND, IDM_REBUILD_TEMPLATES, 0);
      SendMessageA(main, WM_COMMAND, 1001, 0);  // IDM_REFRESH_STATE
    }
    return 1;
  });
}

extern "C" int StartupPrompts(AppContext *c, HWND main) {
  if (!c) return 0;
  return NoThrowAt(__func__, 0, [&] {
    if (c->env.urgeNewSetup != 0) {
      const int32_t before = c->env.urgeNewSetup;
      {
        DesignBracket bracket(main, c->design);
        NewSetDialog(main, c);
      }
      const int32_t answer = c->env.urgeNewSetup;
      // The set-up runs as it was asked for: without Cancel the first time.
      c->env.urgeNewSetup = before;
      SendMessageA(main, WM_COMMAND, IDM_SETUP_ENV, 0);
      c->env.urgeNewSetup = answer;
    }
    if (c->env.alertHot != 0) {
      DesignBracket bracket(main, c->design);
      AlertDialog(main, c);
    }
    return 1;
  });
}

extern "C" int VersionCommand(AppContext *c, HWND main) {
  if (!c) return 0;
  DesignBracket bracket(main, c->design);
  return VersionDialog(c, main);
}
