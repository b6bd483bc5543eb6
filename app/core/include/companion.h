/*
 * The companion programs of the print server: the nesting editor Plasket,
 * the calibration wizard Brindak, the device manager Fleetbook, the
 * separation tool Quorvel and the support tool Aidwell, all started from
 * the program folder by their full path, quoted.
 *
 * Command lines are built whole, sized from their parts: a caller asks for
 * the size first (buffer NULL) and never gets a line cut short.
 *
 * Files written for them, below the program folder:
 *   Plasket.rgs            \ENV INPUTDIR (program folder), OUTPUTDIR and
 *                          SENDAPPDIR (hot folder); the rest as it was
 *   Nesting\ImageList.rgs  \IMAGELIST\IMAGE_%03d FILE, THUMBNAIL, REALX,
 *                          REALY ("%.2f" mm), CS (the job's colour mode)
 *   Quorvel.rgs            \QUORVEL SEND_FOLDER (hot folder)
 *
 * Results: 1 on success, 0 on failure, missing arguments fail.
 */
#ifndef COMPANION_H
#define COMPANION_H

#include <windows.h>
#include <stdint.h>

#include "app_context.h"

#ifdef __cplusplus
extern "C" {
#endif

#define COMPANION_PLASKET 0
#define COMPANION_BRINDAK 1
#define COMPANION_FLEETBOOK 2
#define COMPANION_QUORVEL 3
#define COMPANION_AIDWELL 4

#define COMPANION_IMAGE_LIST "Nesting\\ImageList.rgs"
#define COMPANION_CATALOGUE "ini\\mcn_edition.rgs"

/* The program's full path "<folder>\<name>.exe": its size with the
 * terminator; written only when it fits in size. 0 for an unknown program. */
int CompanionProgramPath(int program, const char *programFolder, char *path, int size);
/* The command line: the program's full path in double quotation marks,
 * then for Plasket and Quorvel a blank and the argument in double
 * quotation marks, for Fleetbook the argument as given (the catalogue
 * filter brings its own). Returns the size the line needs with its
 * terminator and writes it only when buffer is given and it fits. */
int CompanionCommandLine(int program, const char *programFolder, const char *argument, char *buffer, int size);
/* The catalogue filter of Fleetbook: ' "N"' and ' "v:p:e"' per package
 * (packages: count triples of vendor, product, edition); size as above. */
int CompanionCatalogueFilter(const int32_t *packages, int count, char *buffer, int size);
/* The packages of the device catalogue <folder>\ini\mcn_edition.rgs, all of
 * them (the user is entitled to every package): for each top-level
 * directory in file order the first numbers of its VENDOR, PRODUCT and
 * EDIT_VER lists, as triples into packages (at most capacity triples). A
 * package with an empty list is offered by no filter and is left out.
 * Returns the number of packages; 0 without a readable catalogue. */
int CompanionCataloguePackages(const char *programFolder, int32_t *packages, int capacity);

/* Sets INPUTDIR, OUTPUTDIR and SENDAPPDIR of \ENV in <folder>\Plasket.rgs. */
int CompanionWritePlasketEnv(const char *programFolder, const char *hotFolder);
/* Sets SEND_FOLDER of \QUORVEL in <folder>\Quorvel.rgs. */
int CompanionWriteQuorvelLink(const char *programFolder, const char *hotFolder);

/* What the nesting editor is started with. */
#define NESTING_PATH_SIZE 520
typedef struct NestingPlan {
  int32_t mode;                    /* -1: a layout is handed over */
  int32_t images;                  /* images written into the image list */
  int32_t layoutsMet;              /* a marked .maf or .shf was met while writing it */
  char argument[NESTING_PATH_SIZE];  /* the layout's or the image list's path */
} NestingPlan;

/* Goes through the list's marked jobs (running ones skipped), writes
 * Plasket.rgs and, unless one layout is handed over, the image list. 0 when
 * a file could not be written: nothing is to be started. */
int NestingPrepare(AppContext *context, JobList *list, NestingPlan *plan);

/* Starts the program with the command line (normal window, no inherited
 * handles); 1 and the process's handles. */
int CompanionStart(const char *application, const char *commandLine, PROCESS_INFORMATION *process);

#ifdef __cplusplus
}
#endif

#endif /* COMPANION_H */
