// Opens page 1 of the document named, reads it whole and ends at once,
// while the loader holds its interpreter run for the next page.
#include "plugin_test_util.h"

#include <vector>

int main(int argc, char **argv) {
  if (argc != 2) return 2;
  PluginLib eps("Pixorb_Eps.dll");
  if (!eps.module || !eps.ldCreateInstance) return 3;
  ImageInstanceHeader *h = eps.ldCreateInstance(argv[1]);
  if (!h) return 4;
  if (eps.ldOpenImage(h) != 1) return 5;
  std::vector<uint8_t> rows((size_t)h->bytesPerRow * h->height);
  if (eps.ldReadImageBits(h, 0, h->height, rows.data()) != h->height) return 6;
  eps.ldClose(h);
  return 0;
}
