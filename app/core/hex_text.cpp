// Hexadecimal text of bytes.
#include "hex_text.h"

namespace {

// Converts between bytes and hexadecimal digits, the high half of each byte first, so 0x3F is
// "3F"; decoding checks each digit through HexValue.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string HexEncode(const uint8_t *bytes, size_t size) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(size * 2);
  for (size_t i = 0; i < size; ++i) {
    text.push_back(kDigits[bytes[i] >> 4]);
    text.push_back(kDigits[bytes[i] & 15]);
  }
  return text;
}

bool HexDecode(const char *text, size_t length, std::vector<uint8_t> *bytes) {
  bytes->clear();
  // A length of 0 passes and returns true with no bytes, so only the return value tells failure.
  if (length % 2) return false;
  bytes->resize(length / 2);
  for (size_t i = 0; i < bytes->size(); ++i) {
    int hi = HexValue(text[2 * i]), lo = HexValue(text[2 * i + 1]);
    if (hi < 0 || lo < 0) {
      // Drops the bytes decoded before the bad digit.
      bytes->clear();
      return false;
    }
    (*bytes)[i] = (uint8_t)(hi << 4 | lo);
  }
  return true;
}
