// A printer-driver plug-in for the wizard's tests: calibratable models
// that print nothing, each failing one step of a job, named after it
// ("fails at EndDoc" ...; "prints" fails none). The calls it received are
// listed, one name a line, by ChartTestCalls.
#include <windows.h>
#include <string.h>

#include <string>

#include "fake_driver.h"

namespace {

const char *const kModels[] = {"prints", "fails at DrawPage", "fails at EndPage", "fails at EndDoc"};
std::string gCalls;

// The call is listed; 0 when the machine's model fails at it.
int32_t Step(const PrintJob *job, const char *name) {
  gCalls += std::string(name) + "\n";
  const MachineEntry *e = job ? job->machine : nullptr;
  if (!e || !e->driverContext) return 0;
  const int32_t model = e->modelIndex & 3;
  return model > 0 && strcmp(kModels[model] + strlen("fails at "), name) == 0 ? 0 : 1;
}

}  // namespace

const FakeModel kFakeModels[] = {
    {kModels[0], 0, 100}, {kModels[1], 1, 100}, {kModels[2], 2, 100}, {kModels[3], 3, 100}};
const int32_t kFakeModelCount = 4;

bool FakeMachineOpened(MachineEntry *, FakeMachine *) { return true; }
void FakeMachineClosed(MachineEntry *, FakeMachine *) {}

extern "C" const char *ChartTestCalls() { return gCalls.c_str(); }

extern "C" int32_t jPrintSetRendColSpaceEx(MachineEntry *e, int32_t) { return FakeMachineOf(e) ? 1 : 0; }

extern "C" int32_t jPrintSetup(PrintJob *job) { return Step(job, "Setup"); }
extern "C" int32_t jPrintStartDoc(PrintJob *job) { return Step(job, "StartDoc"); }
extern "C" int32_t jPrintStartPage(PrintJob *job, float, float, float, float) { return Step(job, "StartPage"); }
extern "C" int32_t jPrintDrawPage(PrintJob *job, float, float, float, float) { return Step(job, "DrawPage"); }
extern "C" int32_t jPrintEndPage(PrintJob *job, int32_t abort) { return Step(job, abort ? "EndPage abort" : "EndPage"); }
extern "C" int32_t jPrintEndDoc(PrintJob *job) { return Step(job, "EndDoc"); }
