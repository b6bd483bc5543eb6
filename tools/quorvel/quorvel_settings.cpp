// The tool's settings in the store Quorvel.rgs beside the program (one
// directory \QUORVEL), and its command line. The file is written whole from
// the settings in memory: a SEND_FOLDER the main program wrote while the
// tool ran gives way to the tool's own, and an "@" folder read at start is
// written expanded.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "command_args.h"
#include "quorvel_internal.h"
#include "text_field.h"

// Derives default settings from the program's path, overlays what the store holds and writes the
// set back from one key table. SeparatorSettingsInit has to run before SeparatorSettingsLoad,
// because loading opens settingsPath, expands against programFolder and leaves a field without a
// stored key as it is. SeparatorSettingsSave takes names, order and text from
// SeparatorSettingsKeys, so a new stored setting needs a default, a table row and a line in the
// load. The argument functions at the end touch no settings.
LangTable *gQuorvelLang = NULL;

namespace {

const char kDirectory[] = "\\QUORVEL";

std::string Number(int value) { return std::to_string(value); }

// Two decimals are stored: 22.5 becomes "22.50", and a finer angle comes back rounded.
std::string Angle(float value) {
  char text[64];
  snprintf(text, sizeof text, "%.2f", value);
  return text;
}

}  // namespace

// Sets the fields one by one, because the structure holds a vector and must not be cleared with
// memset as a whole. The precisions in the formats leave room for the suffix within MAX_PATH: 240
// characters plus "\help\index.html" make 256.
void SeparatorSettingsInit(SeparatorSettings *s, const char *programPath) {
  s->writtenPlates.clear();
  char folder[MAX_PATH] = "";
  CopyTextField(folder, sizeof folder, programPath ? programPath : "");
  char settings[MAX_PATH] = "";
  CopyTextField(settings, sizeof settings, folder);
  char *slash = strrchr(folder, '\\');
  if (slash) *slash = '\0';
  char *dot = strrchr(settings, '.');
  // The dot counts as an extension only behind the last backslash: C:\T\a.exe gives C:\T\a.rgs,
  // while C:\v1.2\a keeps its folder and becomes C:\v1.2\a.rgs.
  if (dot && (!strrchr(settings, '\\') || dot > strrchr(settings, '\\'))) *dot = '\0';
  CopyTextField(s->programFolder, sizeof s->programFolder, folder);
  snprintf(s->settingsPath, sizeof s->settingsPath, "%.250s.rgs", settings);
  snprintf(s->helpPath, sizeof s->helpPath, "%.240s\\help\\index.html", folder);
  snprintf(s->toneCurveFolder, sizeof s->toneCurveFolder, "%.250s\\tc", folder);

  s->imagePath[0] = '\0';
  snprintf(s->separationFolder, sizeof s->separationFolder, "%.240s\\ScrnFolder", folder);
  s->deleteFiles = 1;
  CopyTextField(s->sendFolder, sizeof s->sendFolder, folder);
  s->sendEnd = 1;
  ScreeningSettings &c = s->screening;
  // Also empties the tone curve path and the four plate paths, which get no default of their own
  // below.
  memset(&c, 0, sizeof c);
  c.style = 0;
  c.resolution = 1440;
  c.lines = 90;
  c.angles[0] = 15;
  c.angles[1] = 45;
  c.angles[2] = 0;
  c.angles[3] = 75;
  c.antialias = 0;
  c.bits = 1;
  memset(&s->profile, 0, sizeof s->profile);
  s->winLeft = 0;
  s->winTop = 0;
  s->winRight = 800;
  s->winBottom = 600;
}

// The order of the rows is the order in the file. The plate paths and writtenPlates are left out
// on purpose of the run: they describe this session's output, not a preference.
std::vector<std::pair<std::string, std::string>> SeparatorSettingsKeys(const SeparatorSettings *s) {
  const ScreeningSettings &c = s->screening;
  return {
      {"IMAGE_PATH", s->imagePath},
      {"SCRN_FOLDER", s->separationFolder},
      {"DELETE_FILE", Number(s->deleteFiles)},
      {"SEND_FOLDER", s->sendFolder},
      {"SEND_END", Number(s->sendEnd)},
      {"SCRNSTYLE", Number(c.style)},
      {"SCRNDPI", Number(c.resolution)},
      {"SCRNLINES", Number(c.lines)},
      {"SCRNALIAS", Number(c.antialias)},
      {"SCRNBPS", Number(c.bits)},
      {"TONECPATH", c.toneCurvePath},
      {"SCRNANGLE1", Angle(c.angles[0])},
      {"SCRNANGLE2", Angle(c.angles[1])},
      {"SCRNANGLE3", Angle(c.angles[2])},
      {"SCRNANGLE4", Angle(c.angles[3])},
      {"PF_RGB", s->profile.rgbPath},
      {"PF_CMYK", s->profile.cmykPath},
      {"PF_INTENT", Number(s->profile.intent)},
      {"WIN_TOP", Number(s->winTop)},
      {"WIN_BOTTOM", Number(s->winBottom)},
      {"WIN_LEFT", Number(s->winLeft)},
      {"WIN_RIGHT", Number(s->winRight)},
  };
}

// Returns 1 once the store is open, even if the directory is missing and nothing was read. Values
// are taken without range checks, so users of the settings must limit them, as the screening
// dialog does for the style and SeparatePlates for the bits.
int SeparatorSettingsLoad(SeparatorSettings *s) {
  HREGS store = jRegsOpen(s->settingsPath);
  if (!store) return 0;
  char v[REGS_VALUE_BUFFER];
  if (jRegsOpenDirectory(store, kDirectory)) {
    // The three helpers share the buffer v, so a value has to be used up before the next key is
    // read. A missing key leaves the field untouched.
    auto text = [&](const char *key, char *field, size_t size) {
      if (jRegsGetKey(store, key, v)) CopyTextField(field, size, v);
    };
    auto number = [&](const char *key, int32_t *field) {
      // Text that does not start with a number gives 0 here, not the default.
      if (jRegsGetKey(store, key, v)) *field = atoi(v);
    };
    auto angle = [&](const char *key, float *field) {
      if (jRegsGetKey(store, key, v)) *field = (float)atof(v);
    };
    ScreeningSettings &c = s->screening;
    text("IMAGE_PATH", s->imagePath, sizeof s->imagePath);
    text("SCRN_FOLDER", s->separationFolder, sizeof s->separationFolder);
    number("DELETE_FILE", &s->deleteFiles);
    if (jRegsGetKey(store, "SEND_FOLDER", v)) {
      // "@" stands for the program folder: with C:\T as that folder, "@out" becomes C:\T\out. The
      // larger buffer takes the joined path before it is cut to the field's size.
      if (v[0] == '@') {
        char expanded[MAX_PATH * 2];
        snprintf(expanded, sizeof expanded, "%s\\%s", s->programFolder, v + 1);
        CopyTextField(s->sendFolder, sizeof s->sendFolder, expanded);
      } else {
        CopyTextField(s->sendFolder, sizeof s->sendFolder, v);
      }
    }
    number("SEND_END", &s->sendEnd);
    number("SCRNSTYLE", &c.style);
    number("SCRNDPI", &c.resolution);
    number("SCRNLINES", &c.lines);
    number("SCRNALIAS", &c.antialias);
    number("SCRNBPS", &c.bits);
    text("TONECPATH", c.toneCurvePath, sizeof c.toneCurvePath);
    angle("SCRNANGLE1", &c.angles[0]);
    angle("SCRNANGLE2", &c.angles[1]);
    angle("SCRNANGLE3", &c.angles[2]);
    angle("SCRNANGLE4", &c.angles[3]);
    text("PF_RGB", s->profile.rgbPath, sizeof s->profile.rgbPath);
    text("PF_CMYK", s->profile.cmykPath, sizeof s->profile.cmykPath);
    number("PF_INTENT", &s->profile.intent);
    number("WIN_TOP", &s->winTop);
    number("WIN_BOTTOM", &s->winBottom);
    number("WIN_LEFT", &s->winLeft);
    number("WIN_RIGHT", &s->winRight);
  }
  jRegsClose(store);
  return 1;
}

int SeparatorSettingsSave(SeparatorSettings *s) {
  // A fresh store in place of the file's contents; the write-back replaces
  // the file through a temporary file, so a failed save keeps the old one.
  HREGS store = jRegsOpen(s->settingsPath);
  if (!store) return 0;
  // From here each step runs only if the ones before it succeeded; after a failed key the rest of
  // the table and the write-back are skipped, but the store is still closed.
  int ok = jRegsClear(store) && jRegsOpenDirectory(store, kDirectory);
  for (const auto &key : SeparatorSettingsKeys(s))
    ok = ok && jRegsSetKey(store, key.first.c_str(), key.second.c_str());
  ok = ok && jRegsFlash(store);
  jRegsClose(store);
  return ok;
}

// The list of plates lives in memory only, so plates of earlier runs are not deleted. Clearing it
// keeps a second call from deleting files that came to stand under the same names since.
int SeparatorSettingsExit(SeparatorSettings *s) {
  if (s->deleteFiles == 1) {
    for (const std::string &path : s->writtenPlates) DeleteFileA(path.c_str());
    s->writtenPlates.clear();
  }
  return SeparatorSettingsSave(s);
}

int ToolArgumentOf(const char *commandLine, int index, char *out, int size) {
  std::vector<std::string> args = SplitCommandLine(commandLine);
  // The first element is the program itself and is not counted: for "tool.exe a.tif" the count is
  // 1 and index 0 gives "a.tif".
  const int count = args.empty() ? 0 : (int)args.size() - 1;
  if (index < 0) return count;
  if (index >= count) return -1;
  const std::string &arg = args[(size_t)index + 1];
  if (out && size > 0) CopyTextField(out, (size_t)size, arg.c_str());
  // This is the full length even when out was too small, so a result of size or more tells the
  // caller that the text was cut.
  return (int)arg.size();
}

int ToolArgument(int index, char *out, int size) { return ToolArgumentOf(GetCommandLineA(), index, out, size); }
