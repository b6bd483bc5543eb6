// The stored form of the FTP pass phrase: the bytes protected with the
// platform's per-user data protection (DPAPI), written as "DP1:" and the
// hexadecimal of the protected blob. Nothing else is ever accepted as a
// pass phrase when reading: a value in any other form, one that does not
// unprotect for this user, or one whose contents are not a pass phrase
// reads as empty.
#include <windows.h>
#include <wincrypt.h>
#include <string.h>

#include <string>
#include <vector>

#include "env_settings.h"
#include "hex_text.h"
#include "no_throw.h"

namespace {

const char kPrefix[] = "DP1:";
// Binds the blob to its use: a blob protected for another purpose does not
// unprotect here.
const char kEntropy[] = "Trnw6 FTP_CONNECT_INFO FTP_PHRASE";

DATA_BLOB Blob(const void *data, size_t size) {
  DATA_BLOB b;
  b.cbData = (DWORD)size;
  b.pbData = (BYTE *)data;
  return b;
}

// Frees a blob that the system allocated, wiping it first.
struct SystemBlob {
  DATA_BLOB blob{0, NULL};
  ~SystemBlob() {
    if (blob.pbData) {
      SecureZeroMemory(blob.pbData, blob.cbData);
      LocalFree(blob.pbData);
    }
  }
};

int Protect(const char *phrase, char *text, int size) {
  text[0] = '\0';
  size_t length = strlen(phrase);
  if (length == 0) return 1;  // nothing to protect: stored empty
  DATA_BLOB in = Blob(phrase, length), entropy = Blob(kEntropy, sizeof kEntropy - 1);
  SystemBlob out;
  if (!CryptProtectData(&in, L"FTP_PHRASE", &entropy, NULL, NULL, CRYPTPROTECT_UI_FORBIDDEN, &out.blob))
    return 0;
  std::string stored = kPrefix + HexEncode(out.blob.pbData, out.blob.cbData);
  if (stored.size() + 1 > (size_t)size) return 0;
  memcpy(text, stored.c_str(), stored.size() + 1);
  return 1;
}

int Unprotect(const char *text, char *phrase, int size) {
  phrase[0] = '\0';
  size_t length = strlen(text);
  if (length == 0) return 1;  // an empty pass phrase
  if (strncmp(text, kPrefix, sizeof kPrefix - 1) != 0) return 0;
  const char *hex = text + sizeof kPrefix - 1;
  std::vector<uint8_t> bytes;
  if (!HexDecode(hex, strlen(hex), &bytes) || bytes.empty()) return 0;
  DATA_BLOB in = Blob(bytes.data(), bytes.size()), entropy = Blob(kEntropy, sizeof kEntropy - 1);
  SystemBlob out;
  if (!CryptUnprotectData(&in, NULL, &entropy, NULL, NULL, CRYPTPROTECT_UI_FORBIDDEN, &out.blob)) return 0;
  if (out.blob.cbData == 0 || out.blob.cbData >= (DWORD)size || memchr(out.blob.pbData, 0, out.blob.cbData))
    return 0;
  memcpy(phrase, out.blob.pbData, out.blob.cbData);
  phrase[out.blob.cbData] = '\0';
  return 1;
}

}  // namespace

extern "C" int PassPhraseProtect(const char *phrase, char *text, int size) {
  if (!phrase || !text || size < 1) return 0;
  int ok = NoThrowAt(__func__, 0, [&] { return Protect(phrase, text, size); });
  if (!ok) text[0] = '\0';
  return ok;
}

extern "C" int PassPhraseUnprotect(const char *text, char *phrase, int size) {
  if (!text || !phrase || size < 1) return 0;
  int ok = NoThrowAt(__func__, 0, [&] { return Unprotect(text, phrase, size); });
  if (!ok) SecureZeroMemory(phrase, (size_t)size);
  return ok;
}
