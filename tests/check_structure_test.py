#!/usr/bin/env python3
"""Cases for tools/check-structure, each on a small tree of its own."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

TOOL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools", "check-structure")
TOP = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")

TABLE = """# Layers

| folder | holds | may include |
| --- | --- | --- |
| `base/` | the ground | nothing |
| `logic/` | the game | `base/` |
| `./` | main | `logic/`, `base/` |

After the table.
"""


def lines(n, opening=""):
    return opening + "".join(f"int v{i} = {i};\n" for i in range(n - opening.count("\n")))


class CheckStructure(unittest.TestCase):
    def run_on(self, files, git=False):
        with tempfile.TemporaryDirectory() as root:
            if git:
                subprocess.run(["git", "init", "-q", root], check=True)
            for path, text in files.items():
                full = os.path.join(root, path)
                os.makedirs(os.path.dirname(full), exist_ok=True)
                with open(full, "w") as f:
                    f.write(text)
            run = subprocess.run(
                [sys.executable, TOOL, root], capture_output=True, text=True, check=False
            )
            return run.returncode, run.stdout.splitlines()

    def test_cases(self):
        cases = [
            ("a clean tree", {"src/a/A.h": '#include "b/B.h"\n#include <vector>\n',
                              "src/b/B.h": '#include "missing/Elsewhere.h"\n'}, False, []),
            ("a chain without a loop",
             {"src/a/A.h": '#include "b/B.h"\n', "src/b/B.h": '#include "c/C.h"\n',
              "src/c/C.h": ""}, False, []),
            ("a loop of two folders",
             {"src/a/A.cpp": '#include "b/B.h"\n', "src/b/B.cpp": '#include "a/A.h"\n',
              "src/a/A.h": "", "src/b/B.h": ""}, False,
             ["include loop between folders: a, b",
              "  a -> b: src/a/A.cpp includes b/B.h",
              "  b -> a: src/b/B.cpp includes a/A.h"]),
            ("a loop of three through nested folders and a path beside the file",
             {"src/x/one/One.h": '#include "x/two/Two.h"\n',
              "src/x/two/Two.h": '#include "../../y/Y.h"\n',
              "src/y/Y.h": '#include "x/one/One.h"\n'}, False,
             ["include loop between folders: x/one, x/two, y",
              "  x/one -> x/two: src/x/one/One.h includes x/two/Two.h",
              "  x/two -> y: src/x/two/Two.h includes y/Y.h",
              "  y -> x/one: src/y/Y.h includes x/one/One.h"]),
            ("400 lines need no reason", {"src/a/Long.cpp": lines(400)}, False, []),
            ("401 lines without a reason", {"src/a/Long.cpp": lines(401, "// Some file.\n")}, False,
             ['src/a/Long.cpp: 401 lines (over 400) and its opening comment gives no reason '
              'after "long file:"']),
            ("a reason in the opening comment",
             {"src/a/Long.h": lines(500, "#pragma once\n\n// The codec.\n// long file: one format.\n")},
             False, []),
            ("a marker without a reason", {"src/a/Long.h": lines(500, "// long file:\n")}, False,
             ['src/a/Long.h: 500 lines (over 400) and its opening comment gives no reason '
              'after "long file:"']),
            ("a reason below the code is no opening comment",
             {"src/a/Long.cpp": "int first;\n// long file: too late.\n" + lines(450)}, False,
             ['src/a/Long.cpp: 452 lines (over 400) and its opening comment gives no reason '
              'after "long file:"']),
            ("fuzzer artefacts outside build folders",
             {"src/a/A.h": "", "crash-1f2e": "x", "tests/data/leak-77": "x",
              "timeout-3": "x", "build/crash-9": "x", "build-fuzz/oom-1": "x",
              "fuzz/regressions/scene_loader/deep-number": "x"}, False,
             [f"{p}: a fuzzer artefact; keep a regression input under fuzz/regressions/ with a "
              "name that says what it holds" for p in ("crash-1f2e", "tests/data/leak-77",
                                                       "timeout-3")]),
            ("in a git tree, what git ignores",
             {"src/a/A.h": "", ".gitignore": "/build*/\n", "build-fuzz/crash-1": "x",
              "slow-unit-2": "x"}, True,
             ["slow-unit-2: a fuzzer artefact; keep a regression input under fuzz/regressions/ "
              "with a name that says what it holds"]),
        ]
        for name, files, git, expected in cases:
            with self.subTest(name):
                code, output = self.run_on(files, git)
                self.assertEqual(output, expected)
                self.assertEqual(code, 1 if expected else 0)

    def test_the_may_include_table(self):
        table_problem = "(the may-include table of src/README.md)"
        cases = [
            ("every include allowed",
             {"src/README.md": TABLE, "src/base/B.h": "", "src/logic/L.cpp": '#include "base/B.h"\n',
              "src/main.cpp": '#include "logic/L.h"\n#include "base/B.h"\n', "src/logic/L.h": ""},
             []),
            ("an include the row does not list, named by file and line",
             {"src/README.md": TABLE, "src/logic/L.h": "", "src/main.cpp": "",
              "src/base/B.cpp": '#include <vector>\n#include "base/B.h"\n#include "logic/L.h"\n',
              "src/base/B.h": ""},
             [f"src/base/B.cpp:3: includes logic/L.h, but base/ may not include logic/ {table_problem}"]),
            ("a folder without a row, and a row without a folder",
             {"src/README.md": TABLE, "src/base/B.h": "", "src/logic/L.h": "",
              "src/extra/E.h": '#include "base/B.h"\n'},
             ["src/extra: a folder with sources but no row in the may-include table of src/README.md",
              "src/README.md: the row for ./ names a folder that holds no sources"]),
            ("an include of a file outside src/ is not the table's business",
             {"src/README.md": TABLE, "src/base/B.h": '#include "generated/Version.h"\n',
              "src/logic/L.h": "", "src/main.cpp": ""},
             []),
        ]
        for name, files, expected in cases:
            with self.subTest(name):
                code, output = self.run_on(files)
                self.assertEqual(output, expected)
                self.assertEqual(code, 1 if expected else 0)

    def test_the_table_is_required_when_asked_for(self):
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, "src", "a"))
            open(os.path.join(root, "src", "a", "A.h"), "w").close()
            run = subprocess.run([sys.executable, TOOL, "--require-table", root],
                                 capture_output=True, text=True)
            self.assertEqual(run.returncode, 1)
            self.assertEqual(run.stdout.splitlines(), ["src/README.md: no may-include table"])

    def test_the_project_fails_on_a_planted_include_that_breaks_its_table(self):
        with tempfile.TemporaryDirectory() as root:
            shutil.copytree(os.path.join(TOP, "src"), os.path.join(root, "src"))
            run = subprocess.run([sys.executable, TOOL, "--require-table", root],
                                 capture_output=True, text=True)
            self.assertEqual((run.returncode, run.stdout), (0, ""))
            planted = os.path.join(root, "src", "menu", "UiManager.cpp")
            with open(planted) as f:
                count = len(f.read().splitlines())
            with open(planted, "a") as f:
                f.write('#include "platform/desktop/DesktopWindow.h"\n')
            run = subprocess.run([sys.executable, TOOL, "--require-table", root],
                                 capture_output=True, text=True)
            self.assertEqual(run.returncode, 1)
            self.assertEqual(
                run.stdout.splitlines(),
                [f"src/menu/UiManager.cpp:{count + 1}: includes platform/desktop/DesktopWindow.h, "
                 "but menu/ may not include platform/desktop/ (the may-include table of "
                 "src/README.md)"])

    def test_a_tree_without_src_is_a_usage_error(self):
        with tempfile.TemporaryDirectory() as root:
            run = subprocess.run([sys.executable, TOOL, root], capture_output=True, text=True)
            self.assertEqual(run.returncode, 2)
            self.assertIn("no such folder", run.stderr)


if __name__ == "__main__":
    unittest.main()
