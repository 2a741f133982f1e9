#!/usr/bin/env python3
"""Compares the frames of a program's 2-D run with those of its 3-D run.

  scene_compare.py [--tolerance T] [--mean M] [--fraction F] REPORT FLAT.png DEEP.png ...

FLAT and DEEP come in pairs: the same frame of the run without and with 3-D.
REPORT is the 3-D run's device report (TAMO_3D_REPORT): its "scene" lines say how
many primitives each scene drew, how often software locked the target for writing
and the target's size, its "linear" lines give the boxes of bilinearly filtered
primitives, each on the target of the scene line that follows it. A frame of
another size than the target shows it as the presenter places it (the full
screen): the boxes are placed and scaled with it, one target pixel wider on each
side for the filtering of the scaling. Boxes on a target smaller than the
largest (the video-card test's own) lie on no frame and are left out.

For each pair: at least F of all pixels lie within T per channel; outside the
linear boxes every pixel does, inside them the mean difference is at most M.
Over the run: every scene drew, and no software routine wrote into the target.
Exits 0 when all of it holds, 1 with the reasons otherwise.
"""
import argparse
import math
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from frame_check import presentation, read_png  # noqa: E402


def read_report(path):
    """The scenes as (draws, writes) and the boxes as (left, top, right, bottom,
    target width, target height)."""
    scenes, boxes, pending = [], [], []
    with open(path) as f:
        for line in f:
            words = line.split()
            if words and words[0] == "scene":
                scenes.append((int(words[1]), int(words[2])))
                size = words[3].split("x") if len(words) > 3 else ["0", "0"]
                boxes += [box + (int(size[0]), int(size[1])) for box in pending]
                pending = []
            elif words and words[0] == "linear":
                pending.append(tuple(int(w) for w in words[1:5]))
    return scenes, boxes + [box + (0, 0) for box in pending]


def frame_box(box, width, height):
    """A box on its target as a box on a width x height frame: the same where the
    frame is the target's size, else placed and scaled as the presenter shows the
    target there (frame_check.presentation), one target pixel wider on each side
    for the filtering of the scaling."""
    left, top, right, bottom, tw, th = box
    if tw <= 0 or th <= 0 or (tw, th) == (width, height):
        return left, top, right, bottom
    x0, y0, w, h = presentation(width, height, tw, th)
    sx, sy = w / tw, h / th
    return (math.floor(x0 + (left - 1) * sx), math.floor(y0 + (top - 1) * sy),
            math.ceil(x0 + (right + 1) * sx), math.ceil(y0 + (bottom + 1) * sy))


def screen_boxes(boxes):
    """The boxes on the screen: those of the largest target the run drew on (the
    video-card test draws on a small one of its own, which no frame shows)."""
    largest = max((tw * th for *_, tw, th in boxes), default=0)
    return [box for box in boxes if box[4] * box[5] in (largest, 0)]


def png_size(path):
    with open(path, "rb") as f:
        header = f.read(24)
    return struct.unpack(">II", header[16:24])


def in_boxes(boxes, width, height):
    mask = [bytearray(width) for _ in range(height)]
    for box in boxes:
        left, top, right, bottom = frame_box(box, width, height)
        for y in range(max(top, 0), min(bottom, height)):
            row = mask[y]
            for x in range(max(left, 0), min(right, width)):
                row[x] = 1
    return mask


def compare(flat, deep, mask, tolerance, mean_limit, fraction):
    fw, fh, frows = read_png(flat)
    dw, dh, drows = read_png(deep)
    if (fw, fh) != (dw, dh):
        return [f"{deep}: {dw} x {dh}, the 2-D frame is {fw} x {fh}"]
    close, total, inside_sum, inside_count, outside_bad = 0, fw * fh, 0, 0, []
    for y in range(fh):
        frow, drow, inside = frows[y], drows[y], mask[y]
        # Most rows, and most pixels of the others, are the same in both: they are
        # close and add nothing to the boxes' difference.
        if frow == drow:
            close += fw
            inside_count += inside.count(1)
            continue
        for x in range(fw):
            a, b = frow[x], drow[x]
            if a == b:
                close += 1
                inside_count += inside[x]
                continue
            worst = max(abs(a[i] - b[i]) for i in range(3))
            if worst <= tolerance:
                close += 1
            if mask[y][x]:
                inside_sum += sum(abs(a[i] - b[i]) for i in range(3)) / 3
                inside_count += 1
            elif worst > tolerance and len(outside_bad) < 5:
                outside_bad.append(f"({x}, {y}) 2-D {a} 3-D {b}")
    problems = []
    if close < fraction * total:
        problems.append(f"{deep}: {close} of {total} pixels within {tolerance}")
    if outside_bad:
        problems.append(f"{deep}: outside the filtered boxes: " + ", ".join(outside_bad))
    if inside_count and inside_sum / inside_count > mean_limit:
        problems.append(f"{deep}: mean difference {inside_sum / inside_count:.1f} in the boxes")
    return problems


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("--tolerance", type=int, default=3)
    parser.add_argument("--mean", type=float, default=10.0)
    parser.add_argument("--fraction", type=float, default=0.99)
    parser.add_argument("report")
    parser.add_argument("frames", nargs="+")
    args = parser.parse_args(argv[1:])
    if len(args.frames) % 2:
        print("scene_compare: frames come in pairs", file=sys.stderr)
        return 2
    scenes, boxes = read_report(args.report)
    problems = []
    if not scenes:
        problems.append("the 3-D run opened no scene")
    if any(draws == 0 for draws, _ in scenes):
        problems.append("a scene drew no primitive")
    if any(writes for _, writes in scenes):
        problems.append("software wrote into the 3-D target")
    masks, boxes = {}, screen_boxes(boxes)
    for flat, deep in zip(args.frames[0::2], args.frames[1::2]):
        width, height = png_size(flat)
        if (width, height) not in masks:
            masks[(width, height)] = in_boxes(boxes, width, height)
        problems += compare(flat, deep, masks[(width, height)], args.tolerance, args.mean,
                            args.fraction)
    for p in problems:
        print(f"scene_compare: {p}", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
