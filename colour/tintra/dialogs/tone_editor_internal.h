// The tone editors' kinds and the tone page that the profile editor hosts.
#ifndef TONE_EDITOR_INTERNAL_H
#define TONE_EDITOR_INTERNAL_H

#include "tintra.h"

enum ToneKind { kToneBkc, kToneCmyk, kToneDcc, kToneProfilePage };

// The tone page PROFILETONEDLG as a child dialog of the profile editor,
// editing the profile's input or output curves; NULL when it cannot be made.
HWND CreateProfileTonePage(HWND parent, CmykProfile *profile);

#endif
