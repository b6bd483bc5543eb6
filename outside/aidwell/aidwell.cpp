// The support tool: shows where to get support and what the support desk
// asks for (the installation's folder, the system's version, the programs
// of the suite found beside it) in one window, until it is closed. It takes
// no arguments; any given are shown as they came.
#include <windows.h>
#include <stdio.h>
#include <string.h>

#include <string>

namespace {

const char kTitle[] = "Aidwell サポート情報";

std::string Folder() {
  char path[MAX_PATH] = "";
  DWORD n = GetModuleFileNameA(NULL, path, sizeof path);
  if (n == 0 || n >= sizeof path) return "";
  char *slash = strrchr(path, '\\');
  if (slash) *slash = '\0';
  return path;
}

std::string SystemVersion() {
  OSVERSIONINFOA v = {};
  v.dwOSVersionInfoSize = sizeof v;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  if (!GetVersionExA(&v)) return "?";
#pragma GCC diagnostic pop
  char text[64];
  snprintf(text, sizeof text, "%lu.%lu (build %lu)", v.dwMajorVersion, v.dwMinorVersion, v.dwBuildNumber);
  return text;
}

std::string Programs(const std::string &folder) {
  std::string found;
  for (const char *name : {"Trnw6.exe", "Plasket.exe", "Brindak.exe", "Fleetbook.exe", "Quorvel.exe"}) {
    std::string path = folder + "\\" + name;
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
    found += found.empty() ? "" : ", ";
    found += name;
  }
  return found.empty() ? "-" : found;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR arguments, int) {
  const std::string folder = Folder();
  std::string text = "サポートページ: https://support.ostrel.example/trnw6\n"
                     "お問い合わせの際は、次の情報をお知らせください。\n\n";
  text += "インストール先: " + folder + "\n";
  text += "Windows: " + SystemVersion() + "\n";
  text += "プログラム: " + Programs(folder) + "\n";
  if (arguments && arguments[0]) text += std::string("引数: ") + arguments + "\n";
  MessageBoxA(NULL, text.c_str(), kTitle, MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND);
  return 0;
}
