// Papyrate: converts an office document to PostScript for the document
// loader. Under Wine it runs LibreOffice in headless mode to make a PDF and
// Ghostscript (safe mode) to turn the PDF into PostScript, each in a private
// folder, with time limits counted from this program's start that keep the
// whole run within the 30 seconds the caller waits.
//
//   Papyrate.exe "<document>" "<eps>"
//   Papyrate.exe /prepare
//
// LibreOffice keeps one profile between conversions (making a fresh one
// adds to a conversion's time on a busy machine); one conversion at a time
// uses it. A conversion that ends in failure removes it, so that the next
// one starts clean; one that ran out of time keeps it. Without the
// profile's lock a conversion uses a private one. /prepare, run once by the
// caller outside a conversion's time, makes the profile when there is none
// and so reads the office program from disk.
//
// Exit codes: 0 written (prepared), 2 bad arguments, 3 no converter on this
// system, 4 LibreOffice missing, 5 the document could not be converted, 6
// the PostScript could not be made or written.
#include "no_throw.h"
#include "unixrun.h"
#include "folder_tree.h"
#include "named_mutex.h"

#include <stdio.h>
#include <string.h>

#include <string>

namespace {

// The caller's wait, less what ending this program takes; Ghostscript's
// turn is kept free from LibreOffice's.
const ULONGLONG kRunMs = 28500;
const ULONGLONG kGhostscriptMs = 5000;
const int kPrepareSeconds = 150;
const int kCommandNotFound = 127;
const int kTimedOut = 124, kKilled = 137;   // the time limit's statuses

ULONGLONG gStart;   // this program's start

// Whole seconds left of the run before `reserveMs` at its end (at least 1).
int SecondsLeft(ULONGLONG reserveMs) {
  ULONGLONG used = GetTickCount64() - gStart;
  if (used + reserveMs + 1000 > kRunMs) return 1;
  return (int)((kRunMs - reserveMs - used) / 1000);
}

// The document's extension, dot included ("" when there is none).
std::string Extension(const char *path) {
  const char *dot = NULL;
  for (const char *p = path; *p; p = CharNextA(p)) {
    if (*p == '.') dot = p;
    if (*p == '\\' || *p == '/') dot = NULL;
  }
  return dot ? dot : "";
}

// The shared LibreOffice profile's folder (Windows path).
std::string SharedProfileFolder() {
  char temp[MAX_PATH];
  DWORD n = GetTempPathA(sizeof temp, temp);
  if (n == 0 || n >= sizeof temp - 32) return "";
  return std::string(temp) + "papyrate-office-profile";
}

// Holds the shared profile for one conversion.
const char kProfileMutex[] = "PAPYRATE_OFFICE_PROFILE";

int Convert(const char *document, const char *eps) {
  if (!UnixIsWine()) {
    fprintf(stderr, "Papyrate: no document converter on this system\n");
    return 3;
  }
  PrivateFolder folder;
  std::string unixFolder;
  if (!folder.Ok() || !UnixPathOf(folder.Path().c_str(), &unixFolder)) return 6;
  // The document under a plain name, so that the PDF's name is known.
  std::string input = "document" + Extension(document);
  if (!CopyFileA(document, folder.File(input.c_str()).c_str(), FALSE)) {
    fprintf(stderr, "Papyrate: cannot read %s\n", document);
    return 5;
  }
  UnixRunOptions options;
  options.folder = folder.Path();
  options.env = {"HOME=" + unixFolder, "TMPDIR=" + unixFolder};
  NamedMutexHold lock(kProfileMutex, 2000);
  options.timeLimitSeconds = SecondsLeft(kGhostscriptMs);
  std::string sharedProfile = lock.held() ? SharedProfileFolder() : "", unixProfile = unixFolder + "/profile";
  if (!sharedProfile.empty()) {
    CreateDirectoryA(sharedProfile.c_str(), NULL);
    std::string unixShared;
    if (UnixPathOf(sharedProfile.c_str(), &unixShared))
      unixProfile = unixShared;
    else
      sharedProfile.clear();
  }
  int status = UnixRun({"soffice", "-env:UserInstallation=file://" + unixProfile, "--headless", "--norestore",
                        "--nolockcheck", "--convert-to", "pdf", "--outdir", unixFolder, input},
                       options);
  bool converted = status == 0 && GetFileAttributesA(folder.File("document.pdf").c_str()) != INVALID_FILE_ATTRIBUTES;
  // Out of time is the machine's load, not the profile's fault.
  if (!converted && !sharedProfile.empty() && status != kTimedOut && status != kKilled)
    RemoveFolderTree(sharedProfile.c_str());
  if (status == kCommandNotFound || status < 0) {
    fprintf(stderr, "Papyrate: LibreOffice (soffice) is not installed\n");
    return 4;
  }
  if (!converted) {
    fprintf(stderr, "Papyrate: LibreOffice could not convert %s\n", document);
    return 5;
  }
  options.timeLimitSeconds = SecondsLeft(0);
  status = UnixRun({"gs", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dQUIET", "-sDEVICE=ps2write",
                    "-sOutputFile=document.ps", "document.pdf"},
                   options);
  if (status != 0 || !MoveFileExA(folder.File("document.ps").c_str(), eps,
                                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)) {
    fprintf(stderr, "Papyrate: cannot write %s\n", eps);
    return 6;
  }
  return 0;
}

// Makes the shared profile when there is none: LibreOffice started once
// with it and ended after its start-up.
int Prepare() {
  if (!UnixIsWine()) return 3;
  NamedMutexHold lock(kProfileMutex, kPrepareSeconds * 1000);
  std::string shared = SharedProfileFolder(), unixShared;
  if (!lock.held() || shared.empty()) return 5;
  std::string ready = shared + "\\prepared";
  if (GetFileAttributesA(ready.c_str()) != INVALID_FILE_ATTRIBUTES) return 0;
  PrivateFolder folder;
  std::string unixFolder;
  CreateDirectoryA(shared.c_str(), NULL);
  if (!folder.Ok() || !UnixPathOf(folder.Path().c_str(), &unixFolder) || !UnixPathOf(shared.c_str(), &unixShared))
    return 6;
  UnixRunOptions options;
  options.folder = folder.Path();
  options.env = {"HOME=" + unixFolder, "TMPDIR=" + unixFolder};
  options.timeLimitSeconds = kPrepareSeconds;
  int status = UnixRun({"soffice", "-env:UserInstallation=file://" + unixShared, "--headless", "--norestore",
                        "--nolockcheck", "--terminate_after_init"},
                       options);
  if (status == kCommandNotFound || status < 0) return 4;
  if (status != 0) {
    RemoveFolderTree(shared.c_str());
    return 5;
  }
  HANDLE mark = CreateFileA(ready.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
  if (mark != INVALID_HANDLE_VALUE) CloseHandle(mark);
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  gStart = GetTickCount64();
  if (argc == 2 && strcmp(argv[1], "/prepare") == 0) return NoThrow(6, [] { return Prepare(); });
  if (argc != 3 || !argv[1][0] || !argv[2][0]) {
    fprintf(stderr, "usage: Papyrate.exe \"<document>\" \"<eps>\" | /prepare\n");
    return 2;
  }
  return NoThrow(6, [&] { return Convert(argv[1], argv[2]); });
}
