// Writing the layout as a .maf: saved beside its images and thumbnail, or
// sent to the print server's hot folder with the images in the send area
// <program folder>\Nesting\SendApp\APP_%03d\<project>, the send recorded in
// SendApp.rgs. The prune forgets sent layouts the print server took away.
//
// Every write is checked: the result is 1 only when each image copy, the
// layout file and the registry were written.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "bmp_mem.h"
#include "layout_files.h"
#include "nest_files.h"
#include "nest_files_internal.h"
#include "no_throw.h"
#include "text_field.h"

namespace {

// Saves a layout by copying each distinct image once into the target folder, collecting one
// placement per job in stacking order, drawing a thumbnail through a preview window and writing
// the .maf last. For a send, RegisterSend first records the layout in SendApp.rgs and chooses the
// numbered folder the images go to. SendAppRegistryPrune later reads those records, rebuilds the
// registry through a temporary store and deletes the folders of layouts that are gone. The two
// share the numbering of entries, so a change to one must suit the other. WindowHolder destroys
// its window on every way out.
struct WindowHolder {
  HWND window;
  explicit WindowHolder(HWND w) : window(w) {}
  ~WindowHolder() {
    if (window) DestroyWindow(window);
  }
  // Two holders of one window would destroy it twice.
  WindowHolder(const WindowHolder &) = delete;
  WindowHolder &operator=(const WindowHolder &) = delete;
};

bool FolderExists(const std::string &folder) {
  DWORD a = GetFileAttributesA(folder.c_str());
  // A file of that name does not count as a folder.
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// Makes one level only, so the parent folder must exist already.
bool EnsureFolder(const std::string &folder) { return FolderExists(folder) || CreateDirectoryA(folder.c_str(), NULL); }

// The rule of the fourth corner: the box's opposite corner when two of the
// three given corners share that coordinate (to the hundredth), else LT.
float FourthCorner(float lt, float rt, float lb) {
  // Works on one coordinate at a time. Upright corners with x of 10, 50, 10 give 50, and with y of
  // -20, -20, -60 give -60. The cast drops what lies beyond the hundredth, so 10.001 and 10.004
  // count as equal.
  if ((long)(lt * 100) == (long)(rt * 100)) return lb;
  if ((long)(lt * 100) == (long)(lb * 100)) return rt;
  return lt;
}

// The file name an image is written under: its source's name, or with
// "_2", "_3" ... before the extension when an earlier, different image of
// this layout holds that name already.
std::string UniqueImageName(const std::string &name, const std::vector<std::string> &taken) {
  auto used = [&](const std::string &n) {
    // Case is ignored as Windows file names do; otherwise "Logo.bmp" and "logo.bmp" would
    // overwrite each other.
    for (const std::string &t : taken)
      if (!_stricmp(t.c_str(), n.c_str())) return true;
    return false;
  };
  if (!used(name)) return name;
  size_t dot = name.rfind('.');
  std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
  std::string ext = dot == std::string::npos ? "" : name.substr(dot);
  // With "logo.bmp" and "logo_2.bmp" taken, the third image becomes "logo_3.bmp". The loop ends
  // because the list of taken names is finite.
  for (int k = 2;; ++k) {
    std::string candidate = stem + "_" + std::to_string(k) + ext;
    if (!used(candidate)) return candidate;
  }
}

// Records the send in SendApp.rgs; the image folder of the layout in *folder.
bool RegisterSend(const std::string &layoutPath, const std::string &layoutFolder, const std::string &project,
                  std::string *folder) {
  char area[MAX_PATH];
  NestSendAreaFolder(area, sizeof area);
  char work[MAX_PATH];
  NestWorkFolder(work, sizeof work);
  // The work folder goes first, as EnsureFolder cannot make two levels at once.
  if (!EnsureFolder(work) || !EnsureFolder(area)) return false;
  ScopedStore store(jRegsOpen((std::string(area) + "\\SendApp.rgs").c_str()));
  if (!store) return false;
  int entry = -1, entries = 0;
  if (jRegsOpenDirectory(store.get(), "\\SendApp") != 1) return false;
  // Runs to the end even after a match, so that entries holds the full count, which is the number
  // for a new entry.
  for (;; ++entries) {
    char name[REGS_VALUE_BUFFER] = "";
    if (jRegsGetDirectoryNameByIndex(store.get(), name, entries) != 1 || !name[0]) break;
    char value[REGS_VALUE_BUFFER] = "";
    std::string dir = std::string("\\SendApp\\") + name;
    if (entry < 0 && jRegsOpenDirectory(store.get(), dir.c_str()) == 1 &&
        jRegsGetKey(store.get(), "APP_PATH", value) == 1 && !_stricmp(value, layoutFolder.c_str())) {
      // The number is read from the name, since the position in the listing need not equal it.
      int number = -1;
      if (sscanf(name, "APP_%d", &number) == 1 && number >= 0) entry = number;
    }
    // Opening an entry moved the store's current directory; without going back, the next index
    // would list that entry's children.
    jRegsOpenDirectory(store.get(), "\\SendApp");
  }
  bool fresh = entry < 0;
  // With APP_000 to APP_002 present, a new layout folder gets APP_003. This works only while the
  // numbers have no gaps.
  if (fresh) entry = entries;
  char entryDir[64];
  snprintf(entryDir, sizeof entryDir, "\\SendApp\\APP_%03d", entry);
  if (jRegsOpenDirectory(store.get(), entryDir) != 1) return false;
  // Each send from a known folder adds a record after the existing ones, and their count is the
  // next MAF number.
  int sub = 0;
  if (fresh) {
    if (jRegsSetKey(store.get(), "APP_PATH", layoutFolder.c_str()) != 1) return false;
  } else {
    char name[REGS_VALUE_BUFFER];
    while (jRegsGetDirectoryNameByIndex(store.get(), name, sub) == 1 && name[0]) ++sub;
  }
  char mafDir[96];
  snprintf(mafDir, sizeof mafDir, "%s\\MAF_%03d", entryDir, sub);
  if (jRegsOpenDirectory(store.get(), mafDir) != 1 || jRegsSetKey(store.get(), "SEND_MAF", layoutPath.c_str()) != 1 ||
      jRegsSetKey(store.get(), "MAF_DIR", project.c_str()) != 1)
    return false;
  jRegsOpenDirectory(store.get(), "\\");
  // The record is written before any image is copied. If a later step fails it stays, and the
  // prune drops it once its .maf is not found.
  if (jRegsFlush(store.get()) != 1) return false;
  char appFolder[MAX_PATH + 16];
  snprintf(appFolder, sizeof appFolder, "%s\\APP_%03d", area, entry);
  // Only the APP folder is made here; MafProjectSave makes the project folder below it.
  if (!EnsureFolder(appFolder)) return false;
  *folder = std::string(appFolder) + "\\" + project;
  return true;
}

}  // namespace

extern "C" int LayoutThumbnailWrite(HWND preview, const char *path, int maxWidth, int maxHeight, const float *paper) {
  if (!preview || !path || !paper || maxWidth <= 0 || maxHeight <= 0) return 0;
  return NoThrow(0, [&] {
    float dw = paper[2] - paper[0], dh = paper[3] - paper[1];
    // Written as a negated test so that a NaN size is refused too.
    if (!(dw > 0) || !(dh > 0)) return 0;
    int W, H;
    // The longer side gets its maximum and the other follows the sheet's shape: 210 by 297 within
    // 1000 gives H = 1000 and W = 707.
    if (dh <= dw) {
      W = maxWidth;
      H = (int)(dh * maxWidth / dw);
    } else {
      H = maxHeight;
      W = (int)(dw * maxHeight / dh);
    }
    // A very narrow sheet can round down to 0 pixels, which no bitmap can have.
    if (W < 1) W = 1;
    if (H < 1) H = 1;
    SetWindowPos(preview, NULL, 0, 0, W, H, SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
    float model[4];
    LayoutRectToModel(paper[0], paper[1], paper[2], paper[3], model);
    jPreviewFitScopeToArea(preview, model[0], model[1], model[2], model[3], 0);
    uint32_t size = 0;
    void *block = BmpMemCreate(W, H, 24, &size);
    BmpMemDescription d;
    if (!block || !BmpMemDescribe(block, &d)) {
      BmpMemFree(block);
      return 0;
    }
    d.info->biXPelsPerMeter = d.info->biYPelsPerMeter = 0;
    int ok = 0;
    HDC screen = GetDC(NULL);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    // The section takes the block's own header, so both have the same row length and row order and
    // the pixels can be copied in one piece.
    info.bmiHeader = *d.info;
    void *bits = NULL;
    HBITMAP dib = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, NULL, 0);
    if (memory && dib && bits) {
      HGDIOBJ old = SelectObject(memory, dib);
      RECT all = {0, 0, W, H};
      // A new section starts as zeros, which is black; white is needed wherever the preview draws
      // nothing.
      FillRect(memory, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
      if (jPreviewDrawBuffer(preview, memory)) {
        // GDI may hold drawing back in a batch, so it is flushed before the bits are read
        // directly.
        GdiFlush();
        memcpy(d.bits, bits, (size_t)d.stride * H);
        ok = GlobalMemToFile(path, (HGLOBAL)block);
      }
      // A bitmap cannot be deleted while it is selected into a device context.
      SelectObject(memory, old);
    }
    if (dib) DeleteObject(dib);
    if (memory) DeleteDC(memory);
    ReleaseDC(NULL, screen);
    BmpMemFree(block);
    return ok;
  });
}

extern "C" int MafProjectSave(const NestJobList *list, float x0, float y0, float x1, float y1, int send, HWND canvas,
                              const char *layoutPath) {
  if (!list || !list->items || !layoutPath || !layoutPath[0]) return 0;
  return NoThrow(0, [&] {
    std::string path = layoutPath;
    std::string name = FileNameOf(layoutPath);
    // For "C:\Jobs\a.maf" the name starts at 8, the folder is "C:\Jobs" and the project is "a".
    size_t cut = path.size() - name.size();
    if (cut == 0) return 0;  // a full path is needed
    std::string layoutFolder = path.substr(0, cut - 1);
    size_t dot = name.rfind('.');
    std::string project = dot == std::string::npos ? name : name.substr(0, dot);
    // The project name becomes a folder in the send area that the prune later deletes as a tree,
    // so it must not lead out of it.
    if (!IsPlainFileName(project.c_str()) || project.find("..") != std::string::npos) return 0;

    float paper[4] = {x0, y0, x1, y1}, model[4];
    LayoutRectToModel(x0, y0, x1, y1, model);
    // The preview is a child window: without a canvas a hidden window holds it.
    HWND parent = canvas ? GetParent(canvas) : NULL;
    // Declared before the preview, so it is destroyed after it: destroying a parent first would
    // take the child along and leave the preview's holder with a dead handle.
    WindowHolder host(parent ? NULL
                             : CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, NULL, NULL,
                                               GetModuleHandleA(NULL), NULL));
    if (!parent) parent = host.window;
    WindowHolder preview(jCreatePreviewWindowEx(0, 0, parent, 200, GetModuleHandleA(NULL)));
    if (!preview.window) return 0;
    jPreviewSetDomain(preview.window, model[0], model[1], model[2], model[3]);
    jPreviewSetDomainColor(preview.window, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0);
    jPreviewSetRulerFlag(preview.window, 0);

    std::string folder = layoutFolder;
    // On success folder points into the send area; a plain save keeps the layout's own folder.
    if (send && !RegisterSend(path, layoutFolder, project, &folder)) return 0;
    if (!EnsureFolder(folder)) return 0;

    int count = list->count < NEST_JOB_CAPACITY ? list->count : NEST_JOB_CAPACITY;
    // One element is kept for an empty list, so data() points at real storage.
    std::vector<MafPlacement> placements((size_t)(count > 0 ? count : 1));
    std::vector<std::string> names, copies;  // written names and the working copies they hold
    // Walks the stacking order from 0 up, so placements come out bottom to top. Orders must run
    // without gaps: two jobs with 0 and 2 fail at k = 1.
    for (int k = 0; k < count; ++k) {
      const NestJob *job = NULL;
      for (int i = 0; i < count && !job; ++i)
        if (list->items[i].zOrder == k) job = &list->items[i];
      if (!job || !job->imagePath[0]) return 0;
      std::string imageName;
      // Jobs that share one working image share one written file; names and copies are filled in
      // step, so the same index fits both.
      for (size_t c = 0; c < copies.size(); ++c)
        if (!_stricmp(copies[c].c_str(), job->imagePath)) imageName = names[c];
      if (imageName.empty()) {
        imageName = UniqueImageName(FileNameOf(job->sourcePath[0] ? job->sourcePath : job->imagePath), names);
        // FALSE lets the copy replace an existing file, so a layout can be saved again over
        // itself.
        if (!CopyFileA(job->imagePath, (folder + "\\" + imageName).c_str(), FALSE)) return 0;
        names.push_back(imageName);
        copies.push_back(job->imagePath);
      }
      MafPlacement &p = placements[(size_t)k];
      memset(&p, 0, sizeof p);
      // A saved layout names images without a folder, as they lie beside it; a sent one needs full
      // paths because its images lie in the send area.
      std::string file = send ? folder + "\\" + imageName : "@" + imageName;
      if (!CopyTextField(p.file, sizeof p.file, file.c_str())) return 0;
      BitmapAlign align = {};
      if (NestJobAlignGet(job, &align)) {
        p.lt[0] = align.p0x, p.lt[1] = align.p0y;
        p.rt[0] = align.p1x, p.rt[1] = align.p1y;
        p.lb[0] = align.p2x, p.lb[1] = align.p2y;
        p.rb[0] = FourthCorner(p.lt[0], p.rt[0], p.lb[0]);
        p.rb[1] = FourthCorner(p.lt[1], p.rt[1], p.lb[1]);
        HBITMAP bitmap = (HBITMAP)LoadImageA(NULL, job->thumbnailPath, IMAGE_BITMAP, 0, 0,
                                             LR_LOADFROMFILE | LR_CREATEDIBSECTION);
        // A job whose thumbnail does not load is missing from the preview picture only; its
        // placement is still written.
        if (bitmap) {
          align.repeatCount = 1;
          align.stepX = align.stepY = align.wrapWidth = 0;
          align.zOrder = job->zOrder;
          jPreviewAppendBitmap(preview.window, bitmap, &align);
          DeleteObject(bitmap);
        }
      }
      p.page = job->page;
      p.cs = job->colourMode;
    }
    std::string thumbnail = folder + "\\thumbnail.bmp";
    // Drawn after the loop, when all bitmaps are in the preview. A failure here does not stop the
    // save: the layout is written without a thumbnail.
    bool thumbnailWritten = LayoutThumbnailWrite(preview.window, thumbnail.c_str(), 1000, 1000, paper) == 1;
    std::string thumbnailValue = send ? thumbnail : "@thumbnail.bmp";
    return MafWriteLayout(layoutPath, model, placements.data(), count,
                          thumbnailWritten ? thumbnailValue.c_str() : NULL);
  });
}

extern "C" void SendAppRegistryPrune(void) {
  NoThrowVoid([] {
    char area[MAX_PATH];
    NestSendAreaFolder(area, sizeof area);
    std::string registry = std::string(area) + "\\SendApp.rgs", temp = std::string(area) + "\\temp.rgs";
    if (GetFileAttributesA(registry.c_str()) == INVALID_FILE_ATTRIBUTES) return;
    ScopedStore old(jRegsOpen(registry.c_str()));
    // A temp.rgs left by an interrupted run would mix its old records into the kept ones.
    DeleteFileA(temp.c_str());
    ScopedStore kept(jRegsOpen(temp.c_str()));
    if (!old || !kept) return;
    // Names are collected first, because opening an entry moves the current directory away from
    // the one being listed.
    std::vector<std::string> entries;
    if (jRegsOpenDirectory(old.get(), "\\SendApp") == 1)
      for (int i = 0;; ++i) {
        char name[REGS_VALUE_BUFFER] = "";
        if (jRegsGetDirectoryNameByIndex(old.get(), name, i) != 1 || !name[0]) break;
        entries.push_back(name);
      }
    for (const std::string &entry : entries) {
      // Names from the file become folder names: plain ones only.
      if (!IsPlainFileName(entry.c_str()) || entry.find("..") != std::string::npos) continue;
      std::string dir = "\\SendApp\\" + entry;
      if (jRegsOpenDirectory(old.get(), dir.c_str()) != 1) continue;
      char appPath[REGS_VALUE_BUFFER] = "";
      bool hasPath = jRegsGetKey(old.get(), "APP_PATH", appPath) == 1;
      std::vector<std::string> subs;
      for (int i = 0;; ++i) {
        char name[REGS_VALUE_BUFFER] = "";
        if (jRegsGetDirectoryNameByIndex(old.get(), name, i) != 1 || !name[0]) break;
        subs.push_back(name);
      }
      jRegsOpenDirectory(kept.get(), dir.c_str());
      // The entry stays even if all its sends are dropped. RegisterSend numbers by count, so
      // losing APP_000 beside APP_001 would give the next layout number 1 again.
      if (hasPath) jRegsSetKey(kept.get(), "APP_PATH", appPath);
      int keptCount = 0;
      for (const std::string &sub : subs) {
        std::string subDir = dir + "\\" + sub;
        char maf[REGS_VALUE_BUFFER] = "", mafDir[REGS_VALUE_BUFFER] = "";
        if (jRegsOpenDirectory(old.get(), subDir.c_str()) != 1 || jRegsGetKey(old.get(), "SEND_MAF", maf) != 1 ||
            jRegsGetKey(old.get(), "MAF_DIR", mafDir) != 1)
          continue;
        if (!IsPlainFileName(mafDir) || strstr(mafDir, "..")) continue;  // never a folder elsewhere
        // The .maf still being there means the send is pending, so its record and images stay.
        if (GetFileAttributesA(maf) != INVALID_FILE_ATTRIBUTES) {
          char keptDir[REGS_VALUE_BUFFER + 16];
          // Kept records are numbered anew from 0. With MAF_000 gone, leaving MAF_001 and MAF_002
          // as they are would make RegisterSend count two and reuse MAF_002.
          snprintf(keptDir, sizeof keptDir, "%s\\MAF_%03d", dir.c_str(), keptCount++);
          jRegsOpenDirectory(kept.get(), keptDir);
          jRegsSetKey(kept.get(), "SEND_MAF", maf);
          jRegsSetKey(kept.get(), "MAF_DIR", mafDir);
        } else {
          // The same path RegisterSend handed out for the images.
          FolderDeleteTree((std::string(area) + "\\" + entry + "\\" + mafDir).c_str(), 1);
        }
      }
    }
    jRegsClear(old.get());
    if (jRegsOpenDirectory(kept.get(), "\\SendApp") == 1) {
      jRegsOpenDirectory(old.get(), "\\SendApp");
      jRegsCopyRegs(old.get(), kept.get());
    }
    jRegsOpenDirectory(old.get(), "\\");
    jRegsFlush(old.get());
    // The store is let go before its file is deleted.
    kept.reset();
    DeleteFileA(temp.c_str());
  });
}
