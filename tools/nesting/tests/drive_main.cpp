// Drives Plasket.exe as a user would, on a real screen: the print server's
// image list handed over on the command line, one more image imported,
// the automatic layout, save as, the project opened again, a picture of
// the main window, and the send into the hot folder. The sent layout is
// then imported as a job by the print server's loaders and its page drawn,
// and each image's colour is looked up at its place. Not a test: run under
// xvfb-run with scripts/wine-x11-exec; prints what it saw.
//
//   plasket_drive.exe <screenshot.bmp> <image> <image> ... <image to import>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "app_helpers.h"
#include "device.h"
#include "job_folder.h"
#include "job_record.h"
#include "job_workers.h"
#include "layout_files.h"
#include "page_compose.h"
#include "plasket_rc.h"
#include "source_loaders.h"

namespace {

// Folder of this executable, without a trailing backslash. main sets it first, and the editor, its
// settings and its working folders are all looked for beneath it.
std::string gFolder;
// Process id of the started editor. EditorDialog matches windows against it, so it has to be set
// before any dialog is waited for.
DWORD gPid = 0;

// Binary mode keeps the \r\n of the settings text and the bytes of a bitmap as they are. fclose
// stands first in the return so that the file is closed after a short write too, and its result
// counts because buffered data may fail only then.
bool Write(const std::string &path, const std::string &text) {
  FILE *f = fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = fwrite(text.data(), 1, text.size(), f) == text.size();
  return fclose(f) == 0 && ok;
}

bool Exists(const std::string &path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Waits while still dispatching this thread's messages. The signed difference keeps the deadline
// right when the tick counter wraps: with end at 0x10 and now at 0xFFFFFFF0 it gives 32 ms left.
void Pump(DWORD ms) {
  DWORD end = GetTickCount() + ms;
  while ((int)(end - GetTickCount()) > 0) {
    MSG msg;
    while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    Sleep(20);
  }
}

// Polls about every 100 ms. The condition is tested before the deadline, so one that already holds
// succeeds whatever the time limit.
template <class F>
bool Until(F ready, DWORD ms = 60000) {
  DWORD end = GetTickCount() + ms;
  while (!ready()) {
    if ((int)(end - GetTickCount()) <= 0) return false;
    Pump(100);
  }
  return true;
}

// A visible top-level window of the editor's process whose title holds the
// text (any title for NULL) and whose class is a dialog's.
HWND EditorDialog(const char *title) {
  // The callback can't capture if it is to convert to a plain function pointer, so the title goes
  // in and the window comes out through this struct.
  struct Find {
    const char *title;
    HWND found;
  } find = {title, NULL};
  EnumWindows(
      [](HWND w, LPARAM data) -> BOOL {
        Find *f = (Find *)data;
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        char cls[64] = "", text[256] = "";
        GetClassNameA(w, cls, sizeof cls);
        GetWindowTextA(w, text, sizeof text);
        // #32770 is the window class of the system's dialogs, which takes in message boxes and the
        // file chooser as well as the editor's own dialogs.
        if (pid == gPid && IsWindowVisible(w) && !strcmp(cls, "#32770") && (!f->title || strstr(text, f->title))) {
          // Returning FALSE ends the enumeration, so the first match wins.
          f->found = w;
          return FALSE;
        }
        return TRUE;
      },
      (LPARAM)&find);
  return find.found;
}

// Waits up to a minute for the dialog, then up to 20 seconds for it to close. The result says that
// the dialog came and the click was posted; the closing is not part of it.
bool Press(const char *title, int id) {
  HWND dialog = NULL;
  if (!Until([&] { return (dialog = EditorDialog(title)) != NULL; })) {
    printf("no window \"%s\"\n", title ? title : "(dialog)");
    return false;
  }
  // Posted and not sent, so the driver goes on while the editor handles the click.
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(dialog, id));
  Until([&] { return !IsWindow(dialog); }, 20000);
  return true;
}

// The system's file chooser of the editor: the file name typed and opened.
bool ChooseFile(const std::string &path) {
  HWND dialog = NULL;
  if (!Until([&] { return (dialog = EditorDialog(NULL)) != NULL; })) return false;
  Pump(500);
  // The name is written under both ids; setting the text of a control the dialog doesn't have
  // merely fails.
  SetDlgItemTextA(dialog, 0x47C, path.c_str());  // the file-name box
  SetDlgItemTextA(dialog, 0x480, path.c_str());
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  return Until([&] { return !IsWindow(dialog); }, 20000);
}

// A null folder leaves the one the dialog already shows, as the send does; save as passes its own.
// True means that the dialog also closed within 20 seconds.
bool ProjectDialog(const std::string *folder, const char *name) {
  HWND dialog = NULL;
  if (!Until([&] { return (dialog = EditorDialog("プロジェクトの保存")) != NULL; })) return false;
  if (folder) SetDlgItemTextA(dialog, IDC_NEST_FOLDER, folder->c_str());
  SetDlgItemTextA(dialog, IDC_NEST_NAME, name);
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  return Until([&] { return !IsWindow(dialog); }, 20000);
}

// Copies the window's rectangle from the screen, so whatever lies over the window at that moment
// is in the picture too.
bool SaveWindow(HWND window, const std::string &path) {
  RECT r;
  GetWindowRect(window, &r);
  int w = r.right - r.left, h = r.bottom - r.top;
  HDC screen = GetDC(NULL);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = w;
  // A negative height makes the rows run from the top down. At 32 bits a pixel they need no
  // padding, so the picture is exactly w * h * 4 bytes.
  info.bmiHeader.biHeight = -h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void *bits = NULL;
  HBITMAP dib = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, NULL, 0);
  HGDIOBJ old = SelectObject(memory, dib);
  BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
  // GDI may batch its calls, so the copy has to be flushed before the bits are read directly.
  GdiFlush();
  uint32_t *p = (uint32_t *)bits;
  // Sets the fourth byte of each pixel to opaque, as the screen copy gives it no useful value.
  for (int i = 0; i < w * h; ++i) p[i] |= 0xFF000000u;
  BITMAPFILEHEADER fh = {};
  fh.bfType = 0x4D42;
  fh.bfOffBits = sizeof fh + sizeof info.bmiHeader;
  fh.bfSize = fh.bfOffBits + (DWORD)(w * h * 4);
  std::string bytes((const char *)&fh, sizeof fh);
  bytes.append((const char *)&info.bmiHeader, sizeof info.bmiHeader);
  // The bits belong to the bitmap, so they are copied out before it is deleted.
  bytes.append((const char *)bits, (size_t)w * h * 4);
  // A bitmap can't be deleted while it is selected into a device context, hence the old one goes
  // back first.
  SelectObject(memory, old);
  DeleteObject(dib);
  DeleteDC(memory);
  ReleaseDC(NULL, screen);
  return Write(path, bytes);
}

// The sent layout imported as a job, pre-ripped and drawn; each image's
// colour at the middle of its place.
int PrintServerCheck(const std::string &layout) {
  HREGS store = jRegsOpen(layout.c_str());
  double paper[4];
  int32_t count = 0;
  // This first listing has no buffer and only fetches the count, which sizes the name slots for
  // the second.
  if (!store || MafReadPaper(store, paper) != LAYOUT_OK ||
      LayoutListElements(store, MAF_DIRECTORY, NULL, 0, &count) != LAYOUT_OK) {
    printf("layout not readable\n");
    return 1;
  }
  // Each name takes a slot of REGS_NAME_SLOT bytes; the extra byte keeps the buffer from being
  // empty when there are no elements.
  std::vector<char> names((size_t)count * REGS_NAME_SLOT + 1);
  LayoutListElements(store, MAF_DIRECTORY, names.data(), count, &count);
  std::vector<MafPlacement> placements((size_t)count);
  for (int32_t i = 0; i < count; ++i) MafReadPlacement(store, &names[(size_t)i * REGS_NAME_SLOT], &placements[(size_t)i]);
  // Everything needed from the layout has been read by now. The import below opens the file by its
  // path and may take it away, which the line printed after it reports.
  jRegsClose(store);

  std::string jobs = gFolder + "\\jobs";
  CreateDirectoryA(jobs.c_str(), NULL);
  JobRecord *job = JobRecordCreate();
  if (!job || JobFolderCreate(job, jobs.c_str(), "JOB_0000") != 1) return 1;
  int loaded = JobLoadSource(job, layout.c_str(), 1);
  printf("print server import: %s (failure %d), job %.2f x %.2f mm, layout %s\n", loaded ? "yes" : "no",
         (int)JobLoadLastFailure(), job->realWidth, job->realHeight, Exists(layout) ? "left" : "taken");
  if (!loaded) return 1;
  char source[JOB_PATH_SIZE] = "";
  JobSourcePath(job, source);
  printf("job source %s (%s), layout kind %d, pre-RIP %.0f dpi\n", source, Exists(source) ? "present" : "missing",
         (int)JobLayoutKind(job), job->preRip.dpiX);
  RasterRequest *request = RasterRequestCreate(job);
  int rasterized = request ? JobRasterize(request) : 0;
  RasterRequestFree(request);
  printf("pre-RIP: %s (%s)\n", rasterized ? "yes" : "no", job->preRip.file);
  PrintDeviceRecord record;
  memset(&record, 0, sizeof record);
  record.drawingContext = jGdcOpen();
  FloatRect target = {(float)paper[0], (float)paper[1], (float)paper[2], (float)paper[3]};
  int drawn = DrawMafLayout(job, &record, &target);
  printf("page drawn: %s\n", drawn ? "yes" : "no");
  const double dots = 2;
  // Two dots to a millimetre: a paper of 0, 0, 210, 297 gives a band of 420 x 594 pixels.
  int x0 = (int)(paper[0] * dots), y0 = (int)(paper[1] * dots), x1 = (int)(paper[2] * dots), y1 = (int)(paper[3] * dots);
  std::vector<GdcPixel> band((size_t)(x1 - x0) * (y1 - y0));
  int failures = drawn ? 0 : 1;
  if (drawn && jGdcSetup(record.drawingContext, dots, dots) &&
      jGdcDraw(record.drawingContext, band.data(), x0, y0, x1, y1, RENDCOL_RGB)) {
    for (const MafPlacement &p : placements) {
      float cx = (p.lt[0] + p.rb[0]) / 2, cy = (p.lt[1] + p.rb[1]) / 2;
      int px = (int)(cx * dots) - x0, py = (int)(cy * dots) - y0;
      // The band's rows run from the bottom up while py counts from the top, so with 594 rows py =
      // 0 is found in row 593.
      const GdcPixel &g = band[(size_t)(y1 - y0 - 1 - py) * (x1 - x0) + px];
      printf("  %-60s at (%.1f, %.1f): kind %d rgb %d,%d,%d\n", p.file, cx, cy, g.kind, g.value[0], g.value[1], g.value[2]);
      // Kind 0 at the middle of an image counts as a failure. The total is returned to main and
      // becomes the exit code.
      if (g.kind == 0) ++failures;
    }
  }
  jGdcClose(record.drawingContext);
  JobRecordDestroy(job);
  return failures;
}

}  // namespace

int main(int argc, char **argv) {
  // Needs the screenshot's path, at least one image for the list and one to import. Wrong usage
  // exits with 2, a failed run with 1 or the number of failures.
  if (argc < 4) {
    printf("usage: plasket_drive <screenshot.bmp> <image> ... <image to import>\n");
    return 2;
  }
  char module[MAX_PATH];
  GetModuleFileNameA(NULL, module, sizeof module);
  gFolder = module;
  gFolder = gFolder.substr(0, gFolder.rfind('\\'));
  std::string hot = gFolder + "\\Hot", projects = gFolder + "\\Projects", work = gFolder + "\\Nesting";
  // The folders come first because Write opens files with fopen, which creates no folders.
  CreateDirectoryA(hot.c_str(), NULL);
  CreateDirectoryA(projects.c_str(), NULL);
  CreateDirectoryA(work.c_str(), NULL);
  // What the print server writes before it starts the editor.
  Write(gFolder + "\\Plasket.rgs", "<ENV>\r\n    INPUTDIR = " + gFolder + "\r\n    OUTPUTDIR = " + projects +
                                       "\r\n    SENDAPPDIR = " + hot + "\r\n</ENV>\r\n");
  std::string list = work + "\\ImageList.rgs", text = "<IMAGELIST>\r\n";
  // Runs from argv[2] to the last but one; the final image is held back for the import. The
  // entries carry the argv index, so they start at IMAGE_2.
  for (int i = 2; i < argc - 1; ++i)
    text += "    <IMAGE_" + std::to_string(i) + ">\r\n        FILE = " + argv[i] + "\r\n        CS = 0\r\n    </IMAGE_" +
            std::to_string(i) + ">\r\n";
  Write(list, text + "</IMAGELIST>\r\n");

  // Both paths are quoted because they may contain spaces.
  std::string line = "\"" + gFolder + "\\Plasket.exe\" \"" + list + "\"";
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  // CreateProcess takes the command line as a writable, zero-terminated buffer, hence the copy.
  std::vector<char> command(line.begin(), line.end());
  command.push_back(0);
  if (!CreateProcessA(NULL, command.data(), NULL, NULL, FALSE, 0, NULL, gFolder.c_str(), &si, &pi)) {
    printf("Plasket.exe not started\n");
    return 1;
  }
  gPid = pi.dwProcessId;
  HWND main = NULL;
  // The editor counts as started when its window is there and the image list has gone from the
  // disk.
  bool ok = Until([&] { return (main = FindWindowA("PLASKET", NULL)) != NULL; }) &&
            Until([&] { return !Exists(list); });
  printf("started with the image list: %s\n", ok ? "yes" : "no");
  Pump(1500);

  // One image more through the import command's file chooser.
  PostMessageA(main, WM_COMMAND, IDM_NEST_IMPORT, 0);
  // Thumbnails are numbered from 0, so after argc - 3 listed images the imported one gets the
  // number argc - 3. With argc = 6, three are listed as 000 to 002 and thumbnail003.bmp is waited
  // for.
  ok = ChooseFile(argv[argc - 1]) && Until([&] { return Exists(work + "\\thumbnail" + std::string(argc - 3 < 10 ? "00" : "0") + std::to_string(argc - 3) + ".bmp"); }, 20000);
  printf("imported: %s\n", ok ? "yes" : "no");
  Pump(1000);
  // Sent and not posted: the call returns only when the command has been handled, so the next step
  // finds the layout done.
  SendMessageA(main, WM_COMMAND, IDM_NEST_AUTO_LAYOUT, 0);
  printf("laid out\n");

  // Posted, because the command opens a dialog that this same thread has to fill in; a sent
  // message would wait for it to close.
  PostMessageA(main, WM_COMMAND, IDM_NEST_SAVE_AS, 0);
  ok = ProjectDialog(&projects, "Sheet") && Press("書き出し完了", IDOK);
  // The project is looked for in a subfolder of its own name below the chosen folder.
  std::string saved = projects + "\\Sheet\\Sheet.maf";
  printf("saved as %s: %s\n", saved.c_str(), ok && Exists(saved) ? "yes" : "no");

  PostMessageA(main, WM_COMMAND, IDM_NEST_OPEN, 0);
  ok = ChooseFile(saved) && Press("読み込み確認", IDYES);
  // The open's progress window goes when the last job is read.
  Pump(1000);
  // The pause before this gives the progress window time to appear; without it, waiting for its
  // absence could end at once.
  Until([&] { return !FindWindowA(NULL, "処理中..."); }, 60000);
  Pump(2000);
  printf("opened again: %s\n", ok ? "yes" : "no");
  SendMessageA(main, WM_COMMAND, IDM_NEST_FIT_ALL, 0);
  Pump(1500);
  printf("screenshot: %s\n", SaveWindow(main, argv[1]) ? argv[1] : "not saved");

  PostMessageA(main, WM_COMMAND, IDM_NEST_SEND, 0);
  // No folder is passed, so the sent layout goes where the dialog already points. The yes is
  // expected to close the editor, so the process itself is waited for next.
  ok = ProjectDialog(NULL, "Sent") && Press("送信完了", IDYES);
  DWORD waited = WaitForSingleObject(pi.hProcess, 60000);
  printf("sent and closed: %s\n", ok && waited == WAIT_OBJECT_0 ? "yes" : "no");
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  std::string sent = hot + "\\Sent.maf";
  printf("sent layout: %s\n", Exists(sent) ? sent.c_str() : "missing");
  printf("settings written back: %s\n", Exists(gFolder + "\\Plasket.rgs") ? "yes" : "no");
  // The print server's side is checked only when the layout has arrived in the hot folder.
  return Exists(sent) ? PrintServerCheck(sent) : 1;
}
