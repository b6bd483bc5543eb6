// Private to Rasterize: the rotation writer, the resolution fit and the
// progress step shared by the page-image and layout calls.
#ifndef RASTERIZE_INTERNAL_H
#define RASTERIZE_INTERNAL_H

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "pixorb.h"
#include "plugin_support.h"
#include "rasterize.h"

const size_t kRotationBudget = 104857600;   // bytes of a block, a strip set or an assembly pass

// Copies text into a field of size bytes, cut without splitting a
// double-byte character.

// The progress step: false when the user cancelled.
bool RastStep(RastProgress *progress, int percent);

// The resolution that keeps a 4-byte image of the size within 2^31 bytes,
// halving the larger axis; quality 2 keeps the first that fits, 1 and 0
// go one and two halvings further. 180 x 180 when nothing fits.
void RastFitResolution(double sizeX, double sizeY, int xDpi, int yDpi, int quality, int *outX, int *outY);

// Turns rows of the source into rows of the output handed to the saver in
// ascending order. No turn passes rows straight on; 2 quarter turns hold blocks of
// output rows filled from the bottom, so when there is more than one block
// each is spilled to a temporary file and the blocks are handed top first at
// the end. One and three quarter turns gather strips of output columns in temporary
// files and assemble the rows at the end. Temporary files lie beside the
// output as "__rasterize<nnn>.tmp" and are removed in every case.
class RotationWriter {
 public:
  RotationWriter(PixorbSaver *saver, const char *outputPath, RastProgress *progress,
                 size_t budget = kRotationBudget);
  ~RotationWriter();
  RotationWriter(const RotationWriter &) = delete;
  RotationWriter &operator=(const RotationWriter &) = delete;

  // bitsPerPixel 1, 8, 24 or 32; the source's size; quarterTurns 0..3.
  bool Create(int bitsPerPixel, int sourceWidth, int sourceHeight, int quarterTurns, bool mirror);
  // The next source row (rows come from 0 upwards).
  bool WriteRow(const uint8_t *row);
  bool Finish();

 private:
  bool FlushBlock();
  bool FlushStrip();
  // Rows to the saver, in ascending order only; report: progress steps.
  bool HandRows(const uint8_t *rows, int first, int count, size_t stride, bool report);
  std::string TempPath(int index) const;
  void PlacePixel(const uint8_t *row, int x, uint8_t *destination, int column);

  PixorbSaver *saver_;
  char folder_[MAX_PATH];
  RastProgress *progress_;
  size_t budget_;
  int bits_ = 0;
  int sourceWidth_ = 0, sourceHeight_ = 0;
  int outWidth_ = 0, outHeight_ = 0;
  size_t outRowBytes_ = 0;
  size_t stride_ = 0;           // output row rounded up to 4 bytes
  int quarterTurns_ = 0;
  bool mirror_ = false;
  int rowsDone_ = 0;            // source rows taken
  // Blocks (codes 0 and 2).
  int blockRows_ = 0;
  int blockFirst_ = 0;          // output rows of the block in the buffer: first
  int blockEnd_ = 0;            // and one past the last
  int blocksSpilled_ = 0;
  // Strips (codes 1 and 3).
  int stripWidth_ = 0;
  size_t stripRowBytes_ = 0;
  int strips_ = 0;
  int currentStrip_ = -1;
  std::vector<uint8_t> buffer_;
  std::vector<int> tempFiles_;  // indexes of the files made
  int rowsHanded_ = 0;
};

#endif
