// The stored form of a user's password: PBKDF2 with HMAC-SHA256 over a
// fresh 16-byte salt, 32 bytes of hash, written as
//
//   $pbkdf2-sha256$<rounds>$<salt, 32 hex digits>$<hash, 64 hex digits>
//
// The round count travels with the value, so a later version may raise it
// and still check older values. Values that do not begin with the prefix
// are plain passwords of earlier user files.
#include <windows.h>
#include <bcrypt.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "hex_text.h"
#include "no_throw.h"
#include "user_internal.h"
#include "user_table.h"

namespace {

const char kPrefix[] = "$pbkdf2-sha256$";
const ULONG kRounds = 100000;
const ULONG kMaxRounds = 5000000;  // a hostile file cannot stall the login for long
const size_t kSaltBytes = 16;
const size_t kHashBytes = 32;

struct StoredForm {
  ULONG rounds = 0;
  std::vector<uint8_t> salt, hash;
};

// Wipes a byte buffer when it goes.
struct SecretBytes {
  std::vector<uint8_t> bytes;
  explicit SecretBytes(size_t n) : bytes(n) {}
  ~SecretBytes() {
    if (!bytes.empty()) SecureZeroMemory(bytes.data(), bytes.size());
  }
};

bool Derive(const char *password, const std::vector<uint8_t> &salt, ULONG rounds, uint8_t *out) {
  BCRYPT_ALG_HANDLE alg = NULL;
  if (BCryptOpenAlgorithmProvider(&alg, BCRYPT_SHA256_ALGORITHM, NULL, BCRYPT_ALG_HANDLE_HMAC_FLAG) != 0)
    return false;
  static UCHAR empty = 0;
  ULONG length = (ULONG)strlen(password);
  NTSTATUS status = BCryptDeriveKeyPBKDF2(alg, length ? (PUCHAR)password : &empty, length, (PUCHAR)salt.data(),
                                          (ULONG)salt.size(), rounds, out, (ULONG)kHashBytes, 0);
  BCryptCloseAlgorithmProvider(alg, 0);
  return status == 0;
}

bool Parse(const char *pwd, StoredForm *form) {
  if (strncmp(pwd, kPrefix, sizeof kPrefix - 1) != 0) return false;
  const char *p = pwd + sizeof kPrefix - 1;
  char *end = NULL;
  if (*p < '1' || *p > '9') return false;
  unsigned long rounds = strtoul(p, &end, 10);
  if (*end != '$' || rounds > kMaxRounds) return false;
  form->rounds = (ULONG)rounds;
  const char *salt = end + 1, *dollar = strchr(salt, '$');
  if (!dollar) return false;
  const char *hash = dollar + 1;
  return HexDecode(salt, (size_t)(dollar - salt), &form->salt) && form->salt.size() == kSaltBytes &&
         HexDecode(hash, strlen(hash), &form->hash) && form->hash.size() == kHashBytes;
}

int Set(UserRecord *record, const char *password) {
  std::vector<uint8_t> salt(kSaltBytes);
  if (BCryptGenRandom(NULL, salt.data(), (ULONG)salt.size(), BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0) return 0;
  SecretBytes hash(kHashBytes);
  if (!Derive(password, salt, kRounds, hash.bytes.data())) return 0;
  std::string stored = kPrefix + std::to_string(kRounds) + "$" + HexEncode(salt.data(), salt.size()) + "$" +
                       HexEncode(hash.bytes.data(), hash.bytes.size());
  if (stored.size() >= sizeof record->pwd) return 0;
  memcpy(record->pwd, stored.c_str(), stored.size() + 1);
  return 1;
}

// Every byte is compared, so the time taken tells nothing of where a
// difference lies.
bool SameBytes(const uint8_t *a, const uint8_t *b, size_t n) {
  uint8_t difference = 0;
  for (size_t i = 0; i < n; ++i) difference |= (uint8_t)(a[i] ^ b[i]);
  return difference == 0;
}

int Verify(const UserRecord *record, const char *password) {
  if (UserPasswordIsPlain(record->pwd)) {
    size_t stored = strlen(record->pwd), given = strlen(password);
    return stored == given && SameBytes((const uint8_t *)record->pwd, (const uint8_t *)password, stored);
  }
  StoredForm form;
  if (!Parse(record->pwd, &form)) return 0;
  SecretBytes hash(kHashBytes);
  if (!Derive(password, form.salt, form.rounds, hash.bytes.data())) return 0;
  return SameBytes(hash.bytes.data(), form.hash.data(), kHashBytes) ? 1 : 0;
}

}  // namespace

int UserPasswordIsPlain(const char *pwd) { return strncmp(pwd, kPrefix, sizeof kPrefix - 1) != 0; }

extern "C" int UserPasswordSet(UserRecord *record, const char *password) {
  if (!record || !password) return 0;
  return NoThrowAt(__func__, 0, [&] { return Set(record, password); });
}

extern "C" int UserPasswordVerify(const UserRecord *record, const char *password) {
  if (!record || !password) return 0;
  return NoThrowAt(__func__, 0, [&] { return Verify(record, password); });
}

extern "C" int UserPasswordIsStored(const char *pwd) {
  if (!pwd) return 0;
  return NoThrowAt(__func__, 0, [&] {
    StoredForm form;
    return Parse(pwd, &form) ? 1 : 0;
  });
}
