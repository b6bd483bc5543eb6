/*
 * SPOOL: the outside spooler that carries a printer stream to its output.
 *
 * A job goes to one of three outputs:
 *   - a file (the open record's output file), the spool file of modes 1, 2
 *     and 8; when a port output is named too, the file is sent to it at
 *     jSplEnd;
 *   - a raw TCP printer port, when PORT reads "host:port" (port 1..65535);
 *   - a Windows printer queue named by VRDEV, as raw data.
 * Bytes are collected in the job's buffer and handed on when it fills and at
 * jSplWritePrinter and jSplEnd. Each jSplWritePrinter commits the stream so
 * far: jSplAbort takes the job back to the last commit (a spool file is
 * cut back), so an aborted stream still ends with whole commands.
 *
 * Contract: jSplOpen returns a handle or NULL; other calls return 1 on
 * success and 0 on failure. Every pointer argument is tested first; a NULL
 * handle fails. Once an output fails the job stops accepting data and
 * jSplGetStatus reports 0.
 */
#ifndef SPOOL_H
#define SPOOL_H

#include <windows.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define SPL_NAME_SIZE 64
#define SPL_PATH_SIZE 260

typedef struct SplOpenRecord {
  char name[SPL_NAME_SIZE];      /* job name */
  char vrdev[SPL_PATH_SIZE];     /* virtual device: a printer queue name */
  char port[SPL_PATH_SIZE];      /* output port: "host:port" for a raw TCP port */
  char outfile[SPL_PATH_SIZE];   /* spool file, empty for none */
  int32_t mode;                  /* output mode: 1, 2 spool file; 8, 9 USB */
  int32_t flag;                  /* always 1 */
  int32_t bsize;                 /* spool size in MB, 0 = default buffer */
} SplOpenRecord;

typedef struct SplJob *HSPL;

HSPL jSplOpen(const SplOpenRecord *record);
int jSplGetStatus(HSPL job);                 /* 1 while the job accepts data */
int jSplWrite_c(HSPL job, int byte);
int jSplWrite_s(HSPL job, const char *text); /* without the terminator */
int jSplWrite_buff(HSPL job, const void *bytes, int32_t length);
int jSplWritePrinter(HSPL job);              /* hands the collected bytes on */
/* Marks the point of abort: nothing collected from here on is handed on
 * until jSplAbort. */
int jSplSetAbortPoint(HSPL job);
/* Takes the stream back to the last jSplWritePrinter; the job keeps
 * accepting data (the abort trailer follows). */
int jSplAbort(HSPL job);
int jSplEnd(HSPL job);                       /* hands everything on and ends the output */
int jSplClose(HSPL job);                     /* frees the job (ends it first when needed) */

/* The spooler's current virtual device and port (260 bytes each); empty
 * until a port has been chosen. */
int jSplGetPort(char *vrdev, char *port);

/* The port-settings file (a settings store, directory \DEVICE_PORT, keys
 * VRDEV and PORT). A file that holds a port makes it the current one
 * (refused, changing nothing, when a value is too long); a file without
 * one is given the current port. 1 on success, 0 for a missing path or a
 * file that cannot be read or written. */
int jSplSaveDevicePort(const char *path);

/* Port dialogs (modal): the virtual device and the port, 260 bytes each,
 * in and out. A typed port is checked before it is taken: "host:port"
 * (port 1 ... 65535, the host resolvable), an existing printer queue with
 * no port, or a file path whose folder exists (the job's bytes are written
 * to that file). A bad one gets a message and the dialog stays open; the
 * old port is kept until OK with a good one. OK makes the port the current
 * one and writes it into the port-settings file last given to
 * jSplSaveDevicePort (the network form: into deviceFile). 1 for OK, 0 for
 * Cancel or a failure (nothing changed). */
int jSplGetDevicePortDlg(HWND owner, char *vrdev, char *port);
int jSplGetDevicePortNetworkDlg(HWND owner, char *vrdev, char *port, const char *deviceFile);

/* The check of the dialogs: 1 for a port a job can be sent to; else 0 with
 * the reason (in the spooler's language) in message (256 bytes, may be
 * NULL). */
int jSplCheckPort(const char *vrdev, const char *port, char *message);

#ifdef __cplusplus
}
#endif

#endif /* SPOOL_H */
