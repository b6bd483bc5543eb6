/*
 * The web-link bar: a small bar at the right end of the main window's menu
 * bar with up to ten link buttons read from Net.add (net_links.h) on a
 * worker thread; a click opens the link's address through the shell.
 *
 * The bar is a modeless dialog, a child of the menu bar, holding one
 * toolbar (child id 184) drawn in the colours the main window sends.
 */
#ifndef NET_LINK_BAR_H
#define NET_LINK_BAR_H

#include <windows.h>

#include "net_links.h"

#ifdef __cplusplus
extern "C" {
#endif

#define WM_NETLINK_SETBKCOLOR 0x8001   /* wParam, lParam: background colours 1 and 2 */
#define WM_NETLINK_SETTEXTCOLOR 0x8002 /* wParam, lParam: text and hot text colours */
#define WM_NETLINK_GETWIDTH 0x8004     /* answer: the buttons' total width, 0 before they exist */
#define IDC_NETLINK_TOOLBAR 184
#define IDM_NETLINK_LOADED 185
#define IDM_NETLINK_FIRST 186

/* The bar over the menu bar, reading linkFile; NULL on failure. */
HWND NetLinkBarCreate(HWND menuBar, const char *linkFile);
/* The links the bar holds: their number, and a copy of link i when link is
 * given. -1 for no bar, and before the buttons are made. */
int NetLinkBarGetLink(HWND bar, int i, NetLinkEntry *link);

#ifdef __cplusplus
}
#endif

#endif /* NET_LINK_BAR_H */
