// The rotation writer: source rows in, output rows out in ascending order.
//
// Where source pixel x of source row r (source n wide, m high) goes:
//
//   quarterTurns 0   column x (n - 1 - x mirrored)       row r
//   quarterTurns 1   column r                            row n - 1 - x (x mirrored)
//   quarterTurns 2   column n - 1 - x (x mirrored)       row m - 1 - r
//   quarterTurns 3   column m - 1 - r                    row x (n - 1 - x mirrored)
#include "rasterize_internal.h"

#include <stdio.h>

// The saver and the progress are borrowed and must outlive the calls that use them; the destructor
// deletes only the temporary files.
RotationWriter::RotationWriter(PixorbSaver *saver, const char *outputPath, RastProgress *progress, size_t budget)
    : saver_(saver), progress_(progress), budget_(budget ? budget : 1) {
  jFilesSplitPath(outputPath, folder_, nullptr);
  if (!folder_[0]) strcpy(folder_, ".");
}

RotationWriter::~RotationWriter() {
  for (int index : tempFiles_) DeleteFileA(TempPath(index).c_str());
}

std::string RotationWriter::TempPath(int index) const {
  char path[MAX_PATH + 32];
  snprintf(path, sizeof path, "%s\\%s%03d%s", folder_, "__rasterize", index, ".tmp");
  return path;
}

bool RotationWriter::Create(int bitsPerPixel, int sourceWidth, int sourceHeight, int quarterTurns, bool mirror) {
  if ((bitsPerPixel != 1 && bitsPerPixel != 8 && bitsPerPixel != 24 && bitsPerPixel != 32) || sourceWidth <= 0 ||
      sourceHeight <= 0 || quarterTurns < 0 || quarterTurns > 3)
    return false;
  bits_ = bitsPerPixel;
  sourceWidth_ = sourceWidth;
  sourceHeight_ = sourceHeight;
  quarterTurns_ = quarterTurns;
  mirror_ = mirror;
  bool turned = quarterTurns == 1 || quarterTurns == 3;
  outWidth_ = turned ? sourceHeight : sourceWidth;
  outHeight_ = turned ? sourceWidth : sourceHeight;
  outRowBytes_ = PackedRowBytes(outWidth_, bits_);
  stride_ = Align4(outRowBytes_);
  if (!outRowBytes_) return false;
  if (!turned) {
    // Unturned rows are already in order: they go to the saver one by one.
    size_t rows = quarterTurns == 0 ? 1 : budget_ / stride_;
    if (rows > (size_t)outHeight_) rows = outHeight_;
    blockRows_ = rows < 1 ? 1 : (int)rows;
    // A half turn starts with the bottom block. With 1000 rows and blocks of 400 the buffer holds
    // rows 600 to 999, then 200 to 599, then 0 to 199.
    blockFirst_ = quarterTurns == 0 ? 0 : outHeight_ - blockRows_;
    blockEnd_ = blockFirst_ + blockRows_;
    buffer_.assign((size_t)blockRows_ * stride_, 0);
    return true;
  }
  size_t sourceRowBytes = PackedRowBytes(sourceWidth, bits_);
  // One source row becomes one output column, so the budget divided by the row's bytes gives the
  // columns a strip can hold. Rows of 15000 bytes give 6990 columns in the default budget, rounded
  // up below to 6992.
  size_t width = budget_ / sourceRowBytes;
  if (width > (size_t)outWidth_) width = outWidth_;
  if (width < 1) width = 1;
  // A multiple of 8 makes 1-bit strips start on a byte boundary, which lets Finish join them with
  // plain copies.
  width = (width + 7) & ~(size_t)7;
  if (width > (size_t)outWidth_) width = outWidth_;
  stripWidth_ = (int)width;
  stripRowBytes_ = PackedRowBytes(stripWidth_, bits_);
  strips_ = (outWidth_ + stripWidth_ - 1) / stripWidth_;
  buffer_.assign((size_t)outHeight_ * stripRowBytes_, 0);
  return true;
}

void RotationWriter::PlacePixel(const uint8_t *row, int x, uint8_t *destination, int column) {
  if (bits_ == 1) {
    // Bits are only set, not cleared, so the target must be zero beforehand; Create and both
    // flushes see to that. Pixel 10 is mask 0x20 of byte 1.
    if (row[x >> 3] & (0x80 >> (x & 7))) destination[column >> 3] |= (uint8_t)(0x80 >> (column & 7));
    return;
  }
  int bytes = bits_ / 8;
  const uint8_t *s = row + (size_t)x * bytes;
  uint8_t *d = destination + (size_t)column * bytes;
  for (int i = 0; i < bytes; ++i) d[i] = s[i];
}

// Needs a successful Create and takes exactly sourceHeight_ rows. The row that completes a block
// or strip also triggers its flush, so a false result can stem from a file or the saver.
bool RotationWriter::WriteRow(const uint8_t *row) {
  if (!row || buffer_.empty() || rowsDone_ >= sourceHeight_) return false;
  int r = rowsDone_++;
  int n = sourceWidth_;
  if (quarterTurns_ == 0 || quarterTurns_ == 2) {
    int outRow = quarterTurns_ == 0 ? r : sourceHeight_ - 1 - r;
    uint8_t *d = buffer_.data() + (size_t)(outRow - blockFirst_) * stride_;
    // A half turn reverses the columns and a mirror reverses them again, so with both the row is
    // copied as it stands. 1-bit rows still go pixel by pixel, which leaves the bits past the
    // width zero.
    bool flip = (quarterTurns_ == 2) != mirror_;
    if (!flip && bits_ >= 8) {
      memcpy(d, row, outRowBytes_);
    } else {
      for (int x = 0; x < n; ++x) PlacePixel(row, x, d, flip ? n - 1 - x : x);
    }
    // The block fills downwards without a turn and upwards in a half turn, so its last row is at
    // opposite ends.
    bool blockDone = quarterTurns_ == 0 ? outRow == blockEnd_ - 1 : outRow == blockFirst_;
    return blockDone ? FlushBlock() : true;
  }
  // Code 3 runs from the right: with 1000 source rows and strips of 400, row 0 goes to column 999,
  // which is column 199 of strip 2. Either way the columns of a strip arrive together, so each
  // strip is flushed once.
  int column = quarterTurns_ == 1 ? r : sourceHeight_ - 1 - r;
  int strip = column / stripWidth_;
  if (currentStrip_ >= 0 && strip != currentStrip_ && !FlushStrip()) return false;
  currentStrip_ = strip;
  int local = column - strip * stripWidth_;
  bool upward = (quarterTurns_ == 1) != mirror_;   // source x runs up the output column
  for (int x = 0; x < n; ++x) {
    int y = upward ? n - 1 - x : x;
    PlacePixel(row, x, buffer_.data() + (size_t)y * stripRowBytes_, local);
  }
  // No change of strip follows the last row, so the final strip is written here.
  if (r == sourceHeight_ - 1) return FlushStrip();
  return true;
}

bool RotationWriter::HandRows(const uint8_t *rows, int first, int count, size_t stride, bool report) {
  for (int i = 0; i < count; ++i) {
    int row = first + i;
    if (row != rowsHanded_) return false;   // the savers take rows in ascending order only
    // Asked at every 20th output row; a cancel ends the run with false, just like a failed write.
    if (report && (row % 20) == 0 && !RastStep(progress_, (int)((int64_t)row * 100 / outHeight_))) return false;
    if (!jImgSaver_WriteImage(saver_, row, rows + (size_t)i * stride)) return false;
    ++rowsHanded_;
  }
  return true;
}

bool RotationWriter::FlushBlock() {
  int count = blockEnd_ - blockFirst_;
  bool ok = true;
  if (quarterTurns_ == 0 || blockFirst_ == 0) {
    // Code 0, or the top block of a half turn: every row below it waits in
    // a file, so these rows come first.
    ok = HandRows(buffer_.data(), blockFirst_, count, stride_, quarterTurns_ == 2);
  } else {
    PluginFile file;
    int index = blocksSpilled_++;
    // Noted before the file is created, so the destructor also removes one whose writing failed
    // halfway.
    tempFiles_.push_back(index);
    ok = file.Create(TempPath(index).c_str()) && file.Write(buffer_.data(), (size_t)count * stride_) && file.Flush();
    file.Close();
  }
  if (quarterTurns_ == 0) {
    blockFirst_ = blockEnd_;
    blockEnd_ = blockFirst_ + blockRows_ > outHeight_ ? outHeight_ : blockFirst_ + blockRows_;
  } else {
    // The window moves up. Only the top block can be shorter than blockRows_, and it goes straight
    // to the saver, so every spilled file holds a full block.
    blockEnd_ = blockFirst_;
    blockFirst_ = blockFirst_ - blockRows_ < 0 ? 0 : blockFirst_ - blockRows_;
  }
  memset(buffer_.data(), 0, buffer_.size());
  return ok;
}

// The file number is the strip number, so Finish can read from left to right even when code 3
// wrote the strips in reverse. A narrower last strip is still written at full strip width.
bool RotationWriter::FlushStrip() {
  PluginFile file;
  tempFiles_.push_back(currentStrip_);
  bool ok = file.Create(TempPath(currentStrip_).c_str()) && file.Write(buffer_.data(), buffer_.size()) && file.Flush();
  file.Close();
  memset(buffer_.data(), 0, buffer_.size());
  return ok;
}

bool RotationWriter::Finish() {
  if (buffer_.empty() || rowsDone_ != sourceHeight_) return false;
  if (quarterTurns_ == 0) return rowsHanded_ == outHeight_;
  if (quarterTurns_ == 2) {
    // The spilled blocks, from the highest (spilled last) down.
    for (int k = blocksSpilled_ - 1; k >= 0; --k) {
      // File 0 holds the bottom block. With 1000 rows and blocks of 400, file 1 starts at row 200
      // and file 0 at 600; rows 0 to 199 were handed over by the last WriteRow.
      int first = outHeight_ - (k + 1) * blockRows_;
      PluginFile file;
      if (!file.OpenRead(TempPath(k).c_str()) || !file.ReadAt(0, buffer_.data(), (size_t)blockRows_ * stride_))
        return false;
      if (!HandRows(buffer_.data(), first, blockRows_, stride_, true)) return false;
    }
    return rowsHanded_ == outHeight_;
  }
  // Counts full strips, so it can be wider than the output row: three strips of 400 columns for a
  // width of 1000.
  size_t assembledRow = (size_t)strips_ * stripRowBytes_;
  size_t rows = budget_ / assembledRow;
  if (rows > (size_t)outHeight_) rows = outHeight_;
  if (rows < 1) rows = 1;
  std::vector<std::unique_ptr<PluginFile>> files(strips_);
  for (int s = 0; s < strips_; ++s) {
    files[s] = std::make_unique<PluginFile>();
    if (!files[s]->OpenRead(TempPath(s).c_str())) return false;
  }
  std::vector<uint8_t> pass(rows * assembledRow);
  buffer_.assign(rows * stripRowBytes_, 0);   // one strip's rows of a pass
  // Each pass builds as many whole rows as the budget holds, at least one, and the last may be
  // shorter: 5000 rows in passes of 2000 start at 0, 2000 and 4000.
  for (int first = 0; first < outHeight_; first += (int)rows) {
    int count = outHeight_ - first < (int)rows ? outHeight_ - first : (int)rows;
    for (int s = 0; s < strips_; ++s) {
      // A strip file stores its rows in output order, so the rows of a pass are one contiguous
      // piece.
      if (!files[s]->ReadAt((uint64_t)first * stripRowBytes_, buffer_.data(), (size_t)count * stripRowBytes_))
        return false;
      for (int j = 0; j < count; ++j)
        memcpy(pass.data() + j * assembledRow + s * stripRowBytes_, buffer_.data() + j * stripRowBytes_,
               stripRowBytes_);
    }
    if (!HandRows(pass.data(), first, count, assembledRow, true)) return false;
  }
  return rowsHanded_ == outHeight_;
}
