/*
 * Dorvask: the print dialog library. This header holds the print layout of
 * one job (PrintLayoutParam) and the two operations that write it into and
 * read it from a settings store.
 *
 * Contract of every export: 1 on success, 0 on failure; every pointer
 * argument is tested first (a missing record or store gives 0 and touches
 * nothing); no exception crosses an export.
 */
#ifndef DORVASK_H
#define DORVASK_H

#include <stddef.h>
#include <stdint.h>

#include "base.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---------------------------------------------------------------------
 * The print layout record
 *
 * A plain record of fixed size (200,232 bytes), copied whole by value:
 * every number is 32 bits wide, lengths are millimetres. It is large, so
 * callers keep it on the heap (jMemAlloc or a member of a heap record),
 * never on a thread's stack.
 * ------------------------------------------------------------------- */

/* Values of TYPE. */
typedef enum LayoutType {
  LAYOUT_SINGLE = 0,       /* one image on a sheet of PW x PH */
  LAYOUT_PAGINATION = 1,   /* copies on a sheet of SW x SH, or step and repeat */
  LAYOUT_PARTITION = 2,    /* the data cut into XNUM x YNUM parts of W x H */
  LAYOUT_CROPMARK_CUT = 3  /* crop-mark reading cut */
} LayoutType;

/* Room for partition parts in SELECT and FRAME. */
#define PRINT_LAYOUT_MAX_PARTS 10000

/* Bits of LOCKS: the dialog controls the caller disables. */
#define PRINT_LAYOUT_LOCK_REVERSE 1
#define PRINT_LAYOUT_LOCK_ROTATE 2

#define PRINT_LAYOUT_TITLE_SIZE 32  /* TITLE: at most 31 bytes and a NUL */

typedef struct PrintLayoutParam {
  /* \DORVASK\DLG_PARAM */
  int32_t TYPE;                          /* LayoutType */
  char TITLE[PRINT_LAYOUT_TITLE_SIZE];   /* job title, zero-terminated */
  float JW, JH;                          /* job size before rotation */
  float DW, DH;                          /* data size as output (swapped by ROTATE) */
  int32_t REV;                           /* 1: mirror the output */
  int32_t ROTATE;                        /* 1: rotate the data by 90 degrees */
  int32_t LOCKS;                         /* PRINT_LAYOUT_LOCK_*; never stored */

  /* \DORVASK\DLG_PARAM\SINGLE_PARAM */
  float PW, PH;                          /* sheet for single output */
  int32_t SCFLG;                         /* 1: scaling on */
  int32_t SCALE;                         /* percent, used when SCFLG is 1 */
  float OFSX, OFSY;                      /* image offset: right, down from the top edge */

  /* \DORVASK\DLG_PARAM\DIV_PARAM */
  float W, H;                            /* one partition part */
  float OVERLAP;                         /* overlap of neighbouring parts */
  int32_t XNUM, YNUM;                    /* parts across and down; 0: cannot be divided */
  int32_t SELNUM;                        /* number of selected parts */
  int32_t DIV_NUM;                       /* parts described in SELECT and FRAME */
  /* DIV_%04d under DIV_PARAM, part i lying in row i / XNUM, column i % XNUM */
  int32_t SELECT[PRINT_LAYOUT_MAX_PARTS];    /* 1: the part is printed */
  float FRAME[PRINT_LAYOUT_MAX_PARTS][4];    /* x0, y0, x1, y1 in preview data coordinates */

  /* \DORVASK\DLG_PARAM\TILE_PARAM */
  int32_t STEPREP;                       /* 1: step and repeat; 0: NUM copies */
  float SW, SH;                          /* sheet for pagination */
  float DISX, DISY;                      /* spacing between copies */
  float LAPX, LAPY;                      /* overlap of step-and-repeat copies */
  float OFS_LEFT, OFS_RIGHT, OFS_TOP, OFS_BOTTOM;  /* sheet margins */
  int32_t NUM;                           /* copies on the sheet when STEPREP is 0 */
  int32_t INVERT;                        /* 1: auto reverse of step-and-repeat copies */
  int32_t PRERAST;                       /* 1: rasterise first; 0: not; -1: not available */

  /* \DORVASK\DLG_PARAM\CUT_PARAM (stored, not edited by the dialog) */
  int32_t MEKURI;                        /* 1: weeding cut around the data */
  float MEKURIW;                         /* its margin */
  int32_t STROKE;                        /* 1: stroke cut */
  int32_t AREACUT;                       /* 1: cut the selected area only */

  /* \DORVASK\DLG_PARAM\TOMBOCUT_PARAM, keys TYPE, XNUM, YNUM (stored only) */
  int32_t TOMBOCUT_TYPE;
  int32_t TOMBOCUT_XNUM;
  int32_t TOMBOCUT_YNUM;

  /* \DORVASK\DLG_PARAM\PRN_PARAM */
  int32_t REPEAT;                        /* output copies of the job */
  int32_t TOMBO;                         /* crop marks: 3 on, 0 off */
  int32_t PRINT_INFO;                    /* 1: print the job settings with the job */
  int32_t STRIPE;                        /* 1: print a stripe */
  float STRIPE_W;                        /* stripe band width */
  float STRIPE_DIS;                      /* distance of the stripe */
  int32_t STRIPE_DEN;                    /* stripe density, percent */
  int32_t FOLLOW;                        /* 1: option marks follow the reversal */
} PrintLayoutParam;

/* The layout is fixed: 4-byte fields without padding. */
#ifdef __cplusplus
#define DORVASK_LAYOUT_ASSERT(condition, text) static_assert(condition, text)
#else
#define DORVASK_LAYOUT_ASSERT(condition, text) _Static_assert(condition, text)
#endif
DORVASK_LAYOUT_ASSERT(sizeof(float) == 4, "float is a 32-bit single");
DORVASK_LAYOUT_ASSERT(offsetof(PrintLayoutParam, TITLE) == 4, "TITLE");
DORVASK_LAYOUT_ASSERT(offsetof(PrintLayoutParam, JW) == 36, "JW");
DORVASK_LAYOUT_ASSERT(offsetof(PrintLayoutParam, LOCKS) == 60, "LOCKS");
DORVASK_LAYOUT_ASSERT(offsetof(PrintLayoutParam, PW) == 64, "PW");
DORVASK_LAYOUT_ASSERT(offsetof(PrintLayoutParam, W) == 88, "W");
DORVASK_LAYOUT_ASSERT(offsetof(PrintLayoutParam, DIV_NUM) == 112, "DIV_NUM");
DORVASK_LAYOUT_ASSERT(offsetof(PrintLayoutParam, SELECT) == 116, "SELECT");
DORVASK_LAYOUT_ASSERT(offsetof(PrintLayoutParam, FRAME) == 40116, "FRAME");
DORVASK_LAYOUT_ASSERT(offsetof(PrintLayoutParam, STEPREP) == 200116, "STEPREP");
DORVASK_LAYOUT_ASSERT(offsetof(PrintLayoutParam, PRERAST) == 200168, "PRERAST");
DORVASK_LAYOUT_ASSERT(offsetof(PrintLayoutParam, MEKURI) == 200172, "MEKURI");
DORVASK_LAYOUT_ASSERT(offsetof(PrintLayoutParam, TOMBOCUT_TYPE) == 200188, "TOMBOCUT_TYPE");
DORVASK_LAYOUT_ASSERT(offsetof(PrintLayoutParam, REPEAT) == 200200, "REPEAT");
DORVASK_LAYOUT_ASSERT(offsetof(PrintLayoutParam, FOLLOW) == 200228, "FOLLOW");
DORVASK_LAYOUT_ASSERT(sizeof(PrintLayoutParam) == 200232, "PrintLayoutParam size");

/* ---------------------------------------------------------------------
 * The record in a settings store, under \DORVASK\DLG_PARAM
 *
 * Both operations work on a store the caller has opened; neither opens,
 * writes back nor closes it. After a save the caller writes the store to
 * its file with jRegsFlush, which keeps the plain settings-store text the
 * job's settings file is in (jRegsFlushEx with form 1 would rewrite it in
 * the obscured form). Both leave \DORVASK\DLG_PARAM\PRN_PARAM current.
 * ------------------------------------------------------------------- */

/* Writes every field but LOCKS: integers "%d", lengths "%.2f" (STRIPE_W and
 * STRIPE_DIS "%.1f"), TITLE as it is, and parts 0 to DIV_NUM - 1 (at most
 * PRINT_LAYOUT_MAX_PARTS) into DIV_0000, DIV_0001, ... Part directories
 * of an earlier save with more parts stay. 0 also when the store refuses a
 * directory or a value (a TITLE holding a line break, a full store): the
 * store may then hold part of the record and must not be written back. */
int jDorvaskSaveParam(const PrintLayoutParam *param, HREGS store);

/* Reads the fields whose keys are present; a missing key leaves its field
 * (the caller's default) as it was, LOCKS is never touched. Numbers are
 * read from the leading decimal number of their text (none gives 0); a
 * real beyond the float range reads as the largest float of its sign, an
 * integer beyond 32 bits as the nearest 32-bit value. TITLE is cut to 31
 * bytes without splitting a double-byte character. Any other value is taken
 * as it stands. DIV_NUM, stored or the caller's, is limited to
 * 0..PRINT_LAYOUT_MAX_PARTS and the parts below it are read: a part whose
 * SELECT is missing reads as selected, a missing FRAME as 0, 0, 0, 0. */
int jDorvaskLoadParam(PrintLayoutParam *param, HREGS store);

/* ---------------------------------------------------------------------
 * The print dialog
 * ------------------------------------------------------------------- */

/* The output machine record of the device layer (device.h). */
struct MachineEntry;

/* Shows the modal print dialog owned by parent, in which the operator
 * edits the layout and chooses the machine among the machineCount entries
 * of machines (read only). thumbnail names the job's thumbnail bitmap file
 * shown in the preview (NULL or "" for none); mode offers printers (bit
 * value 1) or cutters (bit value 2).
 *
 * The dialog works on copies: 1 when it ended with OK, layout and current
 * then holding the operator's choices; 0 on Cancel, when machines, current
 * or layout is missing, when another print dialog is open or when the
 * dialog cannot be created, layout and current then left exactly as they
 * were. A layout holding values outside the ranges the dialog enforces is
 * shown limited to them, with a note; only OK gives the limited values
 * back. */
int jDorvask(HWND parent, const char *thumbnail, int mode, int machineCount, const struct MachineEntry *machines,
             struct MachineEntry *current, PrintLayoutParam *layout);

#ifdef __cplusplus
}
#endif

#endif
