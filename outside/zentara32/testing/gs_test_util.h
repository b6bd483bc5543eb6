// Test helpers around Debian's gs: files written by gs itself (pdfwrite,
// eps2write) and gs's own rendering of a file, to compare rows against.
#ifndef GS_TEST_UTIL_H
#define GS_TEST_UTIL_H

#include "suite_testing.h"
#include "unixrun.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Runs gs in safe mode in `folder` with the file given last (a Windows
// path, converted); the exit status.
inline int RunGs(const PrivateFolder &folder, std::vector<std::string> switches, const std::string &file) {
  std::string unixPath;
  if (!UnixPathOf(file.c_str(), &unixPath)) return -1;
  std::vector<std::string> argv = {"gs", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dQUIET"};
  argv.insert(argv.end(), switches.begin(), switches.end());
  argv.push_back(unixPath);
  UnixRunOptions options;
  options.folder = folder.Path();
  return UnixRun(argv, options);
}

// True while a process (gs) works on the file (a Windows path): its Unix
// path is found in a command line. The last character is written as a
// bracket expression, so that the search's own command line does not match.
inline bool ProcessRunsOn(const PrivateFolder &folder, const std::string &file) {
  std::string unixPath;
  if (!UnixPathOf(file.c_str(), &unixPath) || unixPath.empty()) return false;
  std::string pattern = unixPath.substr(0, unixPath.size() - 1) + "[" + unixPath.back() + "]";
  UnixRunOptions options;
  options.folder = folder.Path();
  return UnixRun({"pgrep", "-f", pattern}, options) == 0;
}

// Writes a file of the test into the folder; its Windows path.
inline std::string WriteTestFile(const PrivateFolder &folder, const char *name, const std::string &text) {
  std::string path = folder.File(name);
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

inline std::string ReadWholeFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// gs's rendering of each page: the pixel bytes (the last w * h * n bytes
// of each page image).
inline std::vector<std::vector<uint8_t>> GsPages(const PrivateFolder &folder, const std::string &file,
                                                 std::vector<std::string> switches, const char *device,
                                                 size_t pixelBytes) {
  switches.push_back(std::string("-sDEVICE=") + device);
  switches.push_back("-sOutputFile=ref-%d.pnm");
  std::vector<std::vector<uint8_t>> pages;
  if (RunGs(folder, switches, file) != 0) return pages;
  for (int n = 1;; ++n) {
    std::string path = folder.File(("ref-" + std::to_string(n) + ".pnm").c_str());
    std::string bytes = ReadWholeFile(path);
    DeleteFileA(path.c_str());
    if (bytes.empty()) break;
    size_t take = pixelBytes && pixelBytes <= bytes.size() ? pixelBytes : bytes.size();
    pages.emplace_back(bytes.end() - (ptrdiff_t)take, bytes.end());
  }
  return pages;
}

#endif  // GS_TEST_UTIL_H
