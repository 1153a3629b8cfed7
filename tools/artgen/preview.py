#!/usr/bin/python3
"""Renders a sample screen and text samples from the generated assets, for looking at the art.

Usage: preview.py ASSET_DIR OUT_DIR. Lays glyphs out the way the game's text renderer does
(advances, vertical offsets, pair adjustments), so misaligned glyphs show up here."""
import json
import math
import os
import random
import sys

from PIL import Image

RED_ADV = {"Y": 80, "T": 120, "R": 100}
RED_YOFF = {"S": 20}
RED_PAIR = {("L", "T"): -25}
SMALL_ADV = {"%": 95, "S": 55, "X": 75, "U": 75, "L": 45}
SMALL_YOFF = {"S": 10, "{": -20, "}": -30, "[": -30, "]": -30, "!": -4, "?": -8, "%": 0, "&": -10, ":": 20,
              ";": 24, ".": 50, ",": 54, "'": -30, '"': -30}
SMALL_PAIR = {("A", "T"): -5, ("L", "L"): 10}
SMALL_CHARS = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ&'():,-=!}%.+?\"[;/{*]"
RED_CHARS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"


class Sheet:
    def __init__(self, path_base, factor=1):
        self.img = Image.open(path_base + ".png").convert("RGBA")
        with open(path_base + ".json") as fh:
            d = json.load(fh)
        self.frames = d["sheet"]["frames"]
        self.index = d["frameIndex"]
        self.factor = factor

    def crop_idx(self, i):
        f = self.frames[i - 1]
        k = self.factor
        return self.img.crop((f["x"] * k, f["y"] * k, (f["x"] + f["width"]) * k, (f["y"] + f["height"]) * k))

    def crop(self, name):
        return self.crop_idx(self.index[name])


class Style:
    def __init__(self, sheet, chars, space, scale, adv, yoff, pair):
        self.sheet, self.chars, self.space, self.scale = sheet, chars, space, scale
        self.adv, self.yoff, self.pair = adv, yoff, pair
        self.line_h = max(f["height"] for f in sheet.frames) * scale


def draw_text(canvas, st, text, x, y, px, spacing=0, origin="center"):
    """px: device pixels per content unit. x, y in content units (x = centre or left, y = top)."""
    s = st.scale
    items, width = [], 0.0
    for i, ch in enumerate(text):
        if ch == " ":
            step = st.space * s + spacing * s
            items.append((None, step, 0))
            width += step
            continue
        if ch not in st.chars:
            continue
        idx = st.chars.index(ch) + 1
        f = st.sheet.frames[idx - 1]
        step = st.adv.get(ch, f["width"]) * s + spacing * s
        nxt = text[i + 1] if i + 1 < len(text) else None
        pair = st.pair.get((ch, nxt), 0) * s
        items.append((idx, step + pair, st.yoff.get(ch, 0) * s))
        width += step
    left = x - width / 2 if origin == "center" else x
    pen = left
    for idx, step, yo in items:
        if idx is not None:
            g = st.sheet.crop_idx(idx)
            f = st.sheet.frames[idx - 1]
            gw, gh = max(1, round(f["width"] * s * px)), max(1, round(f["height"] * s * px))
            g = g.resize((gw, gh), Image.LANCZOS)
            cx, cy = (pen + step / 2) * px, (y + st.line_h / 2 + yo) * px
            canvas.alpha_composite(g, (round(cx - gw / 2), round(cy - gh / 2)))
        pen += step
    return width


def place(canvas, img, x, y, w, h, px):
    g = img.resize((max(1, round(w * px)), max(1, round(h * px))), Image.LANCZOS)
    canvas.alpha_composite(g, (round(x * px), round(y * px)))


def main(asset_dir, out_dir, px=3, factor=3):
    os.makedirs(out_dir, exist_ok=True)
    suffix = "" if factor == 1 else "@%d_0x" % factor
    sheets = {n: Sheet(os.path.join(asset_dir, "image_sheets", n + suffix))
              for n in ("background_letter_tiles", "playing_tiles", "buttons", "buttons2", "buttons3", "flags")}
    frame_of = {}
    for sh in sheets.values():
        for name in sh.index:
            frame_of[name] = sh
    fonts = {n: Sheet(os.path.join(asset_dir, "fonts", n)) for n in ("large_red", "small_yellow", "small_black")}
    W, H = 320, 480
    k = W / 100
    large = Style(fonts["large_red"], RED_CHARS, 92, k * 0.666 / 10, RED_ADV, RED_YOFF, RED_PAIR)
    med = Style(fonts["large_red"], RED_CHARS, 92, k * 0.55 / 10, RED_ADV, RED_YOFF, RED_PAIR)
    yhead = Style(fonts["small_yellow"], SMALL_CHARS, 52, k * 0.5 / 10, SMALL_ADV, SMALL_YOFF, SMALL_PAIR)
    ybody = Style(fonts["small_yellow"], SMALL_CHARS, 42, k * 0.4 / 10, SMALL_ADV, SMALL_YOFF, SMALL_PAIR)
    ytiny = Style(fonts["small_yellow"], SMALL_CHARS, 40, k * 0.3 / 10, SMALL_ADV, SMALL_YOFF, SMALL_PAIR)
    bhead = Style(fonts["small_black"], SMALL_CHARS, 52, k * 0.55 / 10, SMALL_ADV, SMALL_YOFF, SMALL_PAIR)
    bbody = Style(fonts["small_black"], SMALL_CHARS, 42, k * 0.38 / 10, SMALL_ADV, SMALL_YOFF, SMALL_PAIR)

    def img(name, x, y, w, h, canvas):
        place(canvas, frame_of[name].crop(name), x, y, w, h, px)

    def background(canvas, w, h):
        rnd = random.Random(7)
        for r in range(math.ceil(h / 20)):
            for c in range(math.ceil(w / 20)):
                img("b" + chr(65 + rnd.randrange(26)), c * 20, r * 20, 20, 20, canvas)

    # Game screen
    cv = Image.new("RGBA", (W * px, H * px), (0x21, 0x21, 0x78, 255))
    background(cv, W, H)
    draw_text(cv, large, "TESSARUNE", W / 2 * 1.01, 10, px, spacing=-14)
    draw_text(cv, yhead, "+ + 21{ MARCH 2024 GMT + + DIFFICULTY: AVERAGE", 10, 72, px, origin="left")

    t = 320 / 7
    ts = math.floor(t) - 2
    for i, ch in enumerate("GLNARES"):
        a = i / 7 * 2 * math.pi
        img("P" + ch, W / 2 + 90 * math.cos(a) - ts / 2, 210 + 80 * math.sin(a) - ts / 2, ts, ts, cv)
    b = 40
    rack_y = H - (10 + 2 * 40 + 10)
    for i, ch in enumerate("ANGL"):
        img("P" + ch, (i + 0.5) * t - ts / 2 + 1, rack_y - ts / 2, ts, ts, cv)
    bar_y = H - 20 - b
    img("hint", 4, bar_y, b, b, cv)
    img("soundon", 4 + b + b / 3, bar_y, b, b, cv)
    draw_text(cv, yhead, "1:23", W / 2, bar_y + 4, px)
    img("shuffle", W - 4 - 2 * b - b / 3, bar_y, b, b, cv)
    img("recall", W - 4 - b, bar_y, b, b, cv)
    cv.convert("RGB").save(os.path.join(out_dir, "screen_game.png"))

    # Full rack with the play button
    cv2 = cv.copy()
    for i, ch in enumerate("ANGLERS"):
        img("P" + ch, (i + 0.5) * t - ts / 2 + 1, rack_y - ts / 2, ts, ts, cv2)
    img("play1", W / 2 - b, bar_y, 2 * b, b, cv2)
    img("play2", W / 2 - b, bar_y - 50, 2 * b, b, cv2)
    cv2.convert("RGB").save(os.path.join(out_dir, "screen_game_full.png"))

    # Results screen
    cv = Image.new("RGBA", (W * px, H * px), (0x21, 0x21, 0x78, 255))
    background(cv, W, H)
    img("recall", 5, 10, b, b, cv)
    img("close", W - 5 - b, 10, b, b, cv)
    draw_text(cv, med, "RESULTS", W / 2 * 1.01, 10, px, spacing=-14)
    draw_text(cv, ybody, "47% OF PLAYERS SOLVED IT", W / 2, 70, px)
    draw_text(cv, ybody, "YOUR TIME IN THE TOP 7%", W / 2, 92, px)
    draw_text(cv, ybody, "YOU WERE THE 1,234] TODAY! 21{ 22} 23[", W / 2, 114, px)
    y = 140
    img("hand2", 20, y - 5, 1.6 * 18, 3.5 * 18, cv)
    for code, name, n in (("us", "UNITED STATES", 1234), ("gb", "UNITED KINGDOM", 567), ("in", "INDIA", 89)):
        draw_text(cv, ybody, "%s %s" % (name, "{:,}".format(n)), 60 + 27, y, px, origin="left")
        img(code, 60, y + 2.7, 18, 18, cv)
        y += 24
    S = t * 0.7
    for word in ("ANGLERS", "REGNALS"):
        left = W / 2 - 7 * S / 2
        img("hand", left - 1.5 * 18, y + (S - 18) / 2, 18, 18, cv)
        for i, ch in enumerate(word):
            img("P" + ch, left + i * S, y, S, S, cv)
        y += S * 1.4
    for i, (nm, lab) in enumerate((("facebook", "INVITE FACEBOOK FRIENDS"), ("share", "SHARE ON TWITTER"),
                                  ("review", "HELP US WITH A REVIEW"), ("yesterday", "YESTERDAY'S RESULTS"))):
        yy = y + 8 + i * 1.5 * b
        img(nm, 0.2 * b, yy, b, b, cv)
        draw_text(cv, ytiny, lab, 1.4 * b + 4, yy + b / 2 - ytiny.line_h / 2, px, origin="left")
    cv.convert("RGB").save(os.path.join(out_dir, "screen_results.png"))

    # Popup card on squared paper
    cw, ch_ = 260, 200
    card = Image.new("RGBA", (cw * px, ch_ * px), (0xfc, 0xd0, 0x8d, 255))
    from PIL import ImageDraw
    d = ImageDraw.Draw(card)
    for kx in range(-20, 20):
        xx = cw / 2 + kx * 16
        if 0 <= xx <= cw:
            d.line([(xx * px, 0), (xx * px, ch_ * px)], fill=(0xff, 0xc0, 0x93, 255), width=px)
        yy = ch_ / 2 + kx * 16
        if 0 <= yy <= ch_:
            d.line([(0, yy * px), (cw * px, yy * px)], fill=(0xff, 0xc0, 0x93, 255), width=px)
    draw_text(card, bhead, "ANGLERS", cw / 2, 8, px)
    draw_text(card, bbody, "(NOUN) PEOPLE WHO FISH WITH A", cw / 2, 50, px)
    draw_text(card, bbody, "HOOK & LINE; 1{ 2} 3[ 4] 100% OK?", cw / 2, 72, px)
    draw_text(card, bbody, "\"QUOTED\" 'A-B' (X/Y) = 5 + 6! *", cw / 2, 94, px)
    img("ok2", cw / 2 - b, ch_ - b - 8, 2 * b, b, card)
    cv = Image.new("RGBA", (W * px, H * px), (0x21, 0x21, 0x78, 255))
    background(cv, W, H)
    cv.alpha_composite(card, (30 * px, 120 * px))
    cv.convert("RGB").save(os.path.join(out_dir, "screen_popup.png"))

    # Countdown screen
    cv = Image.new("RGBA", (W * px, H * px), (0x21, 0x21, 0x78, 255))
    background(cv, W, H)
    draw_text(cv, med, "COUNTDOWN", W / 2 * 1.01, 10, px, spacing=-14)
    img("close", W - 5 - b, 10, b, b, cv)
    logo = Image.open(os.path.join(asset_dir, "logo_trans.png")).convert("RGBA")
    lw = W / 3
    lh = lw * 85 / 109
    place(cv, logo, W / 2 - lw / 2, H / 2 - H / 5 - lh / 2, lw, lh, px)
    draw_text(cv, yhead, "CLOSE APP AND WAIT...", W / 2, 10 + 1.2 * 50, px)
    draw_text(cv, yhead, "NEXT ANAGRAM IN:", W / 2, H / 2, px)
    for i, (lab, v) in enumerate((("HOURS:", "5"), ("MINUTES:", "42"), ("SECONDS:", "17"))):
        yy = H / 2 + (i + 1) * H / 10
        wl = draw_text(cv, yhead, lab, -1000, -1000, px, origin="left")
        draw_text(cv, yhead, lab, W / 2 + W / 16 - wl, yy, px, origin="left")
        draw_text(cv, yhead, v, W / 2 + W / 8, yy, px, origin="left")
    cv.convert("RGB").save(os.path.join(out_dir, "screen_countdown.png"))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
