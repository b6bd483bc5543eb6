/*
 * The operators of the print server: one UserRecord per user and the
 * UserTable that holds them (places from count on are empty, LEVEL -1),
 * stored in <program folder>\user_list.rgs:
 *
 *   <USER_LIST>
 *     <admin>              one directory per user, in table order
 *       ID = admin
 *       PWD = $pbkdf2-sha256$100000$<salt hex>$<hash hex>
 *       NAME = ...
 *       LEVEL = 0          0 general administrator, 1 administrator, 2 user
 *       OPTION = TMPL_0001 the user's current import template
 *     </admin>
 *   </USER_LIST>
 *
 * Passwords are kept only in their stored form: a salted PBKDF2-HMAC-SHA256
 * hash with its round count. A PWD in any other form (files of earlier
 * versions held the password itself) is compared as it stands and turned
 * into the stored form as soon as the table is loaded.
 *
 * Every operation returns its failure value (0, -1 for counts and indexes,
 * NULL) for a missing table or argument.
 */
#ifndef USER_TABLE_H
#define USER_TABLE_H

#include <stdint.h>

#include "settings_file.h"

#ifdef __cplusplus
extern "C" {
#endif

#define USER_ID_SIZE 32
#define USER_PWD_SIZE 256
#define USER_NAME_SIZE 64
#define USER_OPTION_SIZE 32

#define USER_LEVEL_EMPTY (-1)
#define USER_LEVEL_GENERAL_ADMIN 0
#define USER_LEVEL_ADMIN 1
#define USER_LEVEL_USER 2

typedef struct UserRecord {
  char id[USER_ID_SIZE];
  char pwd[USER_PWD_SIZE];        /* stored form */
  char name[USER_NAME_SIZE];
  int32_t level;
  char option[USER_OPTION_SIZE];  /* current import template */
} UserRecord;

typedef struct UserTable {
  int32_t capacity;
  int32_t count;
  UserRecord *records;            /* capacity places */
} UserTable;

#define USER_LIST_FILE "user_list.rgs"
#define USER_MANAGE_LIMIT 100     /* users that user management lets exist */

/* ---------------------------------------------------------------------
 * The table
 * ------------------------------------------------------------------- */

/* A table with every place empty, or NULL when memory runs out. */
UserTable *UserTableCreate(int32_t capacity);
void UserTableFree(UserTable *table);   /* NULL allowed */
/* Every place emptied (zero-filled, LEVEL -1); the count stays. */
int UserTableReset(UserTable *table);
int32_t UserTableCount(const UserTable *table);
/* The record at 0..count-1 (copied to copy when given), else NULL. */
UserRecord *UserTableGet(UserTable *table, int32_t index, UserRecord *copy);
/* Index of the first user whose ID equals id exactly (case matters). */
int32_t UserTableFind(const UserTable *table, const char *id, UserRecord *copy);
/* more places added, records kept; 0 when memory runs out. */
int UserTableGrow(UserTable *table, int32_t more);
/* A full table first grows by its capacity. */
int UserTableAppend(UserTable *table, const UserRecord *record);
int UserTableInsert(UserTable *table, int32_t index, const UserRecord *record);   /* 0..count */
int UserTableRemove(UserTable *table, int32_t index);

/* What a load met. */
typedef struct UserLoadReport {
  int32_t fileState;        /* SETTINGS_FILE_*: a file without \USER_LIST counts as damaged */
  int32_t converted;        /* PWD values turned into the stored form: save the file */
  int32_t levelsDefaulted;  /* users whose LEVEL is no level, read as USER_LEVEL_USER;
                               a user without LEVEL is USER_LEVEL_EMPTY */
} UserLoadReport;

/* Empties the table and reads every user of the file into it (growing it);
 * the number read, -1 without a path or table. A damaged or unreadable file
 * reads no users and is left as it is; report (may be NULL) tells it apart
 * from a missing one. A missing or unknown LEVEL reads as USER_LEVEL_USER. */
int32_t UserTableLoad(const char *path, UserTable *table);
int32_t UserTableLoadEx(const char *path, UserTable *table, UserLoadReport *report);
/* Writes the whole file (through a temporary file); 1 when written. */
int UserTableSave(const char *path, const UserTable *table);
/* The IDs of the users whose templates user may see: its own first, then
 * (level 1) every other user below level 0 or (level 0) every other user,
 * in table order. Without ids the count; else room for that many. 0 when
 * user is not in the table. */
int32_t UserVisibleIds(const UserTable *table, const UserRecord *user, char (*ids)[USER_ID_SIZE]);

/* ---------------------------------------------------------------------
 * Records
 * ------------------------------------------------------------------- */

/* 1 for a non-empty ID of at most 31 ASCII letters, digits, "-" and "_". */
int UserIdIsValid(const char *id);
/* The level's name as shown ("" outside 0..2); never translated. */
const char *UserLevelName(int32_t level);
/* PWD = the stored form of password, with a fresh salt; 0 (PWD unchanged)
 * when it could not be made. */
int UserPasswordSet(UserRecord *record, const char *password);
/* 1 when password matches PWD: against the hash for a stored form, else
 * compared as it stands (an empty PWD takes the empty password). A value
 * that begins like a stored form but is not a whole one matches nothing. */
int UserPasswordVerify(const UserRecord *record, const char *password);
/* 1 when PWD is in the stored form. */
int UserPasswordIsStored(const char *pwd);

#ifdef __cplusplus
}
#endif

#endif /* USER_TABLE_H */
