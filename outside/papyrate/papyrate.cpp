// Papyrate: converts an office document to PostScript for the document
// loader. Under Wine it runs LibreOffice in headless mode to make a PDF and
// Ghostscript (safe mode) to turn the PDF into PostScript, each in a private
// folder with a time limit that keeps the whole run within the 30 seconds
// the caller waits.
//
//   Papyrate.exe "<document>" "<eps>"
//
// LibreOffice keeps one profile between conversions (making a fresh one
// takes most of a conversion's time on a busy machine); one conversion at a
// time uses it, and a conversion that fails removes it so that the next one
// starts clean. Without the profile's lock a conversion uses a private one.
//
// Exit codes: 0 written, 2 bad arguments, 3 no converter on this system,
// 4 LibreOffice missing, 5 the document could not be converted, 6 the
// PostScript could not be made or written.
#include "no_throw.h"
#include "unixrun.h"
#include "folder_tree.h"

#include <stdio.h>

#include <string>

namespace {

const int kOfficeSeconds = 20;
const int kGhostscriptSeconds = 6;
const int kCommandNotFound = 127;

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
class ProfileLock {
 public:
  ProfileLock() : mutex_(CreateMutexA(NULL, FALSE, "PAPYRATE_OFFICE_PROFILE")) {
    DWORD wait = mutex_ ? WaitForSingleObject(mutex_, 2000) : WAIT_FAILED;
    held_ = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
  }
  ~ProfileLock() {
    if (held_) ReleaseMutex(mutex_);
    if (mutex_) CloseHandle(mutex_);
  }
  ProfileLock(const ProfileLock &) = delete;
  ProfileLock &operator=(const ProfileLock &) = delete;
  bool held() const { return held_; }

 private:
  HANDLE mutex_;
  bool held_ = false;
};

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
  options.timeLimitSeconds = kOfficeSeconds;
  ProfileLock lock;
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
  if (!converted && !sharedProfile.empty()) RemoveFolderTree(sharedProfile.c_str());
  if (status == kCommandNotFound || status < 0) {
    fprintf(stderr, "Papyrate: LibreOffice (soffice) is not installed\n");
    return 4;
  }
  if (!converted) {
    fprintf(stderr, "Papyrate: LibreOffice could not convert %s\n", document);
    return 5;
  }
  options.timeLimitSeconds = kGhostscriptSeconds;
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

}  // namespace

int main(int argc, char **argv) {
  if (argc != 3 || !argv[1][0] || !argv[2][0]) {
    fprintf(stderr, "usage: Papyrate.exe \"<document>\" \"<eps>\"\n");
    return 2;
  }
  return NoThrow(6, [&] { return Convert(argv[1], argv[2]); });
}
