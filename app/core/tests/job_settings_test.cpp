// A job's settings against its machine: the rollback gives the machine back
// its parameters, names and private driver data (kept from 50 bytes on),
// and the pre-RIP data is discarded exactly when the settings that shaped
// it changed.
#include <gtest/gtest.h>

#include <string.h>

#include <memory>

#include "job_fixture.h"
#include "job_settings.h"

namespace {

// A real plug-in, copied into a temporary printer folder, stands behind the machine that these
// tests open, change, save and roll back. The rollback test goes through the saved machine: it
// takes a snapshot, saves other settings over them, restores, and loads again to see what was
// kept. The stale checks compare a job's present settings with another set and change one thing
// per row, so a wrong answer points to one rule. The last test drops the pre-RIP data and then
// applies a new layout to the same job.
class JobSettingsTest : public JobsOnDisk {
 protected:
  void SetUp() override {
    JobsOnDisk::SetUp();
    printer = dir / "Printer";
    // The folder has to exist before the copy, since CopyFileA creates no folders.
    CreateDirectoryA(printer.c_str(), NULL);
    CopyFileA((ProgramFolder() + "\\job_settings_plugins\\ShortDataPlugin.dll").c_str(),
              (printer + "\\ShortDataPlugin.dll").c_str(), FALSE);
  }

  // The test machine open with the media (its private data grows with it).
  bool OpenWithMedia(MachineEntry *machine, const std::string &media) {
    // The lookup goes by the machine name in a job record, so a zeroed record with just that name
    // is enough.
    JobRecord probe = {};
    strcpy(probe.machine, "Short Data Machine");
    // The order matters: the find fills the entry that the open then works on, and the open is
    // skipped when nothing was found.
    if (!JobMachineFind(&probe, printer.c_str(), machine) || !MachineOpenSaved(machine)) return false;
    TempDir scratch;
    HREGS store = jRegsOpen((scratch / "m.rgs").c_str());
    jRegsSetKey(store, "M", media.c_str());
    // The result is kept until the store is closed, so the store is closed on failure too.
    const int set = jPdeviceSetupParam(machine, store);
    jRegsClose(store);
    return set != 0;
  }

  std::string Media(MachineEntry *machine) {
    // The text starts empty, so a call that writes nothing gives an empty string and not stray
    // bytes.
    char text[128] = "";
    jPdeviceGetSetupText(machine, text);
    return text;
  }

  std::string printer;
};

TEST_F(JobSettingsTest, RollbackKeepsPrivateDataOfExactlyFiftyBytes) {
  // The media whose private data is exactly 50 bytes.
  MachineEntry machine;
  std::string media;
  // The length of the media name steers the size of the private data, so names of 1 to 59 letters
  // are tried until one gives the minimum size. The loop ends as soon as media is set.
  for (int n = 1; n < 60 && media.empty(); ++n) {
    ASSERT_TRUE(OpenWithMedia(&machine, std::string(n, 'm')));
    // With no buffer and a size of 0 the call returns the size of the data.
    if (jPdeviceReceiveParamData(&machine, NULL, 0) == JOB_DRIVER_DATA_MIN) media.assign(n, 'm');
    // Each round closes the machine, because the next one opens it again into the same entry.
    jPdeviceCloseMachine(&machine);
  }
  // Without a name that gives the exact size, the test would not reach the limit it is about, so
  // it stops here.
  ASSERT_FALSE(media.empty());

  ASSERT_TRUE(OpenWithMedia(&machine, media));
  // The port and media saved here are the state that the rollback has to bring back.
  jPdeviceSetPort(&machine, "DEV", "LPT1");
  ASSERT_TRUE(jPdeviceSaveMachine(&machine));
  const std::string sys = dir.path();
  MachineRollback *rollback = MachineRollbackSave(&machine, sys.c_str());
  ASSERT_TRUE(rollback);
  // Exactly 50 bytes still counts as enough to keep; a comparison that left out the limit itself
  // would show up here.
  EXPECT_EQ(50u, MachineRollbackDataSize(rollback));
  jPdeviceCloseMachine(&machine);

  // The dialog's changes, saved; the rollback undoes them.
  ASSERT_TRUE(OpenWithMedia(&machine, "film"));
  jPdeviceSetPort(&machine, "OTHER", "USB9");
  ASSERT_TRUE(jPdeviceSaveMachine(&machine));
  jPdeviceCloseMachine(&machine);
  // The restore runs on the closed machine and works on what is saved, so the checks below load
  // the machine again first.
  EXPECT_EQ(1, MachineRollbackRestore(rollback, &machine));
  MachineRollbackFree(rollback);
  ASSERT_TRUE(jPdeviceLoadMachine(&machine));
  EXPECT_EQ("Media: " + media, Media(&machine));
  char device[260] = "", port[260] = "";
  jPdeviceGetPort(&machine, device, port);
  EXPECT_STREQ("DEV", device);
  EXPECT_STREQ("LPT1", port);
  jPdeviceCloseMachine(&machine);
}

TEST_F(JobSettingsTest, MachineOfTheJobAndItsResolution) {
  JobRecord *job = AddJob(JOB_LIST_READY);
  MachineEntry machine;
  EXPECT_EQ(0, JobMachineFind(job, printer.c_str(), &machine));  // no MCN
  strcpy(job->machine, "Short Data Machine");
  ASSERT_EQ(1, JobMachineFind(job, printer.c_str(), &machine));
  // The same name finds nothing in a folder that does not exist.
  EXPECT_EQ(0, JobMachineFind(job, (dir / "none").c_str(), &machine));
  // Unit 1 counts dots per millimetre, so the values are multiplied by 25.4: 12 becomes 304.8 and
  // 10 becomes 254. With unit 0 they pass through unchanged.
  machine.resolutionX = 12;
  machine.resolutionY = 10;
  machine.resolutionUnit = 1;
  float x = 0, y = 0;
  ASSERT_EQ(1, MachineDeviceResolution(&machine, &x, &y));
  EXPECT_FLOAT_EQ(304.8f, x);
  EXPECT_FLOAT_EQ(254.0f, y);
  machine.resolutionUnit = 0;
  MachineDeviceResolution(&machine, &x, &y);
  EXPECT_FLOAT_EQ(12.0f, x);
}

TEST_F(JobSettingsTest, PreRipAgainstTheLayout) {
  JobRecord *job = AddJob(JOB_LIST_READY, "a.pdf");
  job->preRip.present = 1;
  // Resolutions are compared as whole numbers: 600.7 and 600.2 both count as 600, and 300.2 and
  // 300.9 as 300, while 601.0 differs and makes the data stale.
  job->preRip.dpiX = 600.7f;
  job->preRip.dpiY = 300.2f;
  job->layout.TYPE = LAYOUT_SINGLE;
  job->layout.SCFLG = 1;
  job->layout.SCALE = 100;
  std::unique_ptr<PrintLayoutParam> layout(new PrintLayoutParam);
  struct Case {
    const char *name;
    int32_t oldRotate, rotate, rev, scale, type;
    float dpiX, dpiY;
    int stale;
  } cases[] = {
      {"unchanged", 0, 0, 0, 100, LAYOUT_SINGLE, 600.2f, 300.9f, 0},
      {"resolution", 0, 0, 0, 100, LAYOUT_SINGLE, 601.0f, 300.0f, 1},
      {"scale 150", 0, 0, 0, 150, LAYOUT_SINGLE, 600, 300, 1},
      {"scale of a tiled layout counts as 100", 0, 0, 0, 150, LAYOUT_PAGINATION, 600, 300, 0},
      {"mirror, not rotated", 0, 0, 1, 100, LAYOUT_SINGLE, 600, 300, 0},
      {"mirror, rotated", 1, 1, 1, 100, LAYOUT_SINGLE, 600, 300, 1},
      {"rotation", 0, 1, 0, 100, LAYOUT_SINGLE, 600, 300, 1},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    job->layout.ROTATE = k.oldRotate;
    job->layout.REV = 0;
    // The copy is taken after the job's own rotation and mirror are set, so the two layouts differ
    // just in the fields written below.
    memcpy(layout.get(), &job->layout, sizeof *layout);
    // The title changes in each row, also in those expected to stay valid, so a new title alone
    // must not discard the data.
    strcpy(layout->TITLE, "new title");
    layout->ROTATE = k.rotate;
    layout->REV = k.rev;
    layout->SCALE = k.scale;
    layout->TYPE = k.type;
    EXPECT_EQ(k.stale, JobPreRipStaleForLayout(job, layout.get(), k.dpiX, k.dpiY));
  }
  // Without pre-RIP data nothing can be stale, although the layout is still rotated and 1 x 1 dpi
  // matches nothing.
  job->preRip.present = 0;
  EXPECT_EQ(0, JobPreRipStaleForLayout(job, layout.get(), 1, 1));
}

TEST_F(JobSettingsTest, PreRipAgainstTheRipSettings) {
  JobRecord *job = AddJob(JOB_LIST_READY, "a.pdf");
  job->preRip.present = 1;
  RipParam base;
  RipParamInit(&base);
  // The limits start switched off, so a row that needs one has to switch it on itself.
  base.limitFlag = 0;
  base.limitPixelFlag = 0;
  base.limitFileFlag = 0;
  struct Case {
    const char *name;
    // The first argument is the settings before the change, the second the job's present ones; a
    // row may edit both to set up a common start.
    void (*change)(RipParam *before, RipParam *after);
    int stale;
  } cases[] = {
      {"nothing", [](RipParam *, RipParam *) {}, 0},
      {"quality", [](RipParam *, RipParam *a) { a->quality = (a->quality + 1) % 3; }, 1},
      {"colour space", [](RipParam *, RipParam *a) { a->colorSpace = 1 - a->colorSpace; }, 1},
      {"anti-aliasing", [](RipParam *, RipParam *a) { a->antiAlias = !a->antiAlias; }, 1},
      {"dpi alone", [](RipParam *, RipParam *a) { a->dpiX += 10; }, 0},
      {"limits switched on without a limit", [](RipParam *, RipParam *a) { a->limitFlag = 1; }, 0},
      {"file-size limit switched on",
       [](RipParam *, RipParam *a) {
         a->limitFlag = 1;
         a->limitFileFlag = 1;
       },
       1},
      {"pixel values while the pixel limit is off",
       [](RipParam *b, RipParam *a) {
         // Both sides have limits on but the pixel limit off, so the changed pixel value has no
         // effect on the output.
         b->limitFlag = a->limitFlag = 1;
         a->limitPx = 5;
       },
       0},
      {"pixel values while the pixel limit is on",
       [](RipParam *b, RipParam *a) {
         b->limitFlag = a->limitFlag = 1;
         b->limitPixelFlag = a->limitPixelFlag = 1;
         a->limitPy = 5;
       },
       1},
      {"file size while both have it",
       [](RipParam *b, RipParam *a) {
         b->limitFlag = a->limitFlag = 1;
         b->limitFileFlag = a->limitFileFlag = 1;
         // The new size is derived from the old one, so the two differ whatever the default is.
         a->limitFileSize = b->limitFileSize + 1;
       },
       1},
      {"limits switched off with a pixel limit",
       [](RipParam *b, RipParam *) {
         b->limitFlag = 1;
         b->limitPixelFlag = 1;
       },
       1},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    RipParam before = base;
    // Both sides go back to the base for each row, because the row before may have edited either.
    job->rip = base;
    k.change(&before, &job->rip);
    EXPECT_EQ(k.stale, JobPreRipStaleForRip(job, &before));
  }
}

TEST_F(JobSettingsTest, DropAndApply) {
  JobRecord *job = AddJob(JOB_LIST_READY, "a.pdf", "old");
  char folder[JOB_PATH_SIZE];
  JobPreRipFolderPath(job, folder);
  CreateDirectoryA(folder, NULL);
  ASSERT_TRUE(WriteBytes(std::string(folder) + "\\p.kxb", "x"));
  job->preRip.present = 1;
  job->preRip.colorSpace = 1;
  job->state = JOB_STATE_ERROR;
  // With 1 as the second argument the file on disk goes too. The state also falls from error to
  // idle, so the job no longer shows the failed run.
  EXPECT_EQ(1, JobPreRipDrop(job, 1));
  EXPECT_EQ(0, job->preRip.present);
  EXPECT_EQ(-1, job->preRip.colorSpace);
  EXPECT_EQ(JOB_STATE_IDLE, job->state);
  EXPECT_FALSE(Exists(std::string(folder) + "\\p.kxb"));

  std::unique_ptr<PrintLayoutParam> layout(new PrintLayoutParam);
  memcpy(layout.get(), &job->layout, sizeof *layout);
  strcpy(layout->TITLE, "new");
  layout->REPEAT = 4;
  // Applying the layout also updates the fields kept outside it: the title, the copies taken from
  // REPEAT, and the pre-RIP resolution, which is set here although no pre-RIP data is present.
  ASSERT_EQ(1, JobLayoutApply(job, layout.get(), 720, 360));
  EXPECT_STREQ("new", job->title);
  EXPECT_EQ(4, job->copies);
  EXPECT_FLOAT_EQ(720, job->preRip.dpiX);
  EXPECT_FLOAT_EQ(360, job->preRip.dpiY);
}

}  // namespace
