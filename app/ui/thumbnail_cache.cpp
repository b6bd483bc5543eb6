// The scaled thumbnails of a job list view: made with JobThumbnailDraw into
// a DIB section of the cell's size, kept as pixels, copied unscaled.
#include "thumbnail_cache_internal.h"

#include "dib_image.h"
#include "scoped_handle.h"

namespace {

// Up to this many bytes of scaled pixels a view (1,000 thumbnails of
// 80 x 80 take 25 MB).
const size_t kCacheBytes = 32u << 20;

// What the thumbnail shows: its state and every pixel, mixed into 64 bits.
uint64_t Fingerprint(const JobRecord *job) {
  uint64_t h = 1469598103934665603ull ^ (uint32_t)job->thumbnailState;
  const uint32_t *p = job->thumbnail;
  for (size_t i = 0; i < sizeof job->thumbnail / sizeof *p; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

}  // namespace

bool ThumbnailCache::Make(Entry &entry, JobRecord *job, HDC dc, int width, int height) {
  DibImage canvas(dc, width, height);
  if (!canvas.ok() || !JobThumbnailDraw(job, canvas.dc, 0, 0, width, height)) return false;
  GdiFlush();
  entry.pixels.assign(canvas.bits, canvas.bits + (size_t)width * height);
  entry.width = width;
  entry.height = height;
  return true;
}

void ThumbnailCache::Forget(std::unordered_map<std::string, Entry>::iterator e) {
  bytes_ -= e->second.pixels.size() * sizeof(uint32_t);
  uses_.erase(e->second.use);
  entries_.erase(e);
}

int ThumbnailCache::Draw(const char *elementId, JobRecord *job, HDC dc, int x, int y, int width, int height) {
  if (!elementId || !job || !dc || width < 1 || height < 1) return 0;
  JobThumbnailEnsure(job);
  const uint64_t print = Fingerprint(job);
  auto found = entries_.find(elementId);
  if (found != entries_.end() &&
      (found->second.print != print || found->second.width != width || found->second.height != height)) {
    Forget(found);
    found = entries_.end();
  }
  if (found == entries_.end()) {
    Entry made;
    if (!Make(made, job, dc, width, height)) return JobThumbnailDraw(job, dc, x, y, width, height);
    made.print = print;
    const size_t size = made.pixels.size() * sizeof(uint32_t);
    while (bytes_ + size > kCacheBytes && !uses_.empty()) Forget(entries_.find(uses_.back()));
    uses_.push_front(elementId);
    made.use = uses_.begin();
    found = entries_.emplace(elementId, std::move(made)).first;
    bytes_ += size;
  } else {
    uses_.splice(uses_.begin(), uses_, found->second.use);
  }
  BITMAPINFO info;
  Dib32Header(&info, width, height);
  const Entry &e = found->second;
  return SetDIBitsToDevice(dc, x, y, (DWORD)width, (DWORD)height, 0, 0, 0, (UINT)height, e.pixels.data(), &info,
                           DIB_RGB_COLORS) > 0
             ? 1
             : 0;
}

void ThumbnailCache::Clear() {
  entries_.clear();
  uses_.clear();
  bytes_ = 0;
}
