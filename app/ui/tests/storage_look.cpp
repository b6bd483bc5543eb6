// Pictures of the web-link bar and the backup and restore dialogs on a
// real screen, for a person to look at: run under Xvfb (scripts/wine-x11-exec)
// with the folder for the pictures as argument (default: the current
// folder); each leaves <name>.bmp there.
#include <windows.h>
#include <commctrl.h>
#include <stdio.h>

#include <string>

#include "app_context.h"
#include "dialog_driver.h"
#include "net_link_bar.h"
#include "screen_picture.h"
#include "storage_commands.h"

namespace {

// Set once at the start of WinMain, before the first picture, and only read after that.
std::string gFolder;

void Shoot(const char *name, HWND window) { SavePicture(window, gFolder + "\\" + name + ".bmp"); }

// Closes with Cancel once the picture is saved, so the variables passed to the dialogs keep their
// values. The script keeps the pointer name and not its text, which suits the literals used here.
template <class Open>
void ShootDialog(const char *name, Open open) {
  dialog_driver::Run(
      [=](HWND d) {
        Shoot(name, d);
        dialog_driver::Press(d, IDCANCEL);
      },
      open);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR arguments, int) {
  // The argument string is everything after the program's name, unsplit, so a folder with blanks
  // needs no quotes; quotes would become part of the path.
  gFolder = arguments && arguments[0] ? arguments : ".";
  // The classes have to be registered before a window uses them: the link bar and the cloud folder
  // list come later.
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES | ICC_BAR_CLASSES | ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&controls);
  HWND main = CreateWindowA("STATIC", "storage look", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 20, 20, 900,
                            200, NULL, NULL, instance, NULL);
  HWND menuBar = CreateWindowA("STATIC", "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | SS_WHITERECT, 0, 0, 880, 24,
                               main, NULL, instance, NULL);
  // Lives until WinMain ends, so the file of links is there for as long as the bar may read it.
  TempDir dir;
  const std::string links = dir / "Net.add";
  // Covers two web links, one of them with a comment after it, and a link to a local file.
  WriteBytes(links, "メーカー,https://example.com/\r\nサポート,https://example.com/support ; comment\r\n"
                    "Manual,file:///C:/manual.pdf\r\n");
  HWND bar = NetLinkBarCreate(menuBar, links.c_str());
  // The bar reports no width until its links are laid out, and it needs its messages handled to
  // get there. The wait ends after ten seconds at the latest, and the program then goes on with
  // whatever width it has.
  WaitFor(
      [&] {
        dialog_driver::Pump();
        return SendMessageA(bar, WM_NETLINK_GETWIDTH, 0, 0) > 0;
      },
      10000);
  const int width = (int)SendMessageA(bar, WM_NETLINK_GETWIDTH, 0, 0);
  // Puts the bar at the right end of the 880 pixel wide parent: a width of 200 gives a left edge
  // of 680.
  SetWindowPos(bar, NULL, 880 - width, 0, width, 24, SWP_NOZORDER);
  Shoot("link_bar", bar);
  SendMessageA(bar, WM_NETLINK_SETBKCOLOR, RGB(40, 60, 120), RGB(230, 230, 250));
  SendMessageA(bar, WM_NETLINK_SETTEXTCOLOR, RGB(255, 255, 255), RGB(255, 200, 0));
  Shoot("link_bar_design", bar);

  // Both dialogs can share the variable because Cancel leaves it at 0.
  int type = 0;
  ShootDialog("backup_type", [&] { return BackupTypeDialog(&type, main); });
  ShootDialog("restore_type", [&] { return RestoreTypeDialog(&type, main); });
  char name[STORAGE_NAME_SIZE] = "20261217_101010_0001_JobBackup";
  ShootDialog("backup_dir_name", [&] { return BackupDirNameDialog(name, main); });
  FtpConnectInfo ftp = {};
  strcpy(ftp.host, "127.0.0.1:1");
  char chosen[STORAGE_NAME_SIZE] = "";
  ShootDialog("cloud_folder_select", [&] { return CloudFolderSelectDialog(main, &ftp, "/", chosen); });
  DestroyWindow(main);
  return 0;
}
