// What the loader tests share: a job with its folder under a jobs folder,
// a hot folder to import from, the test data, thumbnail files read back
// pixel by pixel, and a snapshot of a folder tree to prove that nothing
// outside the job folder changed.
#ifndef LOADER_TEST_UTIL_H
#define LOADER_TEST_UTIL_H

#include <gtest/gtest.h>
#include <windows.h>

#include <stdio.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "imbrel.h"
#include "imbrel_testing.h"
#include "job_folder.h"
#include "job_record.h"
#include "layout_files.h"
#include "pixorb.h"
#include "source_loaders.h"
#include "suite_testing.h"

// The test data (tests/data) in the program folder.
inline std::string TestData(const char *name) { return ProgramFolder() + "\\testdata\\loaders\\" + name; }

// A place with a hot folder ("hot") and a job folder (jobs\JOB_0000) of
// a fresh job whose RIP settings are the defaults.
class JobPlace {
 public:
  JobPlace() {
    CreateDirectoryA(hot().c_str(), NULL);
    CreateDirectoryA(jobs().c_str(), NULL);
    job_ = JobRecordCreate();
    if (job_) created_ = JobFolderCreate(job_, jobs().c_str(), "JOB_0000") == 1;
  }
  ~JobPlace() { JobRecordDestroy(job_); }
  JobPlace(const JobPlace &) = delete;
  JobPlace &operator=(const JobPlace &) = delete;

  bool ok() const { return job_ && created_; }
  JobRecord *job() const { return job_; }
  std::string root() const { return root_.path(); }
  std::string hot() const { return root_ / "hot"; }
  std::string jobs() const { return root_ / "jobs"; }
  std::string folder() const { return job_->folder; }
  std::string InHot(const std::string &name) const { return hot() + "\\" + name; }
  std::string InJob(const std::string &name) const { return folder() + "\\" + name; }
  // A test data file copied into the hot folder under a name; its path.
  std::string Bring(const char *data, const std::string &name) const {
    std::string target = InHot(name);
    CopyFileA(TestData(data).c_str(), target.c_str(), FALSE);
    return target;
  }
  std::string Write(const std::string &name, const std::string &bytes) const {
    std::string target = InHot(name);
    WriteBytes(target, bytes);
    return target;
  }

 private:
  TempDir root_;
  JobRecord *job_ = nullptr;
  bool created_ = false;
};

// A 24-bit bottom-up BMP file read back.
struct BmpPicture {
  int width = 0, height = 0, bits = 0;
  std::string bytes;
  uint32_t offset = 0;

  explicit BmpPicture(const std::string &path) : bytes(ReadBytes(path)) {
    if (bytes.size() < 54 || bytes.compare(0, 2, "BM") != 0) return;
    memcpy(&offset, &bytes[10], 4);
    int32_t w, h;
    uint16_t b;
    memcpy(&w, &bytes[18], 4);
    memcpy(&h, &bytes[22], 4);
    memcpy(&b, &bytes[28], 2);
    width = w;
    height = h;
    bits = b;
  }
  bool ok() const { return width > 0 && height > 0 && bits == 24; }
  // Pixel (x, y), y from the top, as RGB().
  COLORREF At(int x, int y) const {
    size_t stride = ((size_t)width * 3 + 3) / 4 * 4;
    size_t at = offset + (size_t)(height - 1 - y) * stride + (size_t)x * 3;
    if (!ok() || x < 0 || y < 0 || x >= width || y >= height || at + 3 > bytes.size()) return CLR_INVALID;
    const uint8_t *p = (const uint8_t *)&bytes[at];
    return RGB(p[2], p[1], p[0]);
  }
};

inline bool Near(COLORREF a, COLORREF b, int tolerance = 12) {
  return abs(GetRValue(a) - GetRValue(b)) <= tolerance && abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
         abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// A pixel expected at (x, y) of a thumbnail, y from the top.
struct Probe {
  int x, y;
  COLORREF colour;
};

inline void ExpectProbes(const BmpPicture &picture, const std::vector<Probe> &probes, int tolerance = 12) {
  for (const Probe &p : probes) {
    COLORREF seen = picture.At(p.x, p.y);
    EXPECT_TRUE(Near(seen, p.colour, tolerance)) << "pixel " << p.x << ", " << p.y << ": " << std::hex << seen;
  }
}

// A job place for each test, the drawing-file extension registered, and
// the suite allocator's blocks checked at the end.
class LoaderTest : public MemLeakCheck {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(HasDrawingExtension());
    jImbrel_ScanFtype();
  }
  void SetUp() override {
    MemLeakCheck::SetUp();
    ASSERT_TRUE(place.ok());
  }
  JobRecord *job() { return place.job(); }
  BmpPicture Thumbnail() { return BmpPicture(place.InJob("sys\\thumbnail.bmp")); }
  JobPlace place;
};

// Every file under a folder with its bytes, by path relative to it;
// folders as "<dir>". The folder `skip` (a full path) is left out.
inline void SnapshotInto(const std::string &folder, const std::string &relative, const std::string &skip,
                         std::map<std::string, std::string> *out) {
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    std::string full = folder + "\\" + name, rel = relative + name;
    if (_stricmp(full.c_str(), skip.c_str()) == 0) continue;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      (*out)[rel] = "<dir>";
      SnapshotInto(full, rel + "\\", skip, out);
    } else {
      (*out)[rel] = ReadBytes(full);
    }
  } while (FindNextFileA(find, &found));
  FindClose(find);
}

inline std::map<std::string, std::string> Snapshot(const std::string &folder, const std::string &skip) {
  std::map<std::string, std::string> files;
  SnapshotInto(folder, "", skip, &files);
  return files;
}

// A settings-store text: lines joined with CR LF.
inline std::string StoreText(const std::vector<std::string> &lines) {
  std::string text;
  for (const std::string &line : lines) text += line + "\r\n";
  return text;
}

// The value of a key in a directory of a settings-store file ("" when
// missing), and whether the key is there.
inline bool StoreValue(const std::string &file, const std::string &directory, const char *key, std::string *value) {
  HREGS store = jRegsOpen(file.c_str());
  char text[REGS_VALUE_BUFFER] = "";
  bool found = store && jRegsOpenDirectory(store, directory.c_str()) && jRegsGetKey(store, key, text);
  if (store) jRegsClose(store);
  if (value) *value = text;
  return found;
}

// A PNG of width x height in one colour with its top-left quarter in another.
inline void SavePicture(const std::string &path, int width, int height, COLORREF rest, COLORREF quarter) {
  PixorbSaver *saver = jImgSaver_CreateInstance(path.c_str());
  ASSERT_TRUE(saver) << path;
  jImgSaver_SetImageWidth(saver, width);
  jImgSaver_SetImageHeight(saver, height);
  jImgSaver_SetColorSpace(saver, IMGCS_RGB);
  jImgSaver_SetResolution(saver, 72, 72);
  ASSERT_TRUE(jImgSaver_OpenImage(saver));
  std::vector<uint8_t> row((size_t)width * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      COLORREF c = x < width / 2 && y < height / 2 ? quarter : rest;
      row[3 * x] = GetRValue(c);
      row[3 * x + 1] = GetGValue(c);
      row[3 * x + 2] = GetBValue(c);
    }
    ASSERT_TRUE(jImgSaver_WriteImage(saver, y, row.data()));
  }
  ASSERT_TRUE(jImgSaver_Close(saver));
}

inline void SaveSolid(const std::string &path, COLORREF colour) { SavePicture(path, 40, 20, colour, colour); }

// A shuffle print element as the tests write it.
struct ShfElement {
  std::string name;     // NAME, "" for none
  std::string area;     // AREA, "" for none
  std::string colour;   // COLOR, "" for none
};

inline std::string Shf(const std::string &area, const std::string &colour, const std::vector<ShfElement> &elements) {
  std::vector<std::string> lines = {"<SHUFFLE_PRINT>", "    AREA = " + area};
  if (!colour.empty()) lines.push_back("    COLOR = " + colour);
  int n = 0;
  for (const ShfElement &e : elements) {
    std::string dir = "PIECE_" + std::to_string(n++);
    lines.push_back("    <" + dir + ">");
    if (!e.name.empty()) lines.push_back("        NAME = " + e.name);
    if (!e.area.empty()) lines.push_back("        AREA = " + e.area);
    if (!e.colour.empty()) lines.push_back("        COLOR = " + e.colour);
    lines.push_back("        LAYER = 0");
    lines.push_back("    </" + dir + ">");
  }
  lines.push_back("</SHUFFLE_PRINT>");
  return StoreText(lines);
}

// A placement of the image file at x0..x1, y0..y1 (mm), upright.
inline MafPlacement Upright(const std::string &file, float x0, float y0, float x1, float y1, int32_t page = 1,
                            int32_t cs = -1) {
  MafPlacement p = {};
  snprintf(p.file, sizeof p.file, "%s", file.c_str());
  p.lt[0] = x0, p.lt[1] = y1;
  p.rt[0] = x1, p.rt[1] = y1;
  p.lb[0] = x0, p.lb[1] = y0;
  p.rb[0] = x1, p.rb[1] = y0;
  p.page = page;
  p.cs = cs;
  return p;
}

#endif
