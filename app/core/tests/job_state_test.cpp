// A job's state changes through JobSetState only: the table of who may
// set which state from which, the refusal that keeps the state, the log
// line of each change and the one posted view request. The settings a
// worker takes are never half of one write and half of another.
#include <gtest/gtest.h>

#include <string.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "job_fixture.h"
#include "job_list_lock.h"
#include "job_queue.h"
#include "job_settings.h"
#include "job_state.h"
#include "message_log.h"

namespace {

const int32_t I = JOB_STATE_IDLE, PQ = JOB_STATE_PRINT_QUEUED, P = JOB_STATE_PRINTING, PD = JOB_STATE_PRINTED,
              E = JOB_STATE_ERROR, RQ = JOB_STATE_PRERIP_QUEUED, R = JOB_STATE_PRERIP_RUNNING,
              RD = JOB_STATE_PRERIP_DONE, S = JOB_STATE_STORED;

struct Change {
  int32_t from, to;
  JobStateBy by;
};

// What the queue, the workers, the list operations and the settings do.
const Change kAllowed[] = {
    {I, I, JOB_STATE_BY_RESET},          {E, I, JOB_STATE_BY_RESET},
    {I, RD, JOB_STATE_BY_LOAD},          {I, I, JOB_STATE_BY_LOAD},
    {I, PQ, JOB_STATE_BY_PRINT_CMD},     {E, PQ, JOB_STATE_BY_PRINT_CMD},      {RD, PQ, JOB_STATE_BY_PRINT_CMD},
    {RQ, PQ, JOB_STATE_BY_PRINT_CMD},    {PD, PQ, JOB_STATE_BY_PRINT_CMD},
    {I, RQ, JOB_STATE_BY_PRERIP_CMD},    {E, RQ, JOB_STATE_BY_PRERIP_CMD},     {RD, RQ, JOB_STATE_BY_PRERIP_CMD},
    {PQ, RQ, JOB_STATE_BY_PRERIP_CMD},
    {I, PQ, JOB_STATE_BY_AUTO_OUTPUT},
    {PQ, P, JOB_STATE_BY_QUEUE_START},   {RQ, R, JOB_STATE_BY_QUEUE_START},
    {P, PQ, JOB_STATE_BY_QUEUE_START},   {R, RQ, JOB_STATE_BY_QUEUE_START},   // no worker thread
    {PQ, I, JOB_STATE_BY_QUEUE_ABORT},   {RQ, I, JOB_STATE_BY_QUEUE_ABORT},
    {P, PD, JOB_STATE_BY_PRINT_WORKER},  {P, E, JOB_STATE_BY_PRINT_WORKER},   {P, I, JOB_STATE_BY_PRINT_WORKER},
    {R, RD, JOB_STATE_BY_PRERIP_WORKER}, {R, E, JOB_STATE_BY_PRERIP_WORKER},  {R, I, JOB_STATE_BY_PRERIP_WORKER},
    {PD, I, JOB_STATE_BY_MOVE},          {PQ, RQ, JOB_STATE_BY_MOVE},          {I, RD, JOB_STATE_BY_MOVE},
    {E, PQ, JOB_STATE_BY_MOVE},          {PD, RD, JOB_STATE_BY_MOVE},         {RD, I, JOB_STATE_BY_PRERIP_DROP},
    {E, I, JOB_STATE_BY_SETTINGS},       {PQ, I, JOB_STATE_BY_SETTINGS},      {RD, I, JOB_STATE_BY_SETTINGS},
    {PD, S, JOB_STATE_BY_MOVE},          {S, I, JOB_STATE_BY_MOVE},           {S, PQ, JOB_STATE_BY_MOVE},
    // Setting the state a job holds, by one who may set it.
    {PQ, PQ, JOB_STATE_BY_PRINT_CMD},    {E, E, JOB_STATE_BY_PRINT_WORKER},
};

const Change kRefused[] = {
    {PQ, PQ, JOB_STATE_BY_RESET},        // reset only makes idle
    {P, I, JOB_STATE_BY_LOAD},           {I, PQ, JOB_STATE_BY_LOAD},
    {P, PQ, JOB_STATE_BY_PRINT_CMD},     {R, PQ, JOB_STATE_BY_PRINT_CMD},      // a running job is its worker's
    {P, RQ, JOB_STATE_BY_PRERIP_CMD},    {R, RQ, JOB_STATE_BY_PRERIP_CMD},
    {E, PQ, JOB_STATE_BY_AUTO_OUTPUT},   {RD, PQ, JOB_STATE_BY_AUTO_OUTPUT},   {I, RQ, JOB_STATE_BY_AUTO_OUTPUT},
    {I, P, JOB_STATE_BY_QUEUE_START},    {PQ, R, JOB_STATE_BY_QUEUE_START},    {RQ, P, JOB_STATE_BY_QUEUE_START},
    {P, I, JOB_STATE_BY_QUEUE_ABORT},    {R, I, JOB_STATE_BY_QUEUE_ABORT},     {E, I, JOB_STATE_BY_QUEUE_ABORT},
    {PQ, PD, JOB_STATE_BY_PRINT_WORKER}, {R, PD, JOB_STATE_BY_PRINT_WORKER},   {P, RD, JOB_STATE_BY_PRINT_WORKER},
    {P, RD, JOB_STATE_BY_PRERIP_WORKER}, {R, PD, JOB_STATE_BY_PRERIP_WORKER},  {RQ, RD, JOB_STATE_BY_PRERIP_WORKER},
    {P, I, JOB_STATE_BY_MOVE},           {R, I, JOB_STATE_BY_MOVE},            {P, PD, JOB_STATE_BY_MOVE},
    {I, P, JOB_STATE_BY_MOVE},           {I, R, JOB_STATE_BY_MOVE},
    {I, PD, JOB_STATE_BY_MOVE},          {I, E, JOB_STATE_BY_MOVE},            {PD, PD, JOB_STATE_BY_MOVE},
    {E, I, JOB_STATE_BY_PRERIP_DROP},    {PQ, I, JOB_STATE_BY_PRERIP_DROP},
    {P, I, JOB_STATE_BY_SETTINGS},       {R, I, JOB_STATE_BY_SETTINGS},        {I, PQ, JOB_STATE_BY_SETTINGS},
    // Codes that are no state, and actors that are none.
    {3, I, JOB_STATE_BY_MOVE},           {I, 128, JOB_STATE_BY_MOVE},          {I, PQ, JOB_STATE_BY_COUNT},
    {I, PQ, (JobStateBy)-1},             {I, S, JOB_STATE_BY_PRINT_CMD},       {P, S, JOB_STATE_BY_MOVE},
    {S, PQ, JOB_STATE_BY_AUTO_OUTPUT},
};

std::string Trace(const Change &c) {
  return std::to_string(c.from) + " -> " + std::to_string(c.to) + " by " + std::to_string(c.by);
}

}  // namespace

// The life of a job in the form its owners describe it: who changes a job
// from which states to which. Every (who, from, to) outside it is refused.
struct Rule {
  JobStateBy by;
  std::vector<int32_t> from, to;
};

const std::vector<int32_t> kStates = {I, PQ, P, PD, E, RQ, R, RD};
const std::vector<int32_t> kNotRunning = {I, PQ, PD, E, RQ, RD};

const Rule kLife[] = {
    {JOB_STATE_BY_RESET, kStates, {I}},
    {JOB_STATE_BY_RESET, {S}, {I}},
    {JOB_STATE_BY_LOAD, {I, RD}, {I, RD}},
    {JOB_STATE_BY_PRINT_CMD, {I, PD, E, RQ, RD}, {PQ}},   // any but print queued, not running
    {JOB_STATE_BY_PRERIP_CMD, {I, PQ, PD, E, RD}, {RQ}},  // any but pre-RIP queued, not running
    {JOB_STATE_BY_AUTO_OUTPUT, {I}, {PQ}},
    {JOB_STATE_BY_QUEUE_START, {PQ}, {P}},
    {JOB_STATE_BY_QUEUE_START, {RQ}, {R}},
    {JOB_STATE_BY_QUEUE_START, {P}, {PQ}},  // no worker thread
    {JOB_STATE_BY_QUEUE_START, {R}, {RQ}},
    {JOB_STATE_BY_QUEUE_ABORT, {PQ, RQ}, {I}},
    {JOB_STATE_BY_PRINT_WORKER, {P}, {PD, E, I}},
    {JOB_STATE_BY_PRERIP_WORKER, {R}, {RD, E, I}},
    // The move commands pass idle, the print and pre-RIP commands on the
    // printed and stored lists their queue; a job coming to the waiting
    // list with pre-RIP data, and not for print, is pre-RIPped.
    {JOB_STATE_BY_MOVE, kNotRunning, {I, PQ, RQ, RD}},
    // The store command moves jobs to the stored list with no state; they
    // leave it as above.
    {JOB_STATE_BY_MOVE, kNotRunning, {S}},
    {JOB_STATE_BY_MOVE, {S}, {I, PQ, RQ, RD}},
    {JOB_STATE_BY_PRERIP_DROP, {RD}, {I}},
    {JOB_STATE_BY_SETTINGS, kNotRunning, {I}},
    {JOB_STATE_BY_SETTINGS, {S}, {I}},
};

bool Holds(const std::vector<int32_t> &states, int32_t state) {
  for (int32_t s : states)
    if (s == state) return true;
  return false;
}

// Setting the state a job holds is allowed to whoever may set it at all.
bool InLife(JobStateBy by, int32_t from, int32_t to) {
  for (const Rule &r : kLife)
    if (r.by == by && Holds(r.to, to) && (from == to || Holds(r.from, from))) return true;
  return false;
}

TEST(JobStateTable, EveryChangeOfEveryActorAsTheLifeOfAJobSays) {
  std::vector<int32_t> codes = kStates;
  codes.insert(codes.end(), {3, 128, -1, -4});  // codes that are no state
  int allowed = 0;
  for (int by = -1; by <= JOB_STATE_BY_COUNT; ++by) {
    for (int32_t from : codes) {
      for (int32_t to : codes) {
        const Change c = {from, to, (JobStateBy)by};
        SCOPED_TRACE(Trace(c));
        const int want = InLife(c.by, from, to) ? 1 : 0;
        EXPECT_EQ(want, JobStateAllowed(from, to, c.by));
        allowed += want;
      }
    }
  }
  // Changes and states held, actor by actor: 9, 4, 6, 6, 2, 8, 3, 6, 6,
  // 35, 2, 7.
  EXPECT_EQ(94, allowed);
}

TEST(JobStateTable, AllowedChanges) {
  for (const Change &c : kAllowed) {
    SCOPED_TRACE(Trace(c));
    EXPECT_EQ(1, JobStateAllowed(c.from, c.to, c.by));
  }
}

TEST(JobStateTable, RefusedChanges) {
  for (const Change &c : kRefused) {
    SCOPED_TRACE(Trace(c));
    EXPECT_EQ(0, JobStateAllowed(c.from, c.to, c.by));
  }
}

// The record keeps or takes the state as the table says, without a
// context too.
TEST(JobStateTable, SetStateFollowsTheTable) {
  JobRecord *job = JobRecordCreate();
  ASSERT_TRUE(job);
  for (const Change &c : kAllowed) {
    SCOPED_TRACE(Trace(c));
    job->state = c.from;
    EXPECT_EQ(1, JobSetState(NULL, job, c.to, c.by, "test"));
    EXPECT_EQ(c.to, job->state);
  }
  for (const Change &c : kRefused) {
    SCOPED_TRACE(Trace(c));
    job->state = c.from;
    EXPECT_EQ(0, JobSetState(NULL, job, c.to, c.by, "test"));
    EXPECT_EQ(c.from, job->state);
  }
  EXPECT_EQ(0, JobSetState(NULL, NULL, I, JOB_STATE_BY_RESET, NULL));
  JobRecordDestroy(job);
}

class JobStateLog : public JobsOnDisk {
 protected:
  void SetUp() override {
    JobsOnDisk::SetUp();
    ASSERT_TRUE(jUnivLogGenerateCode(dir.path().c_str(), "process", &context->univLog));
    context->mainWindow = Window(JOB_LIST_READY);
  }
  void TearDown() override {
    jUnivLogReleaseCode(&context->univLog);
    JobsOnDisk::TearDown();
  }
  std::string Univ() { return ReadBytes(dir / "process00.log"); }
  // The WM_JOB_VIEWS messages waiting for the window, taken out.
  int ViewRequests() {
    int n = 0;
    MSG m;
    while (PeekMessageA(&m, window, WM_JOB_VIEWS, WM_JOB_VIEWS, PM_REMOVE)) ++n;
    return n;
  }
};

TEST_F(JobStateLog, ChangesAreLoggedAndShownByOneRequest) {
  JobRecord *job = AddJob(JOB_LIST_READY);
  ASSERT_EQ(0, ViewRequests());
  ASSERT_EQ(1, JobSetState(context, job, PQ, JOB_STATE_BY_PRINT_CMD, NULL));
  ASSERT_EQ(1, JobSetState(context, job, P, JOB_STATE_BY_QUEUE_START, "print worker started"));
  ASSERT_EQ(1, JobSetState(context, job, PD, JOB_STATE_BY_PRINT_WORKER, "every page accepted"));
  // Three changes before the window's thread looked: one request, the
  // flags of all three gathered.
  EXPECT_EQ(1, ViewRequests());
  EXPECT_EQ(JOB_VIEW_REDRAW_READY | JOB_VIEW_REFRESH_READY | JOB_VIEW_REFRESH_FINISH | JOB_VIEW_PANEL,
            context->viewsPending);
  JobRoadMessage(window, WM_JOB_VIEWS, 0, 0, NULL);
  EXPECT_EQ(0, context->viewsPending);

  // A refusal keeps the state, asks no view and says why in the log.
  EXPECT_EQ(0, JobSetState(context, job, I, JOB_STATE_BY_QUEUE_ABORT, "abort"));
  EXPECT_EQ(PD, job->state);
  EXPECT_EQ(0, ViewRequests());
  // The state held already: nothing to log or show.
  EXPECT_EQ(1, JobSetState(context, job, PD, JOB_STATE_BY_PRINT_WORKER, NULL));
  EXPECT_EQ(0, ViewRequests());

  // Failures: a run in error, a start without a worker thread.
  JobRecord *failed = AddJob(JOB_LIST_READY, "b.jpg", "b");
  ASSERT_EQ(1, JobSetState(context, failed, RQ, JOB_STATE_BY_PRERIP_CMD, NULL));
  ASSERT_EQ(1, JobSetState(context, failed, R, JOB_STATE_BY_QUEUE_START, "pre-RIP worker started"));
  ASSERT_EQ(1, JobSetState(context, failed, RQ, JOB_STATE_BY_QUEUE_START, "no worker thread"));
  ASSERT_EQ(1, JobSetState(context, failed, R, JOB_STATE_BY_QUEUE_START, "pre-RIP worker started"));
  ASSERT_EQ(1, JobSetState(context, failed, E, JOB_STATE_BY_PRERIP_WORKER, "pre-RIP pass failed"));

  // Only the refusal and the failures are logged; the routine changes of
  // the queue and the workers are not.
  const std::string univ = Univ();
  const std::string id = std::string("<ID: ") + job->id + ">", failedId = std::string("<ID: ") + failed->id + ">";
  EXPECT_NE(std::string::npos, univ.find("state change refused PRINTED -> IDLE by queue abort: abort " + id)) << univ;
  EXPECT_NE(std::string::npos,
            univ.find("state PRERIP_RUNNING -> PRERIP_QUEUED by queue start: no worker thread " + failedId));
  EXPECT_NE(std::string::npos, univ.find("state PRERIP_RUNNING -> ERROR by pre-RIP worker: pre-RIP pass failed " + failedId));
  const char *const kRoutine[] = {"IDLE -> PRINT_QUEUED", "PRINT_QUEUED -> PRINTING", "PRINTING -> PRINTED",
                                  "PRINTED -> PRINTED", "IDLE -> PRERIP_QUEUED", "PRERIP_QUEUED -> PRERIP_RUNNING"};
  for (const char *routine : kRoutine) {
    SCOPED_TRACE(routine);
    EXPECT_EQ(std::string::npos, univ.find(routine)) << univ;
  }
}

// A move routes its states and its command refresh through the request.
TEST_F(JobStateLog, MoveSetsStatesThroughTheTable) {
  JobRecord *a = AddJob(JOB_LIST_FINISH, "a.jpg", "a");
  JobRecord *b = AddJob(JOB_LIST_FINISH, "b.jpg", "b");
  a->state = PD;
  b->state = PD;
  Select(JOB_LIST_FINISH, {"a", "b"});
  context->currentList = JOB_LIST_FINISH;
  ASSERT_EQ(1, JobsMove(window, PQ, JOB_LIST_FINISH, JOB_LIST_READY, NULL));
  EXPECT_EQ(PQ, a->state);
  EXPECT_EQ(PQ, b->state);
  EXPECT_EQ(1, ViewRequests());
  EXPECT_TRUE(context->viewsPending & JOB_VIEW_COMMANDS);
  EXPECT_EQ(std::string::npos, Univ().find("PRINTED -> PRINT_QUEUED"));
}

// A record changed without a context at hand (here the settings that
// made the pre-RIP data stale) reports a refusal to the process's context.
TEST_F(JobStateLog, RefusalWithoutContextReachesTheProcessLog) {
  JobRecord *job = AddJob(JOB_LIST_READY, "p.jpg", "p");
  const std::string line =
      std::string("state change refused PRINTING -> IDLE by print settings: pre-RIP data stale <ID: ") + job->id + ">";
  job->state = P;
  AppContextReportFailures(context);
  JobPreRipDrop(job, 0);
  AppContextReportFailures(NULL);
  EXPECT_EQ(P, job->state);
  EXPECT_EQ(0, ViewRequests());
  std::string univ = Univ();
  EXPECT_NE(std::string::npos, univ.find(line)) << univ;
  // With no process context named, nothing reaches this log.
  const size_t first = univ.find(line);
  JobPreRipDrop(job, 0);
  univ = Univ();
  EXPECT_EQ(std::string::npos, univ.find(line, first + 1)) << univ;
}

// The environment dialog's OK writes the whole settings while a worker
// takes its values: every snapshot is one whole write.
TEST_F(JobsOnDisk, WorkerSettingsSnapshotIsNeverTorn) {
  EnvSettings patterns[2];
  for (int p = 0; p < 2; ++p) {
    patterns[p] = context->env;
    const char fill = p ? 'B' : 'A';
    patterns[p].spoolerDocNameType = p ? 0 : 1;
    patterns[p].preRipDiscard = p ? 1 : 0;
    memset(patterns[p].hotFolder, fill, sizeof patterns[p].hotFolder - 1);
    patterns[p].hotFolder[sizeof patterns[p].hotFolder - 1] = '\0';
    memset(patterns[p].loginUser.name, fill, sizeof patterns[p].loginUser.name - 1);
    patterns[p].loginUser.name[sizeof patterns[p].loginUser.name - 1] = '\0';
  }
  AppEnvStore(context, &patterns[0]);
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int i = 0; i < 20000; ++i) AppEnvStore(context, &patterns[i & 1]);
    done = true;
  });
  int torn = 0, taken = 0;
  while (!done || taken < 1000) {
    JobWorkerEnv env;
    JobWorkerEnvTake(context, &env);
    ++taken;
    const int p = env.hotFolder[0] == 'B' ? 1 : 0;
    const EnvSettings &want = patterns[p];
    if (env.spoolerDocNameType != want.spoolerDocNameType || env.preRipDiscard != want.preRipDiscard ||
        memcmp(env.hotFolder, want.hotFolder, sizeof env.hotFolder) != 0 ||
        memcmp(env.user, want.loginUser.name, sizeof env.user) != 0)
      ++torn;
  }
  writer.join();
  EXPECT_EQ(0, torn) << "of " << taken;
}
