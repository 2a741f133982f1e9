#!/usr/bin/env python3
"""Checks on the PNG frames the headless backend writes (8-bit RGB or RGBA).

  frame_check.py same-picture WINDOWED.png FULLSCREEN.png
      The full-screen frame shows the windowed frame scaled into the largest 4:3
      rectangle of the desktop between black bars, or, where the desktop holds it
      at least twice each way, into the largest whole multiple, centred. Whole
      factors repeat pixels; other factors filter linearly (each pixel mixes the
      2 x 2 pixels around its centre, weights in 256ths, rounded to 8 bits across
      and then down), as platform/window/LinearFilter.h does.

  frame_check.py dialog FRAME.png X Y W H
      The dialog panel drawn at (X, Y, W, H): its grey fill inside a light outline
      12 pixels in, its white header text and yellow message text on the panel.

  frame_check.py shadow SHADOWED.png PLAIN.png X Y W H
      The dialog at (X, Y, W, H) in SHADOWED.png casts its shadow bands (12 pixels
      wide, right and bottom, starting 24 pixels in) onto what PLAIN.png shows
      there: every bright background pixel under a band is about half as bright,
      and the pixels beside the bands are left as they were.

  frame_check.py block FRAME.png X Y W H R G B
      Every pixel of the rectangle (X, Y, W, H) has the colour (R, G, B), give or
      take one step per channel.

  frame_check.py white FRAME.png X Y W H COUNT
      At least COUNT pixels of the rectangle are white (every channel 240 or more).

  frame_check.py letterboxed PLAIN.png FULL.png X Y W H TOLERANCE
      FULL.png shows PLAIN.png scaled into (X, Y, W, H) as the presenter scales it
      (see same-picture), within TOLERANCE per channel, with black outside it.

Exits 0 when the check holds, 1 with a reason otherwise.
"""
import struct
import subprocess
import sys


def read_png(path):
    """(width, height, rows): rows[y][x] is the pixel's (r, g, b). The header is
    checked here; ImageMagick decodes the pixels (a decode in Python took seconds
    a frame)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        sys.exit(f"{path}: not a PNG file")
    width, height, depth, kind, _, _, interlace = struct.unpack(">IIBBBBB", data[16:29])
    if depth != 8 or kind not in (2, 6) or interlace:
        sys.exit(f"{path}: only 8-bit RGB or RGBA without interlace is read")
    decoded = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True)
    stride = width * 3
    raw = decoded.stdout
    if decoded.returncode != 0 or len(raw) != stride * height:
        sys.exit(f"{path}: cannot be decoded: {decoded.stderr.decode(errors='replace')}")
    rows = []
    for start in range(0, stride * height, stride):
        line = raw[start:start + stride]
        rows.append(list(zip(line[0::3], line[1::3], line[2::3])))
    return width, height, rows


def fail(text):
    print(f"frame_check: {text}", file=sys.stderr)
    sys.exit(1)


def letterbox(width, height):
    """The largest 4:3 rectangle centred in width x height: (x, y, w, h)."""
    if width * 3 > height * 4:
        w = height * 4 // 3
        return (width - w) // 2, 0, w, height
    h = width * 3 // 4
    return 0, (height - h) // 2, width, h


def presentation(width, height, ww, wh):
    """Where the presenter puts a ww x wh picture on a width x height desktop."""
    factor = min(width // ww, height // wh)
    if factor >= 2:
        w, h = ww * factor, wh * factor
        return (width - w) // 2, (height - h) // 2, w, h
    return letterbox(width, height)


def axis(size, source):
    """Per destination step: the lower source step and the next one's weight."""
    steps = []
    for k in range(size):
        at = (2 * k + 1) * source - size
        lower, weight = 0, 0
        if at > 0:
            lower, weight = at // (2 * size), (at % (2 * size)) * 256 // (2 * size)
        if lower >= source - 1:
            lower, weight = source - 1, 0
        steps.append((lower, weight))
    return steps


def scaled(rows, ww, wh, bw, bh):
    """The picture scaled to bw x bh as the presenter scales it."""
    if bw % ww == 0 and bh % wh == 0:
        return [[rows[y * wh // bh][x * ww // bw] for x in range(bw)] for y in range(bh)]
    across, down = axis(bw, ww), axis(bh, wh)
    mixed = {}

    def row_mixed(sy):
        if sy not in mixed:
            src = rows[sy]
            line = []
            for sx, wx in across:
                a, b = src[sx], src[min(sx + 1, ww - 1)]
                line.append(tuple((p * (256 - wx) + q * wx + 128) >> 8 for p, q in zip(a, b)))
            mixed[sy] = line
        return mixed[sy]

    out = []
    for sy, wy in down:
        top, bottom = row_mixed(sy), row_mixed(min(sy + 1, wh - 1))
        out.append([tuple((t * (256 - wy) + u * wy + 128) >> 8 for t, u in zip(a, b))
                    for a, b in zip(top, bottom)])
    return out


def same_picture(windowed, full):
    ww, wh, wrows = read_png(windowed)
    fw, fh, frows = read_png(full)
    if (ww, wh) != (800, 600):
        fail(f"windowed frame is {ww} x {wh}")
    if fw < ww or fh < wh:
        fail(f"full-screen frame is {fw} x {fh}")
    bx, by, bw, bh = presentation(fw, fh, ww, wh)
    picture = scaled(wrows, ww, wh, bw, bh)
    differing = 0
    for y in range(fh):
        for x in range(fw):
            if bx <= x < bx + bw and by <= y < by + bh:
                want = picture[y - by][x - bx]
            else:
                want = (0, 0, 0)
            if frows[y][x] != want:
                differing += 1
                if differing <= 3:
                    print(f"  at {x},{y}: {frows[y][x]} instead of {want}", file=sys.stderr)
    if differing:
        fail(f"{differing} full-screen pixels differ from the windowed frame")
    lit = sum(1 for row in wrows for p in row if p != (0, 0, 0))
    if lit == 0:
        fail("the frames are black")
    print(f"frame_check: same picture, {fw} x {fh} letterboxed at {bx},{by} {bw} x {bh}")


def dialog(path, x, y, w, h):
    _, _, rows = read_png(path)
    left, top, right, bottom = x + 13, y + 13, x + w - 13, y + h - 13
    inside = [rows[j][i] for j in range(top, bottom) for i in range(left, right)]
    # Fills on a surface may land one step below the colour (80 as 79).
    grey = sum(1 for p in inside if all(abs(c - 80) <= 1 for c in p))
    if grey * 2 < len(inside):
        fail(f"only {grey} of {len(inside)} panel pixels have the panel's grey")
    outline = [rows[y + 12][i] for i in range(x + 12, x + w - 12)]
    outline += [rows[j][x + 12] for j in range(y + 12, y + h - 12)]
    light = sum(1 for p in outline if min(p) >= 200)
    if light * 10 < len(outline) * 9:
        fail(f"only {light} of {len(outline)} outline pixels are light")
    white = sum(1 for p in inside if min(p) >= 240)
    yellow = sum(1 for p in inside if p[0] >= 200 and p[1] >= 200 and p[2] <= 100)
    if white < 40:
        fail(f"no header text on the panel ({white} white pixels)")
    if yellow < 40:
        fail(f"no message text on the panel ({yellow} yellow pixels)")
    print(f"frame_check: panel {grey} grey, {white} white and {yellow} yellow text pixels")


def shadow(shadowed, plain, x, y, w, h):
    sw, sh, srows = read_png(shadowed)
    _, _, prows = read_png(plain)
    bands = [(x + w - 12, y + 24, x + w, y + h - 12), (x + 24, y + h - 12, x + w, y + h)]
    bright = darkened = 0
    for (x0, y0, x1, y1) in bands:
        for j in range(max(y0, 0), min(y1, sh)):
            for i in range(max(x0, 0), min(x1, sw)):
                back, got = prows[j][i], srows[j][i]
                # Only bright backgrounds show the halving; a blinking caret or a
                # dark pixel beneath says nothing either way.
                if min(back) < 100:
                    continue
                bright += 1
                if any(g > b for g, b in zip(got, back)):
                    fail(f"shadow at {i},{j} is lighter than the background: {got} over {back}")
                if all(abs(2 * g - b) <= 4 for g, b in zip(got, back)):
                    darkened += 1
    if bright < 200:
        fail(f"only {bright} bright background pixels under the shadow")
    if darkened * 10 < bright * 9:
        fail(f"only {darkened} of {bright} pixels under the shadow are half as bright")
    # Beside the bands: the top-right and bottom-left notches stay as they were.
    notches = [(x + w - 12, y, x + w, y + 24), (x, y + h - 12, x + 24, y + h)]
    for (x0, y0, x1, y1) in notches:
        for j in range(max(y0, 0), min(y1, sh)):
            for i in range(max(x0, 0), min(x1, sw)):
                if srows[j][i] != prows[j][i]:
                    fail(f"{i},{j} beside the shadow changed: {srows[j][i]} from {prows[j][i]}")
    print(f"frame_check: shadow halves {darkened} of {bright} bright pixels")


def block(path, x, y, w, h, r, g, b):
    _, _, rows = read_png(path)
    for j in range(y, y + h):
        for i in range(x, x + w):
            p = rows[j][i]
            if any(abs(c - want) > 1 for c, want in zip(p, (r, g, b))):
                fail(f"{i},{j} is {p}, not {(r, g, b)}")
    print(f"frame_check: {w} x {h} at {x},{y} all {(r, g, b)}")


def white(path, x, y, w, h, count):
    _, _, rows = read_png(path)
    lit = sum(1 for j in range(y, y + h) for i in range(x, x + w) if min(rows[j][i]) >= 240)
    if lit < count:
        fail(f"only {lit} white pixels in {w} x {h} at {x},{y}, {count} wanted")
    print(f"frame_check: {lit} white pixels in {w} x {h} at {x},{y}")


def letterboxed(plain, full, bx, by, bw, bh, tolerance):
    pw, ph, prows = read_png(plain)
    fw, fh, frows = read_png(full)
    picture = scaled(prows, pw, ph, bw, bh)
    differing = 0
    for y in range(fh):
        for x in range(fw):
            got = frows[y][x]
            if bx <= x < bx + bw and by <= y < by + bh:
                want = picture[y - by][x - bx]
                ok = max(abs(got[k] - want[k]) for k in range(3)) <= tolerance
            else:
                ok = got == (0, 0, 0)
            if not ok:
                differing += 1
                if differing <= 3:
                    print(f"  at {x},{y}: {got}", file=sys.stderr)
    if differing:
        fail(f"{differing} pixels of {full} do not show {plain} at {bx},{by} {bw} x {bh}")
    print(f"frame_check: {full} shows {plain} at {bx},{by} {bw} x {bh}")


def main(argv):
    if len(argv) == 3 and argv[0] == "same-picture":
        same_picture(argv[1], argv[2])
    elif len(argv) == 6 and argv[0] == "dialog":
        dialog(argv[1], *map(int, argv[2:]))
    elif len(argv) == 7 and argv[0] == "shadow":
        shadow(argv[1], argv[2], *map(int, argv[3:]))
    elif len(argv) == 9 and argv[0] == "block":
        block(argv[1], *map(int, argv[2:]))
    elif len(argv) == 7 and argv[0] == "white":
        white(argv[1], *map(int, argv[2:]))
    elif len(argv) == 8 and argv[0] == "letterboxed":
        letterboxed(argv[1], argv[2], *map(int, argv[3:]))
    else:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
