#!/usr/bin/env python3
"""The room check on small trees of its own: it must find a circle of
includes and a system header above the platform, say where, and stay quiet
on a sound tree and on what is not a room."""
import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                      "check-rooms.py")


def run(files):
    """Writes {path: text} into a fresh tree and checks it: (exit code, output)."""
    with tempfile.TemporaryDirectory(prefix="veltrix-rooms-") as top:
        for path, text in files.items():
            full = os.path.join(top, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as f:
                f.write(textwrap.dedent(text))
        done = subprocess.run([sys.executable, SCRIPT, top], capture_output=True, text=True)
        return done.returncode, done.stdout + done.stderr


# Three rooms in layers over the platform, which may use the system.
SOUND = {
    "platform/pm/pm.h": '#include "platform/base_types.h"\n#include <cstdint>\n',
    "platform/pm/qt_driver.cpp": '#include "platform/pm/pm.h"\n#include <QWidget>\n'
                                 "#include <X11/Xlib.h>\n#include <filesystem>\n",
    "platform/dos/files.cpp": "#include <sys/stat.h>\n#include <unistd.h>\n",
    "platform/base_types.h": "#include <cstddef>\n",
    "settings/settings.h": '#include "platform/pm/pm.h"\n#include <string>\n',
    "monitor/format/format.h": "#include <ctime>\n#include <stdio.h>\n",
    "monitor/sampler.cpp": '#include "settings/settings.h"\n#include "monitor/format/format.h"\n'
                           '#include "sampler.h"\n#include <vector>\n',
    "monitor/sampler.h": "#pragma once\n",
    "app/main.cpp": '#include "monitor/sampler.h"\n',
}


class RoomCheck(unittest.TestCase):
    def test_sound_tree_passes(self):
        code, out = run(SOUND)
        self.assertEqual(code, 0, out)
        self.assertIn("0 faults", out)

    def test_circle_of_rooms_is_found_with_the_lines_that_make_it(self):
        cases = {
            "two rooms": (
                {"settings/settings.h": '#include "platform/pm/pm.h"\n#include "monitor/sampler.h"\n'},
                ["cycle: monitor -> settings -> monitor", "monitor -> settings: monitor/sampler.cpp:1",
                 "settings -> monitor: settings/settings.h:2"]),
            "three rooms": (
                {"settings/extra.cpp": '#include "app/main.h"\n', "app/main.h": "#pragma once\n"},
                ["cycle: app -> monitor -> settings -> app", "app -> monitor: app/main.cpp:1",
                 "monitor -> settings: monitor/sampler.cpp:1",
                 "settings -> app: settings/extra.cpp:1"]),
            "a folder and its sub-folder": (
                {"monitor/format/format.cpp": '// texts\n\n#include "monitor/sampler.h"\n'},
                ["cycle: monitor -> monitor/format -> monitor",
                 "monitor -> monitor/format: monitor/sampler.cpp:2",
                 "monitor/format -> monitor: monitor/format/format.cpp:3"]),
            "the platform and a room above it": (
                {"platform/pm/help.cpp": '#include "settings/settings.h"\n'},
                ["cycle: platform/pm -> settings -> platform/pm",
                 "platform/pm -> settings: platform/pm/help.cpp:1",
                 "settings -> platform/pm: settings/settings.h:1"]),
        }
        for name, (extra, expected) in cases.items():
            with self.subTest(name):
                code, out = run({**SOUND, **extra})
                self.assertEqual(code, 1, out)
                for line in expected:
                    self.assertIn(line, out)

    def test_system_headers_above_the_platform_are_refused(self):
        cases = {
            "Qt": ("#include <QWidget>", "a Qt header"),
            "Qt module path": ("#include <QtCore/QString>", "a Qt header"),
            "Qt header in quotes": ('#include "QtWidgets/QApplication"', "a Qt header"),
            "X": ("#include <X11/Xlib.h>", "an X header"),
            "xcb": ("#  include <xcb/xcb.h>", "an X header"),
            "Linux": ("#include <sys/statvfs.h>", "outside the C and C++ standard"),
            "POSIX": ("#include <unistd.h>", "outside the C and C++ standard"),
            "ALSA": ("#include <alsa/asoundlib.h>", "outside the C and C++ standard"),
            "file system": ("#include <filesystem>", "the file system belongs to the platform"),
        }
        for name, (line, why) in cases.items():
            with self.subTest(name):
                code, out = run({**SOUND, "monitor/display.cpp": "// a display\n" + line + "\n"})
                self.assertEqual(code, 1, out)
                self.assertIn("monitor/display.cpp:2: <", out)
                self.assertIn(why, out)

    def test_platform_header_that_brings_a_system_header_along_counts(self):
        code, out = run({**SOUND, "platform/pm/qt_paint.h": "#include <QFont>\n",
                         "platform/pm/paint.h": '#include "platform/pm/qt_paint.h"\n',
                         "monitor/display.cpp": '#include "platform/pm/paint.h"\n'})
        self.assertEqual(code, 1, out)
        self.assertIn("monitor/display.cpp:1: <QFont> above the platform (a Qt header) through "
                      "platform/pm/paint.h:1 -> platform/pm/qt_paint.h:1", out)

    def test_what_is_not_a_room_is_not_checked(self):
        code, out = run({**SOUND,
                         "tests/pm/qt_test.cpp": '#include <QWidget>\n#include "app/main.h"\n',
                         "bench/b.cpp": "#include <benchmark/benchmark.h>\n",
                         "scripts/tool.cpp": "#include <unistd.h>\n",
                         "build/CMakeCache.txt": "",
                         "build/gen/moc.cpp": "#include <QObject>\n",
                         "out/CMakeCache.txt": "",
                         "out/x.cpp": "#include <QObject>\n",
                         "monitor/notes.txt": "#include <QWidget>\n",
                         "monitor/commented.cpp": "// #include <QWidget>\n"})
        self.assertEqual(code, 0, out)

    def test_standard_headers_are_allowed(self):
        lines = "".join(f"#include <{h}>\n" for h in (
            "algorithm", "chrono", "cstdio", "ctime", "string.h", "thread", "optional", "fstream"))
        code, out = run({**SOUND, "alarm/alarm.cpp": lines})
        self.assertEqual(code, 0, out)


if __name__ == "__main__":
    unittest.main()
