// Opens page 1 of the document named, reads it whole and ends at once,
// while the loader holds its interpreter run for the next page; given a
// second name, it writes that file instead and waits to be ended from
// outside, its instance still open.
#include "plugin_test_util.h"

#include <vector>

int main(int argc, char **argv) {
  if (argc != 2 && argc != 3) return 2;
  PluginLib eps("Pixorb_Eps.dll");
  if (!eps.module || !eps.ldCreateInstance) return 3;
  ImageInstanceHeader *h = eps.ldCreateInstance(argv[1]);
  if (!h) return 4;
  if (eps.ldOpenImage(h) != 1) return 5;
  std::vector<uint8_t> rows((size_t)h->bytesPerRow * h->height);
  if (eps.ldReadImageBits(h, 0, h->height, rows.data()) != h->height) return 6;
  if (argc == 3) {
    HANDLE read = CreateFileA(argv[2], GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    if (read == INVALID_HANDLE_VALUE) return 7;
    CloseHandle(read);
    Sleep(INFINITE);
  }
  eps.ldClose(h);
  return 0;
}
