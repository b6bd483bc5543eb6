// Shift-JIS codes and row/cell of JIS X 0208, both ways.
#include <gtest/gtest.h>

#include "lineova_font.h"

namespace {

struct CodeCase {
  uint16_t code;
  int32_t row, cell;
};

TEST(FontCode, ShiftJisToRowCell) {
  const CodeCase cases[] = {
      {0x0041, 0, 0x41},  {0x00FF, 0, 0xFF},   {0x4142, 0, 0x4142},  // no lead byte: the code is the cell
      {0x8140, 1, 1},     {0x817E, 1, 63},     {0x8180, 1, 64},     {0x819E, 1, 94},
      {0x819F, 2, 1},     {0x81FC, 2, 94},     {0x82A0, 4, 2},       // あ
      {0x889F, 16, 1},    {0x8ABF, 20, 33},    // 漢
      {0x9FFC, 62, 94},   {0xE040, 63, 1},     {0xEAA4, 84, 6},      {0xED40, 89, 1},
      {0xEEFC, 92, 94},   {0xF040, 95, 1},
      // extension codes of the code page
      {0xFA40, 92, 81},   {0xFA49, 92, 90},    {0xFA4A, 13, 21},    {0xFA53, 13, 30},
      {0xFA54, 92, 91},   {0xFA57, 92, 94},    {0xFA58, 13, 74},    {0xFA59, 13, 66},
      {0xFA5A, 13, 68},   {0xFA5B, 13, 90},    {0xFA5C, 89, 1},     {0xFA7E, 89, 35},
      {0xFA80, 89, 36},   {0xFAFC, 90, 66},    {0xFB40, 90, 67},    {0xFB80, 91, 36},
      {0xFC40, 92, 67},   {0xFC4B, 92, 78},    {0xFC4C, 119, 13},
      // trail bytes that are not Shift-JIS trail bytes
      {0x813F, -32, -32}, {0x817F, -32, -32},  {0x81FD, -32, -32},  {0xFA7F, -32, -32},
      {0xFB3F, -32, -32},
  };
  for (const CodeCase &c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.code);
    int32_t row = 99, cell = 99;
    EXPECT_EQ(1, jFontSJISToKuTen(c.code, &row, &cell));
    EXPECT_EQ(c.row, row);
    EXPECT_EQ(c.cell, cell);
  }
  int32_t row = 7;
  EXPECT_EQ(1, jFontSJISToKuTen(0x889F, &row, NULL));
  EXPECT_EQ(16, row);
  EXPECT_EQ(1, jFontSJISToKuTen(0x889F, NULL, NULL));
}

TEST(FontCode, RowCellToShiftJis) {
  const CodeCase cases[] = {
      {0x0041, 0, 0x41}, {0x889F, 16, 1},  {0x8180, 1, 64},  {0x817E, 1, 63},  {0x819E, 1, 94},
      {0x819F, 2, 1},    {0x81FC, 2, 94},  {0x82A0, 4, 2},   {0x8ABF, 20, 33}, {0x9FFC, 62, 94},
      {0xE040, 63, 1},   {0xEAA4, 84, 6},
      {0xED40, 89, 1},   {0xEEFC, 92, 94},  // the NEC-selected rows, not the extension codes
  };
  for (const CodeCase &c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.code);
    uint16_t code = 0;
    EXPECT_EQ(1, jFontKuTenToSJIS(&code, c.row, c.cell));
    EXPECT_EQ(c.code, code);
  }
  EXPECT_EQ(1, jFontKuTenToSJIS(NULL, 16, 1));
}

// Every row and cell of the 94 x 94 set survives the way there and back.
TEST(FontCode, RoundTripOfEveryRowAndCell) {
  for (int32_t row = 1; row <= 94; ++row)
    for (int32_t cell = 1; cell <= 94; ++cell) {
      uint16_t code = 0;
      jFontKuTenToSJIS(&code, row, cell);
      int32_t r = 0, c = 0;
      jFontSJISToKuTen(code, &r, &c);
      ASSERT_EQ(row, r) << std::hex << code;
      ASSERT_EQ(cell, c) << std::hex << code;
    }
}

}  // namespace
