// Sheets: the keys of the current directory used as a table of text cells.
// The cell at row r, column c is the key "r:c".
#include "regs_internal.h"
#include <algorithm>
#include <stdio.h>
#include <stdlib.h>

namespace {

struct Cell {
  int row;
  int column;
  std::string name;
};

void ParseAddress(const char *name, int *row, int *column) {
  *row = atoi(name);
  const char *colon = strchr(name, ':');
  *column = colon ? atoi(colon + 1) : 0;
}

std::string CellName(int row, int column) { return std::to_string(row) + ":" + std::to_string(column); }

std::vector<Cell> ListCells(RegsStore *s) {
  int count = RegsListNames(s, NULL, true);
  std::vector<char> slots((size_t)count * REGS_NAME_SLOT + 1);
  RegsListNames(s, slots.data(), true);
  std::vector<Cell> cells;
  for (int i = 0; i < count; ++i) {
    Cell c;
    c.name = slots.data() + (size_t)i * REGS_NAME_SLOT;
    ParseAddress(c.name.c_str(), &c.row, &c.column);
    cells.push_back(c);
  }
  return cells;
}

// Deletes the cells of one row (byColumn false) or column and, with shift,
// moves every later one back by one. Cells move in ascending order, so a
// moved cell never lands on one that has not moved yet.
int DeleteLine(HREGS store, int index, int shift, bool byColumn) {
  RegsStore *s = RegsResolveHandle(store);
  if (!s) return 1;
  NoThrow(0, [&] {
    std::vector<Cell> cells = ListCells(s);
    std::vector<Cell> later;
    for (const Cell &c : cells) {
      int at = byColumn ? c.column : c.row;
      if (at == index)
        jRegsDeleteKey(s, c.name.c_str());
      else if (at > index)
        later.push_back(c);
    }
    if (shift != 1) return 1;
    std::stable_sort(later.begin(), later.end(), [&](const Cell &a, const Cell &b) {
      return byColumn ? a.column < b.column : a.row < b.row;
    });
    char value[REGS_VALUE_BUFFER];
    for (const Cell &c : later) {
      if (!jRegsGetKey(s, c.name.c_str(), value)) continue;
      std::string moved = byColumn ? CellName(c.row, c.column - 1) : CellName(c.row - 1, c.column);
      if (!jRegsSetKey(s, moved.c_str(), value)) continue;  // the old cell stays when the new one fails
      jRegsDeleteKey(s, c.name.c_str());
    }
    return 1;
  });
  return 1;
}

// Largest row or column among the cells that pass the filter, from 0.
template <class Filter>
int LargestOf(HREGS store, bool column, Filter keep) {
  RegsStore *s = RegsResolveHandle(store);
  if (!s) return 0;
  return NoThrow(0, [&] {
    int best = 0;
    for (const Cell &c : ListCells(s))
      if (keep(c)) best = std::max(best, column ? c.column : c.row);
    return best;
  });
}

}  // namespace

extern "C" int jRegsSheetGetText(HREGS store, int row, int column, char *buffer) {
  if (buffer) buffer[0] = '\0';
  return jRegsGetKey(store, CellName(row, column).c_str(), buffer);
}

extern "C" int jRegsSheetSetText(HREGS store, int row, int column, const char *text) {
  return jRegsSetKey(store, CellName(row, column).c_str(), text);
}

extern "C" int jRegsSheetDeleteText(HREGS store, int row, int column) {
  return jRegsSheetSetText(store, row, column, NULL);
}

extern "C" int jRegsSheetDeleteRow(HREGS store, int row, int shift) {
  return DeleteLine(store, row, shift, false);
}

extern "C" int jRegsSheetDeleteColumn(HREGS store, int column, int shift) {
  return DeleteLine(store, column, shift, true);
}

extern "C" int jRegsSheetGetRowNum(HREGS store) {
  return LargestOf(store, false, [](const Cell &) { return true; });
}

extern "C" int jRegsSheetGetMaxRowNum(HREGS store) { return jRegsSheetGetRowNum(store); }

extern "C" int jRegsSheetGetColumnNum(HREGS store, int row) {
  return LargestOf(store, true, [row](const Cell &c) { return row < 1 || c.row == row; });
}

extern "C" int jRegsSheetGetMaxColumnNum(HREGS store, int row) {
  return LargestOf(store, true, [row](const Cell &c) { return c.row == row; });
}

extern "C" int jRegsSheetSearchText(HREGS store, const char *text, int *row, int *column) {
  RegsStore *s = RegsResolveHandle(store);
  if (!s || !text) return 0;
  // Lines of child directories are searched too; the key name is read after
  // the current indentation.
  size_t indent = (size_t)s->depth * 4;
  for (int32_t i = s->openLine + 1; i < s->closeLine; ++i) {
    const char *line = s->lines[i];
    const char *sep = strstr(line, " = ");
    if (!sep || strcmp(sep + 3, text) != 0) continue;
    size_t len = strlen(line);
    const char *name = line + (len < indent ? len : indent);
    int r, c;
    ParseAddress(name, &r, &c);
    if (row) *row = r;
    if (column) *column = c;
    return 1;
  }
  return 0;
}
