/*
 * Connection files (*.dap): a settings store whose \FTP_CONNECT_INFO
 * holds FTP_DOMAIN, FTP_ACCOUNT, FTP_PHRASE (as written, in the file's
 * own form) and optionally FTP_LOCKED.
 */
#ifndef CONNECT_FILE_H
#define CONNECT_FILE_H

#include "env_settings.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Replaces info with the file's connection when the file holds a host, an
 * account and a pass phrase; 0 (info unchanged) otherwise. */
int FtpConnectInfoImport(const char *path, FtpConnectInfo *info);

#ifdef __cplusplus
}
#endif

#endif /* CONNECT_FILE_H */
