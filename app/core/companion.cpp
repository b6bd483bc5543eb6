// Command lines and settings files of the companion programs, the choice
// of what the nesting editor gets, and the start of a companion process.
#include "companion.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "app_helpers.h"
#include "base.h"
#include "job_list.h"
#include "job_list_lock.h"
#include "job_record.h"
#include "no_throw.h"
#include "store_dirs.h"

namespace {

// Builds paths and command lines for five helper programs, writes settings stores for them and
// starts a process from a finished line. Program numbers index this table, so its order must agree
// with the COMPANION_ constants. NestingPrepare copies the marked jobs under the list lock, picks
// a mode from the copies, writes Plasket.rgs, then hands over either one layout path or an image
// list. Functions that give text return the size needed, so a caller can ask first with a null
// buffer. The exported functions check their arguments, then work inside NoThrowAt with 0 as the
// failure value.
const char *const kPrograms[] = {"Plasket.exe", "Brindak.exe", "Fleetbook.exe", "Quorvel.exe", "Aidwell.exe"};

bool Known(int program) { return program >= 0 && program < (int)(sizeof kPrograms / sizeof kPrograms[0]); }

std::string ProgramPath(int program, const char *folder) {
  std::string f = folder;
  if (!f.empty() && f.back() == '\\' && !(f.size() >= 2 && IsDBCSLeadByte((BYTE)f[f.size() - 2]))) f.pop_back();
  return f + "\\" + kPrograms[program];
}

std::string Quoted(const std::string &text) { return "\"" + text + "\""; }

// The size of text with its terminator; the text copied when it fits.
int Give(const std::string &text, char *buffer, int size) {
  const int needed = (int)text.size() + 1;
  // All or nothing: "abc" needs 4, so a buffer of 3 is left untouched and 4 is still returned.
  if (buffer && size >= needed) memcpy(buffer, text.c_str(), (size_t)needed);
  return needed;
}

// Compares from the last dot and ignores case, so "a.b.MAF" matches ".maf"; a name without a dot
// matches nothing.
bool HasExtension(const char *name, const char *extension) {
  const char *dot = strrchr(name, '.');
  return dot && lstrcmpiA(dot, extension) == 0;
}

std::string SourcePath(const JobRecord *job) { return std::string(job->folder) + "\\" + job->sourceFile; }

bool SetKeys(const std::string &path, const char *directory,
             std::initializer_list<std::pair<const char *, const char *>> keys) {
  HREGS store = jRegsOpen(path.c_str());
  if (!store) return false;
  bool ok = jRegsOpenDirectory(store, directory) != 0;
  // After the first failure ok stays false, which skips the remaining keys and the flush, while
  // the store is still closed.
  for (const auto &k : keys) ok = ok && jRegsSetKey(store, k.first, k.second);
  ok = ok && jRegsFlush(store);
  jRegsClose(store);
  return ok;
}

// A marked job that is not running, as the nesting start needs it.
struct MarkedJob {
  std::string source, thumbnail;
  float realWidth, realHeight;
  int32_t colourMode;
  bool maf, shf;
};

// The list's marked jobs, running ones left out, read under the list lock:
// a worker's end-of-run update moves elements and clears its running slot
// and the job's mark under it.
std::vector<MarkedJob> MarkedJobs(AppContext *c, JobList *list) {
  std::vector<MarkedJob> marked;
  // Held until the function returns. The entries own their strings, so the caller can write files
  // from them after the lock is gone.
  JobListLock lock(c);
  for (ExtElem *e = jChainelGetFirst(list); e; e = jExtElemGetNext(e)) {
    JobRecord *job = JobOfElem(e);
    if (!job || job->selected != 1 || JobIsRunningElem(c, e)) continue;
    marked.push_back({SourcePath(job), std::string(job->folder) + "\\sys\\thumbnail.bmp", job->realWidth,
                      job->realHeight, JobGetColorMode(job), HasExtension(job->sourceFile, ".maf"),
                      HasExtension(job->sourceFile, ".shf")});
  }
  return marked;
}

bool WriteImageList(const std::vector<MarkedJob> &marked, NestingPlan *plan, const std::string &path) {
  std::string folder = path.substr(0, path.rfind('\\'));
  if (GetFileAttributesA(folder.c_str()) == INVALID_FILE_ATTRIBUTES) CreateDirectoryA(folder.c_str(), NULL);
  HREGS store = jRegsOpen(path.c_str());
  if (!store) return false;
  // Emptied first, so a shorter list does not keep IMAGE_ entries of a longer earlier one.
  jRegsClear(store);
  bool ok = true;
  for (const MarkedJob &job : marked) {
    if (!ok) break;
    // Layouts take no number, so the directories stay consecutive: image, layout, image gives
    // IMAGE_000 and IMAGE_001, with layoutsMet set.
    if (job.maf || job.shf) {
      plan->layoutsMet = 1;
      continue;
    }
    char directory[64], value[64];
    snprintf(directory, sizeof directory, "\\IMAGELIST\\IMAGE_%03d", plan->images);
    ok = jRegsOpenDirectory(store, directory) != 0;
    ok = ok && jRegsSetKey(store, "FILE", job.source.c_str());
    ok = ok && jRegsSetKey(store, "THUMBNAIL", job.thumbnail.c_str());
    snprintf(value, sizeof value, "%.2f", job.realWidth);
    ok = ok && jRegsSetKey(store, "REALX", value);
    snprintf(value, sizeof value, "%.2f", job.realHeight);
    ok = ok && jRegsSetKey(store, "REALY", value);
    snprintf(value, sizeof value, "%d", (int)job.colourMode);
    ok = ok && jRegsSetKey(store, "CS", value);
    ++plan->images;
  }
  ok = ok && jRegsFlush(store);
  jRegsClose(store);
  return ok;
}

// Mode 0 means nothing was counted, -1 that a layout was taken, and a positive mode counts images.
// A lone .maf gives -1 and its own path; two images followed by a .maf give 2, since a layout is
// taken only while mode is 0. A .shf job never changes the mode.
int Prepare(AppContext *c, JobList *list, NestingPlan *plan) {
  *plan = NestingPlan();
  const std::vector<MarkedJob> marked = MarkedJobs(c, list);
  std::string layout;
  int mode = 0;
  for (const MarkedJob &job : marked) {
    if (job.maf) {
      if (mode == 0) {
        layout = job.source;
        mode = -1;
      }
    } else if (!job.shf) {
      mode = mode == 0 ? 1 : mode + 1;
    }
  }
  plan->mode = mode;
  if (!CompanionWritePlasketEnv(c->programFolder, c->env.hotFolder)) return 0;
  // A layout path that does not fit the argument field makes the preparation fail, so a cut path
  // is not reported as success.
  if (mode == -1) return StrCopyN(plan->argument, sizeof plan->argument, layout.c_str()) == (int)layout.size();
  const std::string path = std::string(c->programFolder) + "\\" + COMPANION_IMAGE_LIST;
  // The length is tested before the list is written, so the copy below always fits.
  if (path.size() >= sizeof plan->argument || !WriteImageList(marked, plan, path)) return 0;
  StrCopyN(plan->argument, sizeof plan->argument, path.c_str());
  return 1;
}

// The first number of a comma-separated list (read like atoi); false for
// a list without any item.
bool FirstNumber(const char *list, int32_t *number) {
  // Leading commas are skipped: ",,12,7" gives 12 and ",," gives false. Text without digits gives
  // 0 and true, as atoi does.
  const char *p = list;
  while (*p == ',') ++p;
  if (!*p) return false;
  *number = (int32_t)atoi(p);
  return true;
}

// Each package fills three numbers in the order VENDOR, PRODUCT, EDIT_VER; one that lacks any of
// them is left out. Packages beyond the capacity are still counted: with capacity 2 and five whole
// packages, six numbers are stored and 5 is returned.
int CataloguePackages(const char *programFolder, int32_t *packages, int capacity) {
  const std::string path = std::string(programFolder) + "\\" + COMPANION_CATALOGUE;
  if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) return 0;
  HREGS store = jRegsOpen(path.c_str());
  if (!store) return 0;
  std::vector<std::string> names;
  StoreSubdirectories(store, "\\", &names);
  int count = 0;
  for (const std::string &name : names) {
    if (!jRegsOpenDirectory(store, ("\\" + name).c_str())) continue;
    int32_t numbers[3];
    bool whole = true;
    const char *const keys[3] = {"VENDOR", "PRODUCT", "EDIT_VER"};
    for (int k = 0; k < 3 && whole; ++k) {
      char value[REGS_VALUE_BUFFER] = "";
      whole = jRegsGetKey(store, keys[k], value) && FirstNumber(value, &numbers[k]);
    }
    if (!whole) continue;
    if (packages && count < capacity) memcpy(&packages[3 * count], numbers, sizeof numbers);
    ++count;
  }
  jRegsClose(store);
  return count;
}

}  // namespace

// Capacity 0 with null packages asks only for the count, from which the caller can size an array
// of three numbers per package.
extern "C" int CompanionCataloguePackages(const char *programFolder, int32_t *packages, int capacity) {
  if (!programFolder || capacity < 0 || (capacity > 0 && !packages)) return 0;
  return NoThrowAt(__func__, 0, [&] { return CataloguePackages(programFolder, packages, capacity); });
}

extern "C" int CompanionProgramPath(int program, const char *programFolder, char *path, int size) {
  if (!Known(program) || !programFolder) return 0;
  return NoThrowAt(__func__, 0, [&] { return Give(ProgramPath(program, programFolder), path, size); });
}

// Plasket and Quorvel get the argument after a space and in quotes. Fleetbook gets it appended as
// it is, so the text must bring its own leading space, as that of CompanionCatalogueFilter does.
// The other programs ignore the argument, which may then be null.
extern "C" int CompanionCommandLine(int program, const char *programFolder, const char *argument, char *buffer,
                                    int size) {
  if (!Known(program) || !programFolder) return 0;
  const bool quotedArgument = program == COMPANION_PLASKET || program == COMPANION_QUORVEL;
  if ((quotedArgument || program == COMPANION_FLEETBOOK) && !argument) return 0;
  return NoThrowAt(__func__, 0, [&] {
    std::string line = Quoted(ProgramPath(program, programFolder));
    if (quotedArgument) line += " " + Quoted(argument);
    if (program == COMPANION_FLEETBOOK) line += argument;
    return Give(line, buffer, size);
  });
}

// The count comes first, then one quoted triple per package, each with a space before it: (1,2,3)
// and (4,5,6) give ' "2" "1:2:3" "4:5:6"'. No packages give ' "0"'.
extern "C" int CompanionCatalogueFilter(const int32_t *packages, int count, char *buffer, int size) {
  if (count < 0 || (count > 0 && !packages)) return 0;
  return NoThrowAt(__func__, 0, [&] {
    char part[64];
    snprintf(part, sizeof part, " \"%d\"", count);
    std::string filter = part;
    for (int i = 0; i < count; ++i) {
      snprintf(part, sizeof part, " \"%d:%d:%d\"", (int)packages[3 * i], (int)packages[3 * i + 1],
               (int)packages[3 * i + 2]);
      filter += part;
    }
    return Give(filter, buffer, size);
  });
}

extern "C" int CompanionWritePlasketEnv(const char *programFolder, const char *hotFolder) {
  // An empty program folder is refused because the joined path would point to the root of the
  // current drive.
  if (!programFolder || !*programFolder || !hotFolder) return 0;
  return NoThrowAt(__func__, 0, [&] {
    return SetKeys(std::string(programFolder) + "\\Plasket.rgs", "\\ENV",
                   {{"INPUTDIR", programFolder}, {"OUTPUTDIR", hotFolder}, {"SENDAPPDIR", hotFolder}})
               ? 1
               : 0;
  });
}

extern "C" int CompanionWriteQuorvelLink(const char *programFolder, const char *hotFolder) {
  if (!programFolder || !*programFolder || !hotFolder) return 0;
  return NoThrowAt(__func__, 0, [&] {
    return SetKeys(std::string(programFolder) + "\\Quorvel.rgs", "\\QUORVEL", {{"SEND_FOLDER", hotFolder}}) ? 1 : 0;
  });
}

extern "C" int NestingPrepare(AppContext *context, JobList *list, NestingPlan *plan) {
  if (!context || !list || !plan) return 0;
  return NoThrowAt(__func__, 0, [&] { return Prepare(context, list, plan); });
}

extern "C" int CompanionStart(const char *application, const char *commandLine, PROCESS_INFORMATION *process) {
  if (!application || !commandLine || !process) return 0;
  return NoThrowAt(__func__, 0, [&] {
    // CreateProcess takes a writable command line, so the constant text is copied with its
    // terminator.
    std::vector<char> line(commandLine, commandLine + strlen(commandLine) + 1);
    STARTUPINFOA start = {};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESHOWWINDOW;
    start.wShowWindow = SW_SHOWNORMAL;
    *process = PROCESS_INFORMATION();
    // On success the caller owns the process and thread handles in process and must close both.
    return CreateProcessA(application, line.data(), NULL, NULL, FALSE, 0, NULL, NULL, &start, process) ? 1 : 0;
  });
}
