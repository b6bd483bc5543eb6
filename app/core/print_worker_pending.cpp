// Until page composition is built in, a print pass cannot compose a page:
// the print worker ends every pass as failed, with its end-of-run updates.
#include "job_list.h"
#include "job_list_lock.h"
#include "job_road_internal.h"
#include "job_workers.h"

extern "C" int JobPrint(HWND) { return 0; }

extern "C" DWORD WINAPI PrintThreadProc(LPVOID parameter) {
  AppContext *c = (AppContext *)parameter;
  if (!c) return 1;
  JobListLock lock(c);
  if (JobRecord *job = JobOfElem(c->runningPrintJob)) job->state = JOB_STATE_ERROR;
  JobViewsPost(c, 0x1);
  c->runningPrintJob = NULL;
  if (c->printThread) CloseHandle(c->printThread);
  c->printThread = NULL;
  c->printThreadId = 0;
  return 1;
}
