// The panel side of the message log that never waits for the user-
// interface thread: lines are copied into the feed's own copy of the
// panel's text and into a queue, and the panel window is posted (never
// sent) one message; the window takes the queued lines on its own thread.
#include <string.h>

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "message_log.h"
#include "no_throw.h"

struct LogPanelFeed {
  HWND panel;
  UINT message;
  size_t maxLines;
  std::mutex mutex;                  // guards everything below
  std::deque<std::string> shown;     // the lines the panel shows
  size_t shownBytes = 0;             // their length with CR LF each
  std::deque<std::string> waiting;   // lines the panel has not taken yet
  bool resync = false;               // more lines waited than the panel keeps
  bool posted = false;               // a message is on its way
  size_t reported = 0;               // the length last told without a buffer
};

namespace {

void Keep(LogPanelFeed *f, const char *text) {
  if (f->shown.size() > f->maxLines) {
    f->shownBytes -= f->shown.front().size() + 2;
    f->shown.pop_front();
  }
  f->shown.emplace_back(text);
  f->shownBytes += f->shown.back().size() + 2;
  f->waiting.emplace_back(text);
  if (f->waiting.size() > f->maxLines + 1) {
    f->waiting.clear();
    f->resync = true;
  }
}

std::string WholeText(const LogPanelFeed *f) {
  std::string text;
  text.reserve(f->shownBytes);
  for (const std::string &line : f->shown) {
    text += line;
    text += "\r\n";
  }
  return text;
}

}  // namespace

extern "C" LogPanelFeed *LogPanelFeedCreate(HWND panel, UINT message, int maxLines) {
  if (maxLines < 1) return NULL;
  return NoThrowAt(__func__, (LogPanelFeed *)NULL, [&] {
    LogPanelFeed *f = new LogPanelFeed();
    f->panel = panel;
    f->message = message;
    f->maxLines = (size_t)maxLines;
    return f;
  });
}

extern "C" void LogPanelFeedFree(LogPanelFeed *feed) { delete feed; }

extern "C" int LogPanelFeedAddLine(void *feed, const char *text) {
  LogPanelFeed *f = static_cast<LogPanelFeed *>(feed);
  if (!f || !text) return 0;
  return NoThrowAt(__func__, 0, [&] {
    bool post;
    {
      std::lock_guard<std::mutex> hold(f->mutex);
      Keep(f, text);
      post = !f->posted && f->panel;
      f->posted = f->posted || post;
    }
    if (post && !PostMessageA(f->panel, f->message, 0, (LPARAM)f)) {
      std::lock_guard<std::mutex> hold(f->mutex);
      f->posted = false;  // the next line tries again
    }
    return 1;
  });
}

extern "C" int LogPanelFeedGetText(void *feed, char *buffer) {
  LogPanelFeed *f = static_cast<LogPanelFeed *>(feed);
  if (!f) return -1;
  return NoThrowAt(__func__, -1, [&] {
    std::lock_guard<std::mutex> hold(f->mutex);
    if (!buffer) {
      f->reported = f->shownBytes;
      return (int)f->shownBytes;
    }
    // The caller sized its buffer by the length it was told: lines added
    // since then (a caller outside the log lock) are cut, never overrun.
    std::string text = WholeText(f);
    size_t n = text.size() < f->reported ? text.size() : f->reported;
    memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return (int)n;
  });
}

extern "C" int LogPanelFeedDrain(LogPanelFeed *feed, void *panel, int (*append)(void *panel, const char *line),
                                 int (*replace)(void *panel, const char *text)) {
  if (!feed || !append) return 0;
  return NoThrowAt(__func__, 0, [&] {
    std::deque<std::string> lines;
    std::string whole;
    bool resync;
    {
      std::lock_guard<std::mutex> hold(feed->mutex);
      lines.swap(feed->waiting);
      resync = feed->resync;
      feed->resync = false;
      feed->posted = false;
      if (resync) whole = WholeText(feed);
    }
    if (resync && replace) {
      replace(panel, whole.c_str());
      return (int)lines.size();
    }
    for (const std::string &line : lines) append(panel, line.c_str());
    return (int)lines.size();
  });
}
