"""Time from starting the desktop window to the page's controls being ready, under Xvfb.
Usage: python3 bench/desktop-start.py [KYRTAVO_PROBE] [RUNS]
Each run starts kyrtavo-probe (the product's shell with a scripting line) with a fresh data
folder and stops the clock when the page has run its modules and shows "Έτοιμο"."""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

probe = sys.argv[1] if len(sys.argv) > 1 else "build/release/tests/desktop/kyrtavo-probe"
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 10
READY = ("const end = Date.now() + 20000; while (Date.now() < end) { if (document.readyState === 'complete' && "
         "document.querySelector('#run') && document.querySelector('#status')?.textContent === 'Έτοιμο') return 1; "
         "await new Promise(r => setTimeout(r, 5)); } return 0;\n")

xvfb = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", "1600x1000x24", "-nolisten", "tcp"],
                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
display = ":" + xvfb.stdout.readline().strip()
times = []
try:
    for _ in range(runs):
        home = tempfile.mkdtemp(prefix="kyrtavo-start-")
        env = dict(os.environ, DISPLAY=display, HOME=home, XDG_DATA_HOME=home + "/data", XDG_CACHE_HOME=home + "/cache")
        start = time.perf_counter()
        p = subprocess.Popen([probe], env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, text=True)
        assert p.stdout.readline().strip() == "loaded"
        p.stdin.write(READY)
        p.stdin.flush()
        assert p.stdout.readline().strip() == "1"
        times.append((time.perf_counter() - start) * 1000)
        p.stdin.close()
        p.wait()
        shutil.rmtree(home, ignore_errors=True)
finally:
    xvfb.terminate()
    xvfb.wait()
print(f"start to controls ready: median {statistics.median(times):.0f} ms, "
      f"min {min(times):.0f} ms, max {max(times):.0f} ms over {runs} runs")
