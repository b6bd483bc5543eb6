// The job's folder: its paths and name, creation, deletion, move and copy,
// the print settings file, the exchange with an output machine and the
// list thumbnail.
#include "job_folder.h"

#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app_helpers.h"
#include "machine_exchange.h"
#include "dib_image.h"
#include "job_state.h"
#include "no_throw.h"
#include "output_machines.h"
#include "scoped_handle.h"
#include "settings_file.h"
#include "store_values.h"
#include "text_field.h"

namespace {

// Turns a job's folder field into the paths of the things kept inside it, and builds the larger
// operations on those paths: making, moving, copying and emptying the folder, saving and loading
// the settings store, exchanging settings with a machine, drawing the thumbnail. The record and
// the disk are kept in step by changing id and folder only once the disk work they depend on has
// succeeded, or before the subfolders are made from them. Saving and loading both leave a
// fingerprint of the layout in layoutOnDisk, which later tells whether the file is still current.
// Functions return 0 when a path cannot be built or a needed step fails.
const char kLayoutSection[] = "\\DORVASK\\DLG_PARAM";
const char kDeviceSection[] = "\\DORVASK\\PRINT_PARAM";

bool IsFolder(const char *path) {
  DWORD a = GetFileAttributesA(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsFile(const char *path) {
  DWORD a = GetFileAttributesA(path);
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// Steps by character, not by byte: in a double-byte code page such as 932 the second byte of a
// character can be 0x5C, the code of the backslash. A folder name ending in such a character would
// otherwise pass for one that ends in a separator. Empty text gives false.
bool EndsWithSeparator(const char *text) {
  const char *last = NULL;
  for (const char *p = text; *p; p = CharNextA(p)) last = p;
  return last && *last == '\\';
}

// parent + "\" (unless it ends in one) + name into a JOB_PATH_SIZE buffer;
// false when it would not fit.
bool JoinPath(char *out, const char *parent, const char *name) {
  // Joined in a separate string first, so out may be the same buffer as parent, and out is
  // untouched when the result does not fit.
  std::string s = parent;
  if (!EndsWithSeparator(parent)) s += '\\';
  s += name;
  if (s.size() >= JOB_PATH_SIZE) return false;
  memcpy(out, s.c_str(), s.size() + 1);
  return true;
}

// An empty folder field means the job has no folder yet; no path is built then, since the result
// would point at the root of the current drive.
int FolderPath(const JobRecord *job, char *path, const char *inside) {
  if (!job || !path || !job->folder[0]) return 0;
  return JoinPath(path, job->folder, inside) ? 1 : 0;
}

// A folder that is already there counts as success. CreateDirectoryA makes one level only, so the
// parent must exist: callers make sys before sys\colattr.
bool MakeFolder(const char *path) { return IsFolder(path) || CreateDirectoryA(path, NULL); }

// Tries the numbers from 0 up and takes the first whose path does not exist, as a file or a
// folder: with JOB_0000 and JOB_0001 present the pattern JOB_%04d gives JOB_0002. Gaps are
// therefore filled again. The name is only chosen, not created on disk, and the caller's buffer
// needs room for JOB_ID_SIZE bytes.
int NewFolderName(const char *parent, const char *pattern, char *name) {
  if (!parent || !name || !*parent || !IsFolder(parent)) return 0;
  for (int i = 0; i < JOB_FOLDER_NAMES; ++i) {
    char candidate[JOB_ID_SIZE], path[JOB_PATH_SIZE];
    snprintf(candidate, sizeof candidate, pattern, i);
    if (!JoinPath(path, parent, candidate)) return 0;
    if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) {
      strcpy(name, candidate);
      return 1;
    }
  }
  return 0;
}

}  // namespace


extern "C" int JobSysFolderPath(const JobRecord *job, char *path) { return FolderPath(job, path, "sys"); }
extern "C" int JobTempFolderPath(const JobRecord *job, char *path) { return FolderPath(job, path, "temp"); }
extern "C" int JobColAttrFolderPath(const JobRecord *job, char *path) {
  return FolderPath(job, path, "sys\\colattr");
}
extern "C" int JobSettingsPath(const JobRecord *job, char *path) {
  return FolderPath(job, path, "sys\\" JOB_SETTINGS_FILE);
}
extern "C" int JobDriverDataPath(const JobRecord *job, char *path) {
  return FolderPath(job, path, "sys\\prtdrv.dev");
}
extern "C" int JobSetupTextPath(const JobRecord *job, char *path) {
  return FolderPath(job, path, "sys\\auxinfo.txt");
}
extern "C" int JobThumbnailPath(const JobRecord *job, char *path) {
  return FolderPath(job, path, "sys\\thumbnail.bmp");
}
// The source and the pre-RIP file are names inside the folder, never paths.
extern "C" int JobSourcePath(const JobRecord *job, char *path) {
  if (!job || !IsPlainFileName(job->sourceFile)) return 0;
  return FolderPath(job, path, job->sourceFile);
}
extern "C" int JobPreRipFolderPath(const JobRecord *job, char *path) { return FolderPath(job, path, "prerip"); }
extern "C" int JobPreRipFilePath(const JobRecord *job, char *path) {
  if (!job || !IsPlainFileName(job->preRip.file)) return 0;
  std::string inside = std::string("prerip\\") + job->preRip.file;
  return FolderPath(job, path, inside.c_str());
}

extern "C" int NewJobFolderName(const char *parent, char *name) { return NewFolderName(parent, "JOB_%04d", name); }
extern "C" int NewStorageFolderName(const char *parent, char *name) {
  return NewFolderName(parent, "STRG_%04d", name);
}

// Changes the record only; nothing is renamed on disk. The new name must be a plain identifier
// that fits the id field.
extern "C" int JobSetFolderName(JobRecord *job, const char *name) {
  if (!job || !name || strlen(name) >= JOB_ID_SIZE || !StrIsIdent(name)) return 0;
  // Swaps the last part of the folder by length: with id JOB_0001 and folder D:\jobs\JOB_0001 (16
  // characters, 8 of them the id) the first 8, D:\jobs\, are kept and the new name is added. This
  // relies on folder ending in id. A job with no id or no folder gets just the id.
  const size_t oldId = strlen(job->id), path = strlen(job->folder);
  if (oldId > 0 && path > oldId) {
    std::string folder(job->folder, path - oldId);
    folder += name;
    // Checked before either field is written, so a name that makes the path too long leaves id and
    // folder matching as before.
    if (folder.size() >= JOB_PATH_SIZE) return 0;
    memcpy(job->folder, folder.c_str(), folder.size() + 1);
  }
  strcpy(job->id, name);
  return 1;
}

extern "C" int JobSetFolderPath(JobRecord *job, const char *parent) {
  if (!job || !parent || !*parent || !job->id[0]) return 0;
  return JoinPath(job->folder, parent, job->id) ? 1 : 0;
}

extern "C" int JobFolderCreate(JobRecord *job, const char *parent, const char *name) {
  if (!job || !parent || !name || !IsFolder(parent) || !StrIsIdent(name)) return 0;
  char folder[JOB_PATH_SIZE];
  if (!JoinPath(folder, parent, name) || !MakeFolder(folder)) return 0;
  // The name goes first because JobSetFolderPath builds the folder from the job's id; the sys
  // paths below are in turn built from that folder.
  if (!JobSetFolderName(job, name) || !JobSetFolderPath(job, parent)) return 0;
  char sys[JOB_PATH_SIZE], colattr[JOB_PATH_SIZE];
  if (!JobSysFolderPath(job, sys) || !MakeFolder(sys)) return 0;
  if (!JobColAttrFolderPath(job, colattr) || !MakeFolder(colattr)) return 0;
  return 1;
}

// Empties the folder and, with removeFolder set, removes it too. The record keeps its id and
// folder either way.
extern "C" int JobFolderDelete(JobRecord *job, int removeFolder) {
  if (!job || !job->folder[0] || !IsFolder(job->folder)) return 0;
  if (!FolderDeleteContents(job->folder)) return 0;
  if (removeFolder && !RemoveDirectoryA(job->folder)) return 0;
  return 1;
}

extern "C" int JobFolderMove(JobRecord *job, const char *parent, const char *name) {
  if (!job || !job->folder[0] || !parent || !name || !IsFolder(parent) || !StrIsIdent(name)) return 0;
  // JobSetFolderName is not used here, so the length is checked by hand before the strcpy into id
  // further down.
  if (strlen(name) >= JOB_ID_SIZE) return 0;
  char target[JOB_PATH_SIZE];
  // The comparison ignores case, as Windows paths do. Moving a folder onto itself has to be
  // refused, because the target is emptied before the move and the job's files would go with it.
  if (!JoinPath(target, parent, name) || lstrcmpiA(target, job->folder) == 0) return 0;
  if (!MakeFolder(target)) return 0;
  FolderDeleteContents(target);
  // The destination is the first argument, the source the second. The record takes the new name
  // and folder only after the move has succeeded.
  if (FolderMove(target, job->folder)) {
    FolderDeleteContents(job->folder);
    RemoveDirectoryA(job->folder);
    strcpy(job->id, name);
    strcpy(job->folder, target);
    return 1;
  }
  // Whatever arrived goes back; the job stays where it was.
  FolderMove(job->folder, target);
  FolderDeleteContents(target);
  RemoveDirectoryA(target);
  return 0;
}

// Empties the prerip folder but leaves the folder itself. The record is cleared whether or not
// there was anything to delete, so a return of 0 means only that no folder was emptied. The state
// goes back to idle only from JOB_STATE_PRERIP_DONE; a job in another state keeps it.
extern "C" int JobPreRipDiscard(JobRecord *job) {
  if (!job) return 0;
  char folder[JOB_PATH_SIZE];
  int emptied = JobPreRipFolderPath(job, folder) && IsFolder(folder) && FolderDeleteContents(folder) ? 1 : 0;
  job->preRip.present = 0;
  if (job->state == JOB_STATE_PRERIP_DONE)
    JobSetState(NULL, job, JOB_STATE_IDLE, JOB_STATE_BY_PRERIP_DROP, "pre-RIP data discarded");
  return emptied;
}

// Copies o into n; both must already have different, existing folders. What n's folder held is
// deleted first, and a failed copy leaves it emptied with n's record unchanged.
extern "C" int JobCopy(JobRecord *n, JobRecord *o, int withPreRip) {
  if (!n || !o || !n->folder[0] || !o->folder[0]) return 0;
  if (lstrcmpiA(n->folder, o->folder) == 0 || !IsFolder(n->folder) || !IsFolder(o->folder)) return 0;
  FolderDeleteContents(n->folder);
  if (!FolderCopy(n->folder, o->folder, withPreRip ? NULL : "prerip")) {
    FolderDeleteContents(n->folder);
    return 0;
  }
  // Everything but the setup text and the thumbnail, and the new job keeps
  // its own ID and folder (the copied sys\auxinfo.txt holds the text; the
  // copied sys\setting.rgs is what layoutOnDisk says of the old one).
  char id[JOB_ID_SIZE], folder[JOB_PATH_SIZE];
  memcpy(id, n->id, sizeof id);
  memcpy(folder, n->folder, sizeof folder);
  // A field's place in JobRecord decides whether it is copied: those declared from setupTextLength
  // on keep n's own values. Moving a field across that point changes what a copy carries.
  memcpy((void *)n, o, offsetof(JobRecord, setupTextLength));
  memcpy(n->id, id, sizeof id);
  memcpy(n->folder, folder, sizeof folder);
  // The record just copied still claims the old job's pre-RIP data, which the folder copy left
  // out, so the flag and state are reset here.
  if (!withPreRip) JobPreRipDiscard(n);
  JobLoadThumbnail(n);
  return 1;
}

// Returns the open store with the device section as its current directory, or NULL; the caller
// closes it. With deleteFirst the section is removed and opened again, so it starts empty.
extern "C" HREGS JobOpenDeviceSection(JobRecord *job, int deleteFirst) {
  char path[JOB_PATH_SIZE];
  if (!JobSettingsPath(job, path)) return NULL;
  HREGS store = jRegsOpen(path);
  if (!store) return NULL;
  if (deleteFirst) jRegsDeleteDirectory(store, kDeviceSection);
  if (!jRegsOpenDirectory(store, kDeviceSection)) {
    jRegsClose(store);
    return NULL;
  }
  return store;
}

namespace {

// True when the store holds \DORVASK\DLG_PARAM (a file this code wrote),
// looked up without creating anything.
bool HasLayoutSection(HREGS store) {
  // Each index is looked up before the directory is opened, as opening a directory can create it.
  // The store's current directory is moved by this, so callers open the one they need afterwards.
  return jRegsOpenDirectory(store, "\\") && jRegsGetDirectoryIndex(store, "DORVASK") >= 0 &&
         jRegsOpenDirectory(store, "\\DORVASK") && jRegsGetDirectoryIndex(store, "DLG_PARAM") >= 0;
}

// Deletes every key and directory of the current directory but one.
void ClearAllBut(HREGS store, const char *directory, const char *kept) {
  // Names are collected in full before anything is deleted, so deleting cannot disturb the
  // enumeration. The one extra slot keeps the buffer from being empty when there are no entries.
  std::vector<char> slots((size_t)(jRegsEnumKey(store, NULL) + 1) * REGS_NAME_SLOT);
  const int keys = jRegsEnumKey(store, slots.data());
  for (int i = 0; i < keys; ++i) jRegsSetKey(store, &slots[(size_t)i * REGS_NAME_SLOT], NULL);
  slots.assign((size_t)(jRegsEnumDirectory(store, NULL) + 1) * REGS_NAME_SLOT, '\0');
  const int directories = jRegsEnumDirectory(store, slots.data());
  for (int i = 0; i < directories; ++i) {
    const std::string name = &slots[(size_t)i * REGS_NAME_SLOT];
    if (name != kept) jRegsDeleteDirectory(store, (std::string(directory) + "\\" + name).c_str());
  }
}

}  // namespace

// The file is rebuilt whole in memory (the new layout before the machine's
// parameters it held) and written once through a replace, so neither a
// crash nor a reader ever meets it half written; an unchanged file is not
// rewritten.
extern "C" int JobSavePrintSettings(JobRecord *job) {
  char path[JOB_PATH_SIZE];
  if (!JobSettingsPath(job, path)) return 0;
  return NoThrowAt(__func__, 0, [&] {
    ScopedStore store(jRegsOpen(path));
    if (!store) return 0;
    // A file of another shape is checked; a damaged one is kept aside, not
    // written over.
    if (IsFile(path) && !HasLayoutSection(store.get()) && SettingsFileCheck(path) == SETTINGS_FILE_DAMAGED) {
      char keptAside[MAX_PATH];
      if (!SettingsFileKeepAside(path, keptAside, sizeof keptAside)) return 0;
      store.reset(jRegsOpen(path));
      if (!store) return 0;
    }
    if (!jRegsOpenDirectory(store.get(), "\\")) return 0;
    ClearAllBut(store.get(), "", "DORVASK");
    if (!jRegsOpenDirectory(store.get(), "\\DORVASK")) return 0;
    ClearAllBut(store.get(), "\\DORVASK", "PRINT_PARAM");
    if (!jDorvaskSaveParam(&job->layout, store.get())) return 0;
    // PRINT_PARAM survived the clearing and so would come before a newly written DLG_PARAM; index
    // 0 puts the layout first.
    if (!jRegsOpenDirectory(store.get(), "\\DORVASK") || !jRegsSetDirectoryIndex(store.get(), "DLG_PARAM", 0))
      return 0;
    if (!jRegsOpenDirectory(store.get(), kDeviceSection)) return 0;
    if (!jRegsFlush(store.get())) return 0;
    // Recorded only after the flush succeeded. After a failed save the old value stays, so a
    // changed layout still counts as unsaved and the next list save tries again.
    job->layoutOnDisk = PrintLayoutFingerprint(&job->layout);
    return 1;
  });
}

extern "C" int JobLoadPrintSettings(JobRecord *job) {
  char path[JOB_PATH_SIZE];
  if (!JobSettingsPath(job, path) || !IsFile(path)) return 0;
  return NoThrowAt(__func__, 0, [&] {
    ScopedStore store(jRegsOpen(path));
    if (!store) return 0;
    // A file of another shape is checked: a damaged one is left as it is
    // and the job is not read from it.
    if (!HasLayoutSection(store.get()) && SettingsFileCheck(path) != SETTINGS_FILE_WHOLE) return 0;
    if (!jDorvaskLoadParam(&job->layout, store.get())) return 0;
    job->layoutOnDisk = PrintLayoutFingerprint(&job->layout);
    return 1;
  });
}

// FNV-1a over the bytes the layout's writer reads; far cheaper than
// writing a settings file, and run once a job at each save of the lists.
extern "C" uint64_t PrintLayoutFingerprint(const PrintLayoutParam *layout) {
  if (!layout) return 0;
  uint64_t hash = 14695981039346656037ull;
  auto add = [&hash](const void *data, size_t size) {
    const unsigned char *p = static_cast<const unsigned char *>(data);
    for (size_t i = 0; i < size; ++i) hash = (hash ^ p[i]) * 1099511628211ull;
  };
  const char *base = reinterpret_cast<const char *>(layout);
  add(&layout->TYPE, sizeof layout->TYPE);
  // Only the text up to its terminator counts, so leftover bytes behind a shortened title do not
  // make the layout look changed.
  add(layout->TITLE, strnlen(layout->TITLE, sizeof layout->TITLE));
  // This range and the ones below run from one named field up to another, so they depend on the
  // declaration order in PrintLayoutParam. LOCKS up to PW is left out of the hash.
  add(&layout->JW, offsetof(PrintLayoutParam, LOCKS) - offsetof(PrintLayoutParam, JW));
  add(base + offsetof(PrintLayoutParam, PW), offsetof(PrintLayoutParam, SELECT) - offsetof(PrintLayoutParam, PW));
  // Only the parts in use are hashed, and the limit keeps the reads inside SELECT and FRAME: a
  // DIV_NUM of -3 counts as 0 parts, one above PRINT_LAYOUT_MAX_PARTS as that maximum.
  const size_t parts = (size_t)std::min(std::max(layout->DIV_NUM, 0), PRINT_LAYOUT_MAX_PARTS);
  add(layout->SELECT, parts * sizeof layout->SELECT[0]);
  add(layout->FRAME, parts * sizeof layout->FRAME[0]);
  add(&layout->STEPREP, sizeof *layout - offsetof(PrintLayoutParam, STEPREP));
  // 0 is reserved for "no fingerprint", which JobPrintSettingsCurrent takes as not current, so a
  // hash of 0 becomes 1.
  return hash ? hash : 1;
}

// Compares the layout in memory with the fingerprint of the last load or save. The file has to
// exist, but its contents are not read.
extern "C" int JobPrintSettingsCurrent(const JobRecord *job) {
  char path[JOB_PATH_SIZE];
  if (!job || !job->layoutOnDisk || !JobSettingsPath(job, path) || !IsFile(path)) return 0;
  return job->layoutOnDisk == PrintLayoutFingerprint(&job->layout) ? 1 : 0;
}

extern "C" int JobFindMachine(const JobRecord *job, const char *printerFolder, MachineEntry *machine) {
  if (!job || !printerFolder || !machine) return 0;
  MachineList *list = MachineListLoad(printerFolder);
  int found = MachineListFind(list, job->machine, machine);
  MachineListFree(list);
  return found;
}

extern "C" int JobSendToMachine(JobRecord *job, MachineEntry *machine) {
  // A job's settings go only to the machine they belong to, the one whose name
  // JobReceiveFromMachine stored in the job.
  if (!job || !machine || strcmp(job->machine, machine->machineName) != 0) return 0;
  return NoThrowAt(__func__, 0, [&] {
    HREGS store = JobOpenDeviceSection(job, 0);
    // The buffers start empty because a path that cannot be built leaves them unwritten.
    char sys[JOB_PATH_SIZE] = "", dataPath[JOB_PATH_SIZE] = "";
    JobSysFolderPath(job, sys);
    JobDriverDataPath(job, dataPath);
    int sent = MachineSendSettings(machine, job->device, job->port, store, sys, dataPath);
    if (store) jRegsClose(store);
    return sent;
  });
}

extern "C" int JobReceiveFromMachine(JobRecord *job, MachineEntry *machine) {
  if (!job || !machine) return 0;
  return NoThrowAt(__func__, 0, [&] {
    char temp[JOB_PATH_SIZE], colattr[JOB_PATH_SIZE], dataPath[JOB_PATH_SIZE];
    if (!JobTempFolderPath(job, temp) || !JobColAttrFolderPath(job, colattr) || !JobDriverDataPath(job, dataPath))
      return 0;
    std::string device, port;
    // The section is opened through a callback, so the old parameters are deleted only when the
    // capture asks for the store. The job's device, port and machine change only after the capture
    // succeeded.
    if (!MachineCaptureSettings(machine, [&] { return JobOpenDeviceSection(job, 1); }, temp, colattr, dataPath,
                                &device, &port))
      return 0;
    StrCopyN(job->device, sizeof job->device, device.c_str());
    StrCopyN(job->port, sizeof job->port, port.c_str());
    StrCopyN(job->machine, sizeof job->machine, machine->machineName);
    // The first call, with NULL, asks for the length without the terminator; the second fills the
    // buffer. A negative length keeps the job's old setup text, while 0 replaces it with an empty
    // one.
    const int32_t length = jPdeviceGetSetupText(machine, NULL);
    if (length >= 0) {
      char *text = (char *)jMemAlloc((DWORD)length + 1);
      if (text) {
        jPdeviceGetSetupText(machine, text);
        text[length] = '\0';
        if (job->setupText) jMemFree(job->setupText);
        job->setupText = text;
        job->setupTextLength = (uint32_t)length;
        char textPath[JOB_PATH_SIZE];
        // Written without the terminator. The result does not affect the return value: the job
        // already holds the text in memory.
        if (JobSetupTextPath(job, textPath)) FileWriteAll(text, (DWORD)length, textPath);
      }
    }
    return 1;
  });
}

// The thumbnail file stretched (half-tone) into the job's 80 x 80 pixels,
// centred, with the source's pixel aspect.
extern "C" int JobLoadThumbnail(JobRecord *job) {
  char path[JOB_PATH_SIZE];
  if (!job || !JobThumbnailPath(job, path)) return 0;
  int loaded = NoThrowAt(__func__, 0, [&] {
    ScopedGdi<HBITMAP> source((HBITMAP)LoadImageA(NULL, path, IMAGE_BITMAP, 0, 0,
                                                  LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    if (!source) return 0;
    BITMAP info;
    if (!GetObjectA(source.get(), sizeof info, &info) || info.bmWidth < 1 || info.bmHeight < 1) return 0;
    // A bitmap of 100 x 50 pixels at 720 x 360 dpi has an aspect of 2, so it is treated as 100 x
    // 100 and fills the square. Without a usable resolution the pixels count as square.
    const double aspect = job->dpiX >= 1 && job->dpiY >= 1 ? (double)job->dpiX / job->dpiY : 1.0;
    const int width = info.bmWidth;
    const int height = (int)(info.bmHeight * aspect + 0.5);
    if (height < 1) return 0;
    // The smaller scale makes both sides fit: 200 x 100 gives 0.4, drawn as 80 x 40 with a margin
    // of 20 above and below.
    const double scale = std::min(80.0 / width, 80.0 / height);
    const int drawnW = (int)(width * scale), drawnH = (int)(height * scale);

    ScopedMemoryDC sourceDc(CreateCompatibleDC(NULL));
    DibImage target(NULL, JOB_THUMBNAIL_SIZE, JOB_THUMBNAIL_SIZE);
    if (!sourceDc || !target.ok()) return 0;
    // The drawing starts from the job's present pixels, so the margins around the picture keep
    // what the thumbnail showed there.
    memcpy(target.bits, job->thumbnail, sizeof job->thumbnail);
    // Declared after the bitmap and the DC, so it is destroyed before either of them.
    ScopedSelect selectSource(sourceDc.get(), source.get());
    SetStretchBltMode(target.dc, HALFTONE);
    // The half-tone mode needs the brush origin set again after it is selected, or the brush
    // pattern can be misaligned.
    SetBrushOrgEx(target.dc, 0, 0, NULL);
    if (!StretchBlt(target.dc, (80 - drawnW) / 2, (80 - drawnH) / 2, drawnW, drawnH, sourceDc.get(), 0, 0,
                    width, info.bmHeight, SRCCOPY))
      return 0;
    // GDI may batch its drawing; the flush completes it before the pixels are read straight from
    // memory.
    GdiFlush();
    for (int i = 0; i < JOB_THUMBNAIL_SIZE * JOB_THUMBNAIL_SIZE; ++i)
      job->thumbnail[i] = target.bits[i] & 0x00FFFFFFu;
    return 1;
  });
  // A failed load turns only a pending thumbnail into a missing one. One loaded earlier keeps its
  // state and its pixels, which are replaced only after the drawing succeeded.
  if (loaded)
    job->thumbnailState = JOB_THUMBNAIL_LOADED;
  else if (job->thumbnailState == JOB_THUMBNAIL_PENDING)
    job->thumbnailState = JOB_THUMBNAIL_MISSING;
  return loaded;
}
