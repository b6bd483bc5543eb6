// The universal-log entry and the two log callbacks that the print server
// hands to the device layer and uses itself. The universal log is written
// outside the log lock; it is safe for several threads.
#include <stdio.h>
#include <string.h>

#include <string>

#include "app_helpers.h"
#include "message_log.h"
#include "no_throw.h"

namespace {

const char *const kLevelNames[] = {"FATAL", "ERROR", "WARN", "INFO"};

// printf into a buffer of `size` bytes, cut without splitting a
// double-byte character.
template <size_t N>
void Compose(char (&out)[N], const std::string &text) {
  StrCopyN(out, (int)N, text.c_str());
}

int Handle(const LogHandlerContext *c, int32_t level, const char *text, bool withFile) {
  if (level == LOG_RAW) return UnivLogAdd(&c->code, LOG_RAW, c->tag, text);
  char line[2048], entry[2048];
  const char *messageText = text, *univText = text;
  if (withFile) {
    Compose(line, std::string(" |  ") + text);
    Compose(entry, std::string(" |  ") + text + " <FILE: " + c->file + ", ID: " + c->id + ">");
    messageText = line;
    univText = entry;
  }
  int logged = MessageLogAdd(c->messageLog, c->tag, messageText);
  int univ = UnivLogAdd(&c->code, level, c->tag, univText);
  return logged && univ ? 1 : 0;
}

}  // namespace

extern "C" int UnivLogAdd(const UnivLogCode *code, int level, const char *tag, const char *text) {
  if (!code || !tag || !text || level < 0 || level > LOG_RAW) return 0;
  return NoThrowAt(__func__, 0, [&] {
    if (level == LOG_RAW) return jUnivLogAddStringIndirect(code, NULL, text) ? 1 : 0;
    char entry[MESSAGE_LOG_LINE_MAX + 1];
    Compose(entry, std::string(tag) + "\t" + text);
    return jUnivLogAddStringIndirect(code, kLevelNames[level], entry) ? 1 : 0;
  });
}

extern "C" int LogHandler(intptr_t context, int32_t level, const char *text) {
  const LogHandlerContext *c = reinterpret_cast<const LogHandlerContext *>(context);
  if (!c || !text) return 0;
  return NoThrowAt(__func__, 0, [&] { return Handle(c, level, text, false); });
}

extern "C" int LogHandlerWithFile(intptr_t context, int32_t level, const char *text) {
  const LogHandlerContext *c = reinterpret_cast<const LogHandlerContext *>(context);
  if (!c || !text) return 0;
  return NoThrowAt(__func__, 0, [&] { return Handle(c, level, text, true); });
}
