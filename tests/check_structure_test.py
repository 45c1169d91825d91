#!/usr/bin/env python3
"""Cases for tools/check-structure, each on a small tree of its own."""
import os
import subprocess
import sys
import tempfile
import unittest

TOOL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools", "check-structure")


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

    def test_a_tree_without_src_is_a_usage_error(self):
        with tempfile.TemporaryDirectory() as root:
            run = subprocess.run([sys.executable, TOOL, root], capture_output=True, text=True)
            self.assertEqual(run.returncode, 2)
            self.assertIn("no such folder", run.stderr)


if __name__ == "__main__":
    unittest.main()
