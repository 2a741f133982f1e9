#!/usr/bin/env python3
"""Compares the frames of a program's 2-D run with those of its 3-D run.

  scene_compare.py [--tolerance T] [--mean M] [--fraction F] REPORT FLAT.png DEEP.png ...

FLAT and DEEP come in pairs: the same frame of the run without and with 3-D.
REPORT is the 3-D run's device report (TAMO_3D_REPORT): its "scene" lines say how
many primitives each scene drew and how often software locked the target for
writing, its "linear" lines give the boxes of bilinearly filtered primitives.

For each pair: at least F of all pixels lie within T per channel; outside the
linear boxes every pixel does, inside them the mean difference is at most M.
Over the run: every scene drew, and no software routine wrote into the target.
Exits 0 when all of it holds, 1 with the reasons otherwise.
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from frame_check import read_png  # noqa: E402


def read_report(path):
    scenes, boxes = [], []
    with open(path) as f:
        for line in f:
            words = line.split()
            if words and words[0] == "scene":
                scenes.append((int(words[1]), int(words[2])))
            elif words and words[0] == "linear":
                boxes.append(tuple(int(w) for w in words[1:5]))
    return scenes, boxes


def in_boxes(boxes, width, height):
    mask = [bytearray(width) for _ in range(height)]
    for left, top, right, bottom in boxes:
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
        for x in range(fw):
            a, b = frows[y][x], drows[y][x]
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
    mask = None
    for flat, deep in zip(args.frames[0::2], args.frames[1::2]):
        if mask is None:
            width, height, _ = read_png(flat)
            mask = in_boxes(boxes, width, height)
        problems += compare(flat, deep, mask, args.tolerance, args.mean, args.fraction)
    for p in problems:
        print(f"scene_compare: {p}", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
