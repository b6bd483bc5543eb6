// The message log: line format, the rewrite threshold, the handlers, the
// load of long lines, and eight threads logging while the user-interface
// thread takes the lines into its panel and logs itself.
#include <gtest/gtest.h>

#include <stdio.h>

#include <atomic>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "message_log.h"
#include "suite_testing.h"

namespace {

// A panel in memory: takes every line with text; its text is its lines
// with CR LF each.
struct TestPanel {
  std::vector<std::string> lines;
  // Makes PanelAdd return 0 without storing the line, so a test can play a panel that rejects it.
  bool refuse = false;
  std::string Text() const {
    std::string t;
    for (const std::string &l : lines) t += l + "\r\n";
    return t;
  }
};

int PanelAdd(void *panel, const char *text) {
  TestPanel *p = static_cast<TestPanel *>(panel);
  if (p->refuse) return 0;
  p->lines.push_back(text);
  return 1;
}

// Follows a two-call protocol: with a NULL buffer it gives just the length, without the
// terminator, and with a buffer it copies the text plus its zero byte. The caller must therefore
// provide the length + 1 bytes.
int PanelText(void *panel, char *buffer) {
  std::string t = static_cast<TestPanel *>(panel)->Text();
  if (buffer) memcpy(buffer, t.c_str(), t.size() + 1);
  return (int)t.size();
}

// Splits at CR LF and drops whatever follows the last one: "a\r\n\r\nb" gives "a" and "". Empty
// lines are kept, so a stray blank line in a log shows up in the comparisons.
std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) break;
    out.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return out;
}

class MessageLogTest : public MemLeakCheck {
 protected:
  void SetUp() override {
    MemLeakCheck::SetUp();
    // The log is given a pointer to this lock, so the lock must be ready before MessageLogCreate
    // and is deleted after MessageLogFree in TearDown.
    InitializeCriticalSection(&lock);
    path = dir / "message.log";
    log = MessageLogCreate(path.c_str(), &panel, PanelAdd, PanelText, &lock);
    ASSERT_TRUE(log);
    memset(&handler, 0, sizeof handler);
    handler.messageLog = log;
    ASSERT_TRUE(jUnivLogGenerateCode(dir.path().c_str(), "process", &handler.code));
    strcpy(handler.tag, "operator");
    strcpy(handler.file, "poster.eps");
    strcpy(handler.id, "JOB_0007");
  }
  void TearDown() override {
    jUnivLogReleaseCode(&handler.code);
    MessageLogFree(log);
    DeleteCriticalSection(&lock);
    MemLeakCheck::TearDown();
  }
  // The universal log that was opened under the name "process" in SetUp appears in the folder as
  // process00.log.
  std::string Univ() { return ReadBytes(dir / "process00.log"); }

  TempDir dir;
  CRITICAL_SECTION lock;
  std::string path;
  TestPanel panel;
  MessageLog *log = NULL;
  LogHandlerContext handler;
};

// Tags are padded to 14 characters and followed by two spaces: "abc" gets 11 + 2 spaces, while a
// tag of 20 characters stays whole and gets just the two.
TEST_F(MessageLogTest, LineFormatPadsShortTagsAndKeepsLongOnes) {
  struct Case {
    const char *tag;
    std::string pattern;
  } cases[] = {
      {"abc", "^\\d\\d:\\d\\d   abc" + std::string(11 + 2, ' ') + "message$"},
      {"twenty-characters-xx", "^\\d\\d:\\d\\d   twenty-characters-xx  message$"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.tag);
    ASSERT_EQ(1, MessageLogAdd(log, c.tag, "message"));
    EXPECT_TRUE(std::regex_match(panel.lines.back(), std::regex(c.pattern))) << panel.lines.back();
    EXPECT_EQ(panel.lines.back(), Lines(ReadBytes(path)).back());
  }
}

TEST_F(MessageLogTest, OverlongLinesAreCutWhole) {
  std::string text(5000, 'x');
  // The text starts 24 bytes into the line, so this lead byte has index 4094, the last one inside
  // the limit, and its trail byte 4095, the first one outside. Keeping the lead byte alone would
  // leave half a character, so both go.
  text[4070] = '\x82';  // a double-byte character across the 4095-byte limit
  text[4071] = '\xA0';
  ASSERT_EQ(1, MessageLogAdd(log, "tag", text.c_str()));
  EXPECT_EQ(4094u, panel.lines.back().size());  // "hh:mm   " 8 + tag 14 + 2 + 4070 bytes
}

TEST_F(MessageLogTest, RefusedLineReachesNeitherFile) {
  panel.refuse = true;
  EXPECT_EQ(0, MessageLogAdd(log, "tag", "lost"));
  // Nothing else has written to the file in this test, so an empty read shows that a line the
  // panel refuses is not appended to the file either.
  EXPECT_EQ("", ReadBytes(path));
}

TEST_F(MessageLogTest, RewriteThreshold) {
  // Gives the panel a text unlike the filler in the file, so that a rewrite can be told from a
  // plain append.
  panel.lines = {"panel line"};
  ASSERT_TRUE(WriteBytes(path, std::string(20480, 'a')));
  ASSERT_EQ(1, MessageLogAdd(log, "t", "next"));
  std::string after = ReadBytes(path);
  EXPECT_EQ(20480u + panel.lines.back().size() + 2, after.size());  // only appended

  // One byte above the size that was still appended to, which is enough to have the file replaced
  // by the panel's text.
  ASSERT_TRUE(WriteBytes(path, std::string(20481, 'a')));
  ASSERT_EQ(1, MessageLogAdd(log, "t", "last"));
  // The panel's text (ending with the new line), then the line appended.
  EXPECT_EQ(panel.Text() + panel.lines.back() + "\r\n", ReadBytes(path));
}

// A rewrite takes the panel's text as the new content. With an empty panel it must return 0 and
// leave the file alone, or it would wipe the log.
TEST_F(MessageLogTest, EmptyPanelNeverRewrites) {
  ASSERT_TRUE(WriteBytes(path, "kept\r\n"));
  EXPECT_EQ(0, MessageLogRewrite(log));
  EXPECT_EQ("kept\r\n", ReadBytes(path));
}

TEST_F(MessageLogTest, HandlersWriteBothLogs) {
  // A raw line goes to the universal log alone, and that counts as success.
  EXPECT_EQ(1, LogHandler((intptr_t)&handler, LOG_RAW, "raw detail"));
  EXPECT_EQ("", ReadBytes(path));
  EXPECT_NE(std::string::npos, Univ().find("raw detail"));

  // An unknown level still reaches the message log, but the result is 0. The result therefore does
  // not tell whether the panel got the line.
  EXPECT_EQ(0, LogHandler((intptr_t)&handler, 7, "level seven"));
  EXPECT_NE(std::string::npos, ReadBytes(path).find("level seven"));

  EXPECT_EQ(1, LogHandler((intptr_t)&handler, LOG_INFO, "plain"));
  EXPECT_TRUE(std::regex_search(panel.lines.back(), std::regex("operator        plain$")));
  EXPECT_NE(std::string::npos, Univ().find("INFO\toperator\tplain"));

  EXPECT_EQ(1, LogHandlerWithFile((intptr_t)&handler, LOG_WARN, "printed"));
  // Nine spaces: six pad "operator" to 14, two separate it from the text, and one belongs to the "
  // |  " mark. The pattern ends right after the text because the file name and ID go to the
  // universal log alone.
  EXPECT_TRUE(std::regex_search(panel.lines.back(), std::regex("operator         \\|  printed$")));
  EXPECT_NE(std::string::npos, Univ().find("WARN\toperator\t |  printed <FILE: poster.eps, ID: JOB_0007>"));

  EXPECT_EQ(0, LogHandler(0, LOG_INFO, "x"));
  EXPECT_EQ(0, LogHandler((intptr_t)&handler, LOG_INFO, NULL));
  EXPECT_EQ(0, UnivLogAdd(&handler.code, 5, "t", "x"));

  // Without a message log the universal log still works.
  handler.messageLog = NULL;
  // The result is 0 although the universal log takes the line. TearDown frees the log through the
  // fixture's own pointer, so clearing the handler's pointer loses nothing.
  EXPECT_EQ(0, LogHandler((intptr_t)&handler, LOG_INFO, "univ only"));
  EXPECT_NE(std::string::npos, Univ().find("univ only"));
}

// A line of 1500 bytes arrives in the panel as pieces of 1022 and 478 bytes, and the empty line
// after it adds no entry.
TEST_F(MessageLogTest, LoadSplitsLongLines) {
  ASSERT_TRUE(WriteBytes(path, std::string(1500, 'L') + "\r\n\r\nshort\r\n"));
  ASSERT_EQ(1, MessageLogLoad(log));
  ASSERT_EQ(3u, panel.lines.size());
  EXPECT_EQ(1022u, panel.lines[0].size());
  EXPECT_EQ(478u, panel.lines[1].size());
  EXPECT_EQ("short", panel.lines[2]);
}

TEST_F(MessageLogTest, CreateNeedsTheFolderAndEveryArgument) {
  EXPECT_EQ(NULL, MessageLogCreate((dir / "no\\message.log").c_str(), &panel, PanelAdd, PanelText, &lock));
  EXPECT_EQ(NULL, MessageLogCreate(path.c_str(), &panel, PanelAdd, PanelText, NULL));
  EXPECT_EQ(0, MessageLogAdd(NULL, "t", "x"));
}

// ---------------------------------------------------------------------
// Eight threads and the user-interface thread

const UINT kFeedMessage = WM_APP + 17;

// Belongs to the thread that owns the window: UiProc changes the lines there and the test reads
// them there, so they need no lock.
struct UiPanel {
  LogPanelFeed *feed = NULL;
  std::vector<std::string> lines;  // as a panel keeping 101 lines would
};

// Drops the oldest line once more than 100 are held, so the panel settles at 101 lines. That has
// to match what a feed created with 100 keeps, because the thread test compares the two.
int UiAppend(void *panel, const char *line) {
  UiPanel *p = static_cast<UiPanel *>(panel);
  if (p->lines.size() > 100) p->lines.erase(p->lines.begin());
  p->lines.push_back(line);
  return 1;
}

int UiReplace(void *panel, const char *text) {
  static_cast<UiPanel *>(panel)->lines = Lines(text);
  return 1;
}

LRESULT CALLBACK UiProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kFeedMessage) {
    UiPanel *p = (UiPanel *)GetWindowLongPtrA(window, GWLP_USERDATA);
    LogPanelFeedDrain(p->feed, p, UiAppend, UiReplace);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

TEST(MessageLogThreads, EightWorkersAndTheUiThreadNeverBlockEachOther) {
  TempDir dir;
  WNDCLASSA wc = {};
  wc.lpfnWndProc = UiProc;
  wc.hInstance = GetModuleHandleA(NULL);
  wc.lpszClassName = "MessageLogTestPanel";
  RegisterClassA(&wc);
  HWND window = CreateWindowA(wc.lpszClassName, "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, NULL, NULL,
                              wc.hInstance, NULL);
  ASSERT_TRUE(window);
  UiPanel ui;
  ui.feed = LogPanelFeedCreate(window, kFeedMessage, 100);
  // UiProc reads this pointer as soon as a feed message arrives, so it is stored before the log
  // exists and the first line can be added.
  SetWindowLongPtrA(window, GWLP_USERDATA, (LONG_PTR)&ui);
  CRITICAL_SECTION lock;
  InitializeCriticalSection(&lock);
  std::string path = dir / "message.log";
  MessageLog *log = MessageLogCreate(path.c_str(), ui.feed, LogPanelFeedAddLine, LogPanelFeedGetText, &lock);
  ASSERT_TRUE(log);

  // A deadlock would leave this thread waiting for the log lock for ever:
  // the watchdog ends the program with a message instead.
  HANDLE finishedEvent = CreateEventA(NULL, TRUE, FALSE, NULL);
  // Waits 240 seconds, less than the 300 seconds of the loop below, so that it acts first. A
  // thread stuck in EnterCriticalSection cannot be called back, which leaves ending the process as
  // the way out.
  std::thread watchdog([finishedEvent] {
    if (WaitForSingleObject(finishedEvent, 240000) == WAIT_OBJECT_0) return;
    fprintf(stderr, "deadlock: the user-interface thread never got the log lock\n");
    fflush(stderr);
    TerminateProcess(GetCurrentProcess(), 3);
  });

  const int kThreads = 8, kLines = 1000;
  const std::string padding(120, '=');
  std::atomic<int> done{0}, failed{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t)
    workers.emplace_back([&, t] {
      char tag[32], text[256];
      sprintf(tag, "worker-%d", t);
      for (int i = 0; i < kLines; ++i) {
        sprintf(text, "T%d-%04d %s", t, i, padding.c_str());
        if (!MessageLogAdd(log, tag, text)) ++failed;
      }
      ++done;
    });
  // The user-interface thread logs and reads the log while they run.
  int uiLines = 0, overruns = 0;
  bool finished = WaitFor([&] {
    char text[64];
    sprintf(text, "U-%04d", uiLines++);
    MessageLogAdd(log, "ui", text);
    EnterCriticalSection(&lock);  // the panel text is read under the log lock
    // The length and the copy are taken under one hold of the lock, so no worker can lengthen the
    // text between the two calls.
    std::vector<char> shown(LogPanelFeedGetText(ui.feed, NULL) + 1);
    LogPanelFeedGetText(ui.feed, shown.data());
    LeaveCriticalSection(&lock);
    // Sized outside the lock, the buffer is still never overrun.
    std::string guard(256, '#');
    // Workers may add lines between the two calls here. The 256 guard bytes start right after the
    // first length + 1, so a copy longer than that would change a "#".
    std::vector<char> early(LogPanelFeedGetText(ui.feed, NULL) + 1 + guard.size());
    memcpy(early.data() + early.size() - guard.size(), guard.data(), guard.size());
    LogPanelFeedGetText(ui.feed, early.data());
    if (memcmp(early.data() + early.size() - guard.size(), guard.data(), guard.size()) != 0) ++overruns;
    return done == kThreads;
  }, 300000);
  // The workers are joined before the event is set, so the watchdog covers this wait too. The
  // ASSERT comes after the joins because leaving the test with a joinable std::thread would
  // terminate the program.
  for (std::thread &w : workers) w.join();
  SetEvent(finishedEvent);
  watchdog.join();
  CloseHandle(finishedEvent);
  ASSERT_TRUE(finished);
  EXPECT_EQ(0, failed.load());
  EXPECT_EQ(0, overruns);
  // The last drain may still be queued when the workers end, and the panel would then lag behind
  // the file. PM_NOREMOVE leaves the message in place, so the check does not swallow that drain.
  WaitFor([&] {
    MSG msg;
    return !PeekMessageA(&msg, window, kFeedMessage, kFeedMessage, PM_NOREMOVE);
  });

  // Every line of the file and of the panel is whole, and each thread's
  // lines follow in order.
  std::regex worker("^\\d\\d:\\d\\d   worker-(\\d)        T(\\d)-(\\d{4}) ={120}$");
  std::regex uiLine("^\\d\\d:\\d\\d   ui              U-\\d{4}$");
  auto check = [&](const std::vector<std::string> &lines, const char *where) {
    SCOPED_TRACE(where);
    int last[kThreads];
    for (int &l : last) l = -1;
    for (const std::string &line : lines) {
      std::smatch m;
      if (std::regex_match(line, m, worker)) {
        int t = std::stoi(m[1]), i = std::stoi(m[3]);
        // The worker's number stands in the tag and again in the text, so a line mixed from two
        // threads is caught even when its shape fits.
        ASSERT_EQ(t, std::stoi(m[2]));
        // Equal numbers are allowed because a rewrite stores the panel's text, which already holds
        // the new line, and then appends that line again.
        ASSERT_LE(last[t], i) << line;
        last[t] = i;
      } else {
        ASSERT_TRUE(std::regex_match(line, uiLine)) << "broken line: " << line;
      }
    }
  };
  std::vector<std::string> fileLines = Lines(ReadBytes(path));
  check(fileLines, "file");
  check(ui.lines, "panel");
  // The size is compared with the threshold before a line is appended, so the file may end
  // somewhat above 20480 bytes. The two extra 4096s leave room for that.
  EXPECT_LE(ReadBytes(path).size(), 20480u + 2 * 4096u);
  // The panel shows what the feed keeps: the last 101 lines, ending with the
  // last line of the file.
  std::vector<char> shown(LogPanelFeedGetText(ui.feed, NULL) + 1);
  LogPanelFeedGetText(ui.feed, shown.data());
  EXPECT_EQ(Lines(shown.data()), ui.lines);
  EXPECT_EQ(101u, ui.lines.size());
  EXPECT_EQ(fileLines.back(), ui.lines.back());

  // The log goes first because it holds the feed and the lock. The window goes before the feed,
  // which UiProc reaches through it.
  MessageLogFree(log);
  DestroyWindow(window);
  LogPanelFeedFree(ui.feed);
  DeleteCriticalSection(&lock);
}

TEST(LogPanelFeed, OverflowResyncsThePanelWithItsText) {
  LogPanelFeed *feed = LogPanelFeedCreate(NULL, 0, 3);
  UiPanel ui;
  for (int i = 0; i < 10; ++i) LogPanelFeedAddLine(feed, std::to_string(i).c_str());
  LogPanelFeedDrain(feed, &ui, UiAppend, UiReplace);
  // A feed created with 3 keeps 3 + 1 lines, so of 0 to 9 the last four remain. The panel gets
  // these even though six lines were dropped before it drained.
  EXPECT_EQ((std::vector<std::string>{"6", "7", "8", "9"}), ui.lines);
  EXPECT_EQ(0, LogPanelFeedDrain(feed, &ui, UiAppend, UiReplace));
  LogPanelFeedAddLine(feed, "10");
  EXPECT_EQ(1, LogPanelFeedDrain(feed, &ui, UiAppend, UiReplace));
  EXPECT_EQ(0, LogPanelFeedAddLine(NULL, "x"));
  // Returns -1 for a missing feed, which a caller can tell from the length 0 of an empty text.
  EXPECT_EQ(-1, LogPanelFeedGetText(NULL, NULL));
  LogPanelFeedFree(feed);
}

}  // namespace
