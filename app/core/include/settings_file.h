/*
 * The shape check of a settings-store file before the print server reads
 * it, and the move aside of a damaged one, so that a broken file is never
 * silently read as half a store and then written back over.
 *
 * A whole store file is lines (CR LF, or the store's obscured form) each
 * of which is a directory opening "<NAME>" (optionally followed by its
 * state), a matching closing "</NAME>", or a key "KEY = value", with every
 * directory closed at the end and no control bytes.
 */
#ifndef SETTINGS_FILE_H
#define SETTINGS_FILE_H

#ifdef __cplusplus
extern "C" {
#endif

#define SETTINGS_FILE_MISSING 0
#define SETTINGS_FILE_WHOLE 1
#define SETTINGS_FILE_DAMAGED 2
#define SETTINGS_FILE_UNREADABLE 3   /* exists, but cannot be opened or read */

#define SETTINGS_FILE_KEPT_COPIES 5   /* damaged copies kept aside per file */

int SettingsFileCheck(const char *path);
/* Renames the file to "<path>.damaged-YYYYMMDD-HHMMSS[-n]"; 1 and the new
 * path (keptSize bytes) on success. Of the copies of one file kept so, the
 * newest SETTINGS_FILE_KEPT_COPIES stay; older ones are deleted. */
int SettingsFileKeepAside(const char *path, char *kept, int keptSize);

#ifdef __cplusplus
}
#endif

#endif /* SETTINGS_FILE_H */
