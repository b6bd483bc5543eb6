// The arguments of a program's command line: split at blanks, a token that
// begins with a double quote runs to the next double quote and may hold
// blanks (the quotes are not part of it). Token 0 is the program.
#ifndef SUITE_COMMAND_ARGS_H
#define SUITE_COMMAND_ARGS_H

#include <string>
#include <vector>

std::vector<std::string> SplitCommandLine(const char *line);

#endif
