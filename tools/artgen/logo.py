"""The game's logo (a fan of letter tiles over the red name) and the share picture."""
import math
import random

import cairo

from draw import font, new_surface, rounded_rect, set_col
from glyphs import Style, paint_glyph
from tiles import background_tile, playing_tile

RED = Style([(0, "#ffc45a"), (0.45, "#ff7a30"), (0.6, "#ff552a"), (1, "#d8321c")], outline="#4a0800",
            outline_w=0.0, shadow="#2a0400", shadow_dy=0.0, highlight=0.35)


def red_word(ctx, text, cx, cy, cap, max_w, tracking=0.0):
    fnt = font("bebas_bold")
    b = fnt.bounds(text, tracking)
    s = cap / fnt.cap
    if (b[2] - b[0]) * s > max_w:
        s = max_w / (b[2] - b[0])
        cap = fnt.cap * s
    ow = cap * 0.07
    st = Style(RED.fill_stops, outline="#4a0800", outline_w=ow, shadow="#2a0400", shadow_dy=cap * 0.045,
               highlight=0.35)
    x = cx - (b[2] - b[0]) * s / 2 - b[0] * s
    y = cy + cap / 2

    def build():
        ctx.new_path()
        fnt.path(ctx, text, x, y, s, s, tracking)

    paint_glyph(ctx, st, build, (y - cap, y))


def tile_fan(ctx, letters, cx, pivot_y, radius, size, spread_deg):
    n = len(letters)
    for i, ch in enumerate(letters):
        a = math.radians((i - (n - 1) / 2) * spread_deg)
        ctx.save()
        ctx.translate(cx + radius * math.sin(a), pivot_y - radius * math.cos(a))
        ctx.rotate(a)
        # drop shadow
        ctx.save()
        ctx.translate(size * 0.04, size * 0.07)
        rounded_rect(ctx, -size / 2, -size / 2, size, size, size * 0.16)
        set_col(ctx, (0, 0, 0.1, 0.35))
        ctx.fill()
        ctx.restore()
        ctx.translate(-size / 2, -size / 2)
        playing_tile(ctx, ch, size)
        ctx.restore()


def logo(ctx, w, h):
    """Fills (0, 0, w, h) on a clear background. Wide boxes get the name on one line; tall ones
    stack a bigger fan over it."""
    # a burst of soft rays behind the tiles lifts the logo off any background
    cx, cy = w / 2, h * (0.33 if w >= h else 0.3)
    rr = min(w / 2, h * 0.6)
    ctx.push_group()
    for i in range(16):
        a0 = i * math.pi / 8
        ctx.move_to(cx, cy)
        ctx.arc(cx, cy, rr, a0, a0 + math.pi / 16)
        ctx.close_path()
    ctx.clip()
    g = cairo.RadialGradient(cx, cy, 0, cx, cy, rr)
    g.add_color_stop_rgba(0, 1.0, 0.85, 0.4, 0.6)
    g.add_color_stop_rgba(1, 1.0, 0.7, 0.2, 0.0)
    ctx.set_source(g)
    ctx.paint()
    ctx.reset_clip()
    ctx.pop_group_to_source()
    fade = cairo.LinearGradient(0, 0, 0, h * 0.3)  # no hard edge where the rays meet the top
    fade.add_color_stop_rgba(0, 0, 0, 0, 0)
    fade.add_color_stop_rgba(1, 0, 0, 0, 1)
    ctx.mask(fade)
    if w >= h:
        size = w * 0.27
        tile_fan(ctx, "TSR", w / 2, h * 0.56 + w * 0.55, w * 0.75, size, 17)
        red_word(ctx, "TESSARUNE", w / 2, h * 0.74, h * 0.28, w * 0.94)
    else:
        size = w * 0.34
        tile_fan(ctx, "TSR", w / 2, h * 0.36 + w * 0.7, w * 0.85, size, 19)
        red_word(ctx, "TESSA", w / 2, h * 0.64, h * 0.19, w * 0.9)
        red_word(ctx, "RUNE", w / 2, h * 0.86, h * 0.19, w * 0.9)


def twitter_card(w=1024, h=512):
    surf, ctx = new_surface(w, h)
    rnd = random.Random(20240321)
    t = 32
    for r in range(math.ceil(h / t)):
        for c in range(math.ceil(w / t)):
            ctx.save()
            ctx.translate(c * t, r * t)
            background_tile(ctx, chr(65 + rnd.randrange(26)), t)
            ctx.restore()
    # dim the edges so the middle stands out
    g = cairo.RadialGradient(w / 2, h / 2, h * 0.2, w / 2, h / 2, w * 0.62)
    g.add_color_stop_rgba(0, 0.05, 0.05, 0.2, 0.0)
    g.add_color_stop_rgba(1, 0.02, 0.02, 0.1, 0.6)
    ctx.set_source(g)
    ctx.paint()
    red_word(ctx, "TESSARUNE", w / 2, h * 0.2, h * 0.22, w * 0.8)
    size = 96
    word = "ANAGRAM"
    x0 = w / 2 - (len(word) * size + (len(word) - 1) * 10) / 2
    for i, ch in enumerate(word):
        ctx.save()
        ctx.translate(x0 + i * (size + 10), h * 0.43 + (6 if i % 2 else -6))
        ctx.save()
        ctx.translate(4, 7)
        rounded_rect(ctx, 0, 0, size, size, size * 0.16)
        set_col(ctx, (0, 0, 0.1, 0.45))
        ctx.fill()
        ctx.restore()
        playing_tile(ctx, ch, size)
        ctx.restore()
    fnt = font("bebas_bold")
    for text, cy, cap in (("I SOLVED TODAY'S ANAGRAM!", h * 0.78, 44), ("CAN YOU BEAT MY TIME?", h * 0.9, 30)):
        st = Style([(0, "#ffd978"), (0.5, "#ffab2a"), (1, "#f08a14")], outline="#301000", outline_w=cap * 0.08)
        b = fnt.bounds(text, 0.02)
        s = cap / fnt.cap
        x = w / 2 - (b[2] - b[0]) * s / 2 - b[0] * s
        y = cy + cap / 2

        def build(text=text, x=x, y=y, s=s):
            ctx.new_path()
            fnt.path(ctx, text, x, y, s, s, 0.02)

        paint_glyph(ctx, st, build, (y - cap, y))
    return surf
