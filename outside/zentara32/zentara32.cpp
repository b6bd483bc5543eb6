// Zentara32: renders a PostScript, EPS or PDF file with Ghostscript into
// page images in a private folder, then hands each page to the caller row
// by row. Ghostscript always runs in safe mode with its own TMPDIR; under
// Wine it is Debian's gs, started as a Unix program.
#include "zentara32.h"
#include "unixrun.h"

#include <windows.h>

#include <algorithm>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

const int kTimeLimitSeconds = 600;   // a file that loops for ever is ended
const int kChunkRows = 64;           // rows read from a page image at once

struct RenderRequest {
  std::vector<std::string> switches;   // passed on to Ghostscript
  std::string file;
  bool cmyk = false;
  bool bgr = false;                    // 24-bit rows in B,G,R order
  int xDpi = 72, yDpi = 72;
};

bool StartsWith(const std::string &text, const char *prefix) {
  return text.compare(0, strlen(prefix), prefix) == 0;
}

// "-r300" or "-r300x200".
void ParseResolution(const std::string &word, RenderRequest *request) {
  const char *p = word.c_str() + 2;
  char *end = NULL;
  double x = strtod(p, &end);
  double y = x;
  if (end && (*end == 'x' || *end == 'X')) y = strtod(end + 1, NULL);
  if (x >= 1 && x <= 100000) request->xDpi = (int)x;
  if (y >= 1 && y <= 100000) request->yDpi = (int)y;
}

// One switch of the caller. Safe mode cannot be switched off, and only
// switches that set values (-d, -r, -g, the device) reach the interpreter:
// no -c code, no -s paths, no -I search folders.
bool TakeSwitch(const std::string &word, RenderRequest *request) {
  if (StartsWith(word, "-sDEVICE=")) {
    std::string name = word.substr(9);
    size_t n = name.size();
    if (n > 3 && name.compare(n - 3, 3, "rgb") == 0) {
      request->cmyk = false;
      request->bgr = !StartsWith(name, "ktif");
    } else if (n > 4 && name.compare(n - 4, 4, "cmyk") == 0) {
      request->cmyk = true;
    } else {
      return false;
    }
    return true;
  }
  if (StartsWith(word, "-dNOSAFER") || StartsWith(word, "-dDELAYSAFER") ||
      StartsWith(word, "-dWRITESYSTEMDICT") || StartsWith(word, "-dSAFER")) {
    return true;
  }
  if (StartsWith(word, "-r")) ParseResolution(word, request);
  if (StartsWith(word, "-d") || StartsWith(word, "-r") || StartsWith(word, "-g") || word == "-q") {
    request->switches.push_back(word);
  }
  return true;
}

bool ParseArguments(int argc, char **argv, RenderRequest *request) {
  for (int i = 1; i < argc; ++i) {
    if (!argv[i]) return false;
    std::string element = argv[i];
    if (element.empty()) continue;
    if (element[0] != '-') {
      request->file = element;
      continue;
    }
    // One element may hold several switches separated by blanks.
    size_t start = 0;
    while (start < element.size()) {
      size_t blank = element.find(' ', start);
      if (blank == std::string::npos) blank = element.size();
      if (blank > start && !TakeSwitch(element.substr(start, blank - start), request)) return false;
      start = blank + 1;
    }
  }
  return !request->file.empty();
}

// ---------------------------------------------------------------------
// Running Ghostscript
// ---------------------------------------------------------------------

std::vector<std::string> GsArguments(const RenderRequest &request, const std::string &file) {
  std::vector<std::string> args = {"-dSAFER", "-dBATCH", "-dNOPAUSE", "-dQUIET"};
  args.insert(args.end(), request.switches.begin(), request.switches.end());
  args.push_back(request.cmyk ? "-sDEVICE=pamcmyk32" : "-sDEVICE=ppmraw");
  args.push_back("-sOutputFile=page-%d.pnm");
  args.push_back(file);
  return args;
}

int RunUnixGs(const RenderRequest &request, const PrivateFolder &folder) {
  std::string file, tmp;
  if (!UnixPathOf(request.file.c_str(), &file)) return ZENTARA_E_ARGUMENT;
  std::string tmpFolder = folder.File("tmp");
  if (!CreateDirectoryA(tmpFolder.c_str(), NULL) || !UnixPathOf(tmpFolder.c_str(), &tmp)) return ZENTARA_E_START;
  std::vector<std::string> argv = {"gs"};
  std::vector<std::string> args = GsArguments(request, file);
  argv.insert(argv.end(), args.begin(), args.end());
  UnixRunOptions options;
  options.folder = folder.Path();
  options.env = {"TMPDIR=" + tmp, "TEMP=" + tmp, "TMP=" + tmp};
  options.timeLimitSeconds = kTimeLimitSeconds;
  int status = UnixRun(argv, options);
  const int kCommandNotFound = 127;   // the shell's answer when gs is not installed
  if (status < 0 || status == kCommandNotFound) return ZENTARA_E_START;
  return status == 0 ? ZENTARA_OK : ZENTARA_E_RENDER;
}

// An installed Ghostscript's console program, from the registry.
bool FindWindowsGs(std::string *program) {
  HKEY root;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\GPL Ghostscript", 0, KEY_READ, &root) != ERROR_SUCCESS) {
    return false;
  }
  bool found = false;
  char version[64];
  for (DWORD i = 0; !found && RegEnumKeyA(root, i, version, sizeof(version)) == ERROR_SUCCESS; ++i) {
    char dll[MAX_PATH];
    DWORD size = sizeof(dll), type = 0;
    HKEY key;
    if (RegOpenKeyExA(root, version, 0, KEY_READ, &key) != ERROR_SUCCESS) continue;
    if (RegQueryValueExA(key, "GS_DLL", NULL, &type, (BYTE *)dll, &size) == ERROR_SUCCESS && type == REG_SZ &&
        size < sizeof(dll)) {
      dll[size] = 0;
      std::string folder = dll;
      size_t cut = folder.find_last_of('\\');
      if (cut != std::string::npos) {
        *program = folder.substr(0, cut) + "\\gswin64c.exe";
        found = GetFileAttributesA(program->c_str()) != INVALID_FILE_ATTRIBUTES;
      }
    }
    RegCloseKey(key);
  }
  RegCloseKey(root);
  return found;
}

int RunWindowsGs(const RenderRequest &request, const PrivateFolder &folder) {
  std::string program;
  if (!FindWindowsGs(&program)) return ZENTARA_E_START;
  std::string tmpFolder = folder.File("tmp");
  if (!CreateDirectoryA(tmpFolder.c_str(), NULL)) return ZENTARA_E_START;
  std::string commandLine = WindowsQuote(program);
  for (const std::string &arg : GsArguments(request, request.file)) commandLine += " " + WindowsQuote(arg);
  // The environment with TEMP and TMP pointing at the private folder.
  std::string block;
  for (const char *name : {"TEMP", "TMP"}) block += std::string(name) + "=" + tmpFolder + '\0';
  char *env = GetEnvironmentStringsA();
  for (const char *p = env; p && *p; p += strlen(p) + 1) {
    if (_strnicmp(p, "TEMP=", 5) != 0 && _strnicmp(p, "TMP=", 4) != 0) block += std::string(p) + '\0';
  }
  if (env) FreeEnvironmentStringsA(env);
  block += '\0';
  STARTUPINFOA startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(program.c_str(), &commandLine[0], NULL, NULL, FALSE, CREATE_NO_WINDOW, &block[0],
                      folder.Path().c_str(), &startup, &process)) {
    return ZENTARA_E_START;
  }
  CloseHandle(process.hThread);
  DWORD wait = WaitForSingleObject(process.hProcess, (DWORD)kTimeLimitSeconds * 1000);
  if (wait != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 1);
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  return wait == WAIT_OBJECT_0 && code == 0 ? ZENTARA_OK : ZENTARA_E_RENDER;
}

// ---------------------------------------------------------------------
// Page images: "P6" (R,G,B) or "P7" with TUPLTYPE CMYK, 8-bit samples
// ---------------------------------------------------------------------

struct PageImage {
  int width = 0, height = 0, channels = 0;
  uint64_t dataOffset = 0;
};

// The next token of a PNM header; '#' starts a comment to the line end.
bool NextToken(const char *text, size_t size, size_t *at, std::string *token) {
  size_t i = *at;
  for (;;) {
    while (i < size && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
    if (i < size && text[i] == '#') {
      while (i < size && text[i] != '\n') ++i;
      continue;
    }
    break;
  }
  size_t start = i;
  while (i < size && text[i] != ' ' && text[i] != '\t' && text[i] != '\r' && text[i] != '\n' && text[i] != '#') ++i;
  if (i == start) return false;
  token->assign(text + start, i - start);
  *at = i;
  return true;
}

int TokenNumber(const std::string &token) {
  if (token.empty() || token.size() > 9 || token.find_first_not_of("0123456789") != std::string::npos) return -1;
  return atoi(token.c_str());
}

bool ParsePageHeader(const char *text, size_t size, PageImage *page) {
  size_t at = 0;
  std::string token;
  if (!NextToken(text, size, &at, &token)) return false;
  if (token == "P6") {
    std::string w, h, maxval;
    if (!NextToken(text, size, &at, &w) || !NextToken(text, size, &at, &h) || !NextToken(text, size, &at, &maxval))
      return false;
    page->width = TokenNumber(w);
    page->height = TokenNumber(h);
    page->channels = 3;
    if (TokenNumber(maxval) != 255 || at >= size) return false;
    page->dataOffset = at + 1;   // one whitespace byte ends the header
  } else if (token == "P7") {
    int depth = 0, maxval = 0;
    bool cmyk = false, ended = false;
    while (!ended && NextToken(text, size, &at, &token)) {
      std::string value;
      if (token == "ENDHDR") {
        ended = true;
        break;
      }
      if (!NextToken(text, size, &at, &value)) return false;
      if (token == "WIDTH") page->width = TokenNumber(value);
      else if (token == "HEIGHT") page->height = TokenNumber(value);
      else if (token == "DEPTH") depth = TokenNumber(value);
      else if (token == "MAXVAL") maxval = TokenNumber(value);
      else if (token == "TUPLTYPE") cmyk = value == "CMYK";
    }
    if (!ended || depth != 4 || maxval != 255 || !cmyk || at >= size) return false;
    page->channels = 4;
    page->dataOffset = at + 1;
  } else {
    return false;
  }
  return page->width > 0 && page->height > 0;
}

enum DeliverResult { kDelivered, kStopped, kFailed };

DeliverResult DeliverPage(const std::string &path, const RenderRequest &request, GsRasterCallbacks *callbacks,
                          std::vector<uint8_t> *buffer) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                            FILE_FLAG_SEQUENTIAL_SCAN, NULL);
  if (file == INVALID_HANDLE_VALUE) return kFailed;
  DeliverResult result = kFailed;
  char header[512];
  DWORD got = 0;
  LARGE_INTEGER fileSize;
  PageImage page;
  if (GetFileSizeEx(file, &fileSize) && ReadFile(file, header, sizeof(header), &got, NULL) &&
      ParsePageHeader(header, got, &page) && page.channels == (request.cmyk ? 4 : 3)) {
    uint64_t rowBytes = (uint64_t)page.width * page.channels;
    uint64_t needed = page.dataOffset + rowBytes * (uint64_t)page.height;
    LARGE_INTEGER offset;
    offset.QuadPart = (LONGLONG)page.dataOffset;
    if (rowBytes <= 0x7fffffff && needed <= (uint64_t)fileSize.QuadPart &&
        SetFilePointerEx(file, offset, NULL, FILE_BEGIN)) {
      if (callbacks->size(callbacks->user, page.width, page.height, (int)rowBytes, request.xDpi, request.yDpi,
                          page.channels * 8) != 0) {
        result = kStopped;
      } else {
        int chunk = (int)std::min<uint64_t>((uint64_t)kChunkRows, std::max<uint64_t>(1, (1u << 24) / rowBytes));
        buffer->resize((size_t)rowBytes * (size_t)chunk);
        result = kDelivered;
        for (int y = 0; y < page.height && result == kDelivered;) {
          int rows = std::min(chunk, page.height - y);
          DWORD want = (DWORD)(rowBytes * (uint64_t)rows);
          if (!ReadFile(file, buffer->data(), want, &got, NULL) || got != want) {
            result = kFailed;
            break;
          }
          for (int r = 0; r < rows; ++r, ++y) {
            uint8_t *row = buffer->data() + (size_t)r * (size_t)rowBytes;
            if (request.bgr) {
              for (uint8_t *p = row, *e = row + rowBytes; p < e; p += 3) std::swap(p[0], p[2]);
            }
            if (callbacks->row(callbacks->user, y, row) != 0) {
              result = kStopped;
              break;
            }
          }
        }
      }
    }
  }
  CloseHandle(file);
  return result;
}

int Rasterize(int argc, char **argv, GsRasterCallbacks *callbacks) {
  RenderRequest request;
  if (argc < 2 || !argv || !ParseArguments(argc, argv, &request)) return ZENTARA_E_ARGUMENT;
  if (GetFileAttributesA(request.file.c_str()) == INVALID_FILE_ATTRIBUTES) return ZENTARA_E_ARGUMENT;
  PrivateFolder folder;
  if (!folder.Ok()) return ZENTARA_E_START;
  int status = UnixIsWine() ? RunUnixGs(request, folder) : RunWindowsGs(request, folder);
  if (status != ZENTARA_OK) return status;
  std::vector<uint8_t> buffer;
  int pages = 0;
  for (int n = 1;; ++n) {
    std::string path = folder.File(("page-" + std::to_string(n) + ".pnm").c_str());
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) break;
    DeliverResult result = DeliverPage(path, request, callbacks, &buffer);
    DeleteFileA(path.c_str());
    if (result == kFailed) return ZENTARA_E_OUTPUT;
    ++pages;
    if (result == kStopped) break;
  }
  return pages > 0 ? ZENTARA_OK : ZENTARA_E_RENDER;
}

}  // namespace

extern "C" int gsapi_rasterize(int argc, char **argv, GsRasterCallbacks *callbacks) {
  if (!callbacks || !callbacks->size || !callbacks->row || !callbacks->end) return ZENTARA_E_ARGUMENT;
  int result;
  try {
    result = Rasterize(argc, argv, callbacks);
  } catch (...) {
    result = ZENTARA_E_START;
  }
  callbacks->end(callbacks->user);
  return result;
}
