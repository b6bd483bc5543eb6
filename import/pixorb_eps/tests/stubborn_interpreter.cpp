// An interpreter library for the tests that cannot be stopped: it has no
// stop entry, delivers a page of 4 x 2 pixels whatever its callbacks
// answer, reports its end, sets the event "EpsStubbornInterpreterEnded"
// and then never returns.
#include <windows.h>

#include "zentara32.h"

extern "C" int gsapi_rasterize(int, char **, GsRasterCallbacks *callbacks) {
  if (!callbacks) return ZENTARA_E_ARGUMENT;
  const unsigned char row[12] = {0};
  callbacks->size(callbacks->user, 4, 2, 12, 72, 72, 24);
  callbacks->row(callbacks->user, 0, row);
  callbacks->row(callbacks->user, 1, row);
  callbacks->end(callbacks->user);
  HANDLE ended = CreateEventA(NULL, TRUE, FALSE, "EpsStubbornInterpreterEnded");
  if (ended) SetEvent(ended);
  for (;;) Sleep(1000);
}
