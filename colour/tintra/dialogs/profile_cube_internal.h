// The colour-correction page of the profile editor and the correction of
// grid nodes it applies.
#ifndef PROFILE_CUBE_INTERNAL_H
#define PROFILE_CUBE_INTERNAL_H

#include "colour_dialogs_internal.h"

// The page PROFILECUBEDLG as a child dialog editing the profile's grid;
// NULL when it cannot be made.
HWND CreateProfileCubePage(HWND parent, CmykProfile *profile);

// A region of the hue space around a picked colour, in pixels of the
// page's controls: the hue field (x hue, y saturation), the lightness bar
// and the K bar.
struct CubeRegion {
  Inner field;         // inner size of the hue field
  int lightHeight;     // of the lightness bar
  int blackWidth;      // of the K bar
  POINT marker;        // in the hue field
  RECT rect;           // selection in the hue field (may reach past its edges)
  int lightMarker, lightTop, lightBottom;
  int blackMarker;
  bool hasBlackRange;
  int blackLeft, blackRight;
  int pickedK;         // 0..255
};

// Moves every grid node of the region toward the desired output: each
// output byte becomes old + D - D d / R, D = desired - current, d the
// node's distance from the markers and R the region's; returns the number
// of nodes changed.
int CorrectRegion(CmykProfile *profile, const CubeRegion &region, const int *current, const int *desired);

#endif
