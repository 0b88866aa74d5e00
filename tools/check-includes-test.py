#!/usr/bin/env python3
"""Tests of tools/check-includes.py on small trees made in a temporary folder."""

import importlib.util
import os
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location("check_includes",
                                              os.path.join(HERE, "check-includes.py"))
checker = importlib.util.module_from_spec(spec)
spec.loader.exec_module(checker)

FORWARD = '#pragma once\n// Kept so code that includes the old path still builds.\n#include "%s"\n'


class CheckIncludesTest(unittest.TestCase):
    def tree(self, files):
        root = tempfile.TemporaryDirectory()
        self.addCleanup(root.cleanup)
        for path, text in files.items():
            full = os.path.join(root.name, "src", path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as f:
                f.write(text)
        return checker.check(root.name)

    def test_edges(self):
        cases = [
            # (including file, included file, allowed)
            ("plox/gui/Picture.cpp", "plox/system/Load.hpp", True),
            ("plox/game/GameLogic.cpp", "plox/screen/GameScreen.hpp", True),
            ("plox/game/GameLogic.cpp", "plox/canvas/Clip.hpp", True),  # through the rooms below
            ("plox/system/util/Depth.cpp", "plox/Plox.hpp", True),
            ("plox/Services.cpp", "plox/apps/Connect.hpp", True),
            ("game/project/Game.cpp", "plox/Services.hpp", True),
            ("app/Shell.cpp", "runtime/video/decoder/AvVideoDecoder.hpp", True),
            ("runtime/display/Bitmap.hpp", "runtime/core/Object.hpp", True),
            ("plox/gui/Picture.cpp", "plox/apps/Connect.hpp", False),  # sideways
            ("plox/system/Cursor.cpp", "plox/gui/Members.hpp", False),  # upwards
            ("plox/screen/GameScreen.cpp", "plox/game/Level.hpp", False),
            ("plox/system/Cursor.cpp", "plox/Services.hpp", False),  # the top is not Plox.hpp
            ("plox/Plox.hpp", "plox/system/Motor.hpp", False),
            ("plox/game/Level.cpp", "game/project/Game.hpp", False),
            ("plox/gui/VideoWrapper.cpp", "runtime/video/decoder/AvMedia.hpp", False),
            ("runtime/core/Value.hpp", "runtime/display/Bitmap.hpp", False),
            ("runtime/sound/Sound.cpp", "runtime/io/JSON.hpp", False),
        ]
        for source, target, allowed in cases:
            with self.subTest(source=source, target=target):
                problems = self.tree({source: '#include "%s"\n' % target, target: "#pragma once\n"})
                if allowed:
                    self.assertEqual(problems, [])
                else:
                    self.assertEqual(len(problems), 1, problems)
                    self.assertIn("src/%s:1: " % source, problems[0])
                    self.assertIn(target, problems[0])

    def test_includes_beside_the_file_and_foreign_headers(self):
        problems = self.tree({
            "plox/system/Cursor.cpp": ('#include <vector>\n#include "gtest/gtest.h"\n'
                                       '#include "../gui/Members.hpp"\n'),
            "plox/gui/Members.hpp": "#pragma once\n",
        })
        self.assertEqual(len(problems), 1, problems)
        self.assertIn("plox/gui/Members.hpp", problems[0])

    def test_forwarders(self):
        old, new = "plox/system/GameScreen.hpp", "plox/screen/GameScreen.hpp"
        self.assertEqual(self.tree({old: FORWARD % new, new: "#pragma once\n"}), [])
        # A forwarder holds nothing else, and code under src/ takes the new path.
        self.assertEqual(len(self.tree({old: FORWARD % new + "int x;\n", new: "#pragma once\n"})), 1)
        self.assertEqual(len(self.tree({old: FORWARD % "plox/gui/Members.hpp",
                                        "plox/gui/Members.hpp": "#pragma once\n"})), 1)
        used = self.tree({old: FORWARD % new, new: "#pragma once\n",
                          "game/project/Game.cpp": '#include "%s"\n' % old})
        self.assertEqual(len(used), 1, used)
        self.assertIn("not the forwarder", used[0])

    def test_a_folder_without_a_room_fails(self):
        problems = self.tree({"plox/widgets/Knob.hpp": "#pragma once\n"})
        self.assertEqual(len(problems), 1, problems)
        self.assertIn("no room", problems[0])

    def test_this_repository_passes(self):
        self.assertEqual(checker.check(os.path.join(HERE, "..")), [])


if __name__ == "__main__":
    unittest.main()
