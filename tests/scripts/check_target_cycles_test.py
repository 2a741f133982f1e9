#!/usr/bin/env python3
"""scripts/check-target-cycles on small graphs in CMake's graphviz form, and once on a
graph CMake itself writes for a tiny project whose two libraries link each other."""
import os
import shutil
import subprocess
import sys
import tempfile
import textwrap
import unittest

SCRIPT = os.environ.get("CHECK_TARGET_CYCLES") or os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-target-cycles")
CMAKE = os.environ.get("CMAKE_COMMAND") or "cmake"

# The legend CMake writes at the top of every graph: its arrows are no targets.
LEGEND = """\
digraph "Hov" {
node [
  fontsize = "12"
];
subgraph clusterLegend {
  label = "Legend";
  color = black;
  edge [ style = invis ];
  legendNode0 [ label = "Executable", shape = egg ];
  legendNode1 [ label = "Static Library", shape = octagon ];
  legendNode0 -> legendNode1 [ style = solid ];
  legendNode1 -> legendNode0 [ label = "Interface", style = dashed ];
}
"""


def graph(nodes, edges):
    """A graph file: nodes as (label, shape), edges as (from label, to label, style)."""
    ids = {label: f"node{i}" for i, (label, _) in enumerate(nodes)}
    lines = [f'    "{ids[label]}" [ label = "{label}", shape = {shape} ];' for label, shape in nodes]
    for a, b, style in edges:
        attr = f" [ style = {style} ]" if style else " "
        lines.append(f'    "{ids[a]}" -> "{ids[b]}"{attr} // {a} -> {b}')
    return LEGEND + "\n".join(lines) + "\n}\n"


LIBS = [("tamo_options", "pentagon"), ("tamo_util", "octagon"), ("tamo_graphics", "octagon"),
        ("tamo_widgets", "octagon"), ("tamo_app", "octagon"), ("hov", "egg"),
        ("tamo_app_tests", "egg"), ("GTest::gtest", "septagon"), ("GTest::gmock", "septagon"),
        ("/usr/lib/libpng.so", "septagon")]
CHAIN = [("tamo_util", "tamo_options", ""), ("tamo_graphics", "tamo_util", "dashed"),
         ("tamo_widgets", "tamo_graphics", ""), ("tamo_app", "tamo_widgets", ""),
         ("tamo_app", "tamo_graphics", "dotted"), ("hov", "tamo_app", "dotted"),
         ("tamo_graphics", "/usr/lib/libpng.so", "dotted"),
         ("tamo_app_tests", "tamo_app", "dotted"), ("tamo_app_tests", "GTest::gmock", "dotted"),
         # Outside libraries may lean on each other; they are not ours to mend.
         ("GTest::gmock", "GTest::gtest", "dashed"), ("GTest::gtest", "GTest::gmock", "dashed"),
         # Listing the tests of an executable makes CMake draw it depending on itself.
         ("tamo_app_tests", "tamo_app_tests", "")]

# (what, extra edges, cycle lines expected in this order)
CASES = [
    ("one-way arrows", [], []),
    ("two libraries link each other", [("tamo_widgets", "tamo_app", "")],
     ["cycle: tamo_app -> tamo_widgets -> tamo_app"]),
    # Of the circles through tamo_app the shortest is shown.
    ("a circle of three through a private link",
     [("tamo_util", "tamo_app", "dotted")],
     ["cycle: tamo_app -> tamo_graphics -> tamo_util -> tamo_app"]),
    ("two separate circles",
     [("tamo_widgets", "tamo_app", ""), ("tamo_options", "tamo_util", "dashed")],
     ["cycle: tamo_app -> tamo_widgets -> tamo_app",
      "cycle: tamo_options -> tamo_util -> tamo_options"]),
    ("an executable in the circle", [("tamo_util", "hov", "")],
     ["cycle: hov -> tamo_app -> tamo_graphics -> tamo_util -> hov"]),
]


def run(*args):
    result = subprocess.run([sys.executable, SCRIPT, *args], capture_output=True, text=True)
    return result.returncode, result.stdout + result.stderr


class CheckTargetCyclesTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="check-target-cycles-")
        self.addCleanup(shutil.rmtree, self.dir)

    def test_graphs(self):
        for what, extra, expected in CASES:
            with self.subTest(what):
                path = os.path.join(self.dir, "targets.dot")
                with open(path, "w", encoding="utf-8") as f:
                    f.write(graph(LIBS, CHAIN + extra))
                code, out = run(path)
                cycles = [l for l in out.splitlines() if l.startswith("cycle:")]
                self.assertEqual(cycles, expected, out)
                self.assertEqual(code, 1 if expected else 0, out)
                if not expected:
                    self.assertIn("7 targets, no cycle", out)

    def test_graph_cmake_writes_for_a_project(self):
        if shutil.which(CMAKE) is None:
            self.skipTest("cmake is not installed")
        source = os.path.join(self.dir, "src")
        os.makedirs(source)
        for name in ("a.c", "b.c", "c.c"):
            with open(os.path.join(source, name), "w", encoding="utf-8") as f:
                f.write(f"int {name[0]}_value(void) {{ return 1; }}\n")
        for linked, expected in ((False, 0), (True, 1)):
            with self.subTest(cycle=linked):
                with open(os.path.join(source, "CMakeLists.txt"), "w", encoding="utf-8") as f:
                    f.write(textwrap.dedent(f"""\
                        cmake_minimum_required(VERSION 3.16)
                        project(tiny C)
                        add_library(lib_a STATIC a.c)
                        add_library(lib_b STATIC b.c)
                        add_executable(prog c.c)
                        target_link_libraries(prog PRIVATE lib_a m)
                        target_link_libraries(lib_a PUBLIC lib_b)
                        {"target_link_libraries(lib_b PRIVATE lib_a)" if linked else ""}
                        """))
                build = os.path.join(self.dir, f"build-{linked}")
                subprocess.run([CMAKE, "-S", source, "-B", build], check=True,
                               capture_output=True)
                code, out = run("--build", build)
                self.assertEqual(code, expected, out)
                if linked:
                    self.assertIn("cycle: lib_a -> lib_b -> lib_a", out)
                else:
                    self.assertIn("3 targets, no cycle", out)


if __name__ == "__main__":
    unittest.main()
