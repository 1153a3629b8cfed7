#!/usr/bin/python3
"""Checks generated assets against the fixed names, sizes and orders the game relies on.

Usage: check.py [ASSET_DIR]. Exits non-zero and lists every problem found."""
import json
import os
import sys

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import logging  # noqa: E402

logging.getLogger("fontTools").setLevel(logging.ERROR)
from glyphs import LARGE_RED, LARGE_RED_SIZE, SMALL_SIZE, small_frames  # noqa: E402

LETTERS = [chr(c) for c in range(65, 91)]
SHEETS = {
    "background_letter_tiles": ({"b" + c: (20, 20, None) for c in LETTERS}, (288, 46)),
    "playing_tiles": ({"P" + c: (40, 40, None) for c in LETTERS}, (380, 128)),
    "buttons": (dict({n: (110, 110, None) for n in ("close", "facebook", "hint", "recall", "review", "share",
                                                      "shuffle", "soundoff", "soundon", "yesterday")},
                     **{n: (220, 108, (220, 108)) for n in ("ok", "play1", "play2")}), (450, 448)),
    "buttons2": ({"hand": (109, 91, (108, 90)), "hand2": (167, 312, (167, 311)),
                  "logo_trans": (300, 390, (300, 389))}, (473, 409)),
    "buttons3": ({"ok2": (295, 146, (295, 145))}, (299, 150)),
}

problems = []


def fail(msg):
    problems.append(msg)


def byte_order(names):
    return sorted(names, key=lambda n: n.encode())


def check_description(path, expect, content, factor=1, img_path=None):
    with open(path) as fh:
        d = json.load(fh)
    frames, index = d["sheet"]["frames"], d["frameIndex"]
    names = byte_order(index)
    if [index[n] for n in names] != list(range(1, len(names) + 1)):
        fail("%s: frame numbers are not the byte order of the names" % path)
    if len(frames) != len(index):
        fail("%s: %d frames but %d names" % (path, len(frames), len(index)))
    if expect is not None and set(index) != set(expect):
        fail("%s: names differ: %s" % (path, sorted(set(index) ^ set(expect))))
    cw, ch = d["sheet"]["sheetContentWidth"], d["sheet"]["sheetContentHeight"]
    if content is not None and (cw, ch) != (content[0] * factor, content[1] * factor):
        fail("%s: content %dx%d" % (path, cw, ch))
    rects = []
    for n in names:
        f = frames[index[n] - 1]
        if expect is not None and n in expect:
            w, h, src = expect[n]
            if (f["width"], f["height"]) != (w * factor, h * factor):
                fail("%s: %s is %dx%d" % (path, n, f["width"], f["height"]))
            if src is None and "sourceWidth" in f:
                fail("%s: %s has a source size" % (path, n))
            if src is not None and (f.get("sourceWidth"), f.get("sourceHeight")) != (src[0] * factor, src[1] * factor):
                fail("%s: %s source size" % (path, n))
        if f["x"] < 0 or f["y"] < 0 or f["x"] + f["width"] > cw or f["y"] + f["height"] > ch:
            fail("%s: %s outside the sheet" % (path, n))
        rects.append((n, f["x"], f["y"], f["width"], f["height"]))
    for i, a in enumerate(rects):
        for b in rects[i + 1:]:
            if a[1] < b[1] + b[3] and b[1] < a[1] + a[3] and a[2] < b[2] + b[4] and b[2] < a[2] + a[4]:
                fail("%s: %s overlaps %s" % (path, a[0], b[0]))
    if img_path:
        with Image.open(img_path) as im:
            if im.size != (cw, ch):
                fail("%s: image is %dx%d, description says %dx%d" % (img_path, im.size[0], im.size[1], cw, ch))
            if im.mode != "RGBA":
                fail("%s: mode %s" % (img_path, im.mode))
            alpha = im.getchannel("A")
            for n, x, y, w, h in rects:
                if alpha.crop((x, y, x + w, y + h)).getbbox() is None:
                    fail("%s: frame %s is empty" % (img_path, n))
    return d


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "assets")
    sheets_dir = os.path.join(root, "image_sheets")
    with open(os.path.join(root, "countries.tsv"), encoding="ascii") as fh:
        countries = [line.rstrip("\n").split("\t") for line in fh]
    codes = [c for c, _ in countries]
    for c, name in countries:
        if len(c) != 2 or not c.islower() or not name or name != name.upper():
            fail("countries.tsv: bad line %r" % c)
    base_flags = None
    for sheet, (expect, content) in list(SHEETS.items()) + [("flags", (None, None))]:
        for factor, suffix in ((1, ""), (2, "@2_0x"), (3, "@3_0x"), (4, "@4_0x")):
            p = os.path.join(sheets_dir, sheet + suffix)
            d = check_description(p + ".json", expect, content, factor, p + ".png")
            if sheet == "flags":
                if set(d["frameIndex"]) != set(codes):
                    fail("flags%s: frames and countries.tsv differ" % suffix)
                if factor == 1:
                    base_flags = d
                elif [(f["x"] * factor, f["y"] * factor, f["width"] * factor) for f in base_flags["sheet"]["frames"]] != \
                        [(f["x"], f["y"], f["width"]) for f in d["sheet"]["frames"]]:
                    fail("flags%s: rectangles are not %d times the base" % (suffix, factor))
    fonts = os.path.join(root, "fonts")
    lr = {"LR_" + c: (w, h, None) for c, (w, h) in LARGE_RED.items()}
    check_description(os.path.join(fonts, "large_red.json"), lr, LARGE_RED_SIZE, 1,
                      os.path.join(fonts, "large_red.png"))
    sy = {n: (w, h, None) for n, _, (w, h) in small_frames("SY")}
    dy = check_description(os.path.join(fonts, "small_yellow.json"), sy, SMALL_SIZE, 1,
                           os.path.join(fonts, "small_yellow.png"))
    sb = {n: (w, h, None) for n, _, (w, h) in small_frames("SY", lambda i: "-%d" % (9 - i % 10))}
    db = check_description(os.path.join(fonts, "small_black.json"), sb, SMALL_SIZE, 1,
                           os.path.join(fonts, "small_black.png"))
    if dy["sheet"]["frames"] != db["sheet"]["frames"]:
        fail("small_yellow and small_black frames differ")
    sounds = ["button.mp3", "WrongBuzzer.wav", "RightBuzzer.wav", "CountDown.wav", "tileCollision.mp3",
              "tileBounce.mp3", "snapIn.mp3", "sonar1.wav", "sonar2.wav"]
    for s in sounds:
        p = os.path.join(root, "nav_sounds", s)
        if not os.path.isfile(p) or os.path.getsize(p) < 500:
            fail("missing or empty sound " + s)
        else:
            with open(p, "rb") as fh:
                head = fh.read(4)
            if s.endswith(".wav") and head != b"RIFF":
                fail(s + " is not a WAV file")
            if s.endswith(".mp3") and not (head[:3] == b"ID3" or (head[0] == 0xFF and head[1] & 0xE0 == 0xE0)):
                fail(s + " is not an MP3 file")
    for p in ("logo_trans.png", "twitter.png"):
        if not os.path.isfile(os.path.join(root, p)):
            fail("missing " + p)
    for p in problems:
        print("PROBLEM:", p)
    print("%d problems; %d countries with flags" % (len(problems), len(codes)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
