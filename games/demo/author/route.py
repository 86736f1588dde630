"""The walkthrough's route: what a player does from the title to the ending, step by step.

walk.py turns these steps into key ticks against the real player. Milestones name the moments
the end-to-end test checks (tests/tools/DemoWalkthroughTest.cpp keeps their expectations).
"""

from walk import BATTLE, FIELD, MENU, NAME, SAVE, SHOP, TITLE, UP, DOWN, LEFT, RIGHT, Stuck  # noqa: F401

HEADER = """\
# The demo played from the title to the ending and back to the title: the player's --input
# form (FROM[-TO] KEY[+KEY...]) for a headless run with --seed 7. Written by
# games/demo/author/walk.py against the real player; regenerate it after changing the demo.
# "# milestone NAME at TICK" lines mark the moments the end-to-end test checks.
"""


def scene_is(scene):
    return lambda d: d["scene"] == scene


def title_new_game(w):
    # The logos (the decision key skips them), then the title's menu with New Game first.
    w.until(scene_is(TITLE), step=30, limit=3000, press="decision")
    w.idle(60)
    w.until(scene_is(FIELD), step=30, limit=600, press="decision")
    # The opening scene starts once the village's parallel event has set the scene.
    w.until(w.busy, step=10, limit=600)


def name_entry(w):
    """Clears the offered name and types a new one, then Done."""
    w.until(scene_is(NAME), step=5)
    w.idle(40)
    for _ in range(3):
        w.hold("cancel", 1, 6)
    # "A" (row 0, column 0), then "l" (row 4, column 1), then Done (row 8, column 8).
    w.hold("decision", 1, 6)
    for key in ["down"] * 4 + ["right"]:
        w.hold(key, 1, 6)
    w.hold("decision", 1, 6)
    for key in ["down"] * 4 + ["right"] * 6:
        w.hold(key, 1, 6)
    w.hold("decision", 1, 6)
    w.until(scene_is(FIELD), step=10)


def shop(w):
    """Buys two Potions, sells a Herb, leaves."""
    w.until(scene_is(SHOP), step=5)
    w.idle(40)
    # Buy: the first command; Potion is the second of the goods.
    w.hold("decision", 1, 20)
    w.hold("down", 1, 8)
    w.hold("decision", 1, 12)
    w.hold("right", 1, 8)
    w.hold("decision", 1, 50)
    w.hold("cancel", 1, 20)
    # Sell: the second command; Herb is the first item held.
    w.hold("down", 1, 8)
    w.hold("decision", 1, 20)
    w.hold("decision", 1, 12)
    w.hold("decision", 1, 50)
    w.hold("cancel", 1, 20)
    # Leave.
    w.hold("down", 1, 8)
    w.hold("decision", 1, 10)
    w.until(scene_is(FIELD), step=10)


def play(w):
    title_new_game(w)
    w.settle()
    w.mark("opening")
    w.go_talk(17, 10, 1)
    w.mark("quest given")
    # The registrar's book: name entry, then "Yes".
    w.go_talk(16, 3, 1, handlers={NAME: name_entry})
    w.mark("named")
