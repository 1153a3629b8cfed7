"""Letter tiles: the bright playing tiles and the quiet background tiles."""

from draw import font, hexrgb, rounded_rect, set_col, text_in_box, vgrad

BACKGROUND_LETTER_TEXT = "#161650"
BACKGROUND_LETTER_FILL = "#212178"


def playing_tile(ctx, letter, size=40.0):
    """A warm, raised tile filling (0, 0, size, size)."""
    k = size / 40.0
    ctx.save()
    ctx.scale(k, k)
    # the tile's side, seen below its face, gives it depth
    rounded_rect(ctx, 0.6, 1.2, 38.8, 38.2, 6.5)
    ctx.set_source(vgrad(1, 39, (0, "#d98a1c"), (1, "#9a4f06")))
    ctx.fill_preserve()
    set_col(ctx, "#5a2a00")
    ctx.set_line_width(1.2)
    ctx.stroke()
    # face
    rounded_rect(ctx, 1.4, 1.0, 37.2, 34.8, 5.8)
    ctx.set_source(vgrad(1, 36, (0, "#fff4cf"), (0.45, "#ffd470"), (1, "#ffb638")))
    ctx.fill()
    # a bright rim along the top of the face
    rounded_rect(ctx, 2.2, 1.8, 35.6, 33.2, 5.0)
    g = vgrad(1.8, 20, (0, (1, 1, 1, 0.85)), (1, (1, 1, 1, 0.0)))
    ctx.set_source(g)
    ctx.set_line_width(1.0)
    ctx.stroke()
    # letter, lightly engraved: a pale edge under a dark capital
    fnt = font("lato_black")
    text_in_box(ctx, fnt, letter, 20.0, 18.9, height=19.5, width=29.0)
    set_col(ctx, (1, 1, 1, 0.55))
    ctx.fill()
    text_in_box(ctx, fnt, letter, 20.0, 18.2, height=19.5, width=29.0)
    ctx.set_source(vgrad(8, 28, (0, "#7a2a06"), (1, "#4a1400")))
    ctx.fill()
    ctx.restore()


def background_tile(ctx, letter, size=20.0):
    """A dark blue tile filling (0, 0, size, size); tiles sit edge to edge in the backdrop."""
    k = size / 20.0
    ctx.save()
    ctx.scale(k, k)
    set_col(ctx, "#1a1a66")
    ctx.rectangle(0, 0, 20, 20)
    ctx.fill()
    rounded_rect(ctx, 0.7, 0.7, 18.6, 18.6, 2.6)
    fill = hexrgb(BACKGROUND_LETTER_FILL)
    ctx.set_source(vgrad(0.7, 19.3, (0, (fill[0] * 1.18, fill[1] * 1.18, fill[2] * 1.12, 1)), (1, fill)))
    ctx.fill()
    # bevel: light top-left edge, dark bottom-right edge
    ctx.set_line_width(0.6)
    set_col(ctx, (0.25, 0.25, 0.62, 0.9))
    ctx.move_to(1.3, 17.5)
    ctx.line_to(1.3, 3.2)
    ctx.curve_to(1.3, 2.0, 2.0, 1.3, 3.2, 1.3)
    ctx.line_to(17.5, 1.3)
    ctx.stroke()
    set_col(ctx, (0.07, 0.07, 0.27, 0.9))
    ctx.move_to(18.7, 2.5)
    ctx.line_to(18.7, 16.8)
    ctx.curve_to(18.7, 18.0, 18.0, 18.7, 16.8, 18.7)
    ctx.line_to(2.5, 18.7)
    ctx.stroke()
    fnt = font("lato_black")
    text_in_box(ctx, fnt, letter, 10.0, 10.4, height=10.0, width=14.5)
    set_col(ctx, (0.2, 0.2, 0.55, 0.35))
    ctx.fill()
    text_in_box(ctx, fnt, letter, 10.0, 10.0, height=10.0, width=14.5)
    set_col(ctx, BACKGROUND_LETTER_TEXT)
    ctx.fill()
    ctx.restore()
