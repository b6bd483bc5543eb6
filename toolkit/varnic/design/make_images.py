#!/usr/bin/env python3
"""Draws the sample design's frame and button images as 24-bit BMP files
beside this script, whatever the current folder."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "scripts"))
import bmp24  # noqa: E402


def write_bmp(name, width, height, pixel):
    bmp24.write_bmp(os.path.join(HERE, name), width, height, pixel)


BORDER = (40, 60, 100)
EDGE = (20, 30, 60)
TOP, BOTTOM = (70, 105, 160), (40, 60, 100)
CAPTION = 30  # rows of the top images
SIDE = 8


def caption(y):
    t = y / (CAPTION - 1)
    return tuple(int(a + (b - a) * t) for a, b in zip(TOP, BOTTOM))


def top(x, y, width, left_edge, right_edge):
    if y == 0 or (left_edge and x == 0) or (right_edge and x == width - 1):
        return EDGE
    return caption(y)


write_bmp('frame_lt.bmp', SIDE, CAPTION, lambda x, y: top(x, y, SIDE, True, False))
write_bmp('frame_ct.bmp', 4, CAPTION, lambda x, y: top(x, y, 4, False, False))
write_bmp('frame_rt.bmp', SIDE, CAPTION, lambda x, y: top(x, y, SIDE, False, True))
write_bmp('frame_lm.bmp', SIDE, 4, lambda x, y: EDGE if x == 0 else BORDER)
write_bmp('frame_rm.bmp', SIDE, 4, lambda x, y: EDGE if x == SIDE - 1 else BORDER)
write_bmp('frame_lb.bmp', SIDE, SIDE, lambda x, y: EDGE if x == 0 or y == SIDE - 1 else BORDER)
write_bmp('frame_cb.bmp', 4, SIDE, lambda x, y: EDGE if y == SIDE - 1 else BORDER)
write_bmp('frame_rb.bmp', SIDE, SIDE, lambda x, y: EDGE if x == SIDE - 1 or y == SIDE - 1 else BORDER)
write_bmp('logo.bmp', 24, 6, lambda x, y: (230, 160, 40) if (x + y) % 4 < 2 else (200, 120, 20))

W, H = 22, 18
FACES = {'UP': (70, 105, 160), 'HL': (110, 150, 210), 'DW': (30, 45, 80)}
CLOSE_FACES = {'UP': (180, 60, 50), 'HL': (230, 90, 70), 'DW': (120, 30, 25)}


def button(face, glyph):
    def pixel(x, y):
        if x in (0, W - 1) or y in (0, H - 1):
            return EDGE
        return (255, 255, 255) if glyph(x, y) else face
    return pixel


glyphs = {
    'min': lambda x, y: 6 <= x <= 15 and 12 <= y <= 13,
    'max': lambda x, y: 6 <= x <= 15 and 4 <= y <= 13 and (x in (6, 15) or y in (4, 5, 13)),
    'restore': lambda x, y: ((6 <= x <= 13 and 7 <= y <= 13 and (x in (6, 13) or y in (7, 13))) or
                             (9 <= x <= 16 and 4 <= y <= 10 and (x == 16 or y == 4 or (x == 9 and y < 7)))),
    'close': lambda x, y: 5 <= x <= 16 and 3 <= y <= 14 and (abs((x - 5) - (y - 3)) <= 1 or abs((x - 5) + (y - 3) - 11) <= 1),
}
for name, glyph in glyphs.items():
    faces = CLOSE_FACES if name == 'close' else FACES
    for state, face in faces.items():
        write_bmp('%s_%s.bmp' % (name, state.lower()), W, H, button(face, glyph))

write_bmp('menubar_bg.bmp', 8, 24, lambda x, y: tuple(c - y for c in (245, 245, 250)))

# Tab cells, designed for tabs above the content: row 0 is the outer edge.
TAB_H = 24
TAB_EDGE = (120, 130, 150)
TAB_FACES = [(215, 220, 230), (250, 250, 252), (200, 220, 245)]  # normal, selected, hot


def tab_face(state, y):
    if y == 0:
        return TAB_EDGE
    if y == TAB_H - 1 and state != 1:
        return TAB_EDGE  # the selected tab opens onto the content
    return tuple(max(0, c - (y // 4 if state != 1 else 0)) for c in TAB_FACES[state])


write_bmp('tab_bg.bmp', 30, TAB_H, lambda x, y: tab_face(x // 10, y))
write_bmp('tab_term.bmp', 24, TAB_H,
          lambda x, y: TAB_EDGE if (x // 4 < 3 and x % 4 == 0) or (x // 4 >= 3 and x % 4 == 3)
          else tab_face((x // 4) % 3, y))
JOINT_PAIRS = [(0, 0), (0, 1), (0, 2), (1, 0), (1, 2), (2, 0), (2, 1)]
write_bmp('tab_joint.bmp', 28, TAB_H,
          lambda x, y: TAB_EDGE if x % 4 in (1, 2) and y > 2
          else tab_face(JOINT_PAIRS[x // 4][0 if x % 4 < 2 else 1], y))
write_bmp('grip.bmp', 12, 12,
          lambda x, y: (150, 150, 160) if (x + y) >= 11 and x % 4 == 1 and y % 4 == 1 else (238, 238, 242))
