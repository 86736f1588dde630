#!/usr/bin/env python3
"""The authors' check on the demo: clean as committed, and it finds each kind of fault when one
is put back into a copy of the data."""

import copy
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check  # noqa: E402

DB, MAPS = check.load_game(check.HERE)


def event(maps, map_id, name):
    return next(e for e in maps[map_id]["Events"] if e["Name"] == name)


class DemoCheck(unittest.TestCase):
    def test_the_committed_demo_is_clean(self):
        self.assertEqual(check.check_game(DB, MAPS), [])

    def test_pages_that_stand_in_the_way(self):
        cases = [
            # (map, event, page, what is expected in a finding)
            (3, "Rune door", 2, "page 2 of Rune door at (14, 18) has no graphic but blocks the way to"),
            (3, "Gate", 2, "page 2 of Gate at (14, 12) has no graphic but blocks the way to Sela"),
        ]
        for map_id, name, page_id, expected in cases:
            with self.subTest(name=name):
                maps = copy.deepcopy(MAPS)
                page = next(p for p in event(maps, map_id, name)["Pages"] if p["ID"] == page_id)
                page["Layer"] = 1
                findings = check.check_game(DB, maps)
                self.assertTrue(any(expected in f for f in findings), findings)
                self.assertTrue(any("cannot be reached" in f for f in findings), findings)

    def test_a_page_off_the_way_is_not_reported(self):
        # Sela's empty page on the characters' layer: the lake can be crossed beside her.
        maps = copy.deepcopy(MAPS)
        event(maps, 3, "Sela")["Pages"][1]["Layer"] = 1
        self.assertEqual(check.check_game(DB, maps), [])

    def test_a_parallel_page_that_switches_itself_away(self):
        maps = copy.deepcopy(MAPS)
        lines = event(maps, 3, "Plates")["Pages"][0]["Commands"]
        message = next(i for i, line in enumerate(lines) if line["Code"] == 10110)
        switch = next(i for i, line in enumerate(lines) if line["Code"] == 10210 and i > message)
        # The switch that shows the empty page put back before the message.
        lines.insert(message, lines.pop(switch))
        findings = check.check_game(DB, maps)
        self.assertEqual(findings, ["warning: map 3: Plates page 1, line %d (code 10210): page 2 shows, so the "
                                    "lines after it never run; move them before it" % (message + 1)])
        # The same list on a page started by the key runs to its end.
        event(maps, 3, "Plates")["Pages"][0]["Trigger"] = 0
        self.assertFalse(any(f.startswith("warning") for f in check.check_game(DB, maps)))


if __name__ == "__main__":
    unittest.main()
