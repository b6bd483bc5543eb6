/*
 * Dorvask: the output settings that a drawing file (.zmr) may carry. The
 * readers take the container's head and chunk framing and the chunks
 * below; every path may be local or an "ftp://" address.
 *
 * Container (little-endian):
 *
 *   offset 0   "ADVX" or "NDSX"
 *          4   u32 length = file size - 8
 *          8   version, 4 characters ("zm40")
 *         12   chunks: tag (4 characters), u32 data length, data
 *
 * Chunks read here:
 *   "dv12"  device record (ZMR_DEV_RECORD_SIZE bytes), item list (u32
 *           count, u32 item size 68, items), settings-store text (u32
 *           length, text) with \TOMBOCUT FLG, TYPE, X_NUM, Y_NUM
 *   "zm40" ... "zm66"  document chunk: the drawing's extents, four floats
 *           at data offsets 16 ... 28
 *   "ds11"  u32 L1, L1 bytes of settings-store text, u32 L2, L2 bytes of
 *           private driver data
 *   "dp40"  40 bytes of user-interface values
 *
 * Every length is checked against the file: a damaged file fails (or gives
 * the default object) and reads nothing beyond its end.
 */
#ifndef DORVASK_ZMR_H
#define DORVASK_ZMR_H

#include <stdint.h>

#include "device.h"

#ifdef __cplusplus
extern "C" {
#endif

#define ZMR_DEV_RECORD_SIZE 40916
#define ZMR_DEV_ITEM_SIZE 68
#define ZMR_DEV_ITEM_NAME 64
#define ZMR_UI40_SIZE 40

/* Offsets of the device record's named fields. */
#define ZMR_DEV_EXTENTS 32           /* 4 floats: the drawing's extents */
#define ZMR_DEV_SCALE 48             /* 2 floats */
#define ZMR_DEV_MARK 60              /* int, -1 after loading */
#define ZMR_DEV_OWNED_SLOT 64        /* pointer slot of the file's writer: 0 here */
#define ZMR_DEV_MODE 68              /* int */
#define ZMR_DEV_STATE 416            /* int, 0 after loading */
#define ZMR_DEV_TABLE 692            /* 10,000 ints */
#define ZMR_DEV_AREA 40692           /* 4 floats */
#define ZMR_DEV_ITEMS_SLOT 40736     /* pointer slot: 0 here, the list is `items` */
#define ZMR_DEV_PAPER_COLOR 40744    /* ZmrDevColor, white */
#define ZMR_DEV_INK_COLOR 40828      /* ZmrDevColor, black */
#define ZMR_DEV_TOMBO_FLG 40908      /* 16-bit crop-mark cut values */
#define ZMR_DEV_TOMBO_TYPE 40910
#define ZMR_DEV_TOMBO_X_NUM 40912
#define ZMR_DEV_TOMBO_Y_NUM 40914

/* A colour of the device record (80 bytes):
 *
 *   0  u16 0      2  u16 0      4  u32 RGB (red in the low byte)
 *   8  u32 CMYK in percent, C << 24 | M << 16 | Y << 8 | K
 *  12 ... 75  0   76 u16 0      78 u16 0
 */
#define ZMR_DEV_COLOR_SIZE 80

/* The item list: items of 68 bytes (a name of up to 63 characters in a
 * 64-byte field, then a 32-bit value); a new slot holds "" and 1. */
typedef struct ZmrDevItemList {
  int32_t count;
  int32_t capacity;
  int32_t itemSize;
  uint8_t *items;
} ZmrDevItemList;

/* The device settings of a drawing: the record's bytes as the file holds
 * them (the two pointer slots cleared), the record's owned block (none
 * after loading) and its item list. Made by jDorvaskLoadZMRDevOpen, freed
 * by jDorvaskLoadZMRDevClose. */
typedef struct ZmrDevSettings {
  uint8_t record[ZMR_DEV_RECORD_SIZE];
  void *owned;
  ZmrDevItemList *items;
} ZmrDevSettings;

ZmrDevSettings *jDorvaskLoadZMRDevOpen(const char *path);
/* 1 after freeing; 0 for NULL. */
int jDorvaskLoadZMRDevClose(ZmrDevSettings *settings);
/* Hands every "ds11" chunk's parameters to the machine (loaded, or opened
 * when it cannot be loaded; left so for the caller to close). 1 when a
 * chunk was read whole and the machine took what it held. */
int jDorvaskLoadZMRDevSetting2(const char *path, MachineEntry *machine);
/* 1 when the first "dp40" chunk holds exactly 40 bytes; they are copied
 * into out when given (else out is untouched). The version's last two
 * characters must read at most 66. */
int jDorvaskLoadUI40(const char *path, void *out);

#ifdef __cplusplus
}
#endif

#endif
