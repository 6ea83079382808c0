#!/usr/bin/env python3
"""Times the game's start-up: from the start of the process to the title on
screen ("Start-up: title shown"), to loading done ("Start-up: title told")
and to the main menu (the title's hand-over finished: "Screen switch: code 13
done"), as the game's own debug output on standard error tells them
(KORVO_DEBUG_OUTPUT=1). Each run ends the game with Ctrl+C once the menu is up.

    tools/startup-time.py [--program PATH] [--runs N] [--cpu C] [--first] [--realtime]

The runs share one settings store, so after the first they are warm starts
(the first run's full-screen attempt has left the window mode behind);
--first gives every run an empty store, as on a first run. Without DISPLAY
a private X server (Xvfb) is started for the runs. The median of the runs is
printed last. Beside the wall-clock times each run shows the processor time
the game used from the logos' end to loading done (all its threads); on a busy machine --realtime (as
root) runs the game at a real-time priority, so that other work on its core
waits and the times stay those of one core of its own.
"""

import argparse
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time

TITLE = "Start-up: title shown"
LOADED = "Start-up: title told"
MENU = "Screen switch: code 13 done"
# The splash logos stay on screen for their own fixed times (a player's
# click skips them); the time without them is the program's own work.
LOGOS = "Start-up: logos"
LOGOS_DONE = "Start-up: logos finished"
# A run that has not loaded by then is reported as failed.
LIMIT_S = 30.0


def start_x_server():
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                               "-nolisten", "tcp"], pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as numbers:
        number = numbers.readline().strip()
    if not number:
        server.kill()
        sys.exit("Xvfb did not start")
    return server, ":" + number


def cpu_seconds(pid):
    """The processor time of the process, all its threads, so far."""
    try:
        with open("/proc/%d/stat" % pid) as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
    except OSError:
        return None
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def one_run(program, cpu, store, realtime):
    env = dict(os.environ)
    env["KORVO_DEBUG_OUTPUT"] = "1"
    env["XDG_CONFIG_HOME"] = os.path.join(store, "config")
    env["XDG_DATA_HOME"] = os.path.join(store, "data")
    command = [program] if cpu is None else ["taskset", "-c", str(cpu), program]
    if realtime:
        command = ["chrt", "-f", "10"] + command
    start = time.monotonic()
    game = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True)
    seen = {}
    for line in game.stderr:
        line = line.rstrip("\n")
        for step in (TITLE, LOADED, MENU, LOGOS, LOGOS_DONE):
            if line == step and step not in seen:
                seen[step] = time.monotonic() - start
        if line == LOADED:
            seen["cpu"] = cpu_seconds(game.pid)
        if line == LOGOS_DONE and "cpu logos" not in seen:
            seen["cpu logos"] = cpu_seconds(game.pid)
        if MENU in seen or time.monotonic() - start > LIMIT_S:
            break
    game.send_signal(signal.SIGINT)
    try:
        game.communicate(timeout=10)
    except subprocess.TimeoutExpired:
        game.kill()
        game.communicate()
    logos = seen[LOGOS_DONE] - seen[LOGOS] if LOGOS in seen and LOGOS_DONE in seen else None
    # The processor time of the loading alone, from the logos' end: what a
    # busy machine changes least.
    used = seen.get("cpu")
    if used is not None and seen.get("cpu logos") is not None:
        used -= seen["cpu logos"]
    return seen.get(TITLE), seen.get(LOADED), seen.get(MENU), logos, used


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser.add_argument("--program", default=os.path.join(root, "build/release/game/program/tessaline-mahjong"))
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--cpu", type=int, default=0, help="the one core to run on (-1: any)")
    parser.add_argument("--first", action="store_true", help="an empty settings store for every run")
    parser.add_argument("--realtime", action="store_true", help="run the game at a real-time priority")
    args = parser.parse_args()
    if not os.access(args.program, os.X_OK):
        sys.exit("No program at %s (build the program folder first)" % args.program)
    cpu = None if args.cpu < 0 else args.cpu

    server = None
    if not os.environ.get("DISPLAY"):
        server, display = start_x_server()
        os.environ["DISPLAY"] = display
    titles, loads, menus, logos_times, cpus = [], [], [], [], []
    try:
        with tempfile.TemporaryDirectory() as kept:
            if not args.first:
                one_run(args.program, cpu, kept, args.realtime)  # leaves the window mode; warms the file cache
            for run in range(args.runs):
                if args.first:
                    with tempfile.TemporaryDirectory() as fresh:
                        title, loaded, menu, logos, used = one_run(args.program, cpu, fresh, args.realtime)
                else:
                    title, loaded, menu, logos, used = one_run(args.program, cpu, kept, args.realtime)
                shown = lambda t: "-" if t is None else "%.3f s" % t
                print("run %d: title on screen %s, loading done %s, main menu %s (logos shown %s; "
                      "processor time from the logos' end to loading done %s)" %
                      (run + 1, shown(title), shown(loaded), shown(menu), shown(logos), shown(used)))
                if title is not None:
                    titles.append(title)
                if loaded is not None:
                    loads.append(loaded)
                if menu is not None:
                    menus.append(menu)
                    if logos is not None:
                        logos_times.append((menu, logos))
                if used is not None:
                    cpus.append(used)
    finally:
        if server is not None:
            server.terminate()
            server.wait()
    if not loads:
        sys.exit("no run finished loading")
    print("median: title on screen %.3f s, loading done %.3f s, main menu %.3f s (processor time %.3f s)" %
          (statistics.median(titles) if titles else float("nan"), statistics.median(loads),
           statistics.median(menus) if menus else float("nan"), statistics.median(cpus) if cpus else float("nan")))
    if logos_times:
        print("median: the splash logos %.3f s; main menu without them %.3f s" %
              (statistics.median([l for _, l in logos_times]),
               statistics.median([m - l for m, l in logos_times])))
    return 0 if len(menus) == args.runs else 1


if __name__ == "__main__":
    sys.exit(main())
