#!/usr/bin/env python3
"""What the real player costs the machine, measured from outside: CPU time (user + system,
from the kernel's accounting of the finished process), wall time and peak resident memory.

Usage: bench/player_cost.py [--player build/talmor] [--game DIR] [--repeat N]
                            [--video DRIVER] WHAT...
  idle      the windowed player on SDL's dummy video driver, without a sound device and
            with SDL's dummy one (the music synthesized): the CPU share of one core and
            the frame rate while it sits on the title screen. Two runs, of 60 and of
            60 + 600 frames, are taken apart, so start-up drops out.
            Then the same on a map: the demo's walkthrough keys (--seed 7) as far as the
            village after the opening, where the party then stands while the village's
            people walk about; runs of 900 and 900 + 600 frames taken apart.
  startup   CPU time from start to the end of the first frame (and exit), headless and
            windowed, without a sound device and with SDL's dummy one; the soundfont is
            needed by none of them (with a sound device it starts loading on a worker
            once the first frame is shown, which these runs end before).
  memory    peak resident memory: a headless run of the demo (title, new game, a walk)
            and the windowed player on SDL's software renderer and on its default one.

--video chooses SDL's video driver for the windowed runs (default dummy; x11 under
xvfb-run measures a real X server's window).

Every figure is printed beside its budget as a ratio; with --repeat N the median of N runs
is taken (the machine is shared: CPU time, not wall time, is what counts).
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
FRAME_MS = 1000.0 / 60.0


def run(player, args, env_extra=None):
    """One run; returns (cpu seconds, wall seconds, peak resident MiB, exit status)."""
    env = dict(os.environ)
    env.update(env_extra or {})
    start = time.monotonic()
    process = subprocess.Popen([player] + args, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.monotonic() - start
    process.returncode = os.waitstatus_to_exitcode(status)
    err = process.stderr.read().decode(errors="replace")
    if process.returncode != 0:
        sys.exit("player failed (%d): %s %s\n%s" % (process.returncode, player, " ".join(args), err))
    return usage.ru_utime + usage.ru_stime, wall, usage.ru_maxrss / 1024.0, process.returncode


def median_of(repeat, measure):
    values = [measure() for _ in range(repeat)]
    return tuple(statistics.median(v[i] for v in values) for i in range(len(values[0])))


WINDOWED = {"SDL_VIDEODRIVER": "dummy", "SDL_AUDIODRIVER": "dummy"}
# In a window whatever the player's settings say (the default is full screen).
WINDOW = ["--window"]


def idle(opts):
    base = WINDOW + ["--game", opts.game]
    # Without a sound device nothing is synthesized: what is left is the frame loop itself.
    # With SDL's dummy device the title music is synthesized as well.
    for label, audio in (("no audio device", "none"), ("music synthesized", "dummy")):
        env = dict(WINDOWED, SDL_AUDIODRIVER=audio)

        def measure():
            short = run(opts.player, base + ["--frames", "60"], env)
            long = run(opts.player, base + ["--frames", "660"], env)
            cpu, wall = long[0] - short[0], long[1] - short[1]
            return cpu / wall * 100.0, 600.0 / wall

        share, rate = median_of(opts.repeat, measure)
        print("idle on the title, windowed (%s video, %s): %.2f %% of one core (budget 5 %%, ratio %.2f); "
              "%.2f frames per second (60 +- 1 %%: %s)" % (WINDOWED["SDL_VIDEODRIVER"], label, share, share / 5.0, rate,
                                                         "ok" if abs(rate - 60) <= 0.6 else "OFF"))


# The walkthrough's keys up to this tick bring the party into the village and stop there.
VILLAGE_TICK = 870


def idle_on_map(opts):
    walkthrough = os.path.join(ROOT, "games", "demo", "walkthrough.txt")
    with tempfile.TemporaryDirectory() as tmp:
        keys = os.path.join(tmp, "village.txt")
        with open(walkthrough) as source, open(keys, "w") as out:
            for line in source:
                fields = line.split()
                if fields and fields[0][0].isdigit() and int(fields[0].split("-")[0]) < VILLAGE_TICK:
                    out.write(line)
        base = WINDOW + ["--game", opts.game, "--seed", "7", "--input", keys]
        for label, audio in (("no audio device", "none"), ("music synthesized", "dummy")):
            env = dict(WINDOWED, SDL_AUDIODRIVER=audio)

            def measure():
                short = run(opts.player, base + ["--frames", "900"], env)
                long = run(opts.player, base + ["--frames", "1500"], env)
                cpu, wall = long[0] - short[0], long[1] - short[1]
                return cpu / wall * 100.0, 600.0 / wall

            share, rate = median_of(opts.repeat, measure)
            print("idle on a map (the village), windowed (%s video, %s): %.2f %% of one core (budget 5 %%, "
                  "ratio %.2f); %.2f frames per second (60 +- 1 %%: %s)"
                  % (WINDOWED["SDL_VIDEODRIVER"], label, share, share / 5.0, rate, "ok" if abs(rate - 60) <= 0.6 else "OFF"))


def startup(opts):
    def measure(extra, env):
        return median_of(opts.repeat, lambda: run(opts.player, ["--game", opts.game, "--frames", "1"] + extra, env))

    headless = measure(["--headless"], None)
    print("start-up to the first frame, headless: %.1f ms CPU (budget 20 ms, ratio %.2f), %.1f ms wall"
          % (headless[0] * 1000, headless[0] * 1000 / 20, headless[1] * 1000))
    # With a sound device the soundfont would load on a worker thread: were it started
    # before the first frame, the process's CPU time would count it (the run waits for the
    # worker before it exits).
    for label, audio in (("no audio device", "none"), ("SDL's dummy audio device", "dummy")):
        windowed = measure(WINDOW, dict(WINDOWED, SDL_AUDIODRIVER=audio))
        print("start-up to the first frame, windowed (%s video, %s): %.1f ms CPU (budget 40 ms, ratio %.2f), "
              "%.1f ms wall" % (WINDOWED["SDL_VIDEODRIVER"], label, windowed[0] * 1000, windowed[0] * 1000 / 40, windowed[1] * 1000))


def memory(opts):
    with tempfile.TemporaryDirectory() as tmp:
        keys = os.path.join(tmp, "keys.txt")
        with open(keys, "w") as f:
            # Past the logos to the title, New Game, then a walk about the first map.
            f.write("400 decision\n460-520 down\n530-600 left\n610-700 up\n")
        headless = median_of(opts.repeat, lambda: run(
            opts.player, ["--game", opts.game, "--headless", "--seed", "3", "--input", keys,
                          "--frames", "900"]))
    software = median_of(opts.repeat, lambda: run(
        opts.player, WINDOW + ["--game", opts.game, "--frames", "120"], dict(WINDOWED, SDL_RENDER_DRIVER="software")))
    default = median_of(opts.repeat, lambda: run(opts.player, WINDOW + ["--game", opts.game, "--frames", "120"], WINDOWED))
    # The kernel counts in KiB: both units are shown, the budgets are in MB (10^6 bytes).
    def figure(mib, budget):
        mb = mib * 1024 * 1024 / 1e6
        return "%.1f MiB = %.1f MB" % (mib, mb) + (" (budget %d MB, ratio %.2f)" % (budget, mb / budget) if budget else " (no budget)")

    print("peak memory, headless demo run (title, new game, a walk): " + figure(headless[2], 24))
    # The soundfont is in by then: it loads on a worker from the second frame on.
    print("peak memory, windowed (%s video), software renderer: " % WINDOWED["SDL_VIDEODRIVER"] + figure(software[2], 40))
    print("peak memory, windowed (%s video), default renderer: " % WINDOWED["SDL_VIDEODRIVER"] + figure(default[2], 0))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--player", default=os.path.join(ROOT, "build", "talmor"))
    parser.add_argument("--game", default=os.path.join(ROOT, "build", "games", "demo"))
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--video", default="dummy", help="SDL's video driver for the windowed runs")
    parser.add_argument("what", nargs="+", choices=["idle", "startup", "memory"])
    opts = parser.parse_args()
    WINDOWED["SDL_VIDEODRIVER"] = opts.video
    print("player %s, game %s, median of %d runs, load average %.2f on %d cores"
          % (opts.player, opts.game, opts.repeat, os.getloadavg()[0], os.cpu_count()))
    for what in opts.what:
        {"idle": idle, "startup": startup, "memory": memory}[what](opts)
        if what == "idle":
            idle_on_map(opts)


if __name__ == "__main__":
    main()
