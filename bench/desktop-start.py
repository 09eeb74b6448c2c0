"""Time from starting the desktop window to the page's controls being ready, under Xvfb.
Usage: python3 bench/desktop-start.py [KYRTAVO_PROBE] [RUNS] [--cold]
Each run starts kyrtavo-probe (the product's shell with a scripting line) and stops the clock
when the page has run its modules and shows "Έτοιμο". The runs share one user's folders, as a
student's starts do after the first; with --cold each run gets new ones (a first start ever:
no caches of the web view, the fonts or the graphics library)."""

import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

probe = sys.argv[1] if len(sys.argv) > 1 else "build/release/tests/desktop/kyrtavo-probe"
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 10
cold = "--cold" in sys.argv
READY = ("const end = Date.now() + 20000; while (Date.now() < end) { if (document.readyState === 'complete' && "
         "document.querySelector('#run') && document.querySelector('#status')?.textContent === 'Έτοιμο') return 1; "
         "await new Promise(r => setTimeout(r, 5)); } return 0;\n")
# Where the time went: before the page's navigation began (toolkit, web process), and after.
SPLIT = "return [performance.timeOrigin, performance.now()];\n"

xvfb = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", "1600x1000x24", "-nolisten", "tcp"],
                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
display = ":" + xvfb.stdout.readline().strip()
times, before = [], []
try:
    homes = [tempfile.mkdtemp(prefix="kyrtavo-start-")]
    for _ in range(runs + (0 if cold else 1)):
        if cold:
            homes.append(tempfile.mkdtemp(prefix="kyrtavo-start-"))
        home = homes[-1]
        env = dict(os.environ, DISPLAY=display, HOME=home, XDG_DATA_HOME=home + "/data", XDG_CACHE_HOME=home + "/cache")
        start, wall = time.perf_counter(), time.time() * 1000
        p = subprocess.Popen([probe], env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, text=True)
        first = p.stdout.readline().strip()
        if first != "loaded":
            p.stdin.close()
            sys.exit(f"the probe did not start (status {p.wait()}): {p.stderr.read()[-2000:]}")
        p.stdin.write(READY)
        p.stdin.flush()
        assert p.stdout.readline().strip() == "1"
        times.append((time.perf_counter() - start) * 1000)
        p.stdin.write(SPLIT)
        p.stdin.flush()
        origin, _ = json.loads(p.stdout.readline())
        before.append(origin - wall)
        p.stdin.close()
        p.wait()
finally:
    for home in homes:
        shutil.rmtree(home, ignore_errors=True)
    xvfb.terminate()
    xvfb.wait()
if not cold:  # the first start fills the caches
    times, before = times[1:], before[1:]
print(f"{'cold' if cold else 'warm'} start to controls ready: median {statistics.median(times):.0f} ms, "
      f"min {min(times):.0f} ms, max {max(times):.0f} ms over {runs} runs; "
      f"of which before the page's navigation: median {statistics.median(before):.0f} ms")
