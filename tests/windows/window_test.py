#!/usr/bin/env python3
"""zentavir.exe under Wine on an X server of its own (Xvfb), as a person uses it: keys and
clicks are real X input events (xdotool); what the window shows is read from its controls by
form_probe.exe. The locale is English (C.UTF-8), so the Cyrillic texts are right only through
the wide functions and the program's own Windows-1251 conversion.

Usage: window_test.py ZENTAVIR_EXE FORM_PROBE_EXE WINE_RUN WORK_DIR
"""

import os
import pathlib
import socket
import subprocess
import sys
import time
import unittest

ZENTAVIR, PROBE, WINE_RUN, WORK = sys.argv[1:5]
del sys.argv[1:5]

BUTTON1, MEMO1, EDIT1, MEMO2, MEMO3 = 101, 102, 103, 104, 105
REACTION = "KNO3+S+C=K2S+N2+CO2"
BALANCED = "2KNO3+S+3C=K2S+N2+3CO2"


def start_xvfb():
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24",
                             "-nolisten", "tcp"], pass_fds=[write],
                            stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as pipe:
        number = pipe.readline().strip()
    if not number:
        raise RuntimeError("Xvfb did not start")
    return xvfb, ":" + number


class Wine:
    """Programs under Wine in the test's own prefix, on the test's display."""

    def __init__(self, display):
        self.env = dict(os.environ)
        for name in ("ZENTAVIR_BALANCE_HOST", "ZENTAVIR_HOME_HOST", "http_proxy", "HTTP_PROXY"):
            self.env.pop(name, None)
        self.env.update({
            "ZENTAVIR_WINEPREFIX": os.path.join(WORK, "wine-prefix"),
            "ZENTAVIR_WINE_DISPLAY": display,
            "DISPLAY": display,
            # English: the system's code page is 1252, which has no Cyrillic.
            "LC_ALL": "C.UTF-8",
            "LANG": "C.UTF-8",
        })

    def start(self, program, extra_env=None):
        env = dict(self.env, **(extra_env or {}))
        return subprocess.Popen([WINE_RUN, program], env=env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)

    def probe(self, *arguments, check=True):
        done = subprocess.run([WINE_RUN, PROBE, *map(str, arguments)], env=self.env,
                              capture_output=True, timeout=120)
        if check and done.returncode != 0:
            raise AssertionError(f"form_probe {arguments}: exit {done.returncode}: "
                                 f"{done.stdout.decode()} {done.stderr.decode()}")
        return done.returncode, done.stdout.decode("utf-8")

    def xdotool(self, *arguments):
        return subprocess.run(["xdotool", *map(str, arguments)], env=self.env, check=True,
                              capture_output=True, timeout=60).stdout.decode()


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class WindowTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.xvfb, display = start_xvfb()
        cls.wine = Wine(display)
        subprocess.run([WINE_RUN, "--prefix"], env=cls.wine.env, check=True)

    @classmethod
    def tearDownClass(cls):
        subprocess.run([WINE_RUN, "--wait"], env=cls.wine.env, timeout=120)
        cls.xvfb.terminate()
        cls.xvfb.wait()

    def open_form(self, extra_env=None):
        program = self.wine.start(ZENTAVIR, extra_env)
        self.addCleanup(self.close_form, program)
        self.wine.probe("wait-form", 60000)
        ids = self.wine.xdotool("search", "--sync", "--onlyvisible", "--class",
                                "zentavir.exe").split()
        self.window = ids[-1]
        return program

    def close_form(self, program):
        if program.poll() is None:
            program.terminate()
            try:
                program.wait(timeout=30)
            except subprocess.TimeoutExpired:
                program.kill()
                program.wait()

    def keys(self, *keys):
        self.wine.xdotool("windowfocus", "--sync", self.window)
        self.wine.xdotool("key", "--delay", "60", *keys)
        time.sleep(0.3)

    def type_text(self, text):
        self.wine.xdotool("windowfocus", "--sync", self.window)
        self.wine.xdotool("type", "--delay", "30", text)
        time.sleep(0.3)

    def texts(self):
        lines = self.wine.probe("texts")[1].splitlines()
        shown = {"caption": lines[0]}
        for line in lines[1:]:
            id_, _, text = line.partition("\t")
            shown[int(id_)] = text
        return shown

    def selection(self, control):
        start, end = self.wine.probe("selection", control)[1].split()
        return int(start), int(end)

    def focus(self):
        return int(self.wine.probe("focus")[1])

    def test_form_opens_with_its_texts_places_and_focus(self):
        self.open_form()
        shown = self.texts()
        self.assertEqual(shown["caption"], "Зентавир v1.2b by Quorlan")
        self.assertEqual(shown[BUTTON1], "Уравнять")
        self.assertEqual(shown[EDIT1], "Введите реакцию сюда")
        self.assertEqual(shown[MEMO1],
                         "Пример реакции: K4Fe(CN)6+H2SO4+H2O=K2SO4+FeSO4+(NH4)2SO4+CO")
        self.assertEqual(shown[MEMO2], "Wait...")
        self.assertEqual(shown[MEMO3], "Created by Quorlan. Alpha-tested by Telvik and Marrondo")
        # Where the controls stand as the window opens (client pixels at 96 per inch, the
        # client area scrolled down by 97).
        layout = {}
        for line in self.wine.probe("layout")[1].splitlines():
            id_, _, bounds = line.partition("\t")
            layout[int(id_)] = tuple(map(int, bounds.split()))
        self.assertEqual(layout[BUTTON1], (518, 334, 115, 39))
        self.assertEqual(layout[MEMO1], (285, 55, 666, 200))
        self.assertEqual(layout[EDIT1], (415, 276, 383, 28))
        self.assertEqual(layout[MEMO2], (156, 54, 113, 38))
        self.assertEqual(layout[MEMO3], (296, 591, 641, 49))
        self.assertEqual(self.focus(), BUTTON1)

    def test_enter_and_a_click_balance_through_the_service_inside(self):
        self.open_form()
        # Tab order: Button1, Memo1, Edit1; the reaction field comes with its text selected.
        self.keys("Tab", "Tab")
        self.assertEqual(self.focus(), EDIT1)
        self.assertEqual(self.selection(EDIT1), (0, len("Введите реакцию сюда")))
        self.type_text(REACTION)
        self.assertEqual(self.texts()[EDIT1], REACTION)
        self.keys("Return")
        code, out = self.wine.probe("wait-text", MEMO1, BALANCED, 60000, check=False)
        self.assertEqual(code, 0, f"Memo1 holds {out!r}")
        self.assertEqual(self.texts()[MEMO1], BALANCED)

        # Another reaction, and a click of the button.
        self.keys("ctrl+a")
        self.type_text("H2+O2=H2O")
        x, y = self.wine.probe("center", BUTTON1)[1].split()
        self.wine.xdotool("mousemove", "--sync", x, y)
        self.wine.xdotool("click", "1")
        code, out = self.wine.probe("wait-text", MEMO1, "2H2+O2=2H2O", 60000, check=False)
        self.assertEqual(code, 0, f"Memo1 holds {out!r}")
        self.assertEqual(self.wine.probe("no-error-box", check=False)[0], 0)

    def test_edit_keys_work_as_in_every_edit_control(self):
        self.open_form()
        self.keys("Tab", "Tab")
        self.type_text("abc+d")
        self.keys("Home", "shift+End")
        self.assertEqual(self.selection(EDIT1), (0, 5))
        self.keys("ctrl+c", "End", "ctrl+v")
        self.assertEqual(self.texts()[EDIT1], "abc+dabc+d")
        self.keys("ctrl+a")
        self.assertEqual(self.selection(EDIT1), (0, 10))
        # The memo, a multi-line edit: Ctrl+Home, then Ctrl+Shift+End selects it all.
        self.keys("shift+Tab")
        self.assertEqual(self.focus(), MEMO1)
        memo = self.texts()[MEMO1]
        self.keys("ctrl+End", "ctrl+Home")
        self.assertEqual(self.selection(MEMO1), (0, 0))
        self.keys("ctrl+shift+End")
        self.assertEqual(self.selection(MEMO1), (0, len(memo)))

    def test_unreachable_service_shows_the_error_box_and_the_window_stays(self):
        port = free_port()  # closed again: nothing listens there
        program = self.open_form({"ZENTAVIR_BALANCE_HOST": f"127.0.0.1:{port}",
                                  "ZENTAVIR_HOME_HOST": f"127.0.0.1:{port}"})
        self.keys("Tab", "Tab")
        self.type_text(REACTION)
        self.keys("Return")
        code, out = self.wine.probe("wait-error-box", 60000, check=False)
        self.assertEqual(code, 0, "no error box")
        caption, text = out.splitlines()[:2]
        self.assertEqual(caption, "zentavir")
        self.assertIn(f"127.0.0.1:{port}", text)
        self.assertTrue(text.endswith("."), text)
        self.keys("Return")  # OK
        time.sleep(1)
        self.assertEqual(self.wine.probe("no-error-box", check=False)[0], 0)
        self.assertIsNone(program.poll(), "the window closed")
        self.assertEqual(self.texts()[EDIT1], REACTION)


if __name__ == "__main__":
    pathlib.Path(WORK).mkdir(parents=True, exist_ok=True)
    unittest.main(verbosity=2)
