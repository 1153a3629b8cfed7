"""Sheet descriptions (JSON beside each PNG), rectangle packing and multi-resolution rendering."""
import json
import os

from draw import new_surface, save_png

VARIANTS = [(1, ""), (2, "@2_0x"), (3, "@3_0x"), (4, "@4_0x")]


def byte_sorted(names):
    return sorted(names, key=lambda n: n.encode("utf-8"))


def description(frames, content_w, content_h, factor=1, with_source=True):
    """frames: {name: (x, y, w, h, source or None)} in base units."""
    out_frames, index = [], {}
    for i, name in enumerate(byte_sorted(frames), start=1):
        x, y, w, h, src = frames[name]
        f = {"x": x * factor, "y": y * factor, "width": w * factor, "height": h * factor}
        if src is not None and with_source:
            f.update({"sourceX": 0, "sourceY": 0, "sourceWidth": src[0] * factor, "sourceHeight": src[1] * factor})
        out_frames.append(f)
        index[name] = i
    return {"sheet": {"frames": out_frames, "sheetContentWidth": content_w * factor,
                      "sheetContentHeight": content_h * factor},
            "frameIndex": index}


def write_json(obj, path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as fh:
        # One frame per line keeps diffs of regenerated sheets readable.
        sheet = obj["sheet"]
        lines = ['{"sheet": {"frames": [']
        lines.append(",\n".join("  " + json.dumps(f, separators=(",", ":")) for f in sheet["frames"]))
        lines.append('  ], "sheetContentWidth": %d, "sheetContentHeight": %d},' %
                     (sheet["sheetContentWidth"], sheet["sheetContentHeight"]))
        lines.append(' "frameIndex": ' + json.dumps(obj["frameIndex"], separators=(", ", ": ")) + "}")
        fh.write("\n".join(lines) + "\n")


def render_sheet(out_dir, file_name, frames, content_w, content_h, draw_frame):
    """Draws every frame at each resolution (vector drawing at N times, not upscaled) and writes
    the PNGs and descriptions. draw_frame(ctx, name, w, h) draws in base units inside (0, 0, w, h)."""
    for factor, suffix in VARIANTS:
        surf, ctx = new_surface(content_w * factor, content_h * factor)
        for name in byte_sorted(frames):
            x, y, w, h, _ = frames[name]
            ctx.save()
            ctx.translate(x * factor, y * factor)
            ctx.scale(factor, factor)
            ctx.rectangle(0, 0, w, h)
            ctx.clip()
            ctx.new_path()
            draw_frame(ctx, name, w, h)
            ctx.restore()
        save_png(surf, os.path.join(out_dir, file_name + suffix + ".png"))
        write_json(description(frames, content_w, content_h, factor),
                   os.path.join(out_dir, file_name + suffix + ".json"))


def skyline_pack(sizes, width, height, pad, order):
    """Bottom-left skyline packing. sizes: {name: (w, h)}. Returns {name: (x, y)} or None."""
    sky = [(0, width, 0)]  # segments (x, w, top)
    pos = {}
    for name in order:
        w, h = sizes[name]
        best = None
        for i in range(len(sky)):
            x = sky[i][0]
            if x + w > width:
                break
            # top of the span [x, x + w)
            top, j, span = 0, i, 0
            while span < w:
                top = max(top, sky[j][2])
                span = sky[j][0] + sky[j][1] - x
                j += 1
                if span < w and j >= len(sky):
                    top = None
                    break
            if top is None or top + h > height:
                continue
            if best is None or (top, x) < (best[0], best[1]):
                best = (top, x)
        if best is None:
            return None
        top, x = best
        pos[name] = (x, top)
        new_top = top + h + pad
        end = x + w + pad
        new_sky = []
        for sx, sw, st in sky:
            s_end = sx + sw
            if s_end <= x or sx >= end:
                new_sky.append((sx, sw, st))
                continue
            if sx < x:
                new_sky.append((sx, x - sx, st))
            if s_end > end:
                new_sky.append((end, s_end - end, st))
        new_sky.append((x, min(end, width) - x, new_top))
        new_sky.sort()
        merged = []
        for seg in new_sky:
            if merged and merged[-1][2] == seg[2] and merged[-1][0] + merged[-1][1] == seg[0]:
                merged[-1] = (merged[-1][0], merged[-1][1] + seg[1], seg[2])
            else:
                merged.append(seg)
        sky = merged
    return pos


def pack_exact(sizes, width, height):
    """Packs glyph frames into a fixed image size, trying a few orders and paddings."""
    orders = [
        sorted(sizes, key=lambda n: (-sizes[n][1], -sizes[n][0], n)),
        sorted(sizes, key=lambda n: (-sizes[n][0] * sizes[n][1], n)),
        sorted(sizes, key=lambda n: (-sizes[n][0], -sizes[n][1], n)),
        sorted(sizes, key=lambda n: (-max(sizes[n]), n)),
    ]
    for pad in (3, 2, 1, 0):
        for order in orders:
            pos = skyline_pack(sizes, width, height, pad, order)
            if pos is not None:
                return pos, pad
    raise RuntimeError("glyphs do not fit in %dx%d" % (width, height))


def two_row_pack(sizes, width, height, pad):
    """Packs tall frames in two rows, the top row hung from the top edge and the bottom row standing
    on the bottom edge, so a tall frame can sit over a short one. Frames too tall to share a column
    get a column of their own at the right. Deterministic exhaustive search over the middle group."""
    names = sorted(sizes, key=lambda n: n)
    hs = {n: sizes[n][1] for n in names}
    lowest = min(hs.values())
    alone = [n for n in names if hs[n] + lowest + pad > height]
    rest = [n for n in names if n not in alone]
    alone_w = sum(sizes[n][0] + pad for n in alone)
    avail = width - alone_w
    ranked = sorted(rest, key=lambda n: (-hs[n], n))
    k = max(1, len(ranked) // 4)
    tall, short, middle = ranked[:k], ranked[-k:], ranked[k:-k]

    def layout(top, bottom):
        pos, x = {}, 0
        for n in top:
            pos[n] = (x, 0)
            x += sizes[n][0] + pad
        if x - pad > avail:
            return None
        x = 0
        for n in bottom:
            pos[n] = (x, height - hs[n])
            x += sizes[n][0] + pad
        if x - pad > avail:
            return None
        for a in top:
            ax, ay = pos[a]
            for b in bottom:
                bx, by = pos[b]
                if ax < bx + sizes[b][0] + pad and bx < ax + sizes[a][0] + pad and ay + hs[a] + pad > by:
                    return None
        return pos

    best = None
    m = len(middle)
    for mask in range(1 << m):
        top = tall + [middle[i] for i in range(m) if mask >> i & 1]
        bottom = short[::-1] + [middle[i] for i in range(m) if not mask >> i & 1]
        top.sort(key=lambda n: (-hs[n], n))
        bottom.sort(key=lambda n: (hs[n], n))
        pos = layout(top, bottom)
        if pos is not None:
            best = pos
            break
    if best is None:
        return None
    x = avail
    for n in alone:
        best[n] = (x + pad, 0) if pad else (x, 0)
        x += sizes[n][0] + pad
    for n in alone:
        if best[n][0] + sizes[n][0] > width:
            return None
    return best
