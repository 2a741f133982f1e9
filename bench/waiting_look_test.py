#!/usr/bin/env python3
"""waiting_look.py on made-up 800 x 600 screenshots: a tip's OK button found where the
tip stands, whose turn the seats' frames show, and the results screen's button read
as enabled only when its label is white."""
import os
import subprocess
import sys
import tempfile
import unittest

LOOK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "waiting_look.py")
BEIGE = (211, 195, 158)
YELLOW = (235, 240, 31)
CREAM = (245, 238, 216)


class Picture:
    def __init__(self, colour=BEIGE):
        self.pixels = bytearray(bytes(colour) * (800 * 600))

    def fill(self, x0, y0, x1, y1, colour):
        for y in range(y0, y1):
            self.pixels[3 * (y * 800 + x0) : 3 * (y * 800 + x1)] = bytes(colour) * (x1 - x0)
        return self

    def tip(self, x0, y0, x1, y1):
        """A tip box: a light edge, a lighter green rim inside it, a dark green body."""
        self.fill(x0, y0, x1, y1, (200, 210, 170))
        self.fill(x0 + 2, y0 + 2, x1 - 2, y1 - 2, (60, 120, 50))
        return self.fill(x0 + 4, y0 + 4, x1 - 4, y1 - 4, (40, 70, 40))

    def look(self, what):
        with tempfile.NamedTemporaryFile(suffix=".ppm") as f:
            f.write(b"P6\n800 600\n255\n" + self.pixels)
            f.flush()
            return subprocess.run([sys.executable, LOOK, f.name, what], check=True,
                                  capture_output=True, text=True).stdout.strip()


def results(label):
    picture = Picture((62, 100, 44))
    for x in (102, 268, 434, 600):
        picture.fill(x, 220, x + 98, 355, CREAM)
    return picture.fill(352, 492, 448, 524, (36, 43, 33)).fill(370, 502, 430, 514, label)


class WaitingLook(unittest.TestCase):
    def test_tip_button(self):
        cases = [
            ("the welcome tip", Picture().tip(432, 237, 780, 419), "605 386"),
            ("a tip left of the others' column", Picture().tip(420, 300, 700, 460), "559 427"),
            ("no tip", Picture(), "none"),
            ("a green box too narrow for a tip", Picture().tip(620, 300, 690, 400), "none"),
        ]
        for name, picture, want in cases:
            with self.subTest(name):
                self.assertEqual(picture.look("tip"), want)

    def test_turn(self):
        cases = [
            ("the player's seat framed", Picture().fill(0, 290, 4, 536, YELLOW)
             .fill(0, 290, 478, 294, YELLOW), "player"),
            ("the middle seat framed", Picture().fill(496, 206, 500, 364, YELLOW)
             .fill(496, 206, 800, 210, YELLOW), "seat"),
            # A seat's yellow portrait shirt lies inside it, off its edges.
            ("a yellow shirt", Picture().fill(529, 420, 559, 470, YELLOW), "none"),
            ("one edge only", Picture().fill(0, 290, 4, 536, YELLOW), "none"),
        ]
        for name, picture, want in cases:
            with self.subTest(name):
                self.assertEqual(picture.look("turn"), want)

    def test_results_button(self):
        cases = [
            ("white label", results((255, 255, 255)), "enabled"),
            ("grey label", results((160, 160, 160)), "disabled"),
            # A sparkle lighting part of the grey label leaves it disabled.
            ("grey label under a sparkle", results((160, 160, 160))
             .fill(372, 504, 380, 510, (255, 255, 255)), "disabled"),
            ("the table", Picture(), "none"),
        ]
        for name, picture, want in cases:
            with self.subTest(name):
                self.assertEqual(picture.look("results"), want)


if __name__ == "__main__":
    unittest.main()
