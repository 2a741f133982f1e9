#!/usr/bin/env python3
"""scene_compare.py on small made-up runs: where a frame may differ from its 2-D
twin (inside a filtered primitive's box, as the frame shows that box) and where it
may not."""
import os
import struct
import sys
import tempfile
import unittest
import zlib
from contextlib import redirect_stderr
from io import StringIO

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import scene_compare  # noqa: E402

TARGET = (80, 60)
FULL = (128, 102)  # the target 1.6 times, 3 rows of black bar above and below


def write_png(path, width, height, pixel):
    raw = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width))
                   for y in range(height))

    def chunk(tag, body):
        return (struct.pack(">I", len(body)) + tag + body +
                struct.pack(">I", zlib.crc32(tag + body) & 0xFFFFFFFF))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height,
                                                                  8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


class SceneCompare(unittest.TestCase):
    def run_case(self, report, size, spot):
        """Exit code of a comparison of a plain frame with one whose 4 x 4 block at
        `spot` is 40 brighter per channel."""
        with tempfile.TemporaryDirectory() as folder:
            paths = [os.path.join(folder, name) for name in ("report", "flat.png", "deep.png")]
            with open(paths[0], "w") as f:
                f.write(report)
            base = (90, 120, 60)
            write_png(paths[1], *size, lambda x, y: base)

            def deep(x, y):
                inside = spot[0] <= x < spot[0] + 4 and spot[1] <= y < spot[1] + 4
                return tuple(c + 40 for c in base) if inside else base

            write_png(paths[2], *size, deep)
            with redirect_stderr(StringIO()):
                return scene_compare.main(["scene_compare.py"] + paths)

    def test_a_difference_counts_where_the_frame_shows_the_box(self):
        screen = "linear 20 20 30 30\nscene 3 0 80x60\n"
        # The card test's target: its box lies on no frame.
        card_test = "linear 0 0 16 16\nscene 1 0 16x16\n" + screen
        cases = [
            # (what, report, frame size, changed block, passes)
            ("windowed, inside the box", screen, TARGET, (22, 22), True),
            ("windowed, outside the box", screen, TARGET, (40, 40), False),
            ("full screen, inside the box as scaled", screen, FULL, (40, 40), True),
            ("full screen, at the box's target pixels only", screen, FULL, (22, 22), False),
            ("full screen, beside the scaled box", screen, FULL, (52, 40), False),
            ("a box of the card test's target", card_test, TARGET, (5, 5), False),
        ]
        for what, report, size, spot, passes in cases:
            with self.subTest(what):
                self.assertEqual(self.run_case(report, size, spot), 0 if passes else 1)


if __name__ == "__main__":
    unittest.main()
