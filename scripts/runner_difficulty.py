#!/usr/bin/env python3
"""How hard a runner level is, measured two ways from outside the game:

- random wins: the share of aimless players that win (after the press that starts the run, every
  half second each holds the stick left, right or not at all, seeded by level name);
- timing windows: for each steering move of the level's stored solution (from a press to its
  lift; from its first move for the press that starts the run), how much earlier and later that
  move alone may come, in steps, and still win. "tightest" is the narrowest move's window.

    scripts/runner_difficulty.py [--zorvan build/zorvan] [--assets Assets] [--players 200] [LEVEL...]
"""
import argparse
import concurrent.futures
import json
import os
import random
import subprocess
import tempfile

ap = argparse.ArgumentParser()
ap.add_argument("--zorvan", default="build/zorvan")
ap.add_argument("--assets", default="Assets")
ap.add_argument("--step", type=float, default=0.05)
ap.add_argument("--reach", type=float, default=1.5)
ap.add_argument("--jobs", type=int, default=4)
ap.add_argument("--players", type=int, default=200, help="random players a level")
ap.add_argument("--seed", type=int, default=1)
ap.add_argument("levels", nargs="*")
args = ap.parse_args()


def read_events(path):
    events = []
    for line in open(path):
        body = line.split("#", 1)[0].strip()
        if body:
            t, rest = body.split(None, 1)
            events.append([float(t), rest])
    return events


def moves(events):
    """Index ranges of each steering move: a held finger from its press to its lift, but from its
    first move for the press that starts the run (that press stays where it is)."""
    out, down, first = [], None, None
    for i, (_, what) in enumerate(events):
        if what.startswith("down"):
            down, first = i, None
        elif what.startswith("move") and first is None:
            first = i
        elif what.startswith("up"):
            if first is not None:
                out.append((first if not out and down == 0 else down, i))
            down = first = None
    return out


def wins(level, events, seconds):
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
        for t, what in sorted(events, key=lambda e: e[0]):
            f.write(f"{max(t, 0.0):.3f} {what}\n")
        name = f.name
    try:
        r = subprocess.run([args.zorvan, "run", "--build", "runner", "--assets", args.assets, "--scene", level,
                            "--input", name, "--seconds", str(seconds)], capture_output=True, text=True)
    finally:
        os.unlink(name)
    return "Runner level won" in r.stdout


def window(level, events, move, seconds):
    first, last = move
    def shifted(d):
        ev = [list(e) for e in events]
        for i in range(first, last + 1):
            ev[i][0] += d
        return wins(level, ev, seconds)
    steps = int(round(args.reach / args.step))
    lo = hi = 0
    for k in range(1, steps + 1):
        if not shifted(-k * args.step): break
        lo = k
    for k in range(1, steps + 1):
        if not shifted(k * args.step): break
        hi = k
    return lo * args.step, hi * args.step


def random_player(rng, seconds):
    """Starts the run, then every half second holds the stick left, right or not at all."""
    ev = [[0.5, "down 270 300"], [0.7, "up"]]
    t = 1.0
    while t < seconds:
        choice = rng.random()
        if choice < 0.5:
            x = 240 if choice < 0.25 else 300
            ev += [[t, "down 270 300"], [t + 0.05, f"move {x} 360"], [t + 0.45, "up"]]
        t += 0.5
    return ev


def share(level, seconds):
    rng = random.Random(f"{args.seed}:{level}")
    players = [random_player(rng, seconds) for _ in range(args.players)]
    return sum(pool.map(lambda ev: wins(level, ev, seconds), players)) / len(players)


build = json.load(open(os.path.join(args.assets, "build.runner.json")))
levels = args.levels or [os.path.splitext(os.path.basename(s))[0] for s in build["scenes"][1:]]
rows = []
with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
    for level in levels:
        events = read_events(os.path.join(args.assets, "Solutions", level + ".solution.txt"))
        seconds = events[-1][0] + 2  # the last line is the win's NEXT tap
        ms = moves(events)
        if not wins(level, events, seconds):
            rows.append((level, "solution does not win", [], seconds, 0))
            continue
        futures = [pool.submit(window, level, events, m, seconds) for m in ms]
        rows.append((level, "", [f.result() for f in futures], seconds, share(level, seconds)))

print(f"{'level':<10} {'moves':>5} {'run s':>6} {'random wins':>11}  tightest  windows (earlier..later, s)")
for level, err, ws, seconds, won in rows:
    if err:
        print(f"{level:<10} {err}")
        continue
    text = " ".join(f"-{a:.2f}..+{b:.2f}" for a, b in ws) or "-"
    tight = min((a + b for a, b in ws), default=None)
    tight_text = "-" if tight is None else f"{tight:.2f}"
    print(f"{level:<10} {len(ws):>5} {seconds - 2:>6.1f} {won * 100:>10.1f}%  {tight_text:>8}  {text}")
