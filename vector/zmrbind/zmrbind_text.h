// Inside Zmrbind: text objects (type 11), numbered text groups (type 13),
// the fonts a drawing registers for them, and the two layout engines that
// turn a text record into glyph objects. The records are in
// zmrbind_internal.h, with the node that holds them.
#ifndef ZMRBIND_TEXT_H
#define ZMRBIND_TEXT_H

#include <stdint.h>

#include <string>
#include <vector>

#include "lineova.h"
#include "lineova_font.h"
#include "zmrbind_internal.h"

// ---------------------------------------------------------------------
// Records, fonts and page text (text.cpp)
// ---------------------------------------------------------------------

// A text record with the defaults of a new record (style: the default style).
void ZmrTextDefaults(ZmrText *text);
// Reads a text object's data in the stored layout of the version from the
// span (moved past it); kZmrObjectData when it does not fit.
ZmrError ZmrReadText(int version, ZmrSpan *span, ZmrText *text);
// Reads a numbered group's data (its head, template text, prefix, suffix,
// numbering or list); kZmrObjectData when it does not fit or its kind is
// neither 0 nor 1, kZmrObjectType before zm60.
ZmrError ZmrReadTextGroup(int version, ZmrSpan *span, ZmrText *text, ZmrTextGroup *group);
// Registers the installed TrueType fonts and the fonts of the list file
// (decoding 1: each byte's halves exchanged). A list file that cannot be
// opened, a font folder that is not there, or a first line other than
// "[FILEVER]=2000" leaves the TrueType fonts only. NULL when no table could
// be made; freed with jFontEnd.
FontTable *ZmrRegisterFonts(const char *fontFolder, const char *fontListFile, int decoding);
// The text of a group on a page (0-based): prefix, page number or list
// entry, suffix. False when the number's minimum width is out of reach.
bool ZmrGroupPageText(const ZmrTextGroup &group, int32_t page, std::string *out);
// Brings a numbered group up to date for the settings' target page: 1 when
// its children were replaced by a new text node, 0 when they were kept.
int ZmrUpdateTextGroup(ZmrNode *group, const ZmrFontSettings &settings);
// Recomputes the boxes of the node's ancestors up to the root.
void ZmrUpdateAncestorBoxes(ZmrNode *node);

// ---------------------------------------------------------------------
// Layout engines (text_layout.cpp)
// ---------------------------------------------------------------------

// Copies the next line of text from *pos into line (room for 1000 bytes,
// zero-terminated) and moves *pos past it and its line end: CR LF, CR and LF
// each end one line. Returns false at the end of the text.
bool ZmrNextLine(const std::string &text, size_t *pos, char *line);
// Lays the node's text out with the open font: the node (type 11, with its
// text record and no children) gets one glyph child per character (type 2,
// flags 3, a path and its box), then its box becomes the box of its
// glyphs and every glyph takes the text's layer and a copy of its style.
// 1 when every glyph object was made, 0 otherwise (the node may then hold
// some glyphs; the caller releases it).
int ZmrLayoutText(ZmrNode *node, FontHandle *font);

#endif
