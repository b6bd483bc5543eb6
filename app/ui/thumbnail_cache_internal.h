// The job thumbnails of one view, scaled once to the row's size with the
// half-tone stretch and copied at each paint (the stretch costs far more
// than the copy). An entry is keyed by the list element's id, never by a
// job pointer, and is made anew when the job's thumbnail or the size
// changes; the least recently drawn entries go first when the cache is
// full. User-interface thread only.
#ifndef THUMBNAIL_CACHE_INTERNAL_H
#define THUMBNAIL_CACHE_INTERNAL_H

#include <windows.h>
#include <stdint.h>

#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include "job_record.h"

class ThumbnailCache {
 public:
  // The job's thumbnail at (x, y, width, height), as JobThumbnailDraw
  // draws it; 1 when drawn.
  int Draw(const char *elementId, JobRecord *job, HDC dc, int x, int y, int width, int height);
  void Clear();

 private:
  struct Entry {
    int width = 0, height = 0;
    uint64_t print = 0;  // of the thumbnail the pixels were made from
    std::vector<uint32_t> pixels;
    std::list<std::string>::iterator use;
  };
  bool Make(Entry &entry, JobRecord *job, HDC dc, int width, int height);
  void Forget(std::unordered_map<std::string, Entry>::iterator e);

  std::unordered_map<std::string, Entry> entries_;
  std::list<std::string> uses_;  // most recently drawn first
  size_t bytes_ = 0;
};

#endif
