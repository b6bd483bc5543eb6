// The parameter panel's job table (rows in table order, stacked by their
// z-orders), its restacking and duplicating, the selection summary of the
// detail dialog, the margin fit, and the paper presets with their store.
#include "nest_internal.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "text_field.h"

namespace {
// Keeps the job rows of the parameter panel in a fixed array, where a row's position is its index
// and its z-order is a separate number. Restacking relies on the z-orders being exactly 0 to count
// - 1, each held once: RowTableByZOrder finds the row for a number, RowTableZOrderStep swaps two
// of them, and the moves are built from such steps. RowTableSelectionSummary and
// RowTableDetailApply form a pair, one filling the dialog's values and the other writing them back
// to the selected rows. The paper presets are a separate fixed list, loaded from and saved to a
// store.
bool RowsUsable(const JobRowTable *t) { return t && t->count >= 0 && t->count <= NEST_JOB_CAPACITY; }
}  // namespace

// Resets rows first to end - 1, with end held to the capacity. Z-order starts equal to the index,
// which gives each row its own number, and pages count from 1.
void JobRowReset(int32_t first, NestJobRow *rows, int32_t end) {
  if (first < 0 || end <= 0 || !rows) return;
  if (end > NEST_JOB_CAPACITY) end = NEST_JOB_CAPACITY;
  for (int32_t r = first; r < end; ++r) {
    memset(&rows[r], 0, sizeof rows[r]);
    rows[r].index = r;
    rows[r].zOrder = r;
    rows[r].page = 1;
  }
}

void RowTableInit(JobRowTable *table) {
  if (!table) return;
  JobRowReset(0, table->rows, NEST_JOB_CAPACITY);
  table->count = 0;
  table->capacity = NEST_JOB_CAPACITY;
}

// Needs a name and a path. The given width and height also become the natural size, so a caller
// appending a scaled or turned job has to correct that afterwards, as RowTableDuplicate does. The
// z-order is taken as given; passing the old count keeps the stacking without gaps.
int RowTableAppend(JobRowTable *table, const NestJobParam *p) {
  if (!RowsUsable(table) || !p || !p->name[0] || !p->path[0] || table->count >= NEST_JOB_CAPACITY) return 0;
  NestJobRow &r = table->rows[table->count];
  CopyTextField(r.name, sizeof r.name, p->name);
  CopyTextField(r.path, sizeof r.path, p->path);
  r.index = table->count;
  r.selected = 0;
  r.x = p->x;
  r.y = p->y;
  r.width = p->width;
  r.height = p->height;
  r.naturalWidth = p->width;
  r.naturalHeight = p->height;
  r.zOrder = p->zOrder;
  r.rotation = p->rotation;
  r.mirror = p->mirror;
  r.page = p->page;
  r.found = p->found;
  ++table->count;
  return 1;
}

// Changes the placement only; name, path and selection stay.
int RowTableSet(JobRowTable *table, const NestJobParam *p, int32_t row) {
  if (!RowsUsable(table) || !p || row < 0 || row >= table->count) return 0;
  NestJobRow &r = table->rows[row];
  r.x = p->x;
  r.y = p->y;
  r.width = p->width;
  r.height = p->height;
  r.zOrder = p->zOrder;
  // The natural size is kept as the row stands, so a quarter turn swaps its sides. From 0 to 90 or
  // 270 swaps them, from 90 to 270 does not. The test needs the old rotation and so comes before
  // it is overwritten.
  if (QuarterTurnChanged(p->rotation, r.rotation)) {
    float w = r.naturalWidth;
    r.naturalWidth = r.naturalHeight;
    r.naturalHeight = w;
  }
  r.rotation = p->rotation;
  r.mirror = p->mirror;
  r.page = p->page;
  r.found = p->found;
  return 1;
}

namespace {
void PlacementOfRow(const NestJobRow &r, NestJobParam *p) {
  p->x = r.x;
  p->y = r.y;
  p->width = r.width;
  p->height = r.height;
  p->zOrder = r.zOrder;
  p->rotation = r.rotation;
  p->mirror = r.mirror;
  p->page = r.page;
  p->found = r.found;
}
}  // namespace

int RowTableGet(const JobRowTable *table, NestJobParam *p, int32_t row) {
  if (!RowsUsable(table) || !p || row < 0 || row >= table->count) return 0;
  const NestJobRow &r = table->rows[row];
  CopyTextField(p->name, sizeof p->name, r.name);
  CopyTextField(p->path, sizeof p->path, r.path);
  PlacementOfRow(r, p);
  return 1;
}

// Fills the placement only; the name and path in p are left as they were.
int RowTableGetByZOrder(const JobRowTable *table, NestJobParam *p, int32_t zOrder) {
  if (!RowsUsable(table) || !p) return 0;
  for (int32_t i = 0; i < table->count; ++i)
    if (table->rows[i].zOrder == zOrder) {
      PlacementOfRow(table->rows[i], p);
      return 1;
    }
  return 0;
}

// Returns 0 both for row 0 and when no row matches, so callers must check the range of the z-order
// first, as RowTableZOrderStep does.
int RowTableByZOrder(const JobRowTable *table, int32_t zOrder) {
  if (!RowsUsable(table) || zOrder < 0 || zOrder >= table->count) return 0;
  for (int32_t i = 0; i < table->count; ++i)
    if (table->rows[i].zOrder == zOrder) return i;
  return 0;
}

int RowTableDelete(JobRowTable *table, int32_t row) {
  if (!RowsUsable(table) || row < 0 || row >= table->count) return 0;
  // Read before the shift below overwrites the row.
  int32_t z = table->rows[row].zOrder;
  for (int32_t i = row; i + 1 < table->count; ++i) {
    table->rows[i] = table->rows[i + 1];
    table->rows[i].index = i;
  }
  // Closes the gap in the stacking: deleting z-order 1 from 0, 1, 2, 3 turns 2 and 3 into 1 and 2.
  // The loop stops before the last slot, which is now a leftover duplicate and is reset next.
  for (int32_t i = 0; i + 1 < table->count; ++i)
    if (table->rows[i].zOrder > z) --table->rows[i].zOrder;
  JobRowReset(table->count - 1, table->rows, table->count);
  --table->count;
  return 1;
}

// Exchanges z-orders with the row that holds the target number, so no number is lost or doubled. A
// target outside the table changes nothing and returns 0.
int RowTableZOrderStep(JobRowTable *table, int32_t row, int32_t step) {
  if (!RowsUsable(table) || row < 0 || row >= table->count) return 0;
  int32_t z = table->rows[row].zOrder + step;
  if (z < 0 || z >= table->count) return 0;
  // Looked up before either row is changed; afterwards two rows would hold z and the search could
  // return the wrong one.
  int32_t other = RowTableByZOrder(table, z);
  table->rows[other].zOrder = table->rows[row].zOrder;
  table->rows[row].zOrder = z;
  return 1;
}

// Moves the selected rows through the stack: kind 0 one step up, 1 one step down, 2 to the highest
// z-orders, 3 to the lowest. Any other kind returns 0.
int RowTableZOrderMove(JobRowTable *table, int kind) {
  if (!RowsUsable(table)) return 0;
  int32_t n = table->count;
  auto selectedAt = [&](int32_t z) { return table->rows[RowTableByZOrder(table, z)].selected != 0; };
  switch (kind) {
    case 0:
      // Starts at the top so that neighbours move together. With 1 and 2 selected out of 0 to 3, 2
      // goes to 3 first, which leaves an unselected row above 1, and 1 can follow. A selected
      // block already at the top stays put.
      for (int32_t z = n - 1; z >= 0; --z) {
        int32_t r = RowTableByZOrder(table, z);
        if (table->rows[r].selected && z < n - 1 && !selectedAt(z + 1)) RowTableZOrderStep(table, r, 1);
      }
      break;
    case 1:
      for (int32_t z = 0; z < n; ++z) {
        int32_t r = RowTableByZOrder(table, z);
        if (table->rows[r].selected && z > 0 && !selectedAt(z - 1)) RowTableZOrderStep(table, r, -1);
      }
      break;
    case 2: {
      // The target drops by one for each row placed, so the selected rows keep their order among
      // themselves. With A, B, C, D stacked upwards and A and C selected, C goes to 3 and A to 2,
      // giving B, D, A, C.
      int32_t target = n - 1;
      for (int32_t z = n - 1; z >= 0; --z) {
        int32_t r = RowTableByZOrder(table, z);
        if (!table->rows[r].selected) continue;
        while (table->rows[r].zOrder < target && RowTableZOrderStep(table, r, 1)) {
        }
        --target;
      }
      break;
    }
    case 3: {
      int32_t target = 0;
      for (int32_t z = 0; z < n; ++z) {
        int32_t r = RowTableByZOrder(table, z);
        if (!table->rows[r].selected) continue;
        while (table->rows[r].zOrder > target && RowTableZOrderStep(table, r, -1)) {
        }
        ++target;
      }
      break;
    }
    default:
      return 0;
  }
  return 1;
}

// Lays the copies out in lines below everything already in the table and returns how many were
// made, which is fewer than asked when the table fills up.
int RowTableDuplicate(JobRowTable *table, int32_t source, int copyCount, const NestSheet *sheet) {
  if (!RowsUsable(table) || !sheet || source < 0 || source >= table->count) return 0;
  NestJobParam src = {};
  RowTableGet(table, &src, source);
  const NestJobRow srcRow = table->rows[source];
  float y = 0;
  for (int32_t i = 0; i < table->count; ++i) {
    float bottom = table->rows[i].y + table->rows[i].height + sheet->intervalVertical;
    // The first row sets y outright, so a table lying wholly at negative positions is measured
    // correctly too.
    if (i == 0 || bottom > y) y = bottom;
  }
  float x = sheet->marginLeft;
  float paperWidth = sheet->paperX1 - sheet->paperX0;
  int made = 0;
  for (int k = 0; k < copyCount && table->count < NEST_JOB_CAPACITY; ++k) {
    // Starts a new line when the next copy would not fit. With paper 1000, width 300, margins 10
    // and interval 5, copies stand at 10, 315 and 620; at 925 the need is 1240, so the fourth
    // wraps. The first copy is exempt, having no line to leave.
    if (k > 0 && paperWidth < src.width + x + sheet->intervalHorizontal + sheet->marginRight) {
      x = sheet->marginLeft;
      y = y + src.height + sheet->intervalVertical;
    }
    NestJobParam copy = src;
    // RowTableAppend records this size as the natural one, so the natural size goes in here;
    // RowTableSet then puts in the size the source is shown at.
    copy.width = srcRow.naturalWidth;
    copy.height = srcRow.naturalHeight;
    copy.zOrder = table->count;
    copy.rotation = srcRow.rotation;  // appended as the source stands: no swap
    int32_t row = table->count;
    if (!RowTableAppend(table, &copy)) break;
    table->rows[row].naturalWidth = srcRow.naturalWidth;
    table->rows[row].naturalHeight = srcRow.naturalHeight;
    NestJobParam placed = src;
    placed.x = x;
    placed.y = y;
    // src still carries the source's z-order, and writing that would leave two rows with the same
    // number.
    placed.zOrder = table->rows[row].zOrder;
    RowTableSet(table, &placed, row);
    ++made;
    x = x + src.width + sheet->intervalHorizontal;
  }
  return made;
}

// Returns 0 and leaves s untouched when nothing is selected. Several rows are summed up by the box
// around them, which serves as its own natural size, so the scale starts at 100 percent and the
// moves at 0.
int RowTableSelectionSummary(const JobRowTable *table, NestSelectionSummary *s) {
  if (!RowsUsable(table) || !s) return 0;
  int32_t n = 0, first = -1;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  for (int32_t i = 0; i < table->count; ++i) {
    const NestJobRow &r = table->rows[i];
    if (!r.selected) continue;
    if (n == 0 || r.x < x0) x0 = r.x;
    if (n == 0 || r.y < y0) y0 = r.y;
    if (n == 0 || r.x + r.width > x1) x1 = r.x + r.width;
    if (n == 0 || r.y + r.height > y1) y1 = r.y + r.height;
    if (first < 0) first = i;
    ++n;
  }
  if (n == 0) return 0;
  memset(s, 0, sizeof *s);
  s->page = 1;
  s->scaleX = 100;
  s->scaleY = 100;
  s->selectedCount = n;
  if (n == 1) {
    const NestJobRow &r = table->rows[first];
    s->naturalWidth = r.naturalWidth;
    s->naturalHeight = r.naturalHeight;
    s->x = r.x;
    s->y = r.y;
    s->width = r.width;
    s->height = r.height;
    // A width of 300 on a natural 200 gives 150 percent. A natural size of 0 would divide by zero
    // and reads as 100 instead.
    s->scaleX = r.naturalWidth != 0 ? r.width / r.naturalWidth * 100 : 100;
    s->scaleY = r.naturalHeight != 0 ? r.height / r.naturalHeight * 100 : 100;
    s->rotation = r.rotation;
    s->mirror = r.mirror;
    s->page = r.page;
  } else {
    s->x = x0;
    s->y = y0;
    s->naturalWidth = s->width = x1 - x0;
    s->naturalHeight = s->height = y1 - y0;
  }
  return 1;
}

// Cuts back only the margin named by which, leaving the opposite one alone, and returns 1 when it
// did. On a height of 297 with a bottom margin of 100, a top margin of 250 becomes 197.
int SheetMarginFit(NestSheet *sheet, int which) {
  if (!sheet) return 0;
  float height = sheet->paperY1 - sheet->paperY0, width = sheet->paperX1 - sheet->paperX0;
  float *margin, other, room;
  switch (which) {
    case 0: margin = &sheet->marginTop, other = sheet->marginBottom, room = height; break;
    case 1: margin = &sheet->marginBottom, other = sheet->marginTop, room = height; break;
    case 2: margin = &sheet->marginLeft, other = sheet->marginRight, room = width; break;
    case 3: margin = &sheet->marginRight, other = sheet->marginLeft, room = width; break;
    default: return 0;
  }
  if (*margin + other > room) {
    *margin = room - other;
    return 1;
  }
  return 0;
}

// ---------------------------------------------------------------------
// Paper presets

void PaperPresetReset(PaperPreset *preset) {
  if (preset) memset(preset, 0, sizeof *preset);
}

int PaperPresetAppend(PaperPresetList *list, const PaperPreset *preset) {
  if (!list || !preset || list->count < 0 || list->count >= NEST_PRESET_CAPACITY) return 0;
  PaperPreset &p = list->items[list->count];
  CopyTextField(p.name, sizeof p.name, preset->name);
  p.width = preset->width;
  p.height = preset->height;
  ++list->count;
  return 1;
}

// Later presets move down by one, so an index held elsewhere may then mean another preset. The
// freed slot is blanked.
int PaperPresetDelete(PaperPresetList *list, int32_t index) {
  if (!list || index < 0 || index >= list->count || list->count > NEST_PRESET_CAPACITY) return 0;
  for (int32_t i = index; i + 1 < list->count; ++i) list->items[i] = list->items[i + 1];
  --list->count;
  PaperPresetReset(&list->items[list->count]);
  return 1;
}

namespace {
const char kPresetDir[] = "\\PAPERPRESET";

// Leaves value as it was when the key is absent, so the caller's preset value stands.
bool ReadNumber(HREGS store, const char *key, float *value) {
  char text[REGS_VALUE_BUFFER] = "";
  if (!jRegsGetKey(store, key, text)) return false;
  *value = (float)atof(text);
  return true;
}
}  // namespace

// Appends to what the list already holds; clear it first for a fresh load. The selection changes
// only when SELECT is stored. A store without the preset directory still returns 1.
int PaperPresetLoad(PaperPresetList *list, int32_t *selected, const char *path) {
  if (!list || !selected || !path) return 0;
  HREGS store = jRegsOpen(path);
  if (!store) return 0;
  if (jRegsOpenDirectory(store, kPresetDir)) {
    char text[REGS_VALUE_BUFFER] = "";
    if (jRegsGetKey(store, "SELECT", text)) *selected = atoi(text);
    char name[REGS_NAME_SLOT];
    for (int i = 0; list->count < NEST_PRESET_CAPACITY && jRegsGetDirectoryNameByIndex(store, name, i); ++i) {
      char dir[sizeof kPresetDir + REGS_NAME_SLOT + 1];
      snprintf(dir, sizeof dir, "%s\\%s", kPresetDir, name);
      if (!jRegsOpenDirectory(store, dir)) break;
      PaperPreset p = {};
      if (jRegsGetKey(store, "NAME", text)) CopyTextField(p.name, sizeof p.name, text);
      ReadNumber(store, "WIDTH", &p.width);
      ReadNumber(store, "HEIGHT", &p.height);
      PaperPresetAppend(list, &p);
      // Reading the preset moved the store into its subdirectory; the parent has to be open again
      // before the next name is asked for by index.
      if (!jRegsOpenDirectory(store, kPresetDir)) break;
    }
  }
  jRegsClose(store);
  return 1;
}

int PaperPresetSave(const PaperPresetList *list, int32_t selected, const char *path) {
  if (!list || !path || list->count < 0 || list->count > NEST_PRESET_CAPACITY) return 0;
  HREGS store = jRegsOpen(path);
  if (!store) return 0;
  // The old directory goes first, since presets are numbered from 000 again and a shorter list
  // would otherwise leave old entries behind it.
  jRegsDeleteDirectory(store, kPresetDir);
  int ok = jRegsOpenDirectory(store, kPresetDir);
  char text[64];
  snprintf(text, sizeof text, "%d", (int)selected);
  ok = ok && jRegsSetKey(store, "SELECT", text);
  // ok chains the steps: the first failure stops the loop and skips jRegsFlash, while the store is
  // closed either way.
  for (int32_t i = 0; ok && i < list->count; ++i) {
    char dir[64];
    snprintf(dir, sizeof dir, "%s\\REGIST_%03d", kPresetDir, (int)i);
    ok = jRegsOpenDirectory(store, dir) && jRegsSetKey(store, "NAME", list->items[i].name);
    // Sizes keep two decimals, so 210 is stored as 210.00 and finer fractions are lost on the next
    // load.
    snprintf(text, sizeof text, "%.2f", list->items[i].width);
    ok = ok && jRegsSetKey(store, "WIDTH", text);
    snprintf(text, sizeof text, "%.2f", list->items[i].height);
    ok = ok && jRegsSetKey(store, "HEIGHT", text);
  }
  ok = ok && jRegsFlash(store);
  jRegsClose(store);
  return ok ? 1 : 0;
}

int RowTableDetailApply(JobRowTable *table, const NestSelectionSummary *s) {
  if (!RowsUsable(table) || !s) return 0;
  int32_t n = 0;
  // Counted beforehand because one selected row and several are treated differently below.
  for (int32_t i = 0; i < table->count; ++i) n += table->rows[i].selected ? 1 : 0;
  if (n == 0) return 0;
  for (int32_t i = 0; i < table->count; ++i) {
    NestJobRow &r = table->rows[i];
    if (!r.selected) continue;
    if (n == 1) {
      r.x = s->x;
      r.y = s->y;
      r.width = s->width;
      r.height = s->height;
      // Compared before the rotation is stored. The natural size in s belongs to the old rotation,
      // so it goes in with its sides swapped.
      if (QuarterTurnChanged(s->rotation, r.rotation)) {
        r.naturalWidth = s->naturalHeight;
        r.naturalHeight = s->naturalWidth;
      }
      r.rotation = s->rotation;
      r.mirror = s->mirror;
      r.page = s->page;
    } else {
      // Scales the distance from the corner of the selection and then adds the move, so the rows
      // keep their arrangement. With x 30, corner 10, scale 150 and move 5, the result is 30 + 20
      // * 0.5 + 5 = 45.
      r.x = r.x + (r.x - s->x) * (s->scaleX / 100 - 1) + s->moveX;
      r.y = r.y + (r.y - s->y) * (s->scaleY / 100 - 1) + s->moveY;
      r.width = r.width * s->scaleX / 100;
      r.height = r.height * s->scaleY / 100;
    }
  }
  return 1;
}

// ---------------------------------------------------------------------
// Field texts

void TextTrim(char *text) {
  if (!text) return;
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; };
  // The end is trimmed first, so a text of blanks alone is already empty when the leading ones are
  // counted.
  size_t n = strlen(text);
  while (n > 0 && blank(text[n - 1])) text[--n] = 0;
  size_t lead = 0;
  while (blank(text[lead])) ++lead;
  // The extra byte carries the terminator along: with two leading blanks before "ab", n is 4 and
  // lead 2, so 3 bytes move.
  if (lead) memmove(text, text + lead, n - lead + 1);
}

// Rewrites the text as the number used. Text without digits reads as 0 and is then held to the
// range, and 12abc gives 12. The minimum is applied last, so it wins if the limits cross. The text
// buffer is taken to be 1024 bytes.
int IntTextClamp(char *text, int maximum, int minimum) {
  if (!text) return minimum;
  long v = strtol(text, NULL, 10);
  if (v > maximum) v = maximum;
  if (v < minimum) v = minimum;
  snprintf(text, 1024, "%d", (int)v);
  return (int)v;
}
