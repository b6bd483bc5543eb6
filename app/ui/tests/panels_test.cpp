// The job panel, the log panel and the toggle areas with their panel bars,
// on a plain window carrying the context.
#include <stdlib.h>

#include <functional>
#include <thread>

#include "bmp_button.h"
#include "bmp_mem.h"
#include "job_panel.h"
#include "log_panel.h"
#include "toggle_area.h"
#include "screen_picture.h"
#include "views_fixture.h"

namespace {

// A BMP file of width x height whose pixels the function colours.
bool WriteBmp(const std::string &path, int width, int height, const std::function<COLORREF(int, int)> &colour) {
  // The block is a complete BMP file in memory, and size receives its length in bytes, so it can
  // be written out as it stands.
  uint32_t size = 0;
  void *block = BmpMemCreate(width, height, 24, &size);
  BmpMemDescription d;
  BmpMemDescribe(block, &d);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      COLORREF c = colour(x, y);
      BmpMemSetPixel(d.bits, &d, x, y, GetRValue(c), GetGValue(c), GetBValue(c), 255);
    }
  // The explicit length matters: pixel data contains zero bytes, at which a plain C string would
  // end.
  bool written = WriteBytes(path, std::string((const char *)block, size));
  BmpMemFree(block);
  return written;
}

// ---------------------------------------------------------------------
// Layout text

TEST(JobLayoutTextTest, LinesFollowTheLayoutType) {
  PrintLayoutParam p = {};
  struct Case {
    const char *name;
    std::function<void(PrintLayoutParam &)> set;
    const char *text;
  } cases[] = {
      {"split, reversed, rotated",
       [](PrintLayoutParam &l) {
         // Type 2 prints the split size and the overlap, with two decimals each, so 50.5 becomes
         // 50.50. The flags for reverse and rotation come before the copies.
         l.REPEAT = 3, l.REV = 1, l.ROTATE = 1, l.TYPE = 2, l.W = 100, l.H = 50.5f, l.OVERLAP = 2;
       },
       "反転あり, 回転あり, 出力部数: 3\n出力タイプ: 分割印刷, 分割サイズ: W=100.00mm H=50.50mm, 重ねしろ: 2.00mm"},
      {"single without scale",
       [](PrintLayoutParam &l) { l.REPEAT = 1, l.TYPE = 0, l.PW = 210, l.PH = 297, l.SCALE = 50, l.OFSX = 1; },
       "出力部数: 1\n出力タイプ: シングル印刷, シートサイズ: W=210.00mm H=297.00mm, 移動量: X=1.00mm Y=0.00mm"},
      {"single with scale",
       [](PrintLayoutParam &l) { l.REPEAT = 1, l.TYPE = 0, l.PW = 210, l.PH = 297, l.SCFLG = 1, l.SCALE = 50; },
       "出力部数: 1\n出力タイプ: シングル印刷, シートサイズ: W=210.00mm H=297.00mm, 拡大率: 50%, 移動量: X=0.00mm "
       "Y=0.00mm"},
      {"step and repeat, auto reverse",
       [](PrintLayoutParam &l) {
         // Type 1 has two forms, chosen by STEPREP. With 1 it prints the overlaps, and INVERT adds
         // the auto reverse text.
         l.REPEAT = 2, l.TYPE = 1, l.STEPREP = 1, l.INVERT = 1, l.SW = 300, l.SH = 400, l.LAPX = 1, l.LAPY = 2,
         l.OFS_LEFT = 5;
       },
       "出力部数: 2\n出力タイプ: ステップ＆リピート, シートサイズ: W=300.00mm H=400.00mm, オーバーラップ: X=1.00mm "
       "Y=2.00mm, オートリバースあり, 余白: L=5.00mm R=0.00mm T=0.00mm B=0.00mm"},
      {"pagination",
       [](PrintLayoutParam &l) {
         // With STEPREP 0 the same type prints the spacing and the number of pages instead. INVERT
         // is set here as well, to show that this form leaves it out.
         l.REPEAT = 1, l.TYPE = 1, l.STEPREP = 0, l.INVERT = 1, l.SW = 300, l.SH = 400, l.DISX = 3, l.NUM = 6;
       },
       "出力部数: 1\n出力タイプ: 面付け印刷, シートサイズ: W=300.00mm H=400.00mm, 面付け間隔: X=3.00mm Y=0.00mm, "
       "面付け枚数: 6, 余白: L=0.00mm R=0.00mm T=0.00mm B=0.00mm"},
      {"unknown type", [](PrintLayoutParam &l) { l.REPEAT = 4, l.TYPE = 7; }, "出力部数: 4\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each case from zeroes, so that a field set by one case cannot show up in the text of
    // the next.
    p = PrintLayoutParam();
    c.set(p);
    char text[512];
    ASSERT_EQ(1, JobLayoutText(&p, text, sizeof text));
    EXPECT_STREQ(c.text, text);
  }
  char small[8];
  // The structure still holds the last case. Of the eight bytes, three two-byte characters take 6,
  // the comma 1 and the terminator 1; the fourth character would need two bytes where one is left,
  // so it is dropped whole.
  p.REV = 1;
  EXPECT_EQ(1, JobLayoutText(&p, small, sizeof small));
  EXPECT_STREQ("反転あ,", small);  // each piece cut without splitting a character
  // A buffer without room even for a terminator is refused, as is a missing layout. Truncation, by
  // contrast, still counts as success.
  EXPECT_EQ(0, JobLayoutText(&p, small, 0));
  EXPECT_EQ(0, JobLayoutText(NULL, small, sizeof small));
}

// ---------------------------------------------------------------------
// Job panel

ExtElem *gSelected = NULL;
// The panel takes plain function pointers, which cannot carry a test object. The selected job and
// the count of previews are therefore globals, and SetUp resets both so that no test sees the
// state of another.
int gPreviews = 0;
ExtElem *Selected(HWND) { return gSelected; }
int Preview(HWND) { return ++gPreviews; }

// Holds a job panel of 300 x 500 whose parts are given different colours. A test prints the panel
// into a memory canvas and tells from the colour of a pixel, or from the number of pixels in a
// colour, which part was drawn where.
class JobPanelTest : public ViewsFixture {
 protected:
  void SetUp() override {
    ViewsFixture::SetUp();
    gSelected = NULL;
    gPreviews = 0;
    // Two button images of 126 x 23 side by side, 2 * 126 = 252 pixels wide: blue on the left,
    // green on the right.
    ASSERT_TRUE(WriteBmp(dir / "setup.bmp", 252, 23, [](int x, int) {
      return x < 126 ? RGB(0, 0, 200) : RGB(0, 200, 0);
    }));
    JobPanelParam p = {};
    strcpy(p.buttonImage, (dir / "setup.bmp").c_str());
    p.buttonCommand = IDM_SETUP_MCN;
    p.buttonWidth = 126;
    p.buttonHeight = 23;
    p.background = RGB(10, 10, 10);
    p.panel = RGB(240, 240, 240);
    p.bodyText = RGB(200, 0, 200);
    p.frame = RGB(47, 72, 125);
    p.titleText = RGB(0, 0, 0);
    p.thumbnail = RGB(0, 255, 0);
    p.selected = Selected;
    p.preview = Preview;
    panel = JobPanelCreate(main, 400, &p);
    ASSERT_TRUE(panel);
    context->parts.jobPanel = panel;
    SetWindowPos(panel, NULL, 0, 0, 300, 500, SWP_NOZORDER | SWP_SHOWWINDOW);
  }

  // A job whose thumbnail file has the size.
  ExtElem *JobWithThumbnail(int width, int height) {
    ExtElem *e = AddJob(JOB_LIST_READY, "a");
    const std::string folder = dir / "job";
    // CreateDirectoryA makes one level at a time, so the job folder must come before its sys
    // folder. A second call in the same test finds both there, and that failure is ignored.
    CreateDirectoryA(folder.c_str(), NULL);
    CreateDirectoryA((folder + "\\sys").c_str(), NULL);
    strcpy(Job(e)->folder, folder.c_str());
    EXPECT_TRUE(WriteBmp(folder + "\\sys\\thumbnail.bmp", width, height, [](int, int) { return RGB(255, 0, 0); }));
    return e;
  }

  // Draws the client area into the canvas directly, so the result does not depend on what is
  // visible on the screen.
  void Print(MemoryCanvas &canvas) { SendMessageA(panel, WM_PRINTCLIENT, (WPARAM)canvas.dc(), PRF_CLIENT); }

  HWND panel = NULL;
};

TEST_F(JobPanelTest, ThumbnailIsScaledIntoTheAreaAndCentred) {
  // The right 7 pixels of the panel do not count for the centring: 300 - 7 - 160 = 133, and half
  // of it is cut to 66.
  const int ax = (300 - 7 - 160) / 2, ay = 40;  // the thumbnail area
  struct Case {
    int width, height;
    // The area is 160 x 120 and the smaller ratio wins. For 80 x 80 that is 120 / 80 = 1.5, giving
    // 120 x 120 with (160 - 120) / 2 = 20 at each side. For 200 x 100 it is 160 / 200 = 0.8,
    // giving 160 x 80 with 20 above and below.
    RECT drawn;  // in the area
  } cases[] = {{80, 80, {20, 0, 140, 120}}, {200, 100, {0, 20, 160, 100}}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.width);
    gSelected = JobWithThumbnail(c.width, c.height);
    MemoryCanvas canvas(300, 500);
    Print(canvas);
    const COLORREF red = RGB(255, 0, 0), green = RGB(0, 255, 0);
    EXPECT_EQ(red, canvas.At(ax + c.drawn.left, ay + c.drawn.top));
    EXPECT_EQ(red, canvas.At(ax + c.drawn.right - 1, ay + c.drawn.bottom - 1));
    const int w = c.drawn.right - c.drawn.left, h = c.drawn.bottom - c.drawn.top;
    // The corners alone would not show a gap or paint outside the rectangle. The counts do: in the
    // first case 14400 pixels are red and the other 4800 of the 19200 keep the area's colour.
    EXPECT_EQ(w * h, canvas.Count(red));
    EXPECT_EQ(160 * 120 - w * h, canvas.Count(green));
  }
}

TEST_F(JobPanelTest, TextsOnlyWithASelectedJob) {
  MemoryCanvas canvas(300, 500);
  Print(canvas);
  const COLORREF text = RGB(200, 0, 200);
  EXPECT_EQ(0, canvas.Count(text));
  EXPECT_EQ(160 * 120, canvas.Count(RGB(0, 255, 0)));  // the area's colour only
  EXPECT_EQ(RGB(10, 10, 10), canvas.At(299, 10));     // outside the frame
  EXPECT_EQ(RGB(47, 72, 125), canvas.At(0, 100));     // the frame
  gSelected = JobWithThumbnail(80, 80);
  Print(canvas);
  // Only a lower bound, because the number of text pixels depends on the font.
  EXPECT_GT(canvas.Count(text), 0);
}

TEST_F(JobPanelTest, ButtonSitsUnderTheThumbnailAndIsPostedOn) {
  HWND button = JobPanelButton(panel);
  ASSERT_TRUE(button);
  RECT r;
  GetWindowRect(button, &r);
  // A RECT is two points in a row, so mapping two points converts both corners from screen to
  // panel coordinates.
  MapWindowPoints(NULL, panel, (POINT *)&r, 2);
  // The button is centred on the thumbnail area, not on the panel: 66 + 17 = 83.
  EXPECT_EQ((300 - 7 - 160) / 2 + (160 - 126) / 2, r.left);
  // The thumbnail area ends at 40 + 120 = 160, which leaves 10 pixels above the button.
  EXPECT_EQ(170, r.top);
  EXPECT_EQ(126, r.right - r.left);
  SendMessageA(button, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
  SendMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  // The command is posted, not sent, so it reaches the host only once the queue is pumped.
  Pump();
  EXPECT_EQ(1, Host().Count(WM_COMMAND, IDM_SETUP_MCN));
}

TEST_F(JobPanelTest, ClickOnTheThumbnailPreviewsOnlyASelectedJob) {
  // This is x 146, y 100, well inside the area that spans 66 to 225 across and 40 to 159 down.
  const LPARAM inside = MAKELPARAM((300 - 7) / 2, 100);
  SendMessageA(panel, WM_LBUTTONDOWN, 0, inside);
  EXPECT_EQ(0, gPreviews);
  gSelected = AddJob(JOB_LIST_READY, "a");
  SendMessageA(panel, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 300));  // outside the area
  EXPECT_EQ(0, gPreviews);
  SendMessageA(panel, WM_LBUTTONDOWN, 0, inside);
  EXPECT_EQ(1, gPreviews);
}

TEST_F(JobPanelTest, SelectionInTheViewRepaintsThePanel) {
  AddJob(JOB_LIST_READY, "a");
  HWND view = View(JOB_LIST_READY);
  context->currentList = JOB_LIST_READY;
  // A window under a hidden parent collects no update region, so the main window has to be shown
  // first. UpdateWindow then paints what is pending, and the selection alone can account for a new
  // region.
  ShowWindow(main, SW_SHOW);
  UpdateWindow(panel);
  RECT dirty;
  EXPECT_FALSE(GetUpdateRect(panel, &dirty, FALSE));
  SelectRows(view, {0});
  EXPECT_TRUE(GetUpdateRect(panel, &dirty, FALSE));
  EXPECT_EQ(jChainelGetFirst(context->jobLists[0]), CurrentJobListGetFirstSelected(main));
}

// ---------------------------------------------------------------------
// Log panel

class LogPanelTest : public ViewsFixture {
 protected:
  void SetUp() override {
    ViewsFixture::SetUp();
    CreateDirectoryA((dir / "log").c_str(), NULL);
    LogPanelParam p = {};
    p.background = RGB(220, 230, 240);
    p.frame = RGB(47, 72, 125);
    panel = LogPanelCreate(main, 402, &p);
    ASSERT_TRUE(panel);
    context->parts.logPanel = panel;
    SetWindowPos(panel, NULL, 0, 0, 600, 200, SWP_NOZORDER | SWP_SHOWWINDOW);
  }

  std::string Text() {
    // The first call, without a buffer, returns the length without the terminator, hence the + 1.
    // The second fills the buffer, and resizing to its result drops the terminator again.
    std::string text(LogPanelGetText(panel, NULL) + 1, '\0');
    text.resize(LogPanelGetText(panel, &text[0]));
    return text;
  }

  // An edit control also counts the empty line after the last line break, so n logged lines give n
  // + 1.
  int Lines() { return (int)SendDlgItemMessageA(panel, IDC_LOGPANEL_EDIT, EM_GETLINECOUNT, 0, 0); }

  HWND panel = NULL;
};

TEST_F(LogPanelTest, KeepsTheLastHundredLinesAndShowsTheEnd) {
  for (int i = 0; i < 150; ++i) LogPanelAppendLine(panel, ("line " + std::to_string(i)).c_str());
  EXPECT_EQ(101, Lines());
  const std::string text = Text();
  EXPECT_EQ(0u, text.find("line 50\r\n"));
  // The last line with its break is 8 + 2 = 10 characters long, so finding it at this place means
  // nothing follows it.
  EXPECT_EQ(text.size() - 10, text.rfind("line 149\r\n"));
  // The hundred lines do not fit into the panel's height; a high first visible line shows that it
  // has scrolled towards the end.
  EXPECT_GT(SendDlgItemMessageA(panel, IDC_LOGPANEL_EDIT, EM_GETFIRSTVISIBLELINE, 0, 0), 50);
}

TEST_F(LogPanelTest, EmptyTextAddsAnEmptyLine) {
  LogPanelAppendLine(panel, "a");
  LogPanelAppendLine(panel, "");
  // NULL is refused and adds nothing, while an empty string is a line of its own. The text is
  // therefore 1 + 2 + 2 = 5 characters.
  EXPECT_EQ(0, LogPanelAppendLine(panel, NULL));
  EXPECT_EQ("a\r\n\r\n", Text());
  EXPECT_EQ(5, LogPanelGetText(panel, NULL));
  EXPECT_EQ(-1, LogPanelGetText(NULL, NULL));
}

TEST_F(LogPanelTest, CommandsOfTheMenuGoToTheMainWindow) {
  SendMessageA(panel, WM_COMMAND, IDM_LOG_DOWNLOAD, 0);
  SendMessageA(panel, WM_COMMAND, IDM_OPEN_DETAIL_LOG, 0);
  // A command that is not one of the panel's own must not be passed on.
  SendMessageA(panel, WM_COMMAND, 4711, 0);
  Pump();
  EXPECT_EQ(1, Host().Count(WM_COMMAND, IDM_LOG_DOWNLOAD));
  EXPECT_EQ(1, Host().Count(WM_COMMAND, IDM_OPEN_DETAIL_LOG));
  EXPECT_EQ(0, Host().Count(WM_COMMAND, 4711));
}

// Eight threads log while the interface thread logs too: a thread holding
// the log lock must never wait for the interface thread, which may be
// waiting for that lock.
TEST_F(LogPanelTest, EightThreadsLogWithoutWaitingForTheInterface) {
  MessageLog *log = LogPanelOpenLog(panel, (dir / "log\\message.log").c_str(), &context->logLock);
  ASSERT_TRUE(log);
  HANDLE finished = CreateEventA(NULL, TRUE, FALSE, NULL);
  // A deadlock would hang the test run for good, and blocked threads cannot be joined. The
  // watchdog therefore ends the whole process if the event is not set within two minutes.
  std::thread watchdog([&] {
    if (WaitForSingleObject(finished, 120000) != WAIT_OBJECT_0) {
      fprintf(stderr, "the log panel deadlocked\n");
      fflush(stderr);
      ExitProcess(3);
    }
  });
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 40; ++i)
        MessageLogAdd(log, "worker", ("thread " + std::to_string(t) + " line " + std::to_string(i)).c_str());
    });
  // Logging and pumping by turns makes this thread compete for the lock and also handle what the
  // workers have posted to the panel.
  for (int i = 0; i < 40; ++i) {
    MessageLogAdd(log, "ui", ("interface line " + std::to_string(i)).c_str());
    Pump();
  }
  // No messages are pumped while joining. A worker that needed an answer from this thread to
  // finish its call would block here, and the watchdog would report it.
  for (std::thread &t : threads) t.join();
  // Must come before the join of the watchdog, which would otherwise wait out its two minutes and
  // end the process.
  SetEvent(finished);
  watchdog.join();
  CloseHandle(finished);
  // The panel ends with the lines the log keeps for it.
  EnterCriticalSection(&context->logLock);
  // The length comes from one call and the text from another. The lock is held over both, so that
  // no other thread can change the text between them.
  std::string kept(log->getText(log->panel, NULL) + 1, '\0');
  kept.resize(log->getText(log->panel, &kept[0]));
  LeaveCriticalSection(&context->logLock);
  // The panel may lag behind the log, so the comparison is repeated until the two agree.
  EXPECT_TRUE(WaitFor([&] { return Text() == kept; }));
  // The threads wrote 8 * 40 + 40 = 360 messages, of which the panel keeps a hundred, plus the
  // empty last line.
  EXPECT_EQ(101, Lines());
  const std::string file = ReadBytes(dir / "log\\message.log");
  for (int t = 0; t < 8; ++t) EXPECT_NE(std::string::npos, file.find("thread " + std::to_string(t) + " line 39"));
  LogPanelCloseLog(panel, log);
}

// ---------------------------------------------------------------------
// Toggle areas and panel bars

class ToggleAreaTest : public ViewsFixture {
 protected:
  void SetUp() override {
    ViewsFixture::SetUp();
    // Strips of 6 x 51 images: red normal at x 0, blue hover at x 7, black
    // between (the mask colour).
    for (const char *name : {"open.bmp", "close.bmp"}) {
      // The two files differ in their normal colour, so one pixel tells which file a button image
      // came from.
      const COLORREF normal = name[0] == 'o' ? RGB(255, 0, 0) : RGB(0, 128, 0);
      ASSERT_TRUE(WriteBmp(dir / name, 13, 51, [&](int x, int) {
        return x < 6 ? normal : x == 6 ? RGB(0, 0, 0) : RGB(0, 0, 255);
      }));
    }
    ToggleAreaParam p = {};
    p.buttonWidth = 6;
    p.buttonHeight = 51;
    // The names cross over on purpose: a closed panel shows the image for opening it, an open
    // panel the one for closing it.
    strcpy(p.closedImage, (dir / "open.bmp").c_str());
    strcpy(p.openImage, (dir / "close.bmp").c_str());
    // Where the button's four images start in the strip. The second and third share the hover
    // image at x 7, the first and last the normal image at x 0.
    const POINT positions[4] = {{0, 0}, {7, 0}, {7, 0}, {0, 0}};
    memcpy(p.closedPositions, positions, sizeof positions);
    memcpy(p.openPositions, positions, sizeof positions);
    p.background = RGB(100, 100, 100);
    jobArea = ToggleAreaCreate(main, TOGGLEAREA_ID_JOBPANEL, IDM_TOGGLE_JOBPANEL, &p, 1);
    ASSERT_TRUE(jobArea);
    SetWindowPos(jobArea, NULL, 500, 0, 7, 400, SWP_NOZORDER);
    logArea = ToggleAreaCreate(main, TOGGLEAREA_ID_LOGPANEL, IDM_TOGGLE_LOGPANEL, &p, 1);
    SetWindowPos(logArea, NULL, 0, 450, 400, 7, SWP_NOZORDER);
    // The panels here are plain static windows. They must be visible, because the bar of a hidden
    // panel starts no drag.
    jobPanel = CreateWindowA("STATIC", "", WS_CHILD | WS_VISIBLE, 507, 0, 250, 400, main, NULL, NULL, NULL);
    logPanel = CreateWindowA("STATIC", "", WS_CHILD | WS_VISIBLE, 0, 457, 400, 100, main, NULL, NULL, NULL);
    context->parts.jobPanel = jobPanel;
    context->parts.logPanel = logPanel;
    // These match the sizes of the two windows above. A drag starts from them and writes its
    // result back to them.
    context->env.jobPanelWidth = 250;
    context->env.logPanelHeight = 100;
    ASSERT_EQ(1, PanelBarInstall(jobArea, PANEL_BAR_JOBPANEL));
    ASSERT_EQ(1, PanelBarInstall(logArea, PANEL_BAR_LOGPANEL));
    ShowWindow(main, SW_SHOW);
    Pump();
    // Drops what the setup itself has caused, so that the tests count only messages from their own
    // actions.
    Host().messages.clear();
  }

  // A drag on the area through the client points given (the first is the
  // press); right: ended by the right button.
  void Drag(HWND area, std::initializer_list<POINT> points, bool right = false) {
    // A drag may leave the area, so coordinates can be negative. Going through a 16-bit value
    // keeps -100 intact in its half of the parameter.
    auto at = [](POINT p) { return MAKELPARAM((WORD)(short)p.x, (WORD)(short)p.y); };
    const POINT *first = points.begin();
    SendMessageA(area, WM_LBUTTONDOWN, MK_LBUTTON, at(*first));
    for (const POINT *p = first + 1; p != points.end(); ++p) {
      SendMessageA(area, WM_MOUSEMOVE, MK_LBUTTON, at(*p));
      // The ghost is recorded after each move and not after the press, so ghosts[i] belongs to
      // point i + 1.
      if (PanelBarGhost(area)) {
        RECT r;
        GetWindowRect(PanelBarGhost(area), &r);
        ghosts.push_back(r);
      }
    }
    const POINT last = *(points.end() - 1);
    SendMessageA(area, right ? WM_RBUTTONDOWN : WM_LBUTTONUP, 0, at(last));
  }

  HWND jobArea = NULL, logArea = NULL, jobPanel = NULL, logPanel = NULL;
  std::vector<RECT> ghosts;
};

TEST_F(ToggleAreaTest, ButtonIsCentredAndFollowsTheState) {
  HWND button = ToggleAreaButton(jobArea);
  ASSERT_TRUE(button);
  RECT r;
  GetWindowRect(button, &r);
  MapWindowPoints(NULL, jobArea, (POINT *)&r, 2);
  EXPECT_EQ(0, r.left);               // (7 - 6) / 2
  // The + 1 rounds up: 400 - 51 = 349 would give 174, while 350 / 2 gives 175.
  EXPECT_EQ((400 - 51 + 1) / 2, r.top);
  EXPECT_EQ(1, ToggleAreaGetState(jobArea));
  BmpButtonState *s = (BmpButtonState *)GetPropA(button, BMPBTN_DATA_PROP);
  ASSERT_TRUE(s);
  HDC source = CreateCompatibleDC(NULL);
  // A bitmap can be selected into only one device context at a time, so the old object goes back
  // in as soon as the pixel is read.
  HGDIOBJ old = SelectObject(source, s->images[0]);
  EXPECT_EQ(RGB(0, 128, 0), GetPixel(source, 2, 50));  // the open state's image
  SelectObject(source, old);
  EXPECT_EQ(1, ToggleAreaSetImages(jobArea, 0));
  EXPECT_EQ(0, ToggleAreaGetState(jobArea));
  // The button and its state are looked up again, because changing the images may have replaced
  // what the earlier pointer refers to.
  s = (BmpButtonState *)GetPropA(ToggleAreaButton(jobArea), BMPBTN_DATA_PROP);
  old = SelectObject(source, s->images[1]);
  EXPECT_EQ(RGB(0, 0, 255), GetPixel(source, 2, 50));  // the closed state's hover image
  SelectObject(source, old);
  DeleteDC(source);
  // States are 0 for closed and 1 for open. Another value, or a window that is not a toggle area,
  // gives -1.
  EXPECT_EQ(-1, ToggleAreaSetImages(jobArea, 2));
  EXPECT_EQ(-1, ToggleAreaGetState(main));
}

TEST_F(ToggleAreaTest, ButtonClickReachesTheMainWindow) {
  HWND button = ToggleAreaButton(logArea);
  ASSERT_TRUE(button);
  SendMessageA(button, WM_LBUTTONDOWN, 0, MAKELPARAM(2, 2));
  SendMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  Pump();
  EXPECT_EQ(1, Host().Count(WM_COMMAND, IDM_TOGGLE_LOGPANEL));
}

TEST_F(ToggleAreaTest, JobPanelBarStopsAtTheLimit) {
  // Moving left widens the panel. From the press at x 3, the move to -100 gives 250 + 103 = 353
  // and the move to -247 gives exactly 500, the limit. The last two would give 503 and 650 and
  // change nothing.
  Drag(jobArea, {{3, 10}, {-100, 10}, {-247, 10}, {-250, 10}, {-397, 10}});
  EXPECT_EQ(500, context->env.jobPanelWidth);
  ASSERT_EQ(4u, ghosts.size());
  RECT area;
  GetWindowRect(jobArea, &area);
  // The ghost moves by the change in width, so at 353 it stands 103 pixels left of the area.
  EXPECT_EQ(area.left + 250 - 353, ghosts[0].left);
  EXPECT_EQ(area.left + 250 - 500, ghosts[1].left);
  EXPECT_EQ(area.left + 250 - 500, ghosts[3].left);  // stays at the last valid place
  EXPECT_EQ(area.right - area.left, ghosts[3].right - ghosts[3].left);
  EXPECT_EQ(NULL, PanelBarGhost(jobArea));
  Pump();
  // One size message reaches the main window after the drop, which prompts it to lay out its parts
  // with the new width.
  EXPECT_EQ(1, Host().Count(WM_SIZE, 0));
}

TEST_F(ToggleAreaTest, LogPanelBarKeepsAtLeastEighty) {
  // Moving down shrinks the log panel: 10 pixels give 90, 20 give 80, and 37 would give 63, so the
  // bar stays at 80.
  Drag(logArea, {{10, 3}, {10, 13}, {10, 23}, {10, 40}});
  EXPECT_EQ(80, context->env.logPanelHeight);
  RECT area;
  GetWindowRect(logArea, &area);
  EXPECT_EQ(area.top + 100 - 80, ghosts.back().top);
}

TEST_F(ToggleAreaTest, RightClickCancelsTheDrag) {
  Drag(jobArea, {{3, 10}, {-50, 10}}, true);
  EXPECT_EQ(250, context->env.jobPanelWidth);
  EXPECT_EQ(NULL, PanelBarGhost(jobArea));
  // A capture left behind would keep sending mouse input to the area after the drag has ended.
  EXPECT_NE(jobArea, GetCapture());
  Pump();
  EXPECT_EQ(0, Host().Count(WM_SIZE, 0));
}

TEST_F(ToggleAreaTest, ClosedPanelStartsNoDrag) {
  ShowWindow(jobPanel, SW_HIDE);
  ToggleAreaSetImages(jobArea, 0);
  // The press is ignored, so the move and the release that follow have no drag to work on and must
  // leave the width alone.
  SendMessageA(jobArea, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 10));
  EXPECT_EQ(NULL, PanelBarGhost(jobArea));
  SendMessageA(jobArea, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(3, 10));
  SendMessageA(jobArea, WM_LBUTTONUP, 0, MAKELPARAM(3, 10));
  EXPECT_EQ(250, context->env.jobPanelWidth);
}

}  // namespace

// ---------------------------------------------------------------------
// A picture of the views and panels on a screen, for a person to look at:
// run under Xvfb with SUITE_SCREENSHOTS naming a folder. Skipped otherwise.

namespace {

class ViewsLook : public ViewsFixture {};

TEST_F(ViewsLook, MainWindowWithJobs) {
  const char *folder = getenv("SUITE_SCREENSHOTS");
  if (!folder) GTEST_SKIP() << "SUITE_SCREENSHOTS not set";
  const char *titles[] = {"ポスター", "チラシ", "名刺", "看板", "ステッカー", "のぼり"};
  const COLORREF colours[] = {RGB(220, 60, 60), RGB(60, 160, 60), RGB(60, 60, 220),
                              RGB(230, 180, 30), RGB(150, 60, 180), RGB(30, 170, 190)};
  for (int i = 0; i < 6; ++i) {
    ExtElem *e = AddJob(JOB_LIST_READY, titles[i], i % 3 == 2 ? 13 : 11, colours[i]);
    Job(e)->copies = i + 1;
    // The first job is printing, the second queued and the rest idle, so the picture shows three
    // states at once.
    Job(e)->state = i == 0 ? JOB_STATE_PRINTING : i == 1 ? JOB_STATE_PRINT_QUEUED : JOB_STATE_IDLE;
    Job(e)->setupText = NULL;
    Job(e)->layout.REPEAT = i + 1;
  }
  context->currentList = JOB_LIST_READY;
  HWND view = View(JOB_LIST_READY, 1, 40, 1);
  SetWindowPos(main, NULL, 0, 0, 1000, 700, SWP_NOZORDER);
  RECT client;
  GetClientRect(main, &client);
  JobPanelParam jp = {};
  jp.background = RGB(200, 210, 230);
  jp.panel = RGB(245, 245, 245);
  jp.bodyText = RGB(30, 30, 30);
  jp.frame = RGB(47, 72, 125);
  jp.titleText = RGB(30, 30, 30);
  jp.thumbnail = RGB(255, 255, 255);
  jp.bodyFont = jp.titleFont = (HFONT)GetStockObject(DEFAULT_GUI_FONT);
  // Uses the real selection function, so the panel shows the first of the rows selected below.
  jp.selected = CurrentJobListGetFirstSelected;
  HWND panel = JobPanelCreate(main, 400, &jp);
  context->parts.jobPanel = panel;
  LogPanelParam lp = {};
  lp.background = RGB(200, 210, 230);
  lp.frame = RGB(47, 72, 125);
  lp.editFont = lp.titleFont = (HFONT)GetStockObject(DEFAULT_GUI_FONT);
  HWND log = LogPanelCreate(main, 402, &lp);
  context->parts.logPanel = log;
  const int width = client.right, height = client.bottom;
  // The view leaves 260 pixels at the right for a panel of 250, which makes a gap of 10 between
  // them.
  SetWindowPos(view, NULL, 0, 0, width - 260, height - 150, SWP_NOZORDER);
  SetWindowPos(panel, NULL, width - 250, 0, 250, height - 150, SWP_NOZORDER | SWP_SHOWWINDOW);
  SetWindowPos(log, NULL, 0, height - 150, width, 150, SWP_NOZORDER | SWP_SHOWWINDOW);
  MessageLog *messages = LogPanelOpenLog(log, (dir / "message.log").c_str(), &context->logLock);
  MessageLogAdd(messages, "operator", "ジョブを取り込みました <FILE: ポスター.jpg, ID: 20260101_0001>");
  MessageLogAdd(messages, "operator", "印刷を開始しました <FILE: ポスター.jpg, ID: 20260101_0001>");
  ShowWindow(main, SW_SHOW);
  SelectRows(view, {0, 2});
  JobListRefreshView(main, JOB_LIST_READY, 0);
  // The condition never holds, so this only lets the whole time pass for the windows to finish
  // painting before the picture is taken.
  WaitFor([] { return false; }, 1500);
  SavePicture(main, std::string(folder) + "\\views.bmp");
  LogPanelCloseLog(log, messages);
}

}  // namespace
