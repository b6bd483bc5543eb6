/*
 * The operators of the print server: one UserRecord per user and the
 * UserTable that holds them (places from count on are empty, LEVEL -1).
 */
#ifndef USER_TABLE_H
#define USER_TABLE_H

#include <stdint.h>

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

/* A table with every place empty, or NULL when memory runs out. */
UserTable *UserTableCreate(int32_t capacity);
void UserTableFree(UserTable *table);   /* NULL allowed */

#ifdef __cplusplus
}
#endif

#endif /* USER_TABLE_H */
