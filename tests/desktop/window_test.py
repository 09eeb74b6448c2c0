"""The desktop window under Xvfb: what the X tools see of the product executable, and what a
student does in the page (through kyrtavo-probe, the same shell with a scripting line on its
input). Usage: window_test.py KYRTAVO KYRTAVO_PROBE"""

import json
import os
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

KYRTAVO, PROBE = sys.argv[1], sys.argv[2]
SCREEN = "1600x1000x24"


def x(*args):
    return subprocess.run(args, check=True, capture_output=True, text=True).stdout


class Display:
    """A private Xvfb display for one test class."""

    def __init__(self):
        self.server = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", SCREEN, "-nolisten", "tcp"],
                                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.name = ":" + self.server.stdout.readline().strip()

    def close(self):
        self.server.terminate()
        self.server.wait()


class DesktopTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.display = Display()
        os.environ["DISPLAY"] = cls.display.name

    @classmethod
    def tearDownClass(cls):
        cls.display.close()

    def setUp(self):
        # A user of its own: the page's storage lives under this XDG data folder.
        self.home = tempfile.mkdtemp(prefix="kyrtavo-desktop-")
        self.env = dict(os.environ, HOME=self.home, XDG_DATA_HOME=self.home + "/data",
                        XDG_CACHE_HOME=self.home + "/cache", XDG_CONFIG_HOME=self.home + "/config")
        self.processes = []

    def tearDown(self):
        for p in self.processes:
            if p.poll() is None:
                p.kill()
                p.wait()
            for stream in (p.stdin, p.stdout):
                if stream and not stream.closed:
                    stream.close()
        # The web view's helper processes may still write for a moment after the window ends.
        for _ in range(10):
            shutil.rmtree(self.home, ignore_errors=True)
            if not os.path.exists(self.home):
                break
            time.sleep(0.3)

    def start(self, exe):
        p = subprocess.Popen([exe], env=self.env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, text=True)
        self.processes.append(p)
        return p

    def window(self, p):
        out = x("xdotool", "search", "--sync", "--onlyvisible", "--pid", str(p.pid), "--name", "^Kyrtavo$")
        return out.split()[0]

    def geometry(self, wid):
        info = x("xwininfo", "-id", wid)
        return int(re.search(r"Width: (\d+)", info).group(1)), int(re.search(r"Height: (\d+)", info).group(1))

    # The probe: "loaded" once the page is in, then one JSON answer per script line.
    def probe(self):
        p = self.start(PROBE)
        self.assertEqual(p.stdout.readline().strip(), "loaded")
        return p

    def page(self, p, body, seconds=60):
        p.stdin.write(body.replace("\n", " ") + "\n")
        p.stdin.flush()
        ready, _, _ = select.select([p.stdout], [], [], seconds)
        self.assertTrue(ready, "the page did not answer (a dialog in the way?)")
        line = p.stdout.readline().strip()
        self.assertFalse(line.startswith("ERROR"), line)
        return json.loads(line)

    def wait_for(self, p, condition, seconds=20):
        return self.page(p, f"""
            const end = Date.now() + {seconds * 1000};
            while (Date.now() < end) {{
              const value = (() => {{ return {condition}; }})();
              if (value) return value;
              await new Promise(r => setTimeout(r, 20));
            }}
            return null;""")

    def ready(self, p):
        # "complete": the page's modules have run (the theme is applied, the controls are bound).
        status = self.wait_for(p, "document.readyState === 'complete' && document.querySelector('#run') && "
                                  "document.querySelector('#status')?.textContent === 'Έτοιμο' && 'ready'")
        self.assertEqual(status, "ready")

    def click(self, p, wid, selector):
        # Scrolled into view as a user would; the middle of the element (of its first line, for a
        # link that wraps), or else the first point of it that is not covered (a scroll bar may
        # lie over part of it).
        box = self.page(p, f"""const e = document.querySelector({json.dumps(selector)});
            e.scrollIntoView({{ block: 'nearest' }});
            const r = e.getClientRects()[0];
            const points = [[r.x + r.width / 2, r.y + r.height / 2]];
            for (let y = r.y + 2; y < r.bottom; y += 3) points.push([r.x + r.width / 2, y]);
            return points.find(([x, y]) => e.contains(document.elementFromPoint(x, y))) ?? null;""")
        self.assertIsNotNone(box, selector + " cannot be clicked anywhere")
        x("xdotool", "windowfocus", "--sync", wid)
        x("xdotool", "mousemove", "--window", wid, str(int(box[0])), str(int(box[1])))
        time.sleep(0.1)
        x("xdotool", "click", "1")

    def quit(self, p):
        p.stdin.close()  # the probe closes its window at the end of its input
        self.assertEqual(p.wait(timeout=20), 0)


class Window(DesktopTest):
    def test_title_size_and_minimum_size(self):
        p = self.start(KYRTAVO)
        wid = self.window(p)
        self.assertEqual(self.geometry(wid), (1360, 900))
        hints = x("xprop", "-id", wid, "WM_NORMAL_HINTS")
        self.assertIn("minimum size: 850 by 600", hints)
        self.assertIn('"kyrtavo"', x("xprop", "-id", wid, "WM_CLASS"))
        self.assertIn('"main"', x("xprop", "-id", wid, "WM_WINDOW_ROLE"))
        self.assertIn("_NET_WM_ICON(CARDINAL)", x("xprop", "-id", wid, "_NET_WM_ICON"))
        # Asked to shrink below the minimum, the window keeps at least 850 x 600.
        x("xdotool", "windowsize", "--sync", wid, "400", "300")
        time.sleep(0.5)
        width, height = self.geometry(wid)
        self.assertGreaterEqual(width, 850)
        self.assertGreaterEqual(height, 600)

    def test_a_start_without_a_display_fails_with_status_101(self):
        env = {k: v for k, v in self.env.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        result = subprocess.run([KYRTAVO], env=env, capture_output=True, text=True, timeout=30)
        self.assertEqual(result.returncode, 101)
        self.assertTrue(result.stderr.startswith("failed to start KUV desktop"), result.stderr)
        self.assertEqual(result.stdout, "")


class Page(DesktopTest):
    def test_a_program_typed_and_run_finishes(self):
        p = self.probe()
        self.ready(p)
        wid = self.window(p)
        self.click(p, wid, "#code")
        self.assertEqual(self.page(p, "return document.querySelector('#code').value;"), "")
        # Typed on a Greek keyboard into the focused window, each key one the layout has.
        x("setxkbmap", "-layout", "gr")
        x("xdotool", "windowfocus", "--sync", wid)
        for line in ["ΠΡΟΓΡΑΜΜΑ Α", "ΑΡΧΗ", "ΓΡΑΨΕ 'ΚΑΛΗΜΕΡΑ', 6 * 7", "ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ"]:
            x("xdotool", "type", "--delay", "40", line)
            x("xdotool", "key", "Escape", "Return")
        # The web view may still be working through the keys: click when the text is all there.
        self.assertTrue(self.wait_for(p, "document.querySelector('#code').value.includes('ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\\n')"))
        self.click(p, wid, "#run")
        status = self.wait_for(p, "(s => s.includes('Ολοκληρώθηκε') && s)(document.querySelector('#status').textContent)")
        self.assertIsNotNone(status, "the run never finished: " + json.dumps(
            self.page(p, "return [document.querySelector('#status').textContent, document.querySelector('#code').value];"),
            ensure_ascii=False))
        output = self.page(p, "return document.querySelector('#output').textContent;")
        self.assertIn("ΚΑΛΗΜΕΡΑ", output)
        self.assertIn("42", output)
        self.quit(p)

    def test_the_dark_theme_is_in_force_after_a_restart(self):
        p = self.probe()
        self.ready(p)
        self.click(p, self.window(p), "#theme-toggle")
        self.assertEqual(self.wait_for(p, "document.documentElement.dataset.theme === 'dark' && 'dark'", seconds=5), "dark")
        self.quit(p)
        p = self.probe()
        self.ready(p)
        self.assertEqual(self.page(p, "return [document.documentElement.dataset.theme, "
                                      "document.querySelector('#theme-label').textContent];"),
                         ["dark", "Φωτεινό"])
        self.quit(p)

    def test_links_leave_the_page_in_place(self):
        p = self.probe()
        self.ready(p)
        wid = self.window(p)
        self.click(p, wid, "#code")
        x("setxkbmap", "-layout", "gr")
        x("xdotool", "type", "--delay", "40", "ΑΡΧΗ")
        self.assertTrue(self.wait_for(p, "document.querySelector('#code').value === 'ΑΡΧΗ'"))
        # The footer's notices open in a new window in a browser; here there is none. The
        # feedback address goes to the desktop's mail program, not into the window.
        self.click(p, wid, "footer a[href='NOTICES.html']")
        self.click(p, wid, "#about-button")
        self.click(p, wid, "a[href^='mailto:']")
        time.sleep(1)
        self.assertEqual(self.page(p, "return [location.href, document.querySelector('#code').value];", seconds=10),
                         ["kyrtavo://app/index.html", "ΑΡΧΗ"])
        self.quit(p)

    def test_the_page_storage_survives_a_restart(self):
        p = self.probe()
        self.ready(p)
        self.page(p, "localStorage.setItem('kuv.desktop-test', 'κρατήθηκε'); return true;")
        self.quit(p)
        # Kept in the user's data folder, under the application's identifier.
        self.assertTrue(os.listdir(self.home + "/data/gr.kyrtavo.Kyrtavo"))
        p = self.probe()
        self.assertEqual(self.page(p, "return localStorage.getItem('kuv.desktop-test');"), "κρατήθηκε")
        self.quit(p)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
