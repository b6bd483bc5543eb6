// What a list load left out or kept without its thumbnail, for the log.
#ifndef JOB_LIST_INTERNAL_H
#define JOB_LIST_INTERNAL_H

#include <string>
#include <vector>

#include "job_list.h"
#include "job_list_lock.h"

enum JobLoadReason {
  JOB_LOAD_NO_KEYS,
  JOB_LOAD_BAD_NAME,       // an ID or source name that is no plain name
  JOB_LOAD_NO_FOLDER,
  JOB_LOAD_NO_SETTINGS,
  JOB_LOAD_BAD_SETTINGS,   // unreadable, or a layout of too many parts
  JOB_LOAD_NO_SOURCE,
  JOB_LOAD_NO_THUMBNAIL    // kept, with a blank thumbnail
};

struct JobLoadReport {
  struct Entry {
    std::string id;
    int reason;
  };
  std::vector<Entry> entries;
  void Add(const char *id, int reason);
};

int JobListLoadSectionReport(const char *section, const char *parent, HREGS store, JobList *list,
                             JobLoadReport *report);

#endif
