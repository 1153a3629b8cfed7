"""The three glyph sheets: large red capitals and the small yellow and black fonts.

Frame sizes are fixed by the text layout; each glyph is drawn to fill its frame with a small clear
margin, so frames may touch in the packed image without bleeding into each other."""
import math
import os

import cairo

from draw import font, new_surface, save_png, set_col, vgrad
from sheetio import byte_sorted, pack_exact, two_row_pack, write_json

LARGE_RED_SIZE = (1812, 504)
SMALL_SIZE = (2023, 296)

LARGE_RED = {
    "A": (136, 232), "B": (136, 245), "C": (110, 247), "D": (138, 239), "E": (118, 263), "F": (119, 256),
    "G": (133, 247), "H": (141, 241), "I": (56, 230), "J": (116, 248), "K": (141, 245), "L": (112, 242),
    "M": (177, 242), "N": (130, 242), "O": (139, 233), "P": (132, 242), "Q": (146, 263), "R": (139, 242),
    "S": (113, 260), "T": (141, 256), "U": (136, 231), "V": (141, 238), "W": (199, 238), "X": (143, 238),
    "Y": (142, 241), "Z": (114, 289),
}
LARGE_RED_Y_OFFSET = {"S": 20}
LARGE_RED_ADVANCE = {"Y": 80, "T": 120, "R": 100}

SMALL = {
    "0": (83, 136), "1": (68, 138), "2": (77, 138), "3": (61, 137), "4": (65, 138), "5": (69, 139),
    "6": (72, 139), "7": (69, 140), "8": (76, 139), "9": (69, 140), "A": (82, 140), "B": (82, 147),
    "C": (66, 149), "D": (83, 144), "E": (71, 158), "F": (72, 154), "G": (80, 149), "H": (85, 145),
    "I": (34, 139), "J": (70, 149), "K": (85, 147), "L": (67, 145), "M": (106, 146), "N": (78, 146),
    "O": (84, 140), "P": (79, 146), "Q": (88, 159), "R": (84, 146), "S": (68, 153), "T": (85, 154),
    "U": (82, 139), "V": (85, 143), "W": (120, 143), "X": (86, 143), "Y": (85, 145), "Z": (69, 174),
}
# character, frame suffix, size (the further glyphs of the small fonts, in frame order)
SMALL_EXTRA = [
    ("&", "AMP", (106, 156)), ("'", "APOS", (36, 55)), ("(", "BRA_L", (61, 200)), (")", "BRA_R", (61, 198)),
    (":", "COLON", (33, 95)), (",", "COMMA", (32, 47)), ("-", "DASH", (57, 28)), ("=", "EQUALS", (80, 54)),
    ("!", "EX", (33, 139)), ("}", "ND", (72, 85)), ("%", "PERC", (122, 137)), (".", "PERIOD", (33, 32)),
    ("+", "PLUS", (78, 79)), ("?", "QUESTION", (53, 149)), ('"', "QUOTE", (55, 57)), ("[", "RD", (66, 85)),
    (";", "SEMICOLON", (33, 105)), ("/", "SLASH", (84, 212)), ("{", "ST", (60, 75)), ("*", "STAR", (51, 60)),
    ("]", "TH", (65, 85)),
]
SMALL_Y_OFFSET = {"S": 10}
SMALL_ADVANCE = {"%": 95, "S": 55, "X": 75, "U": 75, "L": 45}
ORDINALS = {"{": "st", "}": "nd", "[": "rd", "]": "th"}
SMALL_CHARSET = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ&'():,-=!}%.+?\"[;/{*]"

MARGIN = 2  # clear pixels inside every frame edge


def small_frames(prefix, suffix_fn=lambda i: ""):
    """[(frame name, character, (w, h))] in frame order."""
    out = []
    for ch, size in SMALL.items():
        out.append(["%s_%s" % (prefix, ch), ch, size])
    for ch, tag, size in SMALL_EXTRA:
        out.append(["%s__%s" % (prefix, tag), ch, size])
    for i, item in enumerate(out):
        item[0] += suffix_fn(i)
    names = [n for n, _, _ in out]
    assert names == byte_sorted(names), "frame order must follow the character string"
    assert "".join(c for _, c, _ in out) == SMALL_CHARSET
    return [tuple(x) for x in out]


class Style:
    def __init__(self, fill_stops, outline=None, outline_w=0.0, shadow=None, shadow_dy=0.0, embolden=0.0,
                 highlight=None):
        self.fill_stops, self.outline, self.outline_w = fill_stops, outline, outline_w
        self.shadow, self.shadow_dy, self.embolden, self.highlight = shadow, shadow_dy, embolden, highlight

    @property
    def extra(self):
        """How far the decorations reach beyond the letter's own outline (x, top, bottom)."""
        o = self.outline_w + self.embolden / 2
        return o, o, o + self.shadow_dy


def paint_glyph(ctx, st, build_path, box):
    """Paints one glyph from a function that adds its outline to the path. box = (y0, y1) for the fill
    gradient."""
    y0, y1 = box
    if st.shadow:
        ctx.save()
        ctx.translate(0, st.shadow_dy)
        build_path()
        ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        ctx.set_line_width(2 * st.outline_w + st.embolden)
        set_col(ctx, st.shadow)
        ctx.stroke_preserve()
        ctx.fill()
        ctx.restore()
    if st.outline:
        build_path()
        ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        ctx.set_line_width(2 * st.outline_w + st.embolden)
        set_col(ctx, st.outline)
        ctx.stroke_preserve()
        ctx.fill()
    build_path()
    grad = vgrad(y0, y1, *st.fill_stops)
    ctx.set_source(grad)
    if st.embolden:
        ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        ctx.set_line_width(st.embolden)
        ctx.stroke_preserve()
    ctx.fill()
    if st.highlight:
        # A soft sheen on the upper part of the letter.
        ctx.save()
        build_path()
        ctx.clip()
        g = cairo.LinearGradient(0, y0, 0, y0 + (y1 - y0) * 0.5)
        g.add_color_stop_rgba(0, 1, 1, 1, st.highlight)
        g.add_color_stop_rgba(1, 1, 1, 1, 0)
        ctx.set_source(g)
        ctx.paint()
        ctx.restore()


def draw_letter(ctx, fnt, ch, x, y, w, h, cap_px, st, y_offset=0.0, max_stretch=1.25, min_stretch=0.7,
                advance=None, overhang=0.4):
    """A capital or digit at a common cap height, centred so that after the layout's vertical offset
    all letters share one baseline; stretched sideways to fill the frame width. Where the layout
    steps by less than the frame (advance), `overhang` is the share of the difference the ink may
    spread over; 0 keeps the ink inside the step, so it never reaches the next glyph."""
    ex, et, eb = st.extra
    b = fnt.bounds(ch)
    s = cap_px / fnt.cap
    ink_w = (b[2] - b[0]) * s
    avail_w = w - 2 * MARGIN - 2 * ex
    if advance is not None and advance < w and overhang > 0:
        # keep the ink near the step so neighbours are not overdrawn, letting it overhang a
        # little as kerned capitals do
        avail_w = min(avail_w, advance + overhang * (w - advance) - 2 * ex)
    elif advance is not None and advance < w:
        avail_w = min(avail_w, advance - 2 * MARGIN - 2 * ex)
        min_stretch = min(min_stretch, avail_w / ink_w)  # narrower rather than into the neighbour
    k = max(min_stretch, min(max_stretch, avail_w / ink_w))
    sx = s * k
    ink_w = (b[2] - b[0]) * sx
    # vertical: the decorated cap box centred at h / 2 - y_offset
    top_ext = (b[3] - fnt.cap) * s if b[3] > fnt.cap else 0.0
    bot_ext = -b[1] * s if b[1] < 0 else 0.0
    cy = h / 2 - y_offset
    base = cy + cap_px / 2 - (eb - et) / 2
    full_top = base - cap_px - top_ext - et
    full_bot = base + bot_ext + eb
    scale = 1.0
    if full_bot - full_top > h - 2 * MARGIN:  # taller than the frame: shrink about the centre
        scale = (h - 2 * MARGIN) / (full_bot - full_top)
    if scale < 1.0:
        s *= scale
        sx *= scale
        ink_w *= scale
        base = cy + (base - cy) * scale
        full_top = cy + (full_top - cy) * scale
        full_bot = cy + (full_bot - cy) * scale
    shift = 0.0
    if full_top < MARGIN:
        shift = MARGIN - full_top
    elif full_bot > h - MARGIN:
        shift = (h - MARGIN) - full_bot
    base += shift
    gx = x + (w - ink_w) / 2 - b[0] * sx
    gy = y + base

    def build():
        ctx.new_path()
        fnt.path(ctx, ch, gx, gy, sx, s)

    paint_glyph(ctx, st, build, (gy - cap_px * scale, gy))


def draw_fitted(ctx, build_unit, ink_box, x, y, w, h, st, max_stretch=1.2):
    """Draws a shape whose ink box (x0, y0, x1, y1, in its own units, y down) is fitted into the frame,
    filling one dimension, stretched in the other by at most max_stretch."""
    ex, et, eb = st.extra
    x0, y0, x1, y1 = ink_box
    aw = w - 2 * MARGIN - 2 * ex
    ah = h - 2 * MARGIN - et - eb
    iw, ih = x1 - x0, y1 - y0
    s = min(aw / iw, ah / ih)
    sx = min(aw / iw, s * max_stretch)
    sy = min(ah / ih, s * max_stretch)
    ox = x + MARGIN + ex + (aw - iw * sx) / 2 - x0 * sx
    oy = y + MARGIN + et + (ah - ih * sy) / 2 - y0 * sy

    def build():
        ctx.new_path()
        build_unit(ox, oy, sx, sy)

    paint_glyph(ctx, st, build, (oy + y0 * sy, oy + y1 * sy))


def text_shape(fnt, text):
    b = fnt.bounds(text)

    def build(ox, oy, sx, sy):
        fnt.path(font_ctx[0], text, ox, oy, sx, sy)

    return build, (b[0], -b[3], b[2], -b[1])


font_ctx = [None]


def star_shape():
    r = 1.0
    pts = []
    for i in range(10):
        rr = r if i % 2 == 0 else r * 0.45
        a = -math.pi / 2 + i * math.pi / 5
        pts.append((rr * math.cos(a), rr * math.sin(a)))
    xs, ys = [p[0] for p in pts], [p[1] for p in pts]

    def build(ox, oy, sx, sy):
        ctx = font_ctx[0]
        for i, (px, py) in enumerate(pts):
            (ctx.move_to if i == 0 else ctx.line_to)(ox + px * sx, oy + py * sy)
        ctx.close_path()

    return build, (min(xs), min(ys), max(xs), max(ys))


def render_large_red(out_dir):
    w, h = LARGE_RED_SIZE
    sizes = dict(LARGE_RED)
    pos = two_row_pack(sizes, w, h, 2)
    assert pos is not None
    surf, ctx = new_surface(w, h)
    font_ctx[0] = ctx
    fnt = font("bebas_bold")
    st = Style([(0, "#ffc45a"), (0.45, "#ff7a30"), (0.6, "#ff552a"), (1, "#d8321c")], outline="#4a0800",
               outline_w=11, shadow="#2a0400", shadow_dy=7, highlight=0.35)
    cap_px = 230 - 2 * MARGIN - 2 * 11 - 7
    frames = {}
    for ch, (fw, fh) in sizes.items():
        x, y = pos[ch]
        draw_letter(ctx, fnt, ch, x, y, fw, fh, cap_px, st, LARGE_RED_Y_OFFSET.get(ch, 0.0), max_stretch=1.15,
                    min_stretch=0.6, advance=LARGE_RED_ADVANCE.get(ch))
        frames["LR_" + ch] = (x, y, fw, fh, None)
    save_png(surf, os.path.join(out_dir, "large_red.png"))
    write_glyph_json(frames, w, h, os.path.join(out_dir, "large_red.json"))
    return pos


def write_glyph_json(frames, w, h, path):
    from sheetio import description
    write_json(description(frames, w, h, with_source=False), path)


def render_small(out_dir, name, prefix, suffix_fn, st, pos=None, overhang=0.4):
    """overhang: how far a glyph drawn wider than its step may spread towards its neighbours (see
    draw_letter); 0 keeps every glyph's ink inside its step."""
    w, h = SMALL_SIZE
    entries = small_frames(prefix, suffix_fn)
    sizes = {c: sz for _, c, sz in entries}
    if pos is None:
        pos, _ = pack_exact(sizes, w, h)
    surf, ctx = new_surface(w, h)
    font_ctx[0] = ctx
    fnt = font("bebas_bold")
    lower = font("roboto_cond_bold")
    ex, et, eb = st.extra
    cap_px = 136 - 2 * MARGIN - et - eb
    frames = {}
    for fname, ch, (fw, fh) in entries:
        x, y = pos[ch]
        if ch.isalnum():
            draw_letter(ctx, fnt, ch, x, y, fw, fh, cap_px, st, SMALL_Y_OFFSET.get(ch, 0.0), max_stretch=1.2,
                        min_stretch=0.6, advance=SMALL_ADVANCE.get(ch), overhang=overhang)
        elif ch in ORDINALS:
            build, box = text_shape(lower, ORDINALS[ch])
            draw_fitted(ctx, build, box, x, y, fw, fh, st, max_stretch=1.3)
        elif ch == "*":
            build, box = star_shape()
            draw_fitted(ctx, build, box, x, y, fw, fh, st, max_stretch=1.2)
        elif ch in "()":
            build, box = text_shape(lower, ch)
            draw_fitted(ctx, build, box, x, y, fw, fh, st, max_stretch=1.3)
        elif ch == "%":
            # its step is narrower than its frame, so keep the ink inside the step
            build, box = text_shape(fnt, ch)
            inset = (fw - SMALL_ADVANCE["%"]) * (0.35 if overhang > 0 else 0.5)
            draw_fitted(ctx, build, box, x + inset, y, fw - 2 * inset, fh, st)
        else:
            build, box = text_shape(fnt, ch)
            draw_fitted(ctx, build, box, x, y, fw, fh, st, max_stretch=1.15 if ch not in "-=" else 3.0)
        frames[fname] = (x, y, fw, fh, None)
    save_png(surf, os.path.join(out_dir, name + ".png"))
    write_glyph_json(frames, w, h, os.path.join(out_dir, name + ".json"))
    return pos


YELLOW = Style([(0, "#ffd978"), (0.5, "#ffab2a"), (1, "#f08a14")], outline="#301000", outline_w=5,
               embolden=3)
BLACK = Style([(0, "#2a2a2a"), (1, "#101010")], embolden=4)


def render_all(out_dir):
    render_large_red(out_dir)
    pos = render_small(out_dir, "small_yellow", "SY", lambda i: "", YELLOW)
    # The popup's black text is set tight on a pale card: no glyph may reach into the next.
    render_small(out_dir, "small_black", "SY", lambda i: "-%d" % (9 - i % 10), BLACK, pos, overhang=0)
