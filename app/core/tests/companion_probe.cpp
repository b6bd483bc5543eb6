// A companion program for the tests: writes its command line to
// "<its path>.args"; while "<its path>.hold" exists it shows a window and
// waits (at most two minutes), so a test can watch the print server wait.
#include <windows.h>
#include <string.h>

#include <string>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  char path[MAX_PATH] = "";
  GetModuleFileNameA(NULL, path, sizeof path);
  const std::string self = path;
  const char *line = GetCommandLineA();
  HANDLE file = CreateFileA((self + ".args").c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
  if (file != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    WriteFile(file, line, (DWORD)strlen(line), &written, NULL);
    CloseHandle(file);
  }
  const std::string hold = self + ".hold";
  if (GetFileAttributesA(hold.c_str()) == INVALID_FILE_ATTRIBUTES) return 0;
  HWND window = CreateWindowA("STATIC", "companion probe", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, NULL,
                              NULL, instance, NULL);
  for (int i = 0; i < 1200 && GetFileAttributesA(hold.c_str()) != INVALID_FILE_ATTRIBUTES; ++i) {
    MSG m;
    while (PeekMessageA(&m, NULL, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    Sleep(100);
  }
  if (window) DestroyWindow(window);
  return 0;
}
