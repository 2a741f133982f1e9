#!/usr/bin/env python3
"""scripts/check-layering on small trees: a clean one that passes, and the same tree
with one forbidden include planted, which must fail naming the file, the line and
the include."""
import contextlib
import importlib.machinery
import importlib.util
import io
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.environ.get("CHECK_LAYERING") or os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-layering")

# Every kind of include the layering allows, once at least.
CLEAN_TREE = {
    "platform/system/Clock.h": "#pragma once\n#include <cstdint>\n",
    "platform/system/Clock.cpp": '#include "platform/system/Clock.h"\n#include <time.h>\n',
    "platform/window/Window.h": '#pragma once\n#include "platform/system/Clock.h"\n',
    "platform/window/sdl/SdlTranslate.h": "#pragma once\n#include <SDL.h>\n",
    "platform/window/sdl/SdlBackend.cpp": ('#include "platform/window/sdl/SdlTranslate.h"\n'
                                          "#include <X11/Xlib.h>\n"),
    "platform/window/InputTranslate.h": '#pragma once\n#include "platform/window/Window.h"\n',
    "platform/window/headless/HeadlessInput.cpp": ('#include "platform/window/InputTranslate.h"\n'
                                                  "#include <png.h>\n"),
    "platform/fonts/SystemFont.cpp": ("#include <fontconfig/fontconfig.h>\n"
                                      "#include <ft2build.h>\n#include FT_FREETYPE_H\n"),
    "framework/util/Rect.h": "#pragma once\n",
    "framework/util/Rect.cpp": ('#include "framework/util/Rect.h"\n'
                                '#include "platform/system/Clock.h"\n'),
    "framework/resources/PakInterface.h": '#pragma once\n#include "framework/util/Rect.h"\n',
    "framework/resources/PngLoader.cpp": ('#include "framework/resources/PakInterface.h"\n'
                                          "#include <png.h>\n"),
    "framework/graphics/Image.h": ('#pragma once\n#include "framework/resources/PakInterface.h"\n'
                                   '#include "framework/util/Rect.h"\n'),
    "framework/graphics/Image.cpp": ('#include "framework/graphics/Image.h"\n'
                                     '#include "framework/graphics/fonts/Font.h"\n'),
    "framework/graphics/fonts/Font.h": '#pragma once\n#include "framework/graphics/Image.h"\n',
    "framework/graphics/fonts/SysFont.cpp": ('#include "framework/graphics/fonts/Font.h"\n'
                                             '#include "framework/graphics/pixels/Rows.h"\n'
                                             '#include "platform/window/Window.h"\n'),
    "framework/graphics/pixels/Rows.h": '#pragma once\n#include "framework/util/Rect.h"\n',
    "framework/sound/SoundManager.h": ('#pragma once\n#include "framework/resources/PakInterface.h"\n'
                                       '#include "platform/window/Window.h"\n'),
    "framework/diagnostics/CrashHandler.cpp": '#include "framework/util/Rect.h"\n',
    "framework/widgets/Widget.h": ('#pragma once\n#include "framework/graphics/fonts/Font.h"\n'
                                   '#include "framework/graphics/Image.h"\n'
                                   '#include "framework/util/Rect.h"\n'
                                   '#include "framework/resources/PakInterface.h"\n'),
    # Includes that are not there: in comments, or in a string.
    "framework/widgets/Dialog.cpp": ('#include "framework/widgets/Widget.h"\n'
                                     '// #include "framework/app/TamoAppBase.h"\n'
                                     "/* for the clipboard:\n"
                                     '#include "framework/app/TamoAppBase.h"\n'
                                     "*/\n"
                                     'const char* kGlob = "fonts/*.font";\n'),
    "framework/app/TamoAppBase.h": ('#pragma once\n#include "framework/widgets/Widget.h"\n'
                                    '#include "framework/graphics/Image.h"\n'
                                    '#include "framework/sound/SoundManager.h"\n'
                                    '#include "framework/diagnostics/CrashHandler.h"\n'
                                    '#include "framework/resources/PakInterface.h"\n'
                                    '#include "framework/util/Rect.h"\n'
                                    '#include "platform/window/Window.h"\n'),
    "framework/app/TamoAppBase.cpp": '#include "framework/app/TamoAppBase.h"\n',
    "game/widgets/ToolTip.h": '#pragma once\n#include "framework/widgets/Widget.h"\n',
    "game/logic/Table.h": '#pragma once\n#include "game/widgets/ToolTip.h"\n',
    "game/screens/Menu.h": ('#pragma once\n#include "game/logic/Table.h"\n'
                            '#include "game/widgets/ToolTip.h"\n'),
    "game/app/HovGameApp.cpp": ('#include "game/screens/Menu.h"\n#include "game/logic/Table.h"\n'
                                '#include "game/widgets/ToolTip.h"\n'
                                '#include "framework/app/TamoAppBase.h"\n'
                                '#include "platform/system/Clock.h"\n'),
    "tests/platform/display/ResultCodesTest.cpp": ('#include "platform/system/Clock.h"\n'
                                                   '#include "tests/support/TempHome.h"\n'),
    "tests/platform/display/CMakeLists.txt": (
        "tamo_unit_test(t SOURCES ResultCodesTest.cpp\n"
        "    ${CMAKE_SOURCE_DIR}/platform/system/Clock.cpp ../../support/TempHome.cpp)\n"),
    "framework/graphics/CMakeLists.txt": (
        "add_library(tamo_graphics STATIC Image.cpp ../resources/PngLoader.cpp)\n"
        "# not ${CMAKE_SOURCE_DIR}/framework/app/TamoAppBase.cpp\n"
        "target_sources(tamo_graphics PRIVATE ${CMAKE_SOURCE_DIR}/data/fonts/Default.font)\n"),
    # Outside the checked folders anything goes.
    "tests/framework/widgets/DialogTest.cpp": ('#include "framework/app/TamoAppBase.h"\n'
                                               "#include <SDL.h>\n"),
    "tools/assetgen/FontSheet.cpp": "#include <ft2build.h>\n",
}

# (file, include line, what the message must say)
FORBIDDEN = [
    ("platform/system/Clock.cpp", '#include "framework/util/Rect.h"',
     "platform knows nothing of framework"),
    ("platform/window/Window.h", '#include "game/app/HovGameApp.h"',
     "platform knows nothing of game"),
    ("framework/app/TamoAppBase.cpp", '#include "game/screens/Menu.h"',
     "framework knows nothing of game"),
    ("framework/util/Rect.cpp", '#include "framework/resources/PakInterface.h"',
     "framework/util may include no other framework folder"),
    ("framework/util/Rect.h", '#include "framework/graphics/fonts/Font.h"',
     "framework/util may include no other framework folder"),
    ("framework/graphics/Image.cpp", '#include "framework/widgets/Widget.h"',
     "framework/graphics may not include framework/widgets"),
    ("framework/graphics/fonts/SysFont.cpp", '#include "framework/app/TamoAppBase.h"',
     "framework/graphics may not include framework/app"),
    ("framework/graphics/pixels/Rows.h", '#include "framework/sound/SoundManager.h"',
     "framework/graphics may not include framework/sound"),
    ("framework/resources/PngLoader.cpp", '#include "framework/app/TamoAppBase.h"',
     "framework/resources may not include framework/app"),
    ("framework/resources/PakInterface.h", '#include "framework/widgets/Widget.h"',
     "framework/resources may not include framework/widgets"),
    ("framework/resources/PakInterface.h", '#include "framework/graphics/Image.h"',
     "framework/resources may not include framework/graphics"),
    ("framework/widgets/Dialog.cpp", '#include "framework/app/TamoAppBase.h"',
     "framework/widgets may not include framework/app"),
    ("framework/widgets/Dialog.cpp", '#  include <framework/app/TamoAppBase.h>',
     "framework/widgets may not include framework/app"),
    ("framework/widgets/Dialog.cpp", '#include "../app/TamoAppBase.h"',
     "framework/widgets may not include framework/app"),
    ("framework/sound/SoundManager.h", '#include "framework/app/TamoAppBase.h"',
     "framework/sound may not include framework/app"),
    ("framework/diagnostics/CrashHandler.cpp", '#include "framework/widgets/Widget.h"',
     "framework/diagnostics may not include framework/widgets"),
    ("framework/extras/Thing.cpp", '#include "framework/util/Rect.h"',
     "framework/extras has no place in the layering"),
    ("framework/widgets/Dialog.cpp", "#include <SDL.h>", "framework never includes SDL headers"),
    ("framework/app/TamoAppBase.cpp", "#include <SDL2/SDL_video.h>",
     "framework never includes SDL headers"),
    ("framework/graphics/Image.cpp", '#include "SDL_keycode.h"',
     "framework never includes SDL headers"),
    ("framework/graphics/fonts/SysFont.cpp", "#include <ft2build.h>",
     "framework never includes FreeType headers"),
    ("framework/graphics/fonts/SysFont.cpp", "#include <freetype/freetype.h>",
     "framework never includes FreeType headers"),
    ("framework/graphics/fonts/SysFont.cpp", "#include FT_OUTLINE_H",
     "framework never includes FreeType headers"),
    ("framework/graphics/fonts/SysFont.cpp", "#include <fontconfig/fontconfig.h>",
     "framework never includes fontconfig headers"),
    ("game/app/HovGameApp.cpp", "#include <X11/Xlib.h>", "game never includes X11 headers"),
    ("framework/app/TamoAppBase.cpp", '#include "platform/window/sdl/SdlTranslate.h"',
     "brings in SDL headers (platform/window/sdl/SdlTranslate.h -> SDL.h "
     "(platform/window/sdl/SdlTranslate.h:2))"),
    ("game/app/HovGameApp.cpp", '#include "platform/window/sdl/SdlTranslate.h"',
     "brings in SDL headers"),
    ("game/logic/Table.h", '#include "game/screens/Menu.h"',
     "game/logic may not include game/screens"),
    ("game/widgets/ToolTip.h", '#include "game/logic/Table.h"',
     "game/widgets may include no other game folder"),
    ("game/screens/Menu.h", '#include "game/app/HovGameApp.h"',
     "game/screens may not include game/app"),
    ("tests/platform/display/ResultCodesTest.cpp", '#include "framework/graphics/DirectXErrors.h"',
     "the platform's tests know nothing of framework"),
    ("platform/window/headless/HeadlessInput.cpp", "#include <SDL2/SDL.h>",
     "the headless backend and the shared input translation never include SDL headers"),
    ("platform/window/headless/HeadlessInput.cpp", '#include "platform/window/sdl/SdlTranslate.h"',
     "brings in SDL headers (platform/window/sdl/SdlTranslate.h -> SDL.h "
     "(platform/window/sdl/SdlTranslate.h:2)); the headless backend"),
]

# Files of the tree named in CMake lists: (file, line, the path as written, rule)
CMAKE_FORBIDDEN = [
    ("tests/platform/display/CMakeLists.txt",
     "target_sources(t PRIVATE ${CMAKE_SOURCE_DIR}/framework/graphics/DirectXErrors.cpp)",
     "${CMAKE_SOURCE_DIR}/framework/graphics/DirectXErrors.cpp",
     "the platform's tests know nothing of framework"),
    ("platform/display/CMakeLists.txt", "add_library(tamo_display STATIC ../../game/app/X.cpp)",
     "../../game/app/X.cpp", "platform knows nothing of game"),
    ("platform/display/CMakeLists.txt",
     "target_sources(tamo_display PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/../../framework/util/Rect.cpp)",
     "${CMAKE_CURRENT_SOURCE_DIR}/../../framework/util/Rect.cpp",
     "platform knows nothing of framework"),
    ("framework/graphics/CMakeLists.txt",
     "target_sources(tamo_graphics PRIVATE ${PROJECT_SOURCE_DIR}/framework/app/Dialogs.cpp)",
     "${PROJECT_SOURCE_DIR}/framework/app/Dialogs.cpp",
     "framework/graphics may not include framework/app"),
]


def write_tree(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)


def run(root):
    result = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)
    return result.returncode, result.stdout + result.stderr


def load_script():
    loader = importlib.machinery.SourceFileLoader("check_layering", SCRIPT)
    spec = importlib.util.spec_from_loader("check_layering", loader)
    module = importlib.util.module_from_spec(spec)
    loader.exec_module(module)
    return module


def run_in_process(module, root):
    """As run(), without starting Python once per planted tree."""
    out = io.StringIO()
    with contextlib.redirect_stdout(out), contextlib.redirect_stderr(out):
        code = module.main([root])
    return code, out.getvalue()


class CheckLayeringTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="check-layering-")
        self.addCleanup(shutil.rmtree, self.root)

    def test_clean_tree_passes(self):
        write_tree(self.root, CLEAN_TREE)
        code, out = run(self.root)
        self.assertEqual(code, 0, out)
        self.assertIn("no forbidden edge", out)

    def test_each_forbidden_include_fails_with_file_line_and_include(self):
        module = load_script()
        planted = [(path, line, "#include " + line.split("include", 1)[1].strip(), rule)
                   for path, line, rule in FORBIDDEN] + CMAKE_FORBIDDEN
        for path, include, shown, rule in planted:
            with self.subTest(path=path, include=include):
                root = os.path.join(self.root, str(len(os.listdir(self.root))))
                files = dict(CLEAN_TREE)
                before = files.get(path, "")
                files[path] = before + include + "\n"
                write_tree(root, files)
                code, out = run_in_process(module, root)
                self.assertEqual(code, 1, out)
                line = before.count("\n") + 1
                problems = [l for l in out.splitlines() if not l.startswith("check-layering:")]
                self.assertEqual(len(problems), 1, out)
                self.assertTrue(problems[0].startswith(f"{path}:{line}: {shown}: "),
                                problems[0])
                self.assertIn(rule, problems[0])
                self.assertIn("1 forbidden edge(s)", out)

    def test_git_tree_reads_its_own_files_and_new_ones_but_not_ignored_ones(self):
        if shutil.which("git") is None:
            self.skipTest("git is not installed")
        files = dict(CLEAN_TREE)
        files[".gitignore"] = "*.generated.h\n"
        files["framework/widgets/Old.generated.h"] = '#include "framework/app/TamoAppBase.h"\n'
        files["framework/widgets/New.h"] = '#include "framework/app/TamoAppBase.h"\n'
        write_tree(self.root, files)
        git = ["git", "-C", self.root, "-c", "user.name=t", "-c", "user.email=t@t"]
        subprocess.run(git + ["init", "-q"], check=True)
        subprocess.run(git + ["add", "."], check=True)
        subprocess.run(git + ["rm", "-q", "--cached", "framework/widgets/New.h"], check=True)
        subprocess.run(git + ["commit", "-q", "-m", "tree"], check=True)
        code, out = run(self.root)
        self.assertEqual(code, 1, out)
        self.assertIn("framework/widgets/New.h:1: #include", out)
        self.assertNotIn("Old.generated.h", out)


if __name__ == "__main__":
    unittest.main()
