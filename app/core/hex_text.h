// Bytes written as hexadecimal text (two upper-case digits a byte) and
// read back; the stored forms of secrets use it.
#ifndef HEX_TEXT_H
#define HEX_TEXT_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

std::string HexEncode(const uint8_t *bytes, size_t size);
// False for an odd length or a character that is no hexadecimal digit
// (either case); the bytes are then empty.
bool HexDecode(const char *text, size_t length, std::vector<uint8_t> *bytes);

#endif
