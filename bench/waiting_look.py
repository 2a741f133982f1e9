#!/usr/bin/env python3
# Reads a screenshot of the game's drawing area, scaled to 800 x 600, as a binary PPM
# (ImageMagick's convert writes it), for bench/waiting_cost.sh:
#   waiting_look.py FILE rgb X Y   the colour at (X, Y): "r g b"
#   waiting_look.py FILE tip       where the OK button of the tip shown is ("x y"),
#                                  or "none" when no tip is up
#   waiting_look.py FILE yours     "yes" when the player's seat is framed for its turn
# A tip is a dark green box with a light edge and a lighter green rim inside it; its OK
# button sits in the middle of its bottom, 31 points above the edge.
import sys


def read_ppm(path):
    data = open(path, "rb").read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos : pos + 1].isspace():
            pos += 1
        start = pos
        while not data[pos : pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    return int(fields[1]), int(fields[2]), data[pos + 1 :]


width, height, pixels = read_ppm(sys.argv[1])


def rgb(x, y):
    i = 3 * (y * width + x)
    return pixels[i], pixels[i + 1], pixels[i + 2]


def edge(x, y):
    r, g, b = rgb(x, y)
    return r > 185 and g > 185 and b > 150 and r - b > 12


def body(x, y):
    r, g, b = rgb(x, y)
    return r < 70 and 45 < g < 95 and b < 60 and g > r + 10 and g > b + 10


def rim(x, y):
    r, g, b = rgb(x, y)
    return g > r + 25 and g > b + 40


if sys.argv[2] == "rgb":
    print(*rgb(int(sys.argv[3]), int(sys.argv[4])))
elif sys.argv[2] == "tip":
    # Every tip of the table crosses x = 620..660; its bottom edge is the lowest edge
    # row there with the rim just above it (a tip's pointer can cross one column).
    for column in (640, 620, 660):
        bottoms = [y for y in range(1, height) if edge(column, y) and rim(column, y - 1)]
        if bottoms:
            break
    if not bottoms:
        print("none")
        sys.exit(0)
    bottom = bottoms[-1]
    # Its sides, on a row below the button.
    row = bottom - 8
    # (past a few pixels of a pointer crossing it).
    def side(step):
        x, last = column, column
        while 0 < x < width - 1 and abs(x - last) <= 6:
            x += step
            if body(x, row) or rim(x, row):
                last = x
        return last

    left, right = side(-1), side(1)
    if not body(column, row) or right - left < 100:
        print("none")
        sys.exit(0)
    print((left + right) // 2, bottom - 31)
elif sys.argv[2] == "yours":
    # The player's seat framed in yellow: the seat whose turn it is.
    def yellow(x, y):
        r, g, b = rgb(x, y)
        return r > 190 and g > 190 and b < 90

    print("yes" if yellow(1, 420) or yellow(200, 292) else "no")
