"""Bar buttons and their icons, the play and OK buttons, the pointing hands."""
import math

import cairo

from draw import font, rounded_rect, set_col, star_path, text_in_box, vgrad

ORANGE_BODY = [(0, "#ffd66a"), (0.5, "#ff9c2c"), (1, "#ff6a1c")]
GREEN_BODY = [(0, "#b6f27a"), (0.5, "#52c83a"), (1, "#228a1c")]
GREEN_BODY_LIT = [(0, "#eaffb0"), (0.5, "#8ae85a"), (1, "#3aaa26")]
ICON_SHADOW = (0.32, 0.08, 0.0, 0.55)


def button_body(ctx, x, y, w, h, r, stops, edge="#4a1800", lip="#b8400c"):
    """A raised, glossy rounded button filling (x, y, w, h)."""
    rounded_rect(ctx, x + 1, y + 1, w - 2, h - 2, r)
    set_col(ctx, edge)
    ctx.fill()
    rounded_rect(ctx, x + 3, y + 4, w - 6, h - 7, r - 2)
    set_col(ctx, lip)
    ctx.fill()
    rounded_rect(ctx, x + 3, y + 3, w - 6, h - 10, r - 2)
    ctx.set_source(vgrad(y + 3, y + h - 7, *stops))
    ctx.fill()
    # gloss over the upper half
    ctx.save()
    rounded_rect(ctx, x + 3, y + 3, w - 6, h - 10, r - 2)
    ctx.clip()
    ctx.new_path()
    ctx.save()
    ctx.translate(x + w / 2, y + 3)
    ctx.scale(w * 0.62, h * 0.42)
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()
    g = vgrad(y, y + h * 0.45, (0, (1, 1, 1, 0.55)), (1, (1, 1, 1, 0.05)))
    ctx.set_source(g)
    ctx.fill()
    ctx.restore()


def with_shadow(ctx, draw_icon, dy=3.0):
    """Draws the icon in a dark offset copy and then in white."""
    ctx.save()
    ctx.translate(0, dy)
    draw_icon(ctx, ICON_SHADOW)
    ctx.restore()
    draw_icon(ctx, (1, 1, 1, 1))


def _stroke(ctx, col, width, cap=cairo.LINE_CAP_ROUND):
    set_col(ctx, col)
    ctx.set_line_width(width)
    ctx.set_line_cap(cap)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.stroke()


def arrow_head(ctx, x, y, angle, size):
    """A filled triangular head with its tip at (x, y) pointing along angle."""
    ctx.move_to(x, y)
    for da in (2.55, -2.55):
        ctx.line_to(x + size * math.cos(angle + da), y + size * math.sin(angle + da))
    ctx.close_path()


def icon_close(ctx, col):
    ctx.move_to(36, 34)
    ctx.line_to(74, 72)
    ctx.move_to(74, 34)
    ctx.line_to(36, 72)
    _stroke(ctx, col, 15)


def icon_hint(ctx, col):
    # bulb
    ctx.arc(55, 44, 20, math.radians(140), math.radians(40))
    ctx.line_to(64, 66)
    ctx.line_to(46, 66)
    ctx.close_path()
    set_col(ctx, col)
    ctx.fill()
    rounded_rect(ctx, 44, 69, 22, 6, 3)
    rounded_rect(ctx, 46, 77, 18, 6, 3)
    ctx.fill()
    # rays
    for a in (-150, -115, -65, -30, 0, 180):
        ra = math.radians(a)
        ctx.move_to(55 + 27 * math.cos(ra), 44 + 27 * math.sin(ra))
        ctx.line_to(55 + 35 * math.cos(ra), 44 + 35 * math.sin(ra))
    _stroke(ctx, col, 5)
    # shine inside the bulb, cut out of the fill
    if col[0] > 0.9:
        ctx.arc(49, 40, 8, math.radians(180), math.radians(270))
        _stroke(ctx, (1.0, 0.62, 0.16, 1), 4)


def icon_recall(ctx, col):
    # a U-turn arrow: the tiles go back where they came from
    ctx.move_to(80, 84)
    ctx.line_to(80, 56)
    ctx.arc_negative(57, 56, 23, 0, math.pi)
    ctx.line_to(34, 62)
    _stroke(ctx, col, 12, cairo.LINE_CAP_BUTT)
    set_col(ctx, col)
    ctx.move_to(34, 84)
    ctx.line_to(18, 60)
    ctx.line_to(50, 60)
    ctx.close_path()
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_line_width(3)
    ctx.stroke_preserve()
    ctx.fill()
    rounded_rect(ctx, 74, 78, 12, 12, 3)
    ctx.fill()


def icon_shuffle(ctx, col):
    ctx.move_to(24, 38)
    ctx.curve_to(48, 38, 58, 74, 80, 74)
    ctx.move_to(24, 74)
    ctx.curve_to(48, 74, 58, 38, 80, 38)
    _stroke(ctx, col, 9, cairo.LINE_CAP_BUTT)
    set_col(ctx, col)
    arrow_head(ctx, 92, 38, 0, 18)
    ctx.fill()
    arrow_head(ctx, 92, 74, 0, 18)
    ctx.fill()
    ctx.rectangle(20, 33.5, 5, 9)
    ctx.rectangle(20, 69.5, 5, 9)
    ctx.fill()


def icon_share(ctx, col):
    pts = [(72, 32), (38, 55), (72, 78)]
    ctx.move_to(*pts[0])
    ctx.line_to(*pts[1])
    ctx.line_to(*pts[2])
    _stroke(ctx, col, 7)
    set_col(ctx, col)
    for x, y in pts:
        ctx.arc(x, y, 12, 0, 2 * math.pi)
        ctx.fill()


def icon_invite(ctx, col):
    set_col(ctx, col)
    ctx.arc(45, 40, 14, 0, 2 * math.pi)
    ctx.fill()
    ctx.move_to(20, 82)
    ctx.curve_to(20, 60, 32, 56, 45, 56)
    ctx.curve_to(58, 56, 70, 60, 70, 82)
    ctx.close_path()
    ctx.fill()
    ctx.move_to(80, 30)
    ctx.line_to(80, 56)
    ctx.move_to(67, 43)
    ctx.line_to(93, 43)
    _stroke(ctx, col, 8, cairo.LINE_CAP_ROUND)


def icon_review(ctx, col):
    set_col(ctx, col)
    star_path(ctx, 55, 57, 36, 15)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_line_width(5)
    ctx.stroke_preserve()
    ctx.fill()


def icon_yesterday(ctx, col):
    set_col(ctx, col)
    # calendar page
    rounded_rect(ctx, 26, 30, 58, 54, 7)
    ctx.set_line_width(6)
    ctx.stroke()
    rounded_rect(ctx, 26, 30, 58, 15, 6)
    ctx.fill()
    ctx.rectangle(26, 38, 58, 7)
    ctx.fill()
    for x in (40, 70):
        rounded_rect(ctx, x - 3.5, 22, 7, 16, 3.5)
        ctx.fill()
    # a step back
    ctx.move_to(63, 52)
    ctx.line_to(63, 76)
    ctx.line_to(41, 64)
    ctx.close_path()
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_line_width(3)
    ctx.stroke_preserve()
    ctx.fill()


def _speaker(ctx, col):
    set_col(ctx, col)
    ctx.move_to(22, 45)
    ctx.line_to(36, 45)
    ctx.line_to(54, 29)
    ctx.line_to(54, 81)
    ctx.line_to(36, 65)
    ctx.line_to(22, 65)
    ctx.close_path()
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_line_width(4)
    ctx.stroke_preserve()
    ctx.fill()


def icon_soundon(ctx, col):
    _speaker(ctx, col)
    for r in (13, 25):
        ctx.new_path()
        ctx.arc(56, 55, r, math.radians(-45), math.radians(45))
        _stroke(ctx, col, 7)


def icon_soundoff(ctx, col):
    _speaker(ctx, col)
    ctx.move_to(66, 44)
    ctx.line_to(88, 66)
    ctx.move_to(88, 44)
    ctx.line_to(66, 66)
    _stroke(ctx, col, 8)


ICONS = {
    "close": icon_close, "hint": icon_hint, "recall": icon_recall, "shuffle": icon_shuffle, "share": icon_share,
    "facebook": icon_invite, "review": icon_review, "yesterday": icon_yesterday, "soundon": icon_soundon,
    "soundoff": icon_soundoff,
}


def bar_button(ctx, name, w, h):
    button_body(ctx, 0, 0, w, h, 20, ORANGE_BODY)
    ctx.save()
    ctx.translate(0, -2)
    with_shadow(ctx, ICONS[name])
    ctx.restore()


def outlined_word(ctx, text, cx, cy, cap, width, fill=(1, 1, 1, 1), outline="#3a1400", ow=None):
    fnt = font("lato_black")
    ow = cap * 0.12 if ow is None else ow
    for dy, col, lw in ((cap * 0.07, (0.2, 0.05, 0, 0.5), 2 * ow), (0, outline, 2 * ow)):
        ctx.new_path()
        text_in_box(ctx, fnt, text, cx, cy + dy, height=cap, width=width, tracking=0.02)
        set_col(ctx, col)
        ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        ctx.set_line_width(lw)
        ctx.stroke_preserve()
        ctx.fill()
    ctx.new_path()
    text_in_box(ctx, fnt, text, cx, cy, height=cap, width=width, tracking=0.02)
    set_col(ctx, fill)
    ctx.fill()


def play_button(ctx, w, h, lit):
    if lit:
        # a soft halo that makes the second frame read as a pulse
        rounded_rect(ctx, 0, 0, w, h, h / 2)
        set_col(ctx, (1.0, 0.92, 0.35, 0.85))
        ctx.fill()
        button_body(ctx, 3, 3, w - 6, h - 6, (h - 6) / 2, GREEN_BODY_LIT, edge="#124a10", lip="#2a7a1a")
    else:
        button_body(ctx, 3, 3, w - 6, h - 6, (h - 6) / 2, GREEN_BODY, edge="#124a10", lip="#1a6a14")
    # play triangle and word
    def tri(c, col):
        c.move_to(42, 30)
        c.line_to(72, 50)
        c.line_to(42, 70)
        c.close_path()
        set_col(c, col)
        c.set_line_join(cairo.LINE_JOIN_ROUND)
        c.set_line_width(6)
        c.stroke_preserve()
        c.fill()

    ctx.save()
    ctx.translate(0, 3)
    tri(ctx, (0.05, 0.25, 0.03, 0.6))
    ctx.restore()
    tri(ctx, (1, 1, 1, 1))
    outlined_word(ctx, "PLAY", 140, 49, 34, 108, outline="#0e4a0a")


def ok_button(ctx, w, h):
    button_body(ctx, 2, 2, w - 4, h - 4, (h - 4) * 0.3, ORANGE_BODY)
    outlined_word(ctx, "OK", w / 2, h * 0.45, h * 0.36, w * 0.6)


def hand_shape(ctx, col_fill, col_line, lw):
    """A white-gloved hand pointing right, drawn in a 108 x 90 box."""
    parts = [
        lambda: rounded_rect(ctx, 16, 24, 46, 54, 17),   # palm
        lambda: rounded_rect(ctx, 40, 24, 64, 18, 9),    # index finger
        lambda: rounded_rect(ctx, 48, 42, 24, 13, 6.5),  # curled fingers
        lambda: rounded_rect(ctx, 48, 54, 22, 13, 6.5),
        lambda: rounded_rect(ctx, 46, 66, 19, 12, 6),
    ]
    set_col(ctx, col_line)
    ctx.set_line_width(lw * 2)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    for p in parts:
        ctx.new_path()
        p()
        ctx.stroke_preserve()
        ctx.fill()
    # cuff
    ctx.new_path()
    rounded_rect(ctx, 3, 28, 18, 46, 5)
    ctx.stroke_preserve()
    ctx.set_source(vgrad(28, 74, (0, "#ffd66a"), (1, "#ff8a22")))
    ctx.fill()
    for p in parts:
        ctx.new_path()
        p()
        ctx.set_source(vgrad(12, 80, (0, "#ffffff"), (1, col_fill)))
        ctx.fill()
    # creases between fingers
    set_col(ctx, col_line)
    ctx.set_line_width(lw * 0.8)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    for y0, x0, x1 in ((54.5, 52, 66), (66.5, 50, 62)):
        ctx.move_to(x0, y0)
        ctx.line_to(x1, y0)
    ctx.stroke()
    # the thumb, tucked across the curled fingers
    rounded_rect(ctx, 24, 41, 42, 13, 6.5)
    ctx.set_line_width(lw * 1.6)
    ctx.stroke_preserve()
    ctx.set_source(vgrad(41, 54, (0, "#ffffff"), (1, col_fill)))
    ctx.fill()


def hand(ctx, w, h):
    ctx.save()
    ctx.scale(w / 109.0 * 109 / 108, h / 91.0 * 91 / 90)
    ctx.translate(0, 1.5)
    ctx.save()
    ctx.translate(2, 3)
    hand_shape(ctx, (0, 0, 0, 0.0), (0, 0, 0.1, 0.35), 3)
    ctx.restore()
    hand_shape(ctx, "#ffe6c8", "#3a1a08", 3)
    ctx.restore()


def hand2(ctx, w, h):
    """The pointer beside the country rows: a hand pointing at a brace that gathers the rows."""
    cy = h / 2

    def brace():
        ctx.move_to(156, 12)
        ctx.curve_to(136, 12, 148, 60, 148, 100)
        ctx.curve_to(148, cy - 24, 140, cy - 8, 128, cy)
        ctx.curve_to(140, cy + 8, 148, cy + 24, 148, h - 100)
        ctx.curve_to(148, h - 60, 136, h - 12, 156, h - 12)

    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.new_path()
    brace()
    set_col(ctx, "#3a1400")
    ctx.set_line_width(17)
    ctx.stroke()
    brace()
    ctx.set_source(vgrad(0, h, (0, "#ffd66a"), (0.5, "#ffab2a"), (1, "#ff822a")))
    ctx.set_line_width(9)
    ctx.stroke()
    ctx.save()
    ctx.translate(0, cy - 45 * 1.12)
    ctx.scale(1.12, 1.12)
    ctx.save()
    ctx.translate(2, 3)
    hand_shape(ctx, (0, 0, 0, 0.0), (0, 0, 0.1, 0.35), 3)
    ctx.restore()
    hand_shape(ctx, "#ffe6c8", "#3a1a08", 3)
    ctx.restore()
