// Splitting a command line into its arguments (see command_args.h).
#include "command_args.h"

// Cuts the line at spaces and tabs in one pass; a token opening with a quote runs to the next
// quote or the end, so an empty pair gives an empty argument.
std::vector<std::string> SplitCommandLine(const char *line) {
  std::vector<std::string> tokens;
  if (!line) return tokens;
  const char *p = line;
  for (;;) {
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) break;
    std::string token;
    if (*p == '"') {
      ++p;
      while (*p && *p != '"') token += *p++;
      if (*p == '"') ++p;
    } else {
      while (*p && *p != ' ' && *p != '\t') token += *p++;
    }
    tokens.push_back(token);
  }
  return tokens;
}
