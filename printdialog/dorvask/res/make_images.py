#!/usr/bin/env python3
"""Draws the print dialog's bitmap strips as 24-bit BMP files beside this
script. Each strip is a row of square cells; magenta is the transparent
colour (the top-left pixel of every cell). Run by hand after changing a
picture; the images are kept in the repository.

  tools.bmp    126  six 16-pixel cells: fit page, fit width, zoom in,
                    zoom out, top, bottom
  labels.bmp   103  four 16-pixel cells: width, height, X, Y
  types.bmp    295  three 24-pixel cells: normal, division, imposition
  buttons.bmp  102  fifteen 16-pixel cells; used: 2 centre, 12 fit the
                    image to the sheet, 13 sheet height from the copies,
                    14 fit the sheet to the image
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "scripts"))
import bmp24  # noqa: E402

PALETTE = {
    '.': (255, 0, 255),   # transparent
    'k': (48, 48, 48),    # outline
    'g': (128, 128, 128), # sheet edge
    'w': (255, 255, 255), # sheet
    'b': (24, 84, 190),   # arrows, marks
    's': (150, 196, 240), # picture: sky
    'h': (64, 150, 72),   # picture: hill
    'y': (240, 196, 32),  # picture: sun
    'r': (200, 40, 40),   # cut line
}


class Cell:
    def __init__(self, size):
        self.size = size
        self.px = [['.'] * size for _ in range(size)]

    def set(self, x, y, c):
        if 0 <= x < self.size and 0 <= y < self.size:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        for x in range(x0, x1 + 1):
            self.set(x, y0, c)
            self.set(x, y1, c)
        for y in range(y0, y1 + 1):
            self.set(x0, y, c)
            self.set(x1, y, c)

    def art(self, rows):
        assert len(rows) == self.size, rows
        for y, row in enumerate(rows):
            assert len(row) == self.size, row
            for x, c in enumerate(row):
                if c != '.':
                    self.set(x, y, c)
        return self

    def picture(self, x0, y0, x1, y1):
        """The job's picture: sky, a hill and a sun, outlined."""
        self.rect(x0, y0, x1, y1, 's')
        w, h = x1 - x0, y1 - y0
        for x in range(x0, x1 + 1):
            # a hill rising to the right of the middle
            t = abs((x - x0) - w * 0.6) / max(w * 0.6, 1)
            top = y1 - int(round(h * 0.55 * (1 - t)))
            for y in range(max(top, y0), y1 + 1):
                self.set(x, y, 'h')
        if w >= 6 and h >= 6:
            sx, sy = x0 + 2, y0 + 2
            self.rect(sx, sy, sx + 1, sy + 1, 'y')
        self.frame(x0, y0, x1, y1, 'k')
        return self


def strip(name, cells):
    size = cells[0].size
    bmp24.write_bmp(os.path.join(HERE, name), size * len(cells), size,
                    lambda x, y: PALETTE[cells[x // size].px[y][x % size]])


def flip(rows):
    return list(reversed(rows))


def turn(rows):
    """Rows turned by a quarter (x becomes y)."""
    n = len(rows)
    return [''.join(rows[x][y] for x in range(n)) for y in range(n)]


# ---------------------------------------------------------------- tools
FIT_PAGE = [
    '................',
    '.bbbb......bbbb.',
    '.b............b.',
    '.b..kkkkkkkk..b.',
    '.b..kwwwwwwk..b.',
    '....kwwwwwwk....',
    '....kwwwwwwk....',
    '....kwwwwwwk....',
    '....kwwwwwwk....',
    '....kwwwwwwk....',
    '....kwwwwwwk....',
    '.b..kwwwwwwk..b.',
    '.b..kkkkkkkk..b.',
    '.b............b.',
    '.bbbb......bbbb.',
    '................',
]
FIT_WIDTH = [
    '................',
    '....kkkkkkkk....',
    '....kwwwwwwk....',
    '....kwwwwwwk....',
    '....kwwwwwwk....',
    '..b.kwwwwwwk.b..',
    '.bb.kwwwwwwk.bb.',
    'bbbbbbbbbbbbbbbb',
    'bbbbbbbbbbbbbbbb',
    '.bb.kwwwwwwk.bb.',
    '..b.kwwwwwwk.b..',
    '....kwwwwwwk....',
    '....kwwwwwwk....',
    '....kwwwwwwk....',
    '....kkkkkkkk....',
    '................',
]
LENS = [
    '................',
    '...kkkkk........',
    '..kwwwwwk.......',
    '.kwwwwwwwk......',
    '.kwwwwwwwk......',
    '.kwwwwwwwk......',
    '.kwwwwwwwk......',
    '.kwwwwwwwk......',
    '..kwwwwwk.......',
    '...kkkkkkk......',
    '.........kkk....',
    '..........kkk...',
    '...........kkk..',
    '............kkk.',
    '.............kk.',
    '................',
]
TOP = [
    '................',
    '..bbbbbbbbbbbb..',
    '..bbbbbbbbbbbb..',
    '................',
    '.......bb.......',
    '......bbbb......',
    '.....bbbbbb.....',
    '....bbbbbbbb....',
    '...bbbbbbbbbb...',
    '......bbbb......',
    '......bbbb......',
    '......bbbb......',
    '......bbbb......',
    '......bbbb......',
    '................',
    '................',
]


def zoom(plus):
    c = Cell(16).art(LENS)
    c.rect(3, 5, 7, 5, 'b')
    if plus:
        c.rect(5, 3, 5, 7, 'b')
    return c


tools = [Cell(16).art(FIT_PAGE), Cell(16).art(FIT_WIDTH), zoom(True), zoom(False),
         Cell(16).art(TOP), Cell(16).art(flip(TOP))]

# --------------------------------------------------------------- labels
WIDTH = [
    '................',
    '................',
    '................',
    '................',
    '.k............k.',
    '.k............k.',
    '.k..b......b..k.',
    '.k.bb......bb.k.',
    '.kbbbbbbbbbbbbk.',
    '.k.bb......bb.k.',
    '.k..b......b..k.',
    '.k............k.',
    '.k............k.',
    '................',
    '................',
    '................',
]
LETTER_X = [
    '................',
    '................',
    '................',
    '...bb......bb...',
    '...bbb....bbb...',
    '....bbb..bbb....',
    '.....bbbbbb.....',
    '......bbbb......',
    '......bbbb......',
    '.....bbbbbb.....',
    '....bbb..bbb....',
    '...bbb....bbb...',
    '...bb......bb...',
    '................',
    '................',
    '................',
]
# Y: the arms of X over a stem.
LETTER_Y = LETTER_X[:8] + ['.......bb.......'] * 5 + ['................'] * 3
labels = [Cell(16).art(WIDTH), Cell(16).art(turn(WIDTH)), Cell(16).art(LETTER_X), Cell(16).art(LETTER_Y)]

# ---------------------------------------------------------------- types
def sheet(size, x0, y0, x1, y1):
    c = Cell(size)
    c.rect(x0, y0, x1, y1, 'w')
    c.frame(x0, y0, x1, y1, 'g')
    return c


normal = sheet(24, 2, 1, 21, 22).picture(4, 3, 17, 14)
division = Cell(24).picture(1, 2, 22, 21)
for x in range(1, 23):       # the cuts: red dashes across the picture
    if x % 3 != 2:
        division.set(x, 11, 'r')
        division.set(x, 12, 'r')
for y in range(2, 22):
    if y % 3 != 2:
        division.set(11, y, 'r')
        division.set(12, y, 'r')
imposition = sheet(24, 2, 1, 21, 22)
for x0, y0 in ((4, 3), (12, 3), (4, 12), (12, 12)):
    imposition.picture(x0, y0, x0 + 6, y0 + 7)
types = [normal, division, imposition]

# -------------------------------------------------------------- buttons
centre = sheet(16, 1, 1, 14, 14)
centre.rect(8, 2, 8, 13, 'b')  # the sheet's middle
centre.picture(4, 4, 11, 9)
centre.rect(8, 2, 8, 3, 'b')
centre.rect(8, 10, 8, 13, 'b')

fit_image = sheet(16, 1, 1, 14, 14).picture(3, 3, 12, 12)
for x, y in ((1, 1), (2, 1), (1, 2), (14, 1), (13, 1), (14, 2),
             (1, 14), (2, 14), (1, 13), (14, 14), (13, 14), (14, 13)):
    fit_image.set(x, y, 'b')

copies = sheet(16, 1, 0, 10, 15)
for y0 in (2, 9):
    copies.picture(3, y0, 8, y0 + 4)
copies.art([
    '................',
    '.............b..',
    '............bbb.',
    '...........bbbbb',
    '.............b..',
    '.............b..',
    '.............b..',
    '.............b..',
    '.............b..',
    '.............b..',
    '.............b..',
    '.............b..',
    '...........bbbbb',
    '............bbb.',
    '.............b..',
    '................',
])

fit_sheet = Cell(16).picture(3, 4, 12, 11)
fit_sheet.frame(2, 3, 13, 12, 'g')
fit_sheet.art([
    '.b............b.',
    '..b..........b..',
    '...b........b...',
    '................',
    '................',
    '................',
    '................',
    '................',
    '................',
    '................',
    '................',
    '................',
    '................',
    '...b........b...',
    '..b..........b..',
    '.b............b.',
])

buttons = [Cell(16) for _ in range(15)]
buttons[2], buttons[12], buttons[13], buttons[14] = centre, fit_image, copies, fit_sheet

strip('tools.bmp', tools)
strip('labels.bmp', labels)
strip('types.bmp', types)
strip('buttons.bmp', buttons)
