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


def save_slot(w):
    """Saves into the slot under the cursor (the first, in a new game)."""
    w.until(scene_is(SAVE), step=5)
    w.idle(40)
    w.hold("decision", 1, 10)
    w.until(scene_is(FIELD), step=10)


def title_continue(w):
    """Continue (under New Game) and the saved slot."""
    w.until(scene_is(TITLE), step=10)
    w.idle(200)
    w.hold("down", 1, 10)
    w.hold("decision", 1, 10)
    w.until(scene_is(SAVE), step=5)
    w.idle(40)
    w.hold("decision", 1, 10)
    w.until(lambda d: d["scene"] == FIELD and d["ticks"] > 0, step=10)
    w.idle(60)


def menu_screens(w):
    """The menu's item, skill and equipment screens, each opened and left."""
    w.hold("cancel", 1, 40)
    w.until(scene_is(MENU), step=5)
    w.idle(30)
    # Items.
    w.hold("decision", 1, 40)
    w.hold("cancel", 1, 40)
    # Skills of the first member.
    w.hold("down", 1, 10)
    w.hold("decision", 1, 30)
    w.hold("decision", 1, 40)
    w.hold("cancel", 1, 40)
    # Equipment of the first member: the weapon slot's list, then back.
    w.hold("down", 1, 10)
    w.hold("decision", 1, 30)
    w.hold("decision", 1, 40)
    w.hold("decision", 1, 30)
    w.hold("cancel", 1, 30)
    w.hold("cancel", 1, 40)
    w.hold("cancel", 1, 10)
    w.until(scene_is(FIELD), step=10)
    w.idle(30)


def play(w):
    title_new_game(w)
    w.settle()
    w.mark("opening")
    w.go_talk(17, 10, 1)
    w.mark("quest given")
    # The registrar's book: name entry, then "Yes".
    w.go_talk(16, 3, 1, handlers={NAME: name_entry})
    w.mark("named")
    # Mira joins; a night at the inn.
    w.go_talk(4, 7)
    w.mark("Mira joined")
    w.go_talk(7, 5, 1)
    w.mark("inn")
    # The merchant's shop: buy and sell.
    w.go_talk(23, 5, handlers={SHOP: shop})
    w.mark("shop")
    # The puppeteer's film.
    w.go_talk(27, 16, 1, handlers={})
    w.mark("puppet film")
    # The lever opens the storehouse; its chest holds the Tome of Ice and the Cave Key.
    w.go_talk(2, 13)
    w.walk(7, 16)
    w.until(lambda d: d["map_id"] == 4 and not w.busy(d), step=10)
    w.mark("storehouse")
    w.go_talk(13, 4)
    w.walk(9, 9)
    w.until(lambda d: d["map_id"] == 1 and not w.busy(d), step=10)
    w.mark("key found")
    # The crystal heals and offers to save; then back to the title with F12.
    w.go_talk(12, 6, 1, handlers={SAVE: save_slot})
    w.mark("saved")
    w.hold("f12", 1)
    title_continue(w)
    w.mark("loaded")
    w.shot_here = True
    menu_screens(w)
    w.mark("menu")
    # The boat: a call from the pier's end brings it, and it sails to the islet.
    w.walk(14, 21)
    w.face(LEFT)  # Not toward the boat: the key would board it before it is called.
    w.talk(1)
    w.until(lambda d: d["party"]["aboard"] and not w.busy(d), step=10)
    w.mark("aboard")
    w.walk(19, 24)
    w.face(RIGHT)
    w.hold("decision", 1, 10)
    w.until(lambda d: not d["party"]["aboard"] and not d["party"]["moving"], step=10)
    w.mark("islet")
    w.go_talk(22, 23)
    w.go_talk(23, 24)
    # Back aboard, and ashore on the pier.
    w.walk(20, 24)
    w.face(LEFT)
    w.hold("decision", 1, 10)
    w.until(lambda d: d["party"]["aboard"] and not d["party"]["moving"], step=10)
    w.walk(14, 22)
    w.face(UP)
    w.hold("decision", 1, 10)
    w.until(lambda d: not d["party"]["aboard"] and not d["party"]["moving"], step=10)
    w.mark("ashore")
    # North to the fields: the first random encounter is fought, the second fled.
    w.plan = ["fight", "flee"]
    w.walk(15, 0)
    w.until(lambda d: d["map_id"] == 2 and not w.busy(d), step=10)
    w.mark("fields")
    w.go_talk(21, 13)
    w.mark("Bram joined")
    # The cave: the key opens the mouth; falling rocks greet the party.
    w.walk(22, 2)
    w.until(lambda d: d["map_id"] == 3, step=10)
    w.settle()
    w.mark("cavern")
    w.walk(15, 21)
    w.settle()
    # The rune door wants the number scratched beside the bones.
    w.go_talk(24, 20)
    w.go_talk(14, 18, 312)
    w.mark("runes open")
    w.walk(14, 18)
    # The boulders onto the plates, two pushes each.
    w.walk(9, 15)
    w.face(LEFT)
    w.talk()
    w.walk(8, 15)
    w.face(LEFT)
    w.talk()
    w.walk(24, 15)
    w.face(RIGHT)
    w.talk()
    w.walk(25, 15)
    w.face(RIGHT)
    w.hold("decision", 1, 4)
    w.until(lambda d: d["message"] and d["message"]["waiting"] and "plates" in " ".join(d["message"]["lines"]),
            step=10)
    w.mark("plates")
    w.settle()
    w.mark("gate open")
    # Sela freezes the lake with the tome and joins.
    w.go_talk(14, 10)
    w.mark("Sela joined")
    # Over the frozen lake: the golem wakes, and the fight for the lantern.
    w.walk(14, 6)
    w.settle()
    # The golem has stepped down to face the party.
    w.face(UP)
    w.hold("decision", 1, 10)
    w.until(lambda d: d["message"] and d["message"]["waiting"], step=10)
    w.hold("decision", 1, 10)
    w.until(scene_is(BATTLE), step=10)
    w.battle(flee=False, name="golem")
    w.settle()
    w.mark("lantern")
    # The cavern collapses: the warp crystal takes the party back to the cave mouth.
    w.go_talk(21, 4, 1)
    w.until(lambda d: d["map_id"] == 2 and not w.busy(d), step=10)
    w.settle()
    w.mark("escaped")
    # Home: the elder lights the lantern, and the ending.
    w.walk(27, 29)
    w.until(lambda d: d["map_id"] == 1 and not w.busy(d), step=10)
    w.go_talk(17, 10)
    w.until(lambda d: d["message"] and d["message"]["waiting"] and "playing" in " ".join(d["message"]["lines"]),
            step=30, press="decision")
    w.mark("ending")
    w.until(scene_is(TITLE), step=30, limit=3000, press="decision")
    w.idle(120)
    w.mark("title")
