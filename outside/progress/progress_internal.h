// The one progress session of the process, shared by the exports and the
// window's own thread.
#ifndef PROGRESS_INTERNAL_H
#define PROGRESS_INTERNAL_H

#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>

#include "progress.h"

#define PGS_WM_UPDATE (WM_APP + 1)   // take the waiting position and text

struct ProgressSession {
  std::mutex mutex;            // guards the fields below
  bool open = false;           // between a start and its end
  HWND statusBar = NULL;
  RECT bar = {0, 0, 0, 0};
  RECT areas[2] = {};
  bool areaSet[2] = {false, false};
  HANDLE thread = NULL;        // the window's thread
  HWND window = NULL;          // NULL before creation and after destruction
  int position = 0;            // what the window shows next
  std::string text;
  bool updatePosted = false;
  intptr_t generation = 0;     // the current handle of the device calls
  int devUsers = 0;            // jPgs_DevStart calls without their end
  bool openedByDevice = false; // the device's start opened the window
};

extern ProgressSession gSession;
extern std::atomic<int> gStatus;  // 1 going on, 0 cancelled

// Starts the window's thread and waits until the window exists; false
// when it could not be made. Called with the session open, mutex not held.
bool ProgressWindowOpen();
// Closes the window and waits for its thread to end (mutex not held).
void ProgressWindowClose();
// Asks the window to show the waiting position and text.
void ProgressWindowUpdate();
// Waits for a handle while letting messages sent to this thread through.
void WaitLettingSentMessagesThrough(HANDLE handle);

#endif
