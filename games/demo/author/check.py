#!/usr/bin/env python3
"""Walks the built maps: from where the party arrives, which events can it reach?

Usage: games/demo/author/check.py   (reads games/demo/*.json)
A cell is walkable when its upper and lower tiles let a character in (the star rule of the
field); an event counts as reached when the party can stand on it or next to it. The boat
sails over water whose terrain allows it. Prints what cannot be reached.
"""

import json
import os
from collections import deque

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def load(name):
    with open(os.path.join(HERE, name), encoding="utf-8") as f:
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


def walk(m, chipset, starts, terrains=None, boat_terrains=()):
    w, h = m["Width"], m["Height"]
    blocked = set()
    for e in m["Events"]:
        p = e["Pages"][0]
        if p.get("Layer", 1) == 1 and (p.get("CharSetName") or "") and len(e["Pages"]) == 1:
            blocked.add((e["X"], e["Y"]))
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


def main():
    db = load("database.json")
    chipsets = {c["ID"]: c for c in db["ChipSets"]}
    boat = {t["ID"] for t in db["Terrains"] if t.get("BoatPass")}
    arrivals = {1: [(15, 11), (15, 1), (7, 17)], 2: [(27, 28), (22, 3)], 3: [(15, 22)],
                4: [(9, 8)]}
    for map_id, starts in arrivals.items():
        m = load("map%04d.json" % map_id)["Map"]
        chip = chipsets[m["ChipSetID"]]
        seen = walk(m, chip, starts)
        if map_id == 1:  # The boat from the pier's end.
            water = walk(m, chip, [(14, 22)], boat_terrains=boat)
            seen |= walk(m, chip, [c for c in water] + starts) | water
        if map_id == 3:  # The lake once frozen.
            seen |= walk(m, chipsets[3], starts)
        for e in m["Events"]:
            if all(p.get("Trigger", 0) in (3, 4) or len(p["Commands"]) <= 1 for p in e["Pages"]):
                continue  # Runs by itself.
            x, y = e["X"], e["Y"]
            near = [(x + dx, y + dy) for dx, dy in ((0, 0), (1, 0), (-1, 0), (0, 1), (0, -1))]
            if not any(c in seen for c in near):
                print("map %d: %s at (%d, %d) cannot be reached" % (map_id, e["Name"], x, y))
    print("checked")


if __name__ == "__main__":
    main()
