/*
 * The links of the web-link bar, read from the plain text file Net.add of
 * the program folder: one link a line, "caption,address". Text from a ";"
 * on is a comment; the address ends at a second ","; a line without ","
 * has an empty address; empty lines are skipped; lines are read with
 * Base's line reader (at most 299 bytes a line) and only the first ten
 * links are used. Captions are cut to 63 bytes, addresses to 255, never
 * splitting a double-byte character.
 */
#ifndef NET_LINKS_H
#define NET_LINKS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define NET_LINK_MAX 10
#define NET_LINK_CAPTION_SIZE 64
#define NET_LINK_ADDRESS_SIZE 256
#define NET_LINK_FILE "Net.add"

typedef struct NetLinkEntry {
  char caption[NET_LINK_CAPTION_SIZE];
  char address[NET_LINK_ADDRESS_SIZE];
} NetLinkEntry;

/* Splits one line into a link (the comment removed first). */
int NetLinkParseLine(const char *line, NetLinkEntry *link);
/* Reads the file into links (NET_LINK_MAX entries); the number of links,
 * 0 for an empty file, -1 when it cannot be opened. */
int NetLinksRead(const char *path, NetLinkEntry *links);

#ifdef __cplusplus
}
#endif

#endif /* NET_LINKS_H */
