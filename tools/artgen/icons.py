#!/usr/bin/python3
"""The desktop icon: one of the game's playing tiles, tilted, on the dark blue of the background
tiles. Drawn from the same vectors at every size of the hicolor theme, and once more as the
window's icon in the asset folder.

Usage: tools/artgen/icons.py [ICON_DIR [ASSET_DIR]]
  (defaults: the repository's packaging/icons and assets/)"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from draw import new_surface, rounded_rect, save_png, set_col, vgrad  # noqa: E402
from tiles import BACKGROUND_LETTER_FILL, background_tile, playing_tile  # noqa: E402

APP_ID = "org.tessarune.Tessarune"
SIZES = (16, 22, 24, 32, 48, 64, 128, 256, 512)
WINDOW_ICON = 128  # pixels: the window's icon, read by the game at start-up


def app_icon(ctx, size):
    """Fills (0, 0, size, size) on a clear background."""
    s = float(size)
    small = size < 32  # a few pixels: no backdrop letters, a bigger tile
    r = s * 0.18
    rounded_rect(ctx, s * 0.03, s * 0.03, s * 0.94, s * 0.94, r)
    ctx.set_source(vgrad(0, s, (0, "#2b2b8c"), (1, BACKGROUND_LETTER_FILL)))
    ctx.fill()
    if not small:
        # the quiet letters of the game's backdrop, clipped to the plate
        ctx.save()
        rounded_rect(ctx, s * 0.03, s * 0.03, s * 0.94, s * 0.94, r)
        ctx.clip()
        cell = s / 4
        letters = "TESSARUNEWORD"
        for i in range(16):
            ctx.save()
            ctx.translate((i % 4) * cell, (i // 4) * cell)
            ctx.push_group()
            background_tile(ctx, letters[i % len(letters)], cell)
            ctx.pop_group_to_source()
            ctx.paint_with_alpha(0.55)
            ctx.restore()
        ctx.restore()
    tile = s * (0.78 if small else 0.62)
    ctx.save()
    ctx.translate(s / 2, s / 2)
    ctx.rotate(math.radians(-8))
    if not small:
        ctx.save()
        ctx.translate(tile * 0.05, tile * 0.08)
        rounded_rect(ctx, -tile / 2, -tile / 2, tile, tile, tile * 0.16)
        set_col(ctx, (0, 0, 0.1, 0.45))
        ctx.fill()
        ctx.restore()
    ctx.translate(-tile / 2, -tile / 2)
    playing_tile(ctx, "T", tile)
    ctx.restore()


def render(size):
    surf, ctx = new_surface(size, size)
    app_icon(ctx, size)
    return surf


def render_all(icon_dir, asset_dir=None):
    for size in SIZES:
        save_png(render(size), os.path.join(icon_dir, "hicolor", "%dx%d" % (size, size), "apps", APP_ID + ".png"))
    if asset_dir:
        save_png(render(WINDOW_ICON), os.path.join(asset_dir, "app_icon.png"))


def main():
    root = os.path.join(HERE, "..", "..")
    icon_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "packaging", "icons")
    asset_dir = sys.argv[2] if len(sys.argv) > 2 else os.path.join(root, "assets")
    render_all(os.path.abspath(icon_dir), os.path.abspath(asset_dir))


if __name__ == "__main__":
    main()
