// What the user table's sources share.
#ifndef USER_INTERNAL_H
#define USER_INTERNAL_H

// 1 when the PWD value does not even begin like the stored form: a
// password of an earlier user file, kept as it was typed.
int UserPasswordIsPlain(const char *pwd);

#endif
