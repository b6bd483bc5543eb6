// The editor's own configuration: \ENV of Plasket.rgs (read once when the
// main window is made, rewritten when it goes), the window design taken
// from ZURezodod.rgs, the menu trimming of ini\MafMenu.ini and the command
// line the print server starts the editor with.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "command_args.h"
#include "menu_items.h"
#include "nest_files.h"
#include "nest_files_internal.h"
#include "no_throw.h"
#include "text_field.h"

namespace {

// The buffer is emptied before the read, so a failed read leaves an empty string and never stale
// text. The caller's buffer must hold REGS_VALUE_BUFFER characters.
bool GetKey(HREGS store, const char *name, char *value) {
  value[0] = 0;
  return jRegsGetKey(store, name, value) == 1;
}

// A missing key leaves the field as it was, so the values the caller put there beforehand act as
// defaults. Text that is no number becomes 0 through atof.
void ReadFloat(HREGS store, const char *name, float *field) {
  char value[REGS_VALUE_BUFFER];
  if (GetKey(store, name, value)) *field = (float)atof(value);
}

void ReadInt(HREGS store, const char *name, int32_t *field) {
  char value[REGS_VALUE_BUFFER];
  if (GetKey(store, name, value)) *field = atoi(value);
}

// The field's size is not passed in: it must be a MAX_PATH buffer, as the three folder fields are.
void ReadText(HREGS store, const char *name, char *field) {
  char value[REGS_VALUE_BUFFER];
  if (GetKey(store, name, value)) CopyTextField(field, MAX_PATH, value);
}

// Two decimals are kept, so a value is rounded on its way to the file: 10.126 is stored as
// "10.13".
bool SetFloat(HREGS store, const char *name, float v) {
  char text[64];
  snprintf(text, sizeof text, "%.2f", v);
  return jRegsSetKey(store, name, text) == 1;
}

bool SetInt(HREGS store, const char *name, int v) {
  char text[32];
  snprintf(text, sizeof text, "%d", v);
  return jRegsSetKey(store, name, text) == 1;
}

}  // namespace

// Only a null argument gives 0. When the store cannot be opened the answer is still 1 and env
// keeps what it held, so the caller should fill in defaults first.
extern "C" int NestEnvLoad(NestEnv *env, const char *path) {
  if (!env || !path) return 0;
  return NoThrow(1, [&] {
    ScopedStore store(jRegsOpen(path));
    if (!store) return 1;
    // Keys are read from the directory opened last, so each group has to follow its own open call.
    // A group whose directory does not open is skipped whole.
    if (jRegsOpenDirectory(store.get(), "\\ENV") == 1) {
      ReadText(store.get(), "INPUTDIR", env->inputFolder);
      ReadText(store.get(), "OUTPUTDIR", env->outputFolder);
      ReadText(store.get(), "SENDAPPDIR", env->sendFolder);
      ReadInt(store.get(), "OVERPAPER", &env->overPaper);
      ReadInt(store.get(), "GUIDEVIEW", &env->guideView);
      ReadInt(store.get(), "GUIDESNAP", &env->guideSnap);
      char value[REGS_VALUE_BUFFER];
      int rgb[3];
      // The colour changes only when all three parts are there: "255,128,0" gives RGB(255, 128,
      // 0). The masks keep each part in one byte, so 256 wraps to 0.
      if (GetKey(store.get(), "GUIDECOL", value) && IntTripleParse(value, ",", rgb))
        env->guideColour = (int32_t)RGB(rgb[0] & 0xFF, rgb[1] & 0xFF, rgb[2] & 0xFF);
    }
    if (jRegsOpenDirectory(store.get(), "\\ENV\\PAPER") == 1) {
      // The size goes straight into the far corner, which fits a near corner of 0; paperX0 and
      // paperY0 are not touched.
      ReadFloat(store.get(), "WIDTH", &env->paperX1);
      ReadFloat(store.get(), "HEIGHT", &env->paperY1);
    }
    if (jRegsOpenDirectory(store.get(), "\\ENV\\MARGIN") == 1) {
      ReadFloat(store.get(), "TOP", &env->marginTop);
      ReadFloat(store.get(), "BOTTOM", &env->marginBottom);
      ReadFloat(store.get(), "LEFT", &env->marginLeft);
      ReadFloat(store.get(), "RIGHT", &env->marginRight);
      ReadFloat(store.get(), "VINTERVAL", &env->intervalVertical);
      ReadFloat(store.get(), "HINTERVAL", &env->intervalHorizontal);
    }
    return 1;
  });
}

extern "C" int NestEnvSave(const NestEnv *env, const char *path) {
  if (!env || !path) return 0;
  return NoThrow(0, [&] {
    ScopedStore store(jRegsOpen(path));
    HREGS s = store.get();
    if (!s) return 0;
    // The old directory goes first, so keys that are no longer written do not linger beside the
    // new ones.
    jRegsDeleteDirectory(s, "\\ENV");
    // The chain stops at the first write that fails, and ok carries that failure past the later
    // groups, which are then skipped.
    bool ok = jRegsOpenDirectory(s, "\\ENV") == 1 && jRegsSetKey(s, "INPUTDIR", env->inputFolder) == 1 &&
              jRegsSetKey(s, "OUTPUTDIR", env->outputFolder) == 1 &&
              jRegsSetKey(s, "SENDAPPDIR", env->sendFolder) == 1 && SetInt(s, "OVERPAPER", env->overPaper) &&
              SetInt(s, "GUIDEVIEW", env->guideView) && SetInt(s, "GUIDESNAP", env->guideSnap);
    char colour[48];
    snprintf(colour, sizeof colour, "%d,%d,%d", (int)GetRValue(env->guideColour), (int)GetGValue(env->guideColour),
             (int)GetBValue(env->guideColour));
    ok = ok && jRegsSetKey(s, "GUIDECOL", colour) == 1;
    // Width and height are stored as differences of the corners, so the position of the paper
    // itself is not kept.
    ok = ok && jRegsOpenDirectory(s, "\\ENV\\PAPER") == 1 && SetFloat(s, "WIDTH", env->paperX1 - env->paperX0) &&
         SetFloat(s, "HEIGHT", env->paperY1 - env->paperY0);
    ok = ok && jRegsOpenDirectory(s, "\\ENV\\MARGIN") == 1 && SetFloat(s, "TOP", env->marginTop) &&
         SetFloat(s, "BOTTOM", env->marginBottom) && SetFloat(s, "LEFT", env->marginLeft) &&
         SetFloat(s, "RIGHT", env->marginRight) && SetFloat(s, "VINTERVAL", env->intervalVertical) &&
         SetFloat(s, "HINTERVAL", env->intervalHorizontal);
    jRegsOpenDirectory(s, "\\");
    // The flush runs only when every write before it succeeded; 1 therefore means written and
    // flushed.
    return ok && jRegsFlush(s) == 1 ? 1 : 0;
  });
}

// The design is copied out of the file into a second store, and the file is closed again. The
// caller owns the store returned; NULL means one of the two could not be opened.
extern "C" DesignStore NestDesignStoreOpen(const char *path) {
  if (!path) return NULL;
  return NoThrow((DesignStore)NULL, [&]() -> DesignStore {
    HREGS file = jRegsOpen(path);
    HREGS fresh = jRegsOpen("");
    // Either open can fail alone, so the one that succeeded has to be closed here.
    if (!file || !fresh) {
      if (file) jRegsClose(file);
      if (fresh) jRegsClose(fresh);
      return NULL;
    }
    char folder[MAX_PATH];
    NestProgramFolder(folder, sizeof folder);
    // REF_DIR must be set before the copy below, since the copy is what the caller gets. A
    // directory that does not open is passed over and the store is still returned.
    if (jRegsOpenDirectory(file, "\\CUSTOM_DESIGN\\WINDOW_DESIGN") == 1) jRegsSetKey(file, "REF_DIR", folder);
    if (jRegsOpenDirectory(file, "\\CUSTOM_DESIGN") == 1) jRegsCopyRegs(fresh, file);
    jRegsClose(file);
    jRegsOpenDirectory(fresh, "\\");
    return fresh;
  });
}

// The trimming is optional: without a menu, a file or a store the menu stays as it is, and the
// answer is 1 all the same. DELETE_APP applies only when startedWithArgument is set.
extern "C" int MafMenuApply(HMENU menu, HWND window, int startedWithArgument) {
  (void)window;  // the trimming redraws the menu bar of the menu's window itself
  if (!menu) return 1;
  NoThrowVoid([&] {
    char folder[MAX_PATH], path[MAX_PATH + 32];
    NestProgramFolder(folder, sizeof folder);
    snprintf(path, sizeof path, "%s\\ini\\%s", folder, "MafMenu.ini");
    if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) return;
    ScopedStore store(jRegsOpen(path));
    if (!store) return;
    const char *sections[2] = {"\\MENU_EDIT\\DELETE", "\\MENU_EDIT\\DELETE_APP"};
    for (int s = 0; s < (startedWithArgument ? 2 : 1); ++s) {
      if (jRegsOpenDirectory(store.get(), sections[s]) != 1) continue;
      for (int n = 0;; ++n) {
        char key[32], value[REGS_VALUE_BUFFER];
        snprintf(key, sizeof key, "MENU_%03d", n);
        // Keys run MENU_000, MENU_001 and so on, and the first missing or empty one ends the
        // section. With MENU_000 and MENU_002 alone, only the first is applied.
        if (!GetKey(store.get(), key, value) || !value[0]) break;
        MenuRemoveItemsByText(menu, value);
      }
    }
  });
  return 1;
}

extern "C" int CommandLineArgOf(const char *line, int index, char *out) {
  if (!line) return 0;
  return NoThrow(0, [&] {
    std::vector<std::string> tokens = SplitCommandLine(line);
    int count = tokens.empty() ? 0 : (int)tokens.size() - 1;
    if (index < 0) return count;
    if (index >= count) return 0;
    const std::string &arg = tokens[(size_t)index + 1];
    // A null out only asks for the length, which is that of the whole argument.
    if (out) CopyTextField(out, MAX_PATH, arg.c_str());
    return (int)arg.size();
  });
}

extern "C" int CommandLineArgCount(const char *line) {
  return CommandLineArgOf(line ? line : GetCommandLineA(), -1, NULL);
}

extern "C" int CommandLineArgGet(int index, char *out) { return CommandLineArgOf(GetCommandLineA(), index, out); }

// Runs of delimiters count as one and anything after the third number is ignored: with "," both
// "1,2,3,4" and ",,1,2,,3" give 1, 2, 3. "10,20" fails.
extern "C" int IntTripleParse(const char *text, const char *delimiters, int *out) {
  if (!text || !delimiters || !out || !text[0]) return 0;
  return NoThrow(0, [&] {
    std::string copy(text);
    int values[3];
    int n = 0;
    const char *p = copy.c_str();
    while (n < 3) {
      p += strspn(p, delimiters);
      if (!*p) break;
      size_t length = strcspn(p, delimiters);
      values[n++] = atoi(std::string(p, length).c_str());
      p += length;
    }
    if (n != 3) return 0;
    // The numbers are gathered aside and copied only now, so a failed parse leaves out untouched.
    memcpy(out, values, sizeof values);
    return 1;
  });
}

// The buffer must hold 1024 characters. The minimum is applied last and wins if the limits cross;
// with limits 10 to 300, "500" becomes "300.00".
extern "C" void FloatTextClamp(char *text, float maximum, float minimum) {
  if (!text) return;
  float v = (float)atof(text);
  if (v > maximum) v = maximum;
  if (v < minimum) v = minimum;
  snprintf(text, 1024, "%.2f", v);
}
