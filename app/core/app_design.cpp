// The look of the main window read from CwTrnw6.rgs (the design store, its
// colours and image paths) and the language, edition, caption and version
// texts of the context.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>

#include "app_context.h"
#include "app_helpers.h"
#include "lang_module.h"
#include "no_throw.h"

const char *const kAppEditionCodes[4] = {"FELDMOOR-TRNW6", "QUENBY-TRNW6", "OEM-TRNW6-A", "OEM-TRNW6-B"};

namespace {

const char *const kRefDirFolders[] = {
    "\\CUSTOM_DESIGN\\WINDOW_DESIGN",
    "\\CUSTOM_DESIGN\\MENUBAR_DESIGN",
    "\\CUSTOM_DESIGN\\TABCTRL_DESIGN",
    "\\CUSTOM_DESIGN\\STATUS_DESIGN",
};

struct ColourKey {
  const char *folder;
  const char *key;
  COLORREF AppContext::*field;
};

const ColourKey kColourKeys[] = {
    {"\\WINDOW_DESIGN\\BACKGROUND", "CM_COLOR", &AppContext::windowBackground},
    {"\\JOBPANEL_DESIGN", "TEXT_COLOR", &AppContext::jobPanelText},
    {"\\JOBPANEL_DESIGN", "BG_COLOR", &AppContext::jobPanelBackground},
    {"\\JOBPANEL_DESIGN", "PANEL_COLOR", &AppContext::jobPanelPanel},
    {"\\JOBPANEL_DESIGN", "PREVIEW_COLOR", &AppContext::jobPanelPreview},
    {"\\JOBLIST_DESIGN", "BG_COLOR", &AppContext::jobListBackground},
    {"\\MCNTMPL_DESIGN", "TEXT_COLOR", &AppContext::templateText},
    {"\\NETLINK_DESIGN", "BG_COLOR1", &AppContext::linkBarBackground1},
    {"\\NETLINK_DESIGN", "BG_COLOR2", &AppContext::linkBarBackground2},
    {"\\NETLINK_DESIGN", "TEXT_COLOR", &AppContext::linkBarText},
    {"\\NETLINK_DESIGN", "HOT_COLOR", &AppContext::linkBarHot},
    {"\\LOGPANEL_DESIGN", "BG_COLOR", &AppContext::logPanelBackground},
};

struct ImageKey {
  const char *folder;
  const char *key;
  char (AppContext::*field)[260];
};

const ImageKey kImageKeys[] = {
    {"\\JOBPANEL_DESIGN", "TITLE_IMG", &AppContext::jobPanelTitleImage},
    {"\\JOBPANEL_DESIGN", "PRNSETUP_IMG", &AppContext::jobPanelSetupImage},
    {"\\JOBPANEL_DESIGN", "CLOSEBTN_IMG", &AppContext::jobPanelCloseImage},
    {"\\JOBPANEL_DESIGN", "OPENBTN_IMG", &AppContext::jobPanelOpenImage},
    {"\\LOGPANEL_DESIGN", "TITLE_IMG", &AppContext::logPanelTitleImage},
    {"\\LOGPANEL_DESIGN", "DOWNLOAD_IMG", &AppContext::logPanelDownloadImage},
    {"\\LOGPANEL_DESIGN", "CLOSEBTN_IMG", &AppContext::logPanelCloseImage},
    {"\\LOGPANEL_DESIGN", "OPENBTN_IMG", &AppContext::logPanelOpenImage},
    {"\\STATUS_DESIGN", "AUTOPRINT_IMG", &AppContext::autoPrintImage},
};

const char *OemLine(int line) {
  const char *text = jOemText(line);
  return text ? text : "";
}

}  // namespace

extern "C" int DesignColorParse(const char *text, COLORREF *colour) {
  if (!text || !colour) return 0;
  long parts[3];
  const char *p = text;
  for (int i = 0; i < 3; ++i) {
    while (*p == ' ' || *p == '\t') ++p;
    char *end;
    long v = strtol(p, &end, 10);
    if (end == p) return 0;
    p = end;
    while (*p == ' ' || *p == '\t') ++p;
    parts[i] = v < 0 ? 0 : v > 255 ? 255 : v;
    if (i < 2) {
      if (*p != ',') return 0;
      ++p;
    } else if (*p && *p != ',') {
      return 0;
    }
  }
  *colour = RGB(parts[0], parts[1], parts[2]);
  return 1;
}

void AppContextReadDesign(AppContext *c) {
  HREGS file = jRegsOpen(c->designPath);
  c->design = jRegsOpen(NULL);
  if (file) {
    for (const char *folder : kRefDirFolders) {
      jRegsOpenDirectory(file, folder);
      jRegsSetKey(file, "REF_DIR", c->programFolder);
    }
    if (c->design) {
      jRegsOpenDirectory(file, "\\CUSTOM_DESIGN");
      jRegsCopyRegs(c->design, file);
    }
    jRegsClose(file);  // never written back
  }
  if (!c->design) return;
  char value[REGS_VALUE_BUFFER];
  for (const ColourKey &k : kColourKeys) {
    if (jRegsOpenDirectory(c->design, k.folder) && jRegsGetKey(c->design, k.key, value))
      DesignColorParse(value, &(c->*k.field));
  }
  for (const ImageKey &k : kImageKeys) {
    char *out = c->*k.field;
    if (!jRegsOpenDirectory(c->design, k.folder) || !jRegsGetKey(c->design, k.key, value)) continue;
    if (value[0] == '@') {
      char path[MAX_PATH * 2];
      snprintf(path, sizeof path, "%s\\%s", c->programFolder, value + 1);
      StrCopyN(out, 260, path);
    } else {
      StrCopyN(out, 260, value);
    }
  }
  jRegsOpenDirectory(c->design, "\\");
}

namespace {
// The table of the context set up last; the print server has one context.
std::atomic<const LangTable *> gLanguage{nullptr};
}  // namespace

extern "C" const char *AppLangConv(const char *text) { return jRegsLangConv(gLanguage.load(), text); }

// The context's table goes: AppLangConv no longer hands it out.
void AppContextForgetLanguage(AppContext *c) {
  const LangTable *table = c->language;
  gLanguage.compare_exchange_strong(table, nullptr);
}

extern "C" int AppContextSetupLanguage(AppContext *c) {
  if (!c) return 0;
  AppContextForgetLanguage(c);
  if (c->language) jRegsLangRelease(c->language);
  c->language = c->instance ? LangLoadModuleTable(c->instance) : NULL;
  gLanguage.store(c->language);

  const char *edition = OemLine(0);
  c->edition = 0;
  for (int i = 1; i < 4; ++i)
    if (strcmp(edition, kAppEditionCodes[i]) == 0) c->edition = i;

  static const char kNoticeFirst[] = "Copyright (C) Feldmoor Graphics Co., Ltd. All rights reserved.";
  static const char kNoticeSecond[] = "Copyright (C) Tarnwick Project. All rights reserved.";
  const char *caption, *about;
  if (c->edition == 0 || c->edition == 1) {
    caption = c->edition == 0 ? "Feldmoor Tarnwick 6" : "Quenby Tarnwick 6";
    about = kNoticeFirst;
  } else {
    caption = "Tarnwick 6";
    about = kNoticeSecond;
  }
  caption = jRegsLangConv(c->language, caption);
  about = jRegsLangConv(c->language, about);
  if (c->edition >= 2 && *OemLine(2)) caption = OemLine(2);
  if (c->edition >= 2 && *OemLine(4)) about = OemLine(4);
  StrCopyN(c->caption, sizeof c->caption, caption);
  StrCopyN(c->aboutText, sizeof c->aboutText, about);
  const char *version = *OemLine(3) ? OemLine(3) : "version 6.00.00";
  StrCopyN(c->versionText, sizeof c->versionText, version);
  return 1;
}

extern "C" int AppContextUseLanguage(AppContext *c, const char *language) {
  if (!c || !language) return 0;
  AppContextForgetLanguage(c);
  if (c->language) jRegsLangRelease(c->language);
  c->language = c->instance ? LangLoadModuleTableFor(c->instance, language, NULL) : NULL;
  gLanguage.store(c->language);
  return c->language || strcmp(language, "japanese") == 0 ? 1 : 0;
}
