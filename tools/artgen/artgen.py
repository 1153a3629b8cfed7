#!/usr/bin/python3
"""Draws every image sheet, glyph sheet, sound and loose picture of the game into an asset folder.

Usage: tools/artgen/artgen.py [ASSET_DIR]   (default: the repository's assets/)
The output depends only on this code and the Debian font files it names: running it twice gives
the same bytes."""
import logging
import os
import sys

logging.getLogger("fontTools").setLevel(logging.ERROR)

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import buttons  # noqa: E402
import flags  # noqa: E402
import glyphs  # noqa: E402
import logo  # noqa: E402
import sounds  # noqa: E402
from draw import new_surface, save_png  # noqa: E402
from sheetio import render_sheet  # noqa: E402
from tiles import background_tile, playing_tile  # noqa: E402

LETTERS = [chr(c) for c in range(ord("A"), ord("Z") + 1)]


def grid(names, cell_w, cell_h, per_row, gap):
    out = {}
    for i, n in enumerate(names):
        out[n] = ((i % per_row) * (cell_w + gap), (i // per_row) * (cell_h + gap), cell_w, cell_h, None)
    return out


def build_sheets(out):
    sheets_dir = os.path.join(out, "image_sheets")

    frames = grid(["b" + c for c in LETTERS], 20, 20, 13, 2)
    render_sheet(sheets_dir, "background_letter_tiles", frames, 288, 46,
                 lambda ctx, n, w, h: background_tile(ctx, n[1], w))

    frames = grid(["P" + c for c in LETTERS], 40, 40, 9, 2)
    render_sheet(sheets_dir, "playing_tiles", frames, 380, 128, lambda ctx, n, w, h: playing_tile(ctx, n[1], w))

    square = ["close", "facebook", "hint", "recall", "review", "share", "shuffle", "soundoff", "soundon",
              "yesterday"]
    frames = {}
    for i, n in enumerate(square):
        col, row = (i % 4, i // 4) if i < 8 else (i - 8, 2)
        frames[n] = (col * 112, row * 112, 110, 110, None)
    frames["ok"] = (224, 224, 220, 108, (220, 108))
    frames["play1"] = (0, 336, 220, 108, (220, 108))
    frames["play2"] = (222, 336, 220, 108, (220, 108))

    def draw_button(ctx, n, w, h):
        if n in buttons.ICONS:
            buttons.bar_button(ctx, n, w, h)
        elif n == "ok":
            buttons.ok_button(ctx, w, h)
        else:
            buttons.play_button(ctx, w, h, lit=(n == "play2"))

    render_sheet(sheets_dir, "buttons", frames, 450, 448, draw_button)

    frames = {"logo_trans": (0, 0, 300, 390, (300, 389)), "hand2": (302, 0, 167, 312, (167, 311)),
              "hand": (302, 314, 109, 91, (108, 90))}

    def draw_b2(ctx, n, w, h):
        if n == "logo_trans":
            logo.logo(ctx, w, h)
        elif n == "hand":
            buttons.hand(ctx, w, h)
        else:
            buttons.hand2(ctx, w, h)

    render_sheet(sheets_dir, "buttons2", frames, 473, 409, draw_b2)

    frames = {"ok2": (2, 2, 295, 146, (295, 145))}
    render_sheet(sheets_dir, "buttons3", frames, 299, 150, lambda ctx, n, w, h: buttons.ok_button(ctx, w, h))

    codes = [c for c, _ in flags.COUNTRIES]
    size, gap, per_row = flags.FRAME, 2, 16
    frames = grid(codes, size, size, per_row, gap)
    rows = (len(codes) + per_row - 1) // per_row
    render_sheet(sheets_dir, "flags", frames, per_row * (size + gap) - gap, rows * (size + gap) - gap,
                 lambda ctx, n, w, h: flags.draw_flag(ctx, n, w, h))


def build_loose(out):
    surf, ctx = new_surface(436, 340)
    logo.logo(ctx, 436, 340)
    save_png(surf, os.path.join(out, "logo_trans.png"))
    save_png(logo.twitter_card(), os.path.join(out, "twitter.png"))
    with open(os.path.join(out, "countries.tsv"), "w", encoding="ascii") as fh:
        for code, name in flags.COUNTRIES:
            fh.write("%s\t%s\n" % (code, name))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "assets")
    out = os.path.abspath(out)
    only = set(sys.argv[2].split(",")) if len(sys.argv) > 2 else {"sheets", "fonts", "loose", "sounds"}
    if "sheets" in only:
        build_sheets(out)
    if "fonts" in only:
        glyphs.render_all(os.path.join(out, "fonts"))
    if "loose" in only:
        build_loose(out)
    if "sounds" in only:
        sounds.render_all(os.path.join(out, "nav_sounds"))


if __name__ == "__main__":
    main()
