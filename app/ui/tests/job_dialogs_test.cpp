// The preview dialog (zoom steps, wheel, panning, where it reopens) and the
// open dialog with thumbnails (filter index, the thumbnail of the selected
// file, the preview box), driven by messages.
#include <gtest/gtest.h>
#include <windows.h>
#include <commdlg.h>

#include <string>
#include <utility>

#include "app_helpers.h"
#include "bmp_button.h"
#include "solid_bmp.h"
#include "dialog_driver.h"
#include "file_dialog.h"
#include "file_thumbnail.h"
#include "job_folder.h"
#include "preview_dialog_internal.h"
#include "ui_helpers.h"
#include "views_fixture.h"

namespace {

std::string BmpOf(int width, int height, COLORREF colour) { return SolidBmpFile(width, height, colour); }

class JobDialogsTest : public ViewsFixture {
 protected:
  // A selected job whose thumbnail file is width x height.
  void SelectedJob(int width, int height) {
    ExtElem *e = AddJob(JOB_LIST_READY, "poster");
    JobRecord *job = Job(e);
    const std::string folder = dir / "Job\\JOB_0000";
    // CreateDirectoryA makes one level at a time, so the job's folder comes before its sys folder.
    // Both stand before the thumbnail is written.
    CreateDirectoryA(folder.c_str(), NULL);
    CreateDirectoryA((folder + "\\sys").c_str(), NULL);
    // The folder must be in the record before JobThumbnailPath is asked for the path that belongs
    // to the job.
    StrCopyN(job->folder, sizeof job->folder, folder.c_str());
    char path[JOB_PATH_SIZE];
    JobThumbnailPath(job, path);
    ASSERT_TRUE(WriteBytes(path, BmpOf(width, height, RGB(200, 0, 0))));
    context->currentList = JOB_LIST_READY;
    SelectRows(View(JOB_LIST_READY), {0});
  }
};

// The numbers build on one another in a single dialog: the drag at step 4 needs the four zooms
// before it, and the wheel checks start from the position where the drag ended. The second run
// then needs the place where the first dialog was closed.
TEST_F(JobDialogsTest, PreviewZoomsInFiveStepsAndPansOnlyWhenLarger) {
  SelectedJob(80, 60);
  std::string caption;
  POINT moved = {37, 41};
  dialog_driver::Run(
      [&](HWND dialog) {
        caption = dialog_driver::Text(dialog);
        HWND pane = PreviewPaneWindow();
        ASSERT_TRUE(pane);
        const PreviewPaneView *v = PreviewPaneGetView();
        // 80 x 60 is enlarged 7.5 times to the pane's width of 600, which gives a height of 450.
        EXPECT_EQ(600, v->scaledWidth);
        EXPECT_EQ(450, v->scaledHeight);
        RECT client;
        GetClientRect(dialog, &client);
        EXPECT_EQ(610, client.right);
        EXPECT_EQ(635, client.bottom);

        // At step 0 a drag does nothing.
        UpdateWindow(pane);
        // The paint still due was carried out just before, so the count read here changes only
        // through what the drag itself causes.
        const int x0 = v->x, y0 = v->y, repaints = v->repaints;
        SendMessageA(pane, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 300));
        SendMessageA(pane, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(350, 320));
        SendMessageA(pane, WM_LBUTTONUP, 0, MAKELPARAM(350, 320));
        // Forces a paint that the drag might have asked for; without it an unwanted repaint would
        // still be waiting and the count would look right.
        UpdateWindow(pane);
        EXPECT_EQ(x0, v->x);
        EXPECT_EQ(y0, v->y);
        EXPECT_EQ(repaints, v->repaints);

        for (int i = 0; i < 4; ++i) SendMessageA(dialog, WM_COMMAND, PREVIEW_ZOOM_IN_ID, 0);
        EXPECT_EQ(4, v->step);
        // Step 4 is 5/3 of step 0: 600 becomes 1000 and 450 becomes 750, so the proportions hold.
        EXPECT_EQ(1000, v->scaledWidth);
        EXPECT_EQ(750, v->scaledHeight);
        const int atTop = v->repaints;
        SendMessageA(dialog, WM_COMMAND, PREVIEW_ZOOM_IN_ID, 0);  // no step 5, no repaint
        EXPECT_EQ(atTop, v->repaints);

        // A drag to the right at step 4 stops where the left edge meets
        // the pane's left; zooming centres the image again.
        UpdateWindow(pane);
        SendMessageA(pane, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 300));
        SendMessageA(pane, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(310, 300));
        UpdateWindow(pane);
        // Centred, the image starts at (600 - 1000) / 2 = -200; the mouse went from 300 to 310,
        // which adds 10.
        EXPECT_EQ(-200 + 10, v->x);
        // At 400 the image stands at -100 and at 500 it reaches 0. The moves to 600 and 700 would
        // carry it on to 200, so they are the ones that test the stop.
        for (int x : {400, 500, 600, 700}) {
          SendMessageA(pane, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, 300));
          UpdateWindow(pane);
        }
        EXPECT_EQ(0, v->x);
        // The mouse stayed at y = 300, so the vertical offset is still the centred one, (600 -
        // 750) / 2.
        EXPECT_EQ(-75, v->y);
        SendMessageA(pane, WM_LBUTTONUP, 0, MAKELPARAM(700, 300));

        // The wheel's turn is a signed value in the high word of wParam, hence the casts for the
        // negative notch. One notch is one step, towards the user smaller and away from the user
        // larger.
        SendMessageA(dialog, WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(short)-WHEEL_DELTA), 0);
        EXPECT_EQ(3, v->step);
        UpdateWindow(pane);
        // The drag had left x at 0; after the zoom it is the centred value for the new width.
        EXPECT_EQ((600 - v->scaledWidth) / 2, v->x);
        SendMessageA(dialog, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
        EXPECT_EQ(4, v->step);

        // Moved just before closing, to a place that a default or centred position is unlikely to
        // give, so that the second run can tell the remembered place.
        SetWindowPos(dialog, NULL, moved.x, moved.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        dialog_driver::Press(dialog, IDCANCEL);
      },
      [&] { return PreviewDialogRun(main); });
  EXPECT_EQ("poster.jpg", caption);

  // It reopens where it was closed.
  RECT again = {};
  dialog_driver::Run(
      [&](HWND dialog) {
        GetWindowRect(dialog, &again);
        dialog_driver::Press(dialog, IDCANCEL);
      },
      [&] { return PreviewDialogRun(main); });
  EXPECT_EQ(moved.x, again.left);
  EXPECT_EQ(moved.y, again.top);
}

// The shipped design gives the zoom buttons: 28 x 28 in the top strip at
// the right, left of the close button where it shows (English); a click
// zooms.
TEST_F(JobDialogsTest, PreviewZoomButtonsOfTheShippedDesign) {
  SelectedJob(80, 60);
  // A second context is made just to load the shipped design. The test goes on with the fixture's
  // context, which has the job and the view, and borrows the design and the program folder from
  // the other.
  AppContext *shipped = AppContextCreateFor(NULL, "design", (ProgramFolder() + "\\Trnw6.exe").c_str());
  ASSERT_TRUE(shipped);
  // Swapped rather than copied, so that each context holds one design handle throughout and no
  // handle is held twice.
  std::swap(context->design, shipped->design);
  char folder[sizeof context->programFolder];
  memcpy(folder, context->programFolder, sizeof folder);
  // The folder goes along with the design, since a path beginning with @ is resolved against a
  // program folder, as the DesignImagePath test below shows. The fixture's own folder waits in the
  // local copy.
  memcpy(context->programFolder, shipped->programFolder, sizeof folder);
  for (bool english : {false, true}) {
    SCOPED_TRACE(english ? "english" : "japanese");
    ASSERT_EQ(1, AppContextUseLanguage(context, english ? "english" : "japanese"));
    dialog_driver::Run(
        [&](HWND dialog) {
          HWND in = GetDlgItem(dialog, PREVIEW_ZOOM_IN_ID), out = GetDlgItem(dialog, PREVIEW_ZOOM_OUT_ID);
          HWND close = GetDlgItem(dialog, IDCANCEL);
          ASSERT_TRUE(in && out && close);
          EXPECT_EQ(dialog_driver::ClassOf(in), BMPBTN_CLASS_NAME);
          RECT client, a, b, c;
          GetClientRect(dialog, &client);
          // The rectangles are taken relative to the dialog, so they can be compared directly with
          // its client area, whose left and top are 0.
          WindowRectInParent(in, &a);
          WindowRectInParent(out, &b);
          WindowRectInParent(close, &c);
          EXPECT_EQ(28, a.right - a.left);
          EXPECT_EQ(28, b.bottom - b.top);
          EXPECT_EQ(0, a.top);
          EXPECT_EQ(0, b.top);
          // From left to right stand zoom in, zoom out and close, with gaps of 10. Where close is
          // hidden (Japanese), zoom out moves to 6 from the right edge instead of leaving a hole.
          EXPECT_EQ(english ? c.left - 10 : client.right - 6, b.right);
          EXPECT_EQ(b.left - 10, a.right);
          EXPECT_EQ(english, IsWindowVisible(close) != 0);
          const PreviewPaneView *v = PreviewPaneGetView();
          // Pressed and released at 5,5, inside the 28 x 28 button. The pump lets a click that the
          // button posts reach the dialog before the step is read.
          SendMessageA(in, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
          SendMessageA(in, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
          dialog_driver::Pump();
          EXPECT_EQ(1, v->step);
          SendMessageA(out, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
          SendMessageA(out, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
          dialog_driver::Pump();
          EXPECT_EQ(0, v->step);
          dialog_driver::Press(dialog, IDCANCEL);
        },
        [&] { return PreviewDialogRun(main); });
  }
  // Undone in the reverse order of the setup. The swap back must come before the shipped context
  // is destroyed, so that the fixture's context has its own design again when it is used or taken
  // down.
  AppContextUseLanguage(context, "japanese");
  memcpy(context->programFolder, folder, sizeof folder);
  std::swap(context->design, shipped->design);
  AppContextDestroy(shipped);
}

TEST_F(JobDialogsTest, PreviewWithoutASelectedJobEndsAtOnce) {
  AddJob(JOB_LIST_READY, "poster");
  // The view is made but no row is selected. The call stands outside dialog_driver::Run because no
  // dialog may appear: one that did would wait here for an answer.
  View(JOB_LIST_READY);
  context->currentList = JOB_LIST_READY;
  EXPECT_EQ(0, PreviewDialogRun(main));
  EXPECT_FALSE(PreviewPaneWindow());
}

TEST(DesignImagePath, FolderReferencesAndPlainPaths) {
  char path[DESIGN_IMAGE_PATH_SIZE];
  // With a folder, the @ is replaced by the folder and a backslash; with a null folder it is just
  // dropped. A path without @ is copied as it is, whatever the folder, and a null path gives 0.
  ASSERT_EQ(1, DesignImagePath("@design\\zoom.bmp", path, "C:\\Prog"));
  EXPECT_STREQ("C:\\Prog\\design\\zoom.bmp", path);
  ASSERT_EQ(1, DesignImagePath("@zoom.bmp", path, NULL));
  EXPECT_STREQ("zoom.bmp", path);
  ASSERT_EQ(1, DesignImagePath("D:\\x.bmp", path, "C:\\Prog"));
  EXPECT_STREQ("D:\\x.bmp", path);
  EXPECT_EQ(0, DesignImagePath(NULL, path, NULL));
}

class FileDialogTest : public ViewsFixture {
 protected:
  HREGS Sheet() {
    HREGS sheet = jRegsOpen("@file_dialog_test");
    // Cleared first, so that entries left under this name cannot add filters to the two set below.
    // The caller closes the handle.
    jRegsClear(sheet);
    jRegsOpenDirectory(sheet, "\\F");
    jRegsSheetSetText(sheet, 0, 0, "Bitmap(*.bmp)|*.bmp|");
    jRegsSheetSetText(sheet, 0, 1, "All files(*.*)|*.*|");
    return sheet;
  }

  static HWND Hook(HWND dialog) {
    HWND found = NULL;
    EnumChildWindows(
        dialog,
        [](HWND w, LPARAM data) -> BOOL {
          // GetDlgItem looks at direct children, while EnumChildWindows goes down through the
          // deeper levels too. The match is therefore the very window that holds the box, which is
          // the one that takes its messages. NULL is returned when there is none.
          if (GetDlgItem(w, IDC_FILEOPEN_PREVIEW)) {
            *(HWND *)data = w;
            return FALSE;
          }
          return TRUE;
        },
        (LPARAM)&found);
    return found;
  }
};

TEST_F(FileDialogTest, ThumbnailOfTheSelectedFileAndThePreviewBox) {
  const std::string file = dir / "wide.bmp";
  ASSERT_TRUE(WriteBytes(file, BmpOf(200, 100, RGB(0, 0, 255))));
  HREGS sheet = Sheet();
  char path[MAX_PATH];
  StrCopyN(path, sizeof path, file.c_str());
  int filter = -1;
  std::string thumbPath;
  COLORREF top = 0, bottom = 0, off = 0;
  const int r = dialog_driver::Run(
      [&](HWND dialog) {
        HWND hook = Hook(dialog);
        ASSERT_TRUE(hook);
        EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(hook, IDC_FILEOPEN_PREVIEW));
        // Read while the dialog is open, since its controls are gone by the time Run returns; the
        // checks on it follow further down.
        filter = (int)SendDlgItemMessageA(dialog, 0x470, CB_GETCURSEL, 0, 0);
        OFNOTIFYA n = {};
        n.hdr.hwndFrom = dialog;
        n.hdr.code = CDN_SELCHANGE;
        SendMessageA(hook, WM_NOTIFY, 0, (LPARAM)&n);
        const FileThumbnailState *s = FileThumbnailGlobal();
        thumbPath = s->path;
        top = s->pixels[0];
        // The first pixel of row 99. The picture is twice as wide as high, so scaled into the
        // square it fills the upper part, and this row below it stays grey.
        bottom = s->pixels[99 * FILE_THUMBNAIL_SIDE];
        // The box off turns the square grey at once.
        CheckDlgButton(hook, IDC_FILEOPEN_PREVIEW, BST_UNCHECKED);
        // CheckDlgButton changes the mark without telling the parent, so the command that a click
        // would send is sent by hand.
        SendMessageA(hook, WM_COMMAND, IDC_FILEOPEN_PREVIEW, 0);
        off = s->pixels[0];
        // The box is ticked again, with its command, so that the dialog closes with the preview
        // on, as it was found.
        CheckDlgButton(hook, IDC_FILEOPEN_PREVIEW, BST_CHECKED);
        SendMessageA(hook, WM_COMMAND, IDC_FILEOPEN_PREVIEW, 0);
        dialog_driver::Press(dialog, IDCANCEL);
      },
      [&] { return FileOpenDialog(main, FILEDLG_OPEN | FILEDLG_THUMBNAIL, path, sheet, 7); });
  jRegsClose(sheet);
  // -1 stands for a cancel as well as for a refused call; an accepted dialog returns the index of
  // the filter, which starts at 0.
  EXPECT_EQ(-1, r);
  EXPECT_EQ(file, std::string(path));  // unchanged by the cancel
  EXPECT_EQ(1, filter);                // beyond the last: the last
  EXPECT_EQ(file, thumbPath);
  EXPECT_EQ(RGB(0, 0, 255), top);
  EXPECT_EQ(FILE_THUMBNAIL_GREY, bottom);
  EXPECT_EQ(FILE_THUMBNAIL_GREY, off);
}

TEST_F(FileDialogTest, OkGivesThePathAndTheChosenFilter) {
  const std::string file = dir / "a.bmp";
  ASSERT_TRUE(WriteBytes(file, BmpOf(4, 4, RGB(1, 2, 3))));
  HREGS sheet = Sheet();
  char path[MAX_PATH];
  StrCopyN(path, sizeof path, file.c_str());
  const int r = dialog_driver::Run([&](HWND dialog) { dialog_driver::Press(dialog, IDOK); },
                                   [&] { return FileOpenDialog(main, FILEDLG_OPEN, path, sheet, 0); });
  jRegsClose(sheet);
  EXPECT_EQ(0, r);
  EXPECT_EQ(file, std::string(path));
  // Neither opens a dialog, so no driver is needed: the first names no kind of dialog in its
  // flags.
  EXPECT_EQ(-1, FileOpenDialog(main, 0, path, NULL, 0));
  EXPECT_EQ(-1, FileOpenDialog(NULL, FILEDLG_OPEN, path, NULL, 0));  // no context on the owner
}

}  // namespace
