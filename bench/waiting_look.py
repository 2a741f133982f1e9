#!/usr/bin/env python3
# Reads a screenshot of the game's drawing area, scaled to 800 x 600, as a binary PPM
# (ImageMagick's convert writes it), for bench/waiting_cost.sh:
#   waiting_look.py FILE rgb X Y   the colour at (X, Y): "r g b"
#   waiting_look.py FILE tip       where the OK button of the tip shown is ("x y"),
#                                  or "none" when no tip is up
#   waiting_look.py FILE turn      whose turn the table shows: "player" when the
#                                  player's seat is framed, "seat" when another seat is,
#                                  "none" when none is
#   waiting_look.py FILE results   "enabled" when the results screen shows its four
#                                  places with its button white, "disabled" with it
#                                  grey, "none" when this is not the results screen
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
elif sys.argv[2] == "turn":
    # The seat whose turn it is framed in yellow: the player's below the piles, the
    # other three down the right side. Two points of each frame, on its left and top
    # edges (a portrait's yellow shirt shows inside a seat, never on its edge).
    def yellow(x, y):
        r, g, b = rgb(x, y)
        return r > 190 and g > 190 and b < 90

    if yellow(1, 420) and yellow(200, 292):
        print("player")
    elif any(yellow(498, top + 80) and yellow(650, top + 2) for top in (35, 206, 377)):
        print("seat")
    else:
        print("none")
elif sys.argv[2] == "results":
    # The four places' score cards side by side, and the button's label: white once
    # the button is enabled, grey before.
    def cream(x, y):
        r, g, b = rgb(x, y)
        return r > 200 and g > 190 and b > 160 and r > b + 15

    places = all(cream(x + 50, 280) and cream(x + 20, 340) for x in (102, 268, 434, 600))
    label = [rgb(x, y) for x in range(355, 446) for y in range(496, 521)]
    white = sum(1 for r, g, b in label if min(r, g, b) > 235)
    grey = sum(1 for r, g, b in label if 145 < min(r, g, b) and max(r, g, b) < 175 and max(r, g, b) - min(r, g, b) < 8)
    # (A white label has grey pixels at its letters' edges; a sparkle over a grey
    # label lights a few of its pixels.)
    if not places or (white < 15 and grey < 15):
        print("none")
    else:
        print("enabled" if white >= 15 and white > grey else "disabled")
