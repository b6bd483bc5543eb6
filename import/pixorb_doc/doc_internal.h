// Pixorb_Doc inside: the plug-in's module record and its options, the
// PostScript loader's rendering options with defaults of their own.
#ifndef DOC_INTERNAL_H
#define DOC_INTERNAL_H

#include "plugin_support.h"

extern PluginModule gDocPlugin;   // written only at library load and unload

struct DocOptions {
  int dpiX = 180, dpiY = 180, colorSpace = 0, colorMode = 1, cieColor = 0, antialias = 1, psToEps = 1;
};

struct DocKey {
  const char *name;
  int DocOptions::*field;
};

// The keys of \PIXORB_DOC, in the order they are written.
const DocKey kDocKeys[] = {{"DPI_X", &DocOptions::dpiX},           {"DPI_Y", &DocOptions::dpiY},
                           {"COLORSPACE", &DocOptions::colorSpace}, {"COLORMODE", &DocOptions::colorMode},
                           {"CIECOLOR", &DocOptions::cieColor},     {"ANTIALIAS", &DocOptions::antialias},
                           {"PSTOEPS", &DocOptions::psToEps}};

// Writes every key of the options into the store's current directory.
bool DocOptionsToStore(HREGS store, const DocOptions &options);

#endif  // DOC_INTERNAL_H
