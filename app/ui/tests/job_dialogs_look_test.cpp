// Pictures of the preview of a PDF job and of a .shf job, and of the open
// dialog's thumbnails of a PNG, a PDF and an EPS file, as they stand on a
// screen: run under Xvfb with SUITE_SCREENSHOTS naming a folder. Skipped
// otherwise.
#include <stdlib.h>

#include <windows.h>
#include <commdlg.h>

#include "app_helpers.h"
#include "dialog_driver.h"
#include "file_dialog.h"
#include "file_thumbnail.h"
#include "image_plugin.h"
#include "pixorb.h"
#include "job_folder.h"
#include "preview_dialog_internal.h"
#include "screen_picture.h"
#include "source_loaders.h"
#include "views_fixture.h"

namespace {

// An EPS whose bounding box is 200 x 100 points, the same page size as Pdf() gives: a blue ground
// with a yellow square of 60 points at 20,20. The doubled percent signs are part of the PostScript
// comments, not printf escapes.
const char *kEps =
    "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 200 100\n"
    "0 0.5 1 setrgbcolor 0 0 200 100 rectfill 1 0.8 0 setrgbcolor 20 20 60 60 rectfill\n%%EOF\n";

// A one-page PDF of 200 x 100 points: a blue band and an orange square.
std::string Pdf() {
  const std::string content = "0 0.5 1 rg 0 0 200 100 re f 1 0.6 0 rg 120 20 60 60 re f";
  // Object numbers start at 1, so objects[i] is written as object i + 1: "2 0 R" in the catalog
  // means objects[1]. The stream's Length counts the content alone, without the line breaks around
  // it.
  const std::string objects[] = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
  };
  std::string pdf = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < 4; ++i) {
    // The offset is taken before the object is appended, because the xref table must name the byte
    // where "N 0 obj" begins. The first is 9, the length of the header line.
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = pdf.size();
  // Five entries: the free entry 0 that a PDF table starts with, then the four objects.
  pdf += "xref\n0 5\n0000000000 65535 f \n";
  for (size_t o : offsets) {
    char line[32];
    // An xref entry is exactly 20 bytes, the space before the line break included: 10 digits, a
    // space, 5 digits, a space, the letter, a space and the break. A shorter line would shift the
    // entries after it.
    snprintf(line, sizeof line, "%010u 00000 n \n", (unsigned)o);
    pdf += line;
  }
  return pdf + "trailer\n<< /Size 5 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
}

// A PNG of 64 x 48 pixels: green with a red left half.
bool Png(const std::string &path) {
  PixorbSaver *saver = jImgSaver_CreateInstance(path.c_str());
  if (!saver) return false;
  jImgSaver_SetImageWidth(saver, 64);
  jImgSaver_SetImageHeight(saver, 48);
  jImgSaver_SetColorSpace(saver, IMGCS_RGB);
  jImgSaver_SetResolution(saver, 72, 72);
  bool ok = jImgSaver_OpenImage(saver) != 0;
  uint8_t row[64 * 3];
  for (int x = 0; x < 64; ++x) {
    // Columns 0 to 31 are red and 32 to 63 green; the one row serves for the 48 lines.
    row[3 * x] = x < 32 ? 220 : 0;
    row[3 * x + 1] = x < 32 ? 0 : 160;
    row[3 * x + 2] = 0;
  }
  for (int y = 0; ok && y < 48; ++y) ok = jImgSaver_WriteImage(saver, y, row) != 0;
  // Close stands first so that the saver is closed even when opening or a row failed; the earlier
  // failure still makes the result false.
  return jImgSaver_Close(saver) && ok;
}

class JobDialogLooks : public ViewsFixture {
 protected:
  void SetUp() override {
    const char *folder = getenv("SUITE_SCREENSHOTS");
    // The skip returns from SetUp at once, so neither the folder's files nor the base fixture's
    // setup are made, and the test body does not run.
    if (!folder || !*folder) GTEST_SKIP() << "SUITE_SCREENSHOTS not set";
    shots = folder;
    ViewsFixture::SetUp();
    context->currentList = JOB_LIST_READY;
    WriteBytes(dir / "pages.pdf", Pdf());
    ASSERT_TRUE(Png(dir / "tile.png"));
    WriteBytes(dir / "drawing.eps", kEps);
    WriteBytes(dir / "sheet.shf",
               "<SHUFFLE_PRINT>\r\n    AREA = 0,0,100,50\r\n    COLOR = 0,128,0\r\n    <PIECE_0>\r\n"
               "        NAME = @tile.png\r\n        AREA = 10,10,40,40\r\n        LAYER = 0\r\n    </PIECE_0>\r\n"
               "</SHUFFLE_PRINT>\r\n");
  }

  // A job of the source, its thumbnail drawn by the loaders.
  void Load(const char *source) {
    // The record gets its folder before its source is loaded, and joins the list last, so a job
    // that failed to load is not listed.
    JobRecord *job = JobRecordCreate();
    char name[JOB_ID_SIZE];
    ASSERT_TRUE(NewJobFolderName(context->jobFolder, name));
    ASSERT_TRUE(JobFolderCreate(job, context->jobFolder, name));
    ASSERT_TRUE(JobLoadSource(job, (dir / source).c_str(), 0)) << source << " " << JobLoadLastFailure();
    ASSERT_TRUE(JobListAppend(context->jobLists[JOB_LIST_READY], job));
  }

  void Preview(int row, const char *name) {
    // The view of an earlier call was destroyed at its end, so the slot is emptied before View is
    // asked for one again.
    context->parts.listViews[JOB_LIST_READY] = NULL;
    HWND view = View(JOB_LIST_READY);
    JobListRefreshView(main, JOB_LIST_READY, 1);
    SelectRows(view, {row});
    dialog_driver::Run(
        [&](HWND d) {
          SavePicture(d, shots + "\\" + name + ".bmp");
          dialog_driver::Press(d, IDCANCEL);
        },
        [&] { return PreviewDialogRun(main); });
    DestroyWindow(view);
  }

  std::string shots;
};

TEST_F(JobDialogLooks, PreviewOfAPdfAndAShuffleJob) {
  Load("pages.pdf");
  Load("sheet.shf");
  // Rows follow the order of loading: 0 is the PDF job, 1 the sheet.
  Preview(0, "preview_pdf");
  Preview(1, "preview_shf");
}

TEST_F(JobDialogLooks, OpenDialogThumbnails) {
  HREGS sheet = jRegsOpen("@job_looks_filter");
  jRegsClear(sheet);
  jRegsOpenDirectory(sheet, "\\F");
  jRegsSheetSetText(sheet, 0, 0, "All files(*.*)|*.*|");
  char path[MAX_PATH];
  StrCopyN(path, sizeof path, (dir / "tile.png").c_str());
  dialog_driver::Run(
      [&](HWND d) {
        HWND hook = NULL;
        EnumChildWindows(
            d,
            [](HWND w, LPARAM data) -> BOOL {
              // The window wanted is the one that directly holds the preview box: TRUE goes on to
              // the next child, FALSE ends the search there.
              if (!GetDlgItem(w, IDC_FILEOPEN_PREVIEW)) return TRUE;
              *(HWND *)data = w;
              return FALSE;
            },
            (LPARAM)&hook);
        for (const char *file : {"tile.png", "pages.pdf", "drawing.eps"}) {
          SendMessageA(d, CDM_SETCONTROLTEXT, 0x47c, (LPARAM)file);
          SendMessageA(d, CDM_SETCONTROLTEXT, 0x480, (LPARAM)file);
          // The selection change is announced by hand, since setting the text selects no file in
          // the list. SendMessageA returns after the hook has handled it, so the picture comes
          // after the new thumbnail.
          OFNOTIFYA n = {};
          n.hdr.hwndFrom = d;
          n.hdr.code = CDN_SELCHANGE;
          if (hook) SendMessageA(hook, WM_NOTIFY, 0, (LPARAM)&n);
          // The picture is named after the extension: drawing.eps gives open_eps.bmp.
          SavePicture(d, shots + "\\open_" + std::string(file).substr(std::string(file).find('.') + 1) + ".bmp");
        }
        dialog_driver::Press(d, IDCANCEL);
      },
      [&] { return FileOpenDialog(main, FILEDLG_OPEN | FILEDLG_THUMBNAIL, path, sheet, 0); });
  jRegsClose(sheet);
}

}  // namespace
