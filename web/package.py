#!/usr/bin/env python3
"""Puts the browser build together in OUT: the page, the service worker, the manifest and icons,
tessarune.js/.wasm, and the assets in packages: one common to every screen, and one per image
scale (@1..@4), so that a device downloads only its own scale's sheets. Every file but the page,
the worker and the manifest gets a content hash in its name (cached for a year); compressible
files get a .gz twin beside them, which the game server sends to browsers that take gzip.

usage: package.py BUILD_APP_DIR ASSETS_DIR OUT
"""
import gzip
import hashlib
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
PACKAGER = '/usr/share/emscripten/tools/file_packager.py'
SCALES = {1: '', 2: '@2_0x', 3: '@3_0x', 4: '@4_0x'}


def scale_of(name):
    """The image scale a sheet PNG belongs to, or None for what every scale needs."""
    if not name.endswith('.png') or '/image_sheets/' not in '/' + name:
        return None
    for factor, suffix in sorted(SCALES.items(), reverse=True):
        if suffix and name.endswith(suffix + '.png'):
            return factor
    return 1


def package(assets, out_dir, stem, files):
    """One emscripten data package (STEM.data and its loader STEM.js) holding `files` under /assets."""
    with tempfile.TemporaryDirectory() as stage:
        for rel in files:
            os.makedirs(os.path.join(stage, os.path.dirname(rel)), exist_ok=True)
            shutil.copyfile(os.path.join(assets, rel), os.path.join(stage, rel))
        subprocess.run([sys.executable, PACKAGER, os.path.join(out_dir, stem + '.data'), '--preload',
                        stage + '@/assets', '--js-output=' + os.path.join(out_dir, stem + '.js'), '--no-node'],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=dict(os.environ, EMCC_SKIP_SANITY_CHECK='1'))


# The icons: our logo centred on the game's black, made here so that no binary is kept twice.
def read_png_rgba(path):
    data = open(path, 'rb').read()
    assert data[:8] == b'\x89PNG\r\n\x1a\n', path
    at, idat, w = 8, b'', 0
    while at < len(data):
        length, kind = struct.unpack('>I4s', data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b'IHDR':
            w, h, depth, colour, _, _, interlace = struct.unpack('>IIBBBBB', body)
            assert depth == 8 and colour == 6 and interlace == 0, 'the logo must be 8-bit RGBA, not interlaced'
        elif kind == b'IDAT':
            idat += body
        at += 12 + length
    raw, stride, rows, prev = zlib.decompress(idat), w * 4, [], bytearray(w * 4)
    for y in range(h):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b = prev[i]
            c = prev[i - 4] if i >= 4 else 0
            if f == 1: line[i] = (line[i] + a) & 255
            elif f == 2: line[i] = (line[i] + b) & 255
            elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return w, h, rows


def write_icon(logo, size, fill, path):
    w, h, rows = logo
    side = size * fill
    k = min(side / w, side / h)
    ox, oy = (size - w * k) / 2, (size - h * k) / 2
    out = bytearray()
    for y in range(size):
        out.append(0)
        for x in range(size):
            # The average of the logo's pixels under this one (a box filter), over black.
            x0, x1 = (x - ox) / k, (x + 1 - ox) / k
            y0, y1 = (y - oy) / k, (y + 1 - oy) / k
            acc, n = [0, 0, 0], 0
            for sy in range(max(0, int(y0)), min(h, int(y1) + 1)):
                for sx in range(max(0, int(x0)), min(w, int(x1) + 1)):
                    r, g, b, a = rows[sy][sx * 4:sx * 4 + 4]
                    acc[0] += r * a; acc[1] += g * a; acc[2] += b * a
                    n += 1
            out += bytes(min(255, int(c / (255 * n))) if n else 0 for c in acc)
    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 2, 0, 0, 0)) +
                chunk(b'IDAT', zlib.compress(bytes(out), 9)) + chunk(b'IEND', b''))


def main():
    app_dir, assets, out = sys.argv[1:4]
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(os.path.join(out, 'icons'))
    every = sorted(os.path.relpath(os.path.join(d, f), assets) for d, _, fs in os.walk(assets) for f in fs)
    with tempfile.TemporaryDirectory() as work:
        package(assets, work, 'assets-common', [f for f in every if scale_of(f) is None])
        for factor in SCALES:
            package(assets, work, 'assets-s%d' % factor, [f for f in every if scale_of(f) == factor])
        for name in ('tessarune.js', 'tessarune.wasm'):
            shutil.copyfile(os.path.join(app_dir, name), os.path.join(work, name))
        files = {}
        for name in sorted(os.listdir(work)):
            body = open(os.path.join(work, name), 'rb').read()
            stem, ext = name.rsplit('.', 1)
            files[name] = '%s.%s.%s' % (stem, hashlib.sha256(body).hexdigest()[:12], ext)
            open(os.path.join(out, files[name]), 'wb').write(body)

    logo = read_png_rgba(os.path.join(assets, 'logo_trans.png'))
    for size, fill, name in ((192, 0.9, 'icon-192.png'), (512, 0.9, 'icon-512.png'), (512, 0.7, 'icon-maskable-512.png')):
        write_icon(logo, size, fill, os.path.join(out, 'icons', name))

    version = hashlib.sha256(json.dumps(files, sort_keys=True).encode()).hexdigest()[:12]
    # What a second visit needs without the network, whatever its scale: the scale packages are kept
    # as they are first fetched.
    shell = ['./', 'manifest.webmanifest', 'icons/icon-192.png'] + [
        files[n] for n in ('tessarune.js', 'tessarune.wasm', 'assets-common.js', 'assets-common.data')]
    page = open(os.path.join(HERE, 'index.html')).read().replace('/*FILES*/{}', json.dumps(files, sort_keys=True))
    open(os.path.join(out, 'index.html'), 'w').write(page)
    worker = open(os.path.join(HERE, 'sw.js')).read()
    worker = worker.replace("/*VERSION*/'dev'", json.dumps(version)).replace('/*SHELL*/[]', json.dumps(shell))
    open(os.path.join(out, 'sw.js'), 'w').write(worker)
    shutil.copyfile(os.path.join(HERE, 'manifest.webmanifest'), os.path.join(out, 'manifest.webmanifest'))

    for name in os.listdir(out):
        path = os.path.join(out, name)
        if os.path.isfile(path) and name.rsplit('.', 1)[-1] in ('html', 'js', 'wasm', 'data', 'webmanifest'):
            body = open(path, 'rb').read()
            packed = gzip.compress(body, 9, mtime=0)
            if len(packed) < 0.95 * len(body):
                open(path + '.gz', 'wb').write(packed)
    total = sum(os.path.getsize(os.path.join(d, f)) for d, _, fs in os.walk(out) for f in fs)
    print('web build in %s (%d files, %.1f MB with the compressed twins)' % (out, sum(len(fs) for _, _, fs in os.walk(out)), total / 1e6))


if __name__ == '__main__':
    main()
