"""Shared drawing helpers: fonts as vector outlines, shapes, gradients, PNG output.

Glyph outlines come straight from the font files through fontTools, so the result
does not depend on fontconfig or on the font hinting of the machine.
"""
import math
import os

import cairo
from fontTools.pens.basePen import BasePen
from fontTools.pens.boundsPen import BoundsPen
from fontTools.ttLib import TTFont
from PIL import Image

FONT_FILES = {
    "lato_black": "/usr/share/fonts/truetype/lato/Lato-Black.ttf",
    "roboto_black": "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Black.ttf",
    "roboto_bold": "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Bold.ttf",
    "roboto_cond_bold": "/usr/share/fonts/truetype/roboto/unhinted/RobotoCondensed-Bold.ttf",
    "bebas_bold": "/usr/share/fonts/opentype/bebas-neue/BebasNeue-Bold.otf",
    "dejavu_bold": "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
}

_fonts = {}


def hexrgb(h, a=1.0):
    h = h.lstrip("#")
    r, g, b = (int(h[i:i + 2], 16) / 255.0 for i in (0, 2, 4))
    if len(h) == 8:
        a = int(h[6:8], 16) / 255.0
    return (r, g, b, a)


def mix(c1, c2, t):
    a, b = hexrgb(c1) if isinstance(c1, str) else c1, hexrgb(c2) if isinstance(c2, str) else c2
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(4))


class _CairoPen(BasePen):
    def __init__(self, glyphset, ctx, tf):
        super().__init__(glyphset)
        self.ctx, self.tf = ctx, tf

    def _moveTo(self, p):
        self.ctx.move_to(*self.tf(p))

    def _lineTo(self, p):
        self.ctx.line_to(*self.tf(p))

    def _curveToOne(self, p1, p2, p3):
        self.ctx.curve_to(*self.tf(p1), *self.tf(p2), *self.tf(p3))

    def _qCurveToOne(self, p1, p2):
        p0 = self._getCurrentPoint()
        c1 = (p0[0] + 2 / 3 * (p1[0] - p0[0]), p0[1] + 2 / 3 * (p1[1] - p0[1]))
        c2 = (p2[0] + 2 / 3 * (p1[0] - p2[0]), p2[1] + 2 / 3 * (p1[1] - p2[1]))
        self.ctx.curve_to(*self.tf(c1), *self.tf(c2), *self.tf(p2))

    def _closePath(self):
        self.ctx.close_path()


class Font:
    def __init__(self, path):
        self.tt = TTFont(path)
        self.gs = self.tt.getGlyphSet()
        self.cmap = self.tt.getBestCmap()
        self.upm = self.tt["head"].unitsPerEm
        os2 = self.tt["OS/2"]
        self.cap = getattr(os2, "sCapHeight", 0) or self.bounds("H")[3]

    def names(self, text):
        return [self.cmap[ord(ch)] for ch in text]

    def advance(self, name):
        return self.gs[name].width

    def bounds(self, text, tracking=0.0):
        """Ink box (xmin, ymin, xmax, ymax) of text in font units, y up."""
        box = None
        x = 0.0
        for n in self.names(text):
            bp = BoundsPen(self.gs)
            self.gs[n].draw(bp)
            if bp.bounds:
                b = bp.bounds
                b = (b[0] + x, b[1], b[2] + x, b[3])
                box = b if box is None else (min(box[0], b[0]), min(box[1], b[1]), max(box[2], b[2]),
                                             max(box[3], b[3]))
            x += self.advance(n) + tracking * self.upm
        return box

    def path(self, ctx, text, x, y, sx, sy=None, tracking=0.0):
        """Adds the outline of text to ctx's path: origin (x, y) is the baseline start, sx/sy pixels per unit."""
        sy = sx if sy is None else sy
        pen_x = 0.0
        for n in self.names(text):
            ox = pen_x

            def tf(p, ox=ox):
                return (x + (p[0] + ox) * sx, y - p[1] * sy)

            self.gs[n].draw(_CairoPen(self.gs, ctx, tf))
            pen_x += self.advance(n) + tracking * self.upm


def font(key):
    if key not in _fonts:
        _fonts[key] = Font(FONT_FILES[key])
    return _fonts[key]


def text_in_box(ctx, fnt, text, cx, cy, height=None, width=None, tracking=0.0, by_cap=True, sx_factor=1.0):
    """Adds text's outline centred on (cx, cy). The cap height (or the ink height) is `height`;
    when `width` is given the text is shrunk to fit it. Returns the ink box in pixels."""
    b = fnt.bounds(text, tracking)
    ink_h = (fnt.cap if by_cap else (b[3] - b[1]))
    s = height / ink_h if height else width / (b[2] - b[0])
    sx = s * sx_factor
    if width and (b[2] - b[0]) * sx > width:
        sx = width / (b[2] - b[0])
        if not height:
            s = sx
    w = (b[2] - b[0]) * sx
    x = cx - w / 2 - b[0] * sx
    if by_cap:
        y = cy + fnt.cap * s / 2
    else:
        y = cy + (b[3] + b[1]) / 2 * s
    fnt.path(ctx, text, x, y, sx, s, tracking)
    return (cx - w / 2, y - b[3] * s, cx + w / 2, y - b[1] * s)


def rounded_rect(ctx, x, y, w, h, r):
    r = max(0.0, min(r, w / 2, h / 2))
    ctx.new_sub_path()
    ctx.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    ctx.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    ctx.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    ctx.arc(x + r, y + r, r, math.pi, 1.5 * math.pi)
    ctx.close_path()


def vgrad(y0, y1, *stops):
    """Vertical linear gradient; stops are (offset, colour) pairs."""
    g = cairo.LinearGradient(0, y0, 0, y1)
    for off, col in stops:
        g.add_color_stop_rgba(off, *(hexrgb(col) if isinstance(col, str) else col))
    return g


def set_col(ctx, col, alpha=None):
    c = hexrgb(col) if isinstance(col, str) else col
    if alpha is not None:
        c = (c[0], c[1], c[2], alpha)
    ctx.set_source_rgba(*c)


def star_path(ctx, cx, cy, r_out, r_in=None, points=5, rot=-math.pi / 2):
    r_in = r_out * 0.382 if r_in is None else r_in
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_in
        a = rot + i * math.pi / points
        (ctx.move_to if i == 0 else ctx.line_to)(cx + r * math.cos(a), cy + r * math.sin(a))
    ctx.close_path()


def new_surface(w, h):
    surf = cairo.ImageSurface(cairo.FORMAT_ARGB32, int(round(w)), int(round(h)))
    ctx = cairo.Context(surf)
    ctx.set_antialias(cairo.ANTIALIAS_BEST)
    return surf, ctx


def to_image(surf):
    surf.flush()
    return Image.frombuffer("RGBA", (surf.get_width(), surf.get_height()), bytes(surf.get_data()), "raw",
                            "BGRa", surf.get_stride())


def save_png(img_or_surf, path):
    img = to_image(img_or_surf) if isinstance(img_or_surf, cairo.ImageSurface) else img_or_surf
    os.makedirs(os.path.dirname(path), exist_ok=True)
    # No text chunks or timestamps: the same pixels always give the same bytes.
    img.save(path, format="PNG", optimize=True)
