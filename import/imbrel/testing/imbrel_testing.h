// Test support for Imbrel and its callers: the drawing-file extension
// (Imbrel_Zmr, built into the Imbx folder of the program folder, with the
// type register beside it) and the drawing files kept for the tests in
// testdata\imbrel_zmr of the program folder:
//
//   sign.zmr    paper 40 x 20 mm, red all over, the top-left quarter blue;
//               a 4 x 2 preview (top row blue, blue, red, red; bottom row
//               red)
//   corner.zmr  paper 10 x 10 mm, only the top-left quarter blue and the
//               bottom-right quarter red
//   text.zmr    paper 30 x 10 mm, a text whose two stored green glyphs are
//               the bars (2, 2)-(4, 8) and (8, 2)-(10, 8), and a red
//               rectangle (20, 2)-(28, 8)
//
// "Top" is the high y of the paper (millimetres, y upward).
#ifndef IMBREL_TESTING_H
#define IMBREL_TESTING_H

#include "suite_testing.h"

#include <windows.h>

#include <string>

// The Imbx folder beside Imbrel.dll in the running test's program folder.
inline std::string ImbxFolder() { return ProgramFolder() + "\\Imbx"; }

// The drawing-file extension in that folder.
inline std::string DrawingExtension() { return ImbxFolder() + "\\Imbrel_Zmr.dll"; }

// True when the program folder holds the drawing-file extension.
inline bool HasDrawingExtension() { return Exists(DrawingExtension()); }

// A kept drawing file (by name, such as "sign.zmr") and its bytes.
inline std::string KeptDrawing(const char *name) { return ProgramFolder() + "\\testdata\\imbrel_zmr\\" + name; }
inline std::string KeptDrawingBytes(const char *name) { return ReadBytes(KeptDrawing(name)); }

#endif  // IMBREL_TESTING_H
