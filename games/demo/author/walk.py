#!/usr/bin/env python3
"""Plays the demo from the title to the ending against the real player and writes the keys.

Usage: games/demo/author/walk.py BUILD_DIR [OUT]   (default OUT: games/demo/walkthrough.txt)

The route is written below as steps a player would take ("walk to (x, y)", "talk", "choose 2");
each step becomes key ticks in the player's --input form. After every few keys the generator runs
the built player headless from the start with the same seed, the keys so far and a state dump
at each new tick (--dump-state-at), so it always knows where the party stands, which scene
shows and what the message window waits for. Keys past a surprise (a random encounter, a message
started by a touch) are taken back and the step goes on from there, so the script it writes
plays the same way on every run with that seed. Milestones are written into the script as
comments "# milestone NAME" at their tick; the end-to-end test checks the game there.
"""

import gzip
import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile
from collections import deque

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SEED = 7
UP, RIGHT, DOWN, LEFT = 0, 1, 2, 3
KEY = {UP: "up", RIGHT: "right", DOWN: "down", LEFT: "left"}


def tile_index(code):
    """The tile set's table entry of a lower-layer tile code."""
    if code < 3000:
        return code // 1000
    if code < 4000:
        return (code - 3000) // 50 + 3
    if code < 5000:
        return (code - 4000) // 50 + 6
    return code - 4982


def passable(chipset, lower, upper):
    """Whether the party may stand on a cell: the upper tile lets it in, and under a star
    tile the lower one too."""
    u = chipset["UpperPassageTable"][min(max(upper - 10000, 0), 143)]
    if u & 15 == 0:
        return False
    if not u & 16:
        return True
    return chipset["LowerPassageTable"][tile_index(lower)] & 15 != 0
STEP = {UP: (0, -1), RIGHT: (1, 0), DOWN: (0, 1), LEFT: (-1, 0)}
FIELD, MENU, BATTLE, SHOP, NAME, SAVE, TITLE = 0, 1, 2, 3, 4, 5, 6
LAKE_FROZEN = 21


class Stuck(Exception):
    pass


class Player:
    """The built player on a fresh copy of the game for every run: saves start empty."""

    def __init__(self, build):
        self.binary = os.path.join(build, "talmor")
        self.game = os.path.join(build, "games", "demo")
        self.scratch = tempfile.mkdtemp(prefix="talmor-walk-")
        self.runs = 0
        self.cache = os.path.join(build, "walk-cache")
        os.makedirs(self.cache, exist_ok=True)
        # The player and the game's data: a change to either makes new runs.
        digest = hashlib.sha256()
        for folder, _, files in sorted(os.walk(self.game)):
            for name in sorted(files):
                with open(os.path.join(folder, name), "rb") as f:
                    digest.update(name.encode() + f.read())
        with open(self.binary, "rb") as f:
            digest.update(f.read())
        self.version = "%s seed %d" % (digest.hexdigest(), SEED)

    def trace(self, lines, first, last):
        """The dumps of ticks first..last (a dict by tick) with the keys of `lines`; runs already
        made with the same player, game and keys come from the cache in the build folder."""
        key = hashlib.sha256(("%s|%d|%d|%s" % (self.version, first, last, render(lines))).encode()).hexdigest()
        cached = os.path.join(self.cache, key + ".json.gz")
        if os.path.exists(cached):
            with gzip.open(cached, "rt") as f:
                return {int(t): d for t, d in json.load(f).items()}
        out = self._trace(lines, first, last)
        with gzip.open(cached + ".tmp", "wt") as f:
            json.dump(out, f)
        os.replace(cached + ".tmp", cached)
        return out

    def _trace(self, lines, first, last):
        game = os.path.join(self.scratch, "game")
        shutil.rmtree(game, ignore_errors=True)
        shutil.copytree(self.game, game)
        dumps = os.path.join(self.scratch, "dumps")
        shutil.rmtree(dumps, ignore_errors=True)
        os.makedirs(dumps)
        script = os.path.join(self.scratch, "input.txt")
        with open(script, "w") as f:
            f.write(render(lines))
        command = [self.binary, "--game", game, "--headless", "--seed", str(SEED), "--frames", str(last),
                   "--input", script]
        for tick in range(first, last + 1):
            command += ["--dump-state-at", "%d:%s/%d.json" % (tick, dumps, tick)]
        env = dict(os.environ, HOME=self.scratch, XDG_DATA_HOME=os.path.join(self.scratch, "share"))
        done = subprocess.run(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if done.returncode != 0:
            raise Stuck("the player failed before tick %d: %s" % (last, done.stderr.strip()))
        self.runs += 1
        out = {}
        for tick in range(first, last + 1):
            path = os.path.join(dumps, "%d.json" % tick)
            if os.path.exists(path):
                with open(path) as f:
                    out[tick] = slim(json.load(f))
        return out


def slim(d):
    """The parts of a state dump the generator reads."""
    out = {k: d.get(k) for k in ("ticks", "scene", "error", "map_id", "party", "switches_on", "message",
                                 "members", "actors")}
    out["events"] = d.get("events", [])
    if d.get("battle"):
        out["battle"] = {k: d["battle"].get(k) for k in ("troop", "phase", "turn")}
    return out


def render(lines):
    out = []
    for start, end, keys in lines:
        if keys.startswith("#"):
            out.append(keys)
        else:
            out.append(("%d %s" % (start, keys)) if start == end else ("%d-%d %s" % (start, end, keys)))
    return "\n".join(out) + "\n"


class Walk:
    def __init__(self, player):
        self.player = player
        self.lines = []  # (first tick, last tick, keys) or (tick, tick, "# comment")
        self.tick = 0  # The last tick the script has decided.
        self.db = json.load(open(os.path.join(HERE, "database.json"), encoding="utf-8"))
        self.maps = {i: json.load(open(os.path.join(HERE, "map%04d.json" % i), encoding="utf-8"))["Map"]
                     for i in (1, 2, 3, 4)}
        self.chipsets = {c["ID"]: c for c in self.db["ChipSets"]}
        self.boat = {t["ID"] for t in self.db["Terrains"] if t.get("BoatPass")}
        self.last = None
        self.log = []
        self.plan = []  # What to do in the coming random encounters.

    # --- The script ---

    def hold(self, keys, ticks=1, then=0):
        self.lines.append((self.tick + 1, self.tick + ticks, keys))
        self.tick += ticks + then

    def idle(self, ticks):
        self.tick += ticks

    def mark(self, name):
        self.lines.append((self.tick, self.tick, "# milestone %s at %d" % (name, self.tick)))
        self.log.append((name, self.tick))
        print("milestone %-22s tick %6d" % (name, self.tick), file=sys.stderr)

    def take_back(self, tick):
        """Forgets every key after `tick`."""
        kept = []
        for start, end, keys in self.lines:
            if keys.startswith("#"):
                if start <= tick:
                    kept.append((start, end, keys))
            elif start <= tick:
                kept.append((start, min(end, tick), keys))
        self.lines = kept
        self.tick = tick

    def run(self, ticks=None):
        """Plays up to self.tick (or `ticks` more idle ticks first); returns the dumps since the
        last run, by tick, and keeps the last."""
        if ticks:
            self.idle(ticks)
        first = self.last["ticks"] + 1 if self.last and self.last["ticks"] < self.tick else max(1, self.tick - 60)
        dumps = self.player.trace(self.lines, first, self.tick)
        if self.tick not in dumps:
            raise Stuck("the player ended before tick %d" % self.tick)
        for t in sorted(dumps):
            if dumps[t]["error"]:
                raise Stuck("error at tick %d: %s" % (t, dumps[t]["error"]))
        self.last = dumps[self.tick]
        if os.environ.get("WALK_DEBUG"):
            d = self.last
            print("run %d..%d scene %d map %s at %s moving %s message %s busy %s" % (
                first, self.tick, d["scene"], d.get("map_id"), (d["party"]["x"], d["party"]["y"]),
                d["party"]["moving"], d["message"] and d["message"]["lines"], self.busy(d)), file=sys.stderr)
        return dumps

    def state(self):
        if not self.last or self.last["ticks"] != self.tick:
            self.run()
        return self.last

    # --- Waiting for the game ---

    def until(self, done, step=30, limit=3000, press=None, every=None):
        """Idles (or presses `press` once per step, or every `every` ticks) until done(dump);
        takes back the rest."""
        waited = 0
        start = self.tick
        while waited < limit:
            if press and every:
                for _ in range(step // every):
                    self.hold(press, 1, every - 1)
            elif press:
                self.hold(press, 1, step - 1)
            else:
                self.idle(step)
            waited += step
            dumps = self.run()
            for t in sorted(dumps):
                if t > start and done(dumps[t]):
                    self.take_back(t)
                    self.last = dumps[t]
                    return dumps[t]
        raise Stuck("waited %d ticks at %d" % (limit, self.tick))

    def busy(self, d):
        """An event list or a message holds the party."""
        return d["message"] is not None or any(e["running"] or e["started"] for e in d.get("events", []))

    def settle(self, answers=(), handlers=None, limit=6000):
        """Plays out what the started events show: each message is closed with the decision key,
        each choice answered from `answers` (1-based), a number input given its number; other
        scenes go to their handler, battles are fought. Ends when the field has been idle for a
        while."""
        answers = list(answers)
        handlers = handlers or {}
        spent = 0
        while spent < limit:
            start = self.tick
            self.idle(45)
            spent += 45
            dumps = self.run()
            acted = False
            for t in sorted(dumps):
                if t <= start:
                    continue
                d = dumps[t]
                scene = d["scene"]
                if scene != FIELD:
                    self.take_back(t)
                    self.last = d
                    if scene == BATTLE and BATTLE not in handlers:
                        self.battle()
                    elif scene in handlers:
                        handlers.pop(scene)(self)
                    else:
                        raise Stuck("scene %d at tick %d" % (scene, t))
                    acted = True
                    break
                m = d["message"]
                if m and m["waiting"]:
                    self.take_back(t)
                    self.last = d
                    if m["cursor"] is not None and m["digits"] == 0:
                        choice = answers.pop(0)
                        for _ in range(choice - 1 - m["cursor"]):
                            self.hold("down", 1, 5)
                        self.hold("decision", 1, 10)
                    elif m["digits"]:
                        self.number(answers.pop(0), m["digits"])
                    else:
                        self.hold("decision", 1, 10)
                    acted = True
                    break
            if acted:
                continue
            if not any(self.busy(dumps[t]) for t in dumps if t > start):
                if answers:
                    raise Stuck("answers left: %s" % answers)
                return self.last
        raise Stuck("still busy at %d" % self.tick)

    def number(self, value, digits):
        text = str(value).zfill(digits)
        for i, c in enumerate(text):
            for _ in range(int(c)):
                self.hold("up", 1, 4)
            if i + 1 < digits:
                self.hold("right", 1, 4)
        self.hold("decision", 1, 10)

    # --- Battles ---

    def battle(self, flee=None, name=None):
        """Fights with the automatic command and the decision key until the battle ends, or
        flees with the escape command until it succeeds. Random encounters follow `self.plan`:
        the next planned policy ("fight" or "flee") with its milestones, else a plain fight."""
        planned = None
        if flee is None:
            planned = self.plan.pop(0) if self.plan else None
            flee = planned == "flee"
        planned = planned or name
        d = self.until(lambda d: d["scene"] != BATTLE or d["battle"]["phase"] == 0, step=10)
        if d["scene"] != BATTLE:
            return d
        self.idle(40)
        if planned:
            self.mark(planned)
        if flee:
            while self.state()["scene"] == BATTLE:
                self.hold("up", 1, 10)
                self.hold("decision", 1, 10)
                self.until(lambda d: d["scene"] != BATTLE or d["battle"]["phase"] == 0, step=10, limit=3000)
                self.idle(40)
        elif name:
            # A battle that matters: the automatic command every turn, so that the party heals
            # and uses its skills; the decision key only for lines that wait for it.
            command = True
            while self.state()["scene"] == BATTLE:
                if command:
                    self.hold("down", 1, 10)
                    self.hold("decision", 1, 10)
                d = self.until(lambda d: d["scene"] != BATTLE or d["battle"]["phase"] == 0
                               or (d["message"] and d["message"]["waiting"]), step=60, limit=1800)
                command = d["scene"] == BATTLE and d["battle"]["phase"] == 0 and not d["message"]
                if d["scene"] == BATTLE and not command:
                    self.hold("decision", 1, 10)
                self.idle(40)
        else:
            self.hold("down", 1, 10)
            self.until(lambda d: d["scene"] != BATTLE, step=300, limit=30000, press="decision", every=10)
        d = self.until(lambda d: d["scene"] != BATTLE, step=10)
        if d["scene"] == 7:
            raise Stuck("the party lost at %d" % self.tick)
        self.idle(30)
        if planned:
            self.mark(planned + " over")
        return self.state()

    # --- Walking ---

    def blocked(self, d, map_id):
        m = self.maps[map_id]
        pages = {e["ID"]: {p["ID"]: p for p in e["Pages"]} for e in m["Events"]}
        cells = set()
        for e in d["events"]:
            page = pages.get(e["id"], {}).get(e["page"])
            if e["active"] and page and page.get("Layer", 1) == 1:
                cells.add((e["x"], e["y"]))
        return cells

    def open_cell(self, d, map_id, x, y):
        m = self.maps[map_id]
        if not (0 <= x < m["Width"] and 0 <= y < m["Height"]):
            return False
        chip = self.chipsets[m["ChipSetID"]]
        if map_id == 3 and LAKE_FROZEN in d["switches_on"]:
            chip = self.chipsets[3]
        lower, upper = m["LowerLayer"][y][x], m["UpperLayer"][y][x]
        if d["party"].get("aboard"):
            return lower < 3000 and chip["TerrainTable"][tile_index(lower)] in self.boat
        return passable(chip, lower, upper)

    def path(self, d, goal, near=False):
        map_id = d["map_id"]
        start = (d["party"]["x"], d["party"]["y"])
        blocked = self.blocked(d, map_id)
        goals = {goal} if not near else {(goal[0] + dx, goal[1] + dy) for dx, dy in STEP.values()}
        back = {start: None}
        todo = deque([start])
        while todo:
            cell = todo.popleft()
            if cell in goals:
                steps = []
                while back[cell]:
                    cell, direction = back[cell]
                    steps.append(direction)
                return steps[::-1]
            for direction, (dx, dy) in STEP.items():
                nxt = (cell[0] + dx, cell[1] + dy)
                if nxt in back or nxt in blocked or not self.open_cell(d, map_id, *nxt):
                    continue
                back[nxt] = (cell, direction)
                todo.append(nxt)
        raise Stuck("no way from %s to %s on map %d at tick %d" % (start, goal, map_id, self.tick))

    def where(self, d):
        return d["map_id"], d["party"]["x"], d["party"]["y"]

    def walk(self, x, y, near=False, per_step=16):
        """Walks to (x, y), or next to it with near=True, facing it; handles what happens on the way."""
        start_map = None
        for _ in range(int(os.environ.get("WALK_TRIES", 60))):
            d = self.state()
            start_map = start_map or d["map_id"]
            if d["map_id"] != start_map:
                return d  # A way out: the walk ends where it leads.
            if d["scene"] == BATTLE:
                self.battle()
                continue
            if d["scene"] != FIELD:
                raise Stuck("scene %d while walking at %d" % (d["scene"], self.tick))
            if self.busy(d):
                self.settle()
                continue
            here = (d["party"]["x"], d["party"]["y"])
            if (not near and here == (x, y)) or (near and abs(here[0] - x) + abs(here[1] - y) == 1):
                if near:
                    self.face(direction_to(here, (x, y)))
                return self.state()
            steps = self.path(d, (x, y), near)
            direction, count = steps[0], 1
            while count < len(steps) and steps[count] == direction:
                count += 1
            target = (here[0] + STEP[direction][0] * count, here[1] + STEP[direction][1] * count)
            start = self.tick
            self.hold(KEY[direction], count * per_step + 4)
            dumps = self.run()
            # Release the key where the segment ends, or where something else happens first.
            stop = None
            for t in sorted(dumps):
                e = dumps[t]
                if t <= start:
                    continue
                if e["scene"] != FIELD or self.busy(e) or e["map_id"] != d["map_id"]:
                    stop = t
                    break
                if (e["party"]["x"], e["party"]["y"]) == target:
                    stop = t
                    break
            if stop is None:
                # Blocked on the way: go on from where the party stands.
                stop = self.tick
            self.take_back(stop)
            self.last = None
            self.idle(per_step + 2)  # The last step ends; the next look checks where it ended.
        raise Stuck("could not walk to %s" % ((x, y),))

    def face(self, direction):
        d = self.state()
        if d["party"]["direction"] != direction:
            self.hold(KEY[direction], 1, 6)
            d = self.run()[self.tick]
            if d["party"]["direction"] != direction:
                raise Stuck("cannot face %s at %d" % (KEY[direction], self.tick))

    def talk(self, *answers, handlers=None):
        """The decision key on what the party faces, then everything it starts."""
        self.hold("decision", 1, 20)
        return self.settle(answers, handlers)

    def go_talk(self, x, y, *answers, handlers=None):
        self.walk(x, y, near=True)
        return self.talk(*answers, handlers=handlers)


def direction_to(a, b):
    dx, dy = b[0] - a[0], b[1] - a[1]
    return {(0, -1): UP, (1, 0): RIGHT, (0, 1): DOWN, (-1, 0): LEFT}[(dx, dy)]


def main():
    build = sys.argv[1]
    out = sys.argv[2] if len(sys.argv) > 2 else os.path.join(HERE, "walkthrough.txt")
    import route  # noqa: E402
    w = Walk(Player(build))
    try:
        route.play(w)
    finally:
        print("player runs: %d, ticks: %d" % (w.player.runs, w.tick), file=sys.stderr)
        with open(out + ".partial" if sys.exc_info()[0] else out, "w") as f:
            f.write(route.HEADER)
            f.write(render(w.lines))


if __name__ == "__main__":
    main()
