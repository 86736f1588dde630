#!/usr/bin/env python3
"""Walks the built maps and reads the event pages: what would stop a player finishing the game?

Usage: games/demo/author/check.py [GAME_DIR]   (default: games/demo; reads its *.json)

It reports, and exits with status 1 when it finds any:
- an event the party cannot reach from where it arrives on the map;
- an event page on the characters' layer that blocks a cell the story needs: the party would
  reach more events with the cell open. A page without a graphic is an invisible wall there; an
  event none of whose pages ever steps aside closes the way for good;
- a parallel page whose own commands show another page before its list ends: the page change
  restarts the event's list on its new page, so the lines after that command never run.

A cell is walkable when its upper and lower tiles let a character in (the star rule of the
field); an event counts as reached when the party can stand on it or next to it. The boat sails
over water whose terrain allows it; the cavern's lake may be frozen.
"""

import json
import os
import sys
from collections import deque

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Where the party arrives on each map (start, teleports, way back), and the special ways across.
ARRIVALS = {1: [(15, 11), (15, 1), (7, 17)], 2: [(27, 28), (22, 3)], 3: [(15, 22)], 4: [(9, 8)]}
BOAT_PIER = {1: (14, 22)}
FROZEN_CHIPSET = {3: 3}

# Page condition flags.
SWITCH_A, SWITCH_B, VARIABLE, ITEM, ACTOR = 1, 2, 4, 8, 16
PARALLEL = 4
# Lines that only close a block: a list whose remaining lines are these has nothing left to do.
CLOSERS = {0, 20141, 20713, 20722, 20732, 22011, 22210, 23311}


def load(folder, name):
    with open(os.path.join(folder, name), encoding="utf-8") as f:
        return json.load(f)


def tile_index(code):
    if code < 3000:
        return code // 1000
    if code < 4000:
        return (code - 3000) // 50 + 3
    if code < 5000:
        return (code - 4000) // 50 + 6
    return code - 4982


def passable(chipset, lower, upper):
    u = chipset["UpperPassageTable"][min(max(upper - 10000, 0), 143)]
    if u & 15 == 0:
        return False
    if not u & 16:
        return True
    return chipset["LowerPassageTable"][tile_index(lower)] & 15 != 0


def blocks(page):
    """A page on the characters' layer stands in the way, with a graphic or without one."""
    return page.get("Layer", 1) == 1


def walk(m, chipset, starts, blocked, boat_terrains=()):
    w, h = m["Width"], m["Height"]
    seen = set(starts)
    todo = deque(starts)
    while todo:
        x, y = todo.popleft()
        for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
            nx, ny = x + dx, y + dy
            if not (0 <= nx < w and 0 <= ny < h) or (nx, ny) in seen or (nx, ny) in blocked:
                continue
            lower, upper = m["LowerLayer"][ny][nx], m["UpperLayer"][ny][nx]
            ok = passable(chipset, lower, upper)
            if boat_terrains and lower < 3000:
                ok = chipset["TerrainTable"][tile_index(lower)] in boat_terrains
            if ok:
                seen.add((nx, ny))
                todo.append((nx, ny))
    return seen


def reach(map_id, m, chipsets, boat, blocked):
    """Every cell the party can stand on, with the cells in `blocked` closed."""
    starts = ARRIVALS[map_id]
    chip = chipsets[m["ChipSetID"]]
    seen = walk(m, chip, starts, blocked)
    if map_id in BOAT_PIER:
        water = walk(m, chip, [BOAT_PIER[map_id]], blocked, boat_terrains=boat)
        seen |= walk(m, chip, list(water) + starts, blocked) | water
    if map_id in FROZEN_CHIPSET:
        seen |= walk(m, chipsets[FROZEN_CHIPSET[map_id]], starts, blocked)
    return seen


def targets(m):
    """The events the party must get to: every one with a page it starts by key or touch."""
    out = []
    for e in m["Events"]:
        if all(p.get("Trigger", 0) in (3, 4) or len(p["Commands"]) <= 1 for p in e["Pages"]):
            continue  # Runs by itself.
        out.append(e)
    return out


def reached(events, seen):
    names = set()
    for e in events:
        x, y = e["X"], e["Y"]
        if any((x + dx, y + dy) in seen for dx, dy in ((0, 0), (1, 0), (-1, 0), (0, 1), (0, -1))):
            names.add((e["ID"], e["Name"]))
    return names


def check_map(map_id, m, chipsets, boat):
    problems = []
    goals = targets(m)
    # Events that never step aside close their cell for good.
    fixed = {(e["X"], e["Y"]) for e in m["Events"] if all(blocks(p) for p in e["Pages"])}
    seen = reach(map_id, m, chipsets, boat, fixed)
    got = reached(goals, seen)
    for e in goals:
        if (e["ID"], e["Name"]) not in got:
            problems.append("map %d: %s at (%d, %d) cannot be reached" % (map_id, e["Name"], e["X"], e["Y"]))
    for e in m["Events"]:
        cell = (e["X"], e["Y"])
        if not any(blocks(p) for p in e["Pages"]):
            continue
        # Each event by itself, every other one out of the way.
        open_way = reach(map_id, m, chipsets, boat, set())
        closed = reach(map_id, m, chipsets, boat, {cell})
        cut = sorted(reached(goals, open_way) - reached(goals, closed) - {(e["ID"], e["Name"])})
        if not cut:
            continue
        names = ", ".join(name for _, name in cut)
        for p in e["Pages"]:
            if blocks(p) and not (p.get("CharSetName") or ""):
                problems.append("map %d: page %d of %s at (%d, %d) has no graphic but blocks the way to %s"
                                % (map_id, p["ID"], e["Name"], e["X"], e["Y"], names))
        if cell in fixed and all(p.get("CharSetName") or "" for p in e["Pages"]):
            problems.append("map %d: %s at (%d, %d) never steps aside and blocks the way to %s"
                            % (map_id, e["Name"], e["X"], e["Y"], names))
    return problems


# --- Pages that switch themselves away ---------------------------------------------------

def page_holds(page, known):
    """True when every condition of the page is known to hold, False when one is known to fail,
    None when that cannot be told from the list alone."""
    c = page.get("Condition", {})
    flags = c.get("Flags", 0)
    answers = []
    if flags & SWITCH_A:
        answers.append(known["switch"].get(c["SwitchAId"]))
    if flags & SWITCH_B:
        answers.append(known["switch"].get(c["SwitchBId"]))
    if flags & VARIABLE:
        value = known["variable"].get(c["VariableId"])
        answers.append(None if value is None else value >= c.get("VariableValue", 0))
    if flags & ITEM:
        answers.append(known["item"].get(c["ItemId"]))
    if flags & ACTOR:
        answers.append(known["actor"].get(c["ActorId"]))
    if flags & ~(SWITCH_A | SWITCH_B | VARIABLE | ITEM | ACTOR):
        answers.append(None)  # The timer.
    if any(a is False for a in answers):
        return False
    return True if all(a is True for a in answers) else None


def assume(page):
    """What a running page knows: its own conditions hold."""
    known = {"switch": {}, "variable": {}, "item": {}, "actor": {}}
    c = page.get("Condition", {})
    flags = c.get("Flags", 0)
    if flags & SWITCH_A:
        known["switch"][c["SwitchAId"]] = True
    if flags & SWITCH_B:
        known["switch"][c["SwitchBId"]] = True
    if flags & VARIABLE:
        known["variable"][c["VariableId"]] = c.get("VariableValue", 0)
    if flags & ITEM:
        known["item"][c["ItemId"]] = True
    if flags & ACTOR:
        known["actor"][c["ActorId"]] = True
    return known


def apply(line, known):
    """Updates what is known after one command line; returns whether it changed anything."""
    code, p = line["Code"], line.get("Params", [])
    arg = lambda i: p[i] if i < len(p) else 0
    if code == 10210:
        if arg(0) == 2:
            known["switch"].clear()
            return True
        first, last = (arg(1), arg(1)) if arg(0) == 0 else (arg(1), arg(2))
        for s in range(first, last + 1):
            if arg(3) == 2:
                before = known["switch"].get(s)
                known["switch"][s] = None if before is None else not before
            else:
                known["switch"][s] = arg(3) == 0
        return True
    if code == 10220:
        first, last = (arg(1), arg(1)) if arg(0) == 0 else (arg(1), arg(2))
        for v in range(first, last + 1):
            constant = arg(3) == 0 and arg(4) == 0
            known["variable"][v] = arg(5) if constant else None
        return True
    if code == 10320:
        if arg(1) == 0:
            known["item"][arg(2)] = arg(0) == 0
        else:
            known["item"].clear()
        return True
    if code == 10330:
        if arg(1) == 0:
            known["actor"][arg(2)] = arg(0) == 0
        else:
            known["actor"].clear()
        return True
    return False


def switched_away(event, page):
    """(line number, page shown) of the first command that changes the page while lines remain."""
    known = assume(page)
    lines = page["Commands"]
    for n, line in enumerate(lines):
        if not apply(line, known):
            continue
        rest = [later for later in lines[n + 1:] if later["Code"] not in CLOSERS]
        if not rest:
            return None
        if page_holds(page, known) is False:
            return n + 1, None
        for other in event["Pages"]:
            if other["ID"] > page["ID"] and page_holds(other, known) is True:
                return n + 1, other["ID"]
    return None


def check_lists(map_id, m):
    warnings = []
    for e in m["Events"]:
        for p in e["Pages"]:
            if p.get("Trigger", 0) != PARALLEL:
                continue
            found = switched_away(e, p)
            if found:
                line, shown = found
                what = "page %d shows" % shown if shown else "its own conditions no longer hold"
                warnings.append("map %d: %s page %d, line %d (code %d): %s, so the lines after it "
                                "never run; move them before it"
                                % (map_id, e["Name"], p["ID"], line, p["Commands"][line - 1]["Code"], what))
    return warnings


def check_game(db, maps):
    """Every finding for a database and its maps (ID -> the "Map" part of a map file)."""
    chipsets = {c["ID"]: c for c in db["ChipSets"]}
    boat = {t["ID"] for t in db["Terrains"] if t.get("BoatPass")}
    findings = []
    for map_id in ARRIVALS:
        findings += check_map(map_id, maps[map_id], chipsets, boat)
        findings += ["warning: " + w for w in check_lists(map_id, maps[map_id])]
    return findings


def load_game(folder):
    return load(folder, "database.json"), {i: load(folder, "map%04d.json" % i)["Map"] for i in ARRIVALS}


def main():
    findings = check_game(*load_game(sys.argv[1] if len(sys.argv) > 1 else HERE))
    for line in findings:
        print(line)
    print("checked: %d finding(s)" % len(findings))
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
