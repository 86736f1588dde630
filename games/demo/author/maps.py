#!/usr/bin/env python3
"""Writes the demo's map tree, its maps and the event parts of its database.

Usage: games/demo/author/maps.py build/talmor-data

The maps are laid out below as text, their events written with the helpers of eventlib; the
output goes through talmor-data (build, then dump) so that every file is in the converter's own
layout. The build of the game reads only the JSON files; run this after changing a layout or an
event here, and commit the JSON it writes. It also checks that every event and every teleport
destination can be reached on foot (or by boat) from where the party arrives.
"""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from eventlib import *  # noqa: E402,F401,F403
import eventlib as ev  # noqa: E402

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Map IDs.
VILLAGE, FIELD, CAVERN, STOREHOUSE, GROVE = 1, 2, 3, 4, 5

# Switches.
MET_ELDER, GATE_SWITCH, STORE_OPEN, CHEST_TAKEN, BOSS_BEATEN, LANTERN_LIT, FERRY_CALLED = 1, 2, 3, 4, 5, 6, 7
PLATE_A, PLATE_B, ENDING = 8, 9, 10
INTRO_SEEN, BRAM_JOINED, SELA_JOINED, STORE_CHEST, ISLET_CHEST, ESCAPING = 11, 12, 13, 14, 15, 16
SPAR_WON, PUZZLE_SOLVED, GOLEM_AWAKE, RUNES_OPEN, LAKE_FROZEN, CAVE_VISITED = 17, 18, 19, 20, 21, 22
VILLAGE_READY = 23
SWITCH_NAMES = {
    1: "Met the elder", 2: "Storehouse lever", 3: "Storehouse open", 4: "Village chest taken",
    5: "Boss beaten", 6: "Lantern lit", 7: "Ferry called", 8: "Plate A pressed",
    9: "Plate B pressed", 10: "Ending", 11: "Intro seen", 12: "Bram joined", 13: "Sela joined",
    14: "Storehouse chest", 15: "Islet chest", 16: "Escaping the cave", 17: "Sparring won",
    18: "Puzzle solved", 19: "Golem awake", 20: "Runes open", 21: "Lake frozen",
    22: "Cave visited", 23: "Village ready",
}

# Variables.
STEPS, TALKS, GOLD_FOUND, LEVER_COUNT, PARTY_X, PARTY_Y, MAP_ID = 1, 2, 3, 4, 5, 6, 7
KEY, TERRAIN, PLATE_A_EVENT, PLATE_B_EVENT, RUNE_CODE, DAMAGE, DICE, SCRATCH = 8, 9, 10, 11, 12, 13, 14, 15
VARIABLE_NAMES = {
    1: "Steps", 2: "Talks", 3: "Gold found", 4: "Lever pulls", 5: "Party X", 6: "Party Y",
    7: "Map ID", 8: "Key pressed", 9: "Terrain", 10: "Event on plate A", 11: "Event on plate B",
    12: "Rune code", 13: "Damage taken", 14: "Dice", 15: "Scratch",
}

# Common events.
CE_SAVE_CRYSTAL, CE_LANTERN_GLOW, CE_WHISTLE, CE_COLLAPSE, CE_ENDING = 1, 2, 3, 4, 5

# Database IDs used by the events.
ARLEN, MIRA, BRAM, SELA = 1, 2, 3, 4
HERB, POTION, ETHER, ANTIDOTE, PHOENIX = 1, 2, 3, 4, 5
BRONZE_SWORD, OAK_STAFF, IRON_SPEAR, SHIELD, VEST, ROBE, HELM, RIBBON = 6, 7, 8, 9, 10, 11, 12, 13
CAVE_KEY, LANTERN, POWER_SEED, FIRE_SCROLL, TOME_OF_ICE, WHISTLE = 14, 15, 16, 17, 18, 19
SKILL_ICE = 3
STATE_POISON, STATE_WEAK = 2, 5
ANIM_HIT, ANIM_FIRE, ANIM_ICE, ANIM_THUNDER, ANIM_HEAL = 2, 3, 4, 5, 6
TROOP_SLIMES, TROOP_BAT, TROOP_GOBLIN, TROOP_SLIMES3, TROOP_GOLEM = 1, 2, 3, 4, 5

PEOPLE_ELDER, PEOPLE_CHILD, PEOPLE_WOMAN, PEOPLE_FARMER = 0, 1, 2, 3
PEOPLE_MERCHANT, PEOPLE_GUARD, PEOPLE_SAILOR, PEOPLE_INNKEEPER = 4, 5, 6, 7
OBJ_CHEST, OBJ_DOOR, OBJ_LEVER, OBJ_CRYSTAL, OBJ_BOULDER, OBJ_SLIME, OBJ_BAT, OBJ_GOLEM = range(8)
FACE_ARLEN, FACE_MIRA, FACE_BRAM, FACE_SELA = 0, 1, 2, 3
FACE_ELDER, FACE_CHILD, FACE_WOMAN, FACE_FARMER = 4, 5, 6, 7
FACE_MERCHANT, FACE_GUARD, FACE_SAILOR, FACE_INNKEEPER = 8, 9, 10, 11
# The villagers sheet and its faces ("VillagerFaces"), in the same order.
VILLAGER_HERMIT, VILLAGER_REGISTRAR = 0, 1


def S():
    return Script()


def gone(**condition):
    """The page of an event that has left the scene: no graphic, nothing to run, and below the
    characters, so that it never stands in the party's way."""
    return page([{"Code": 0}], layer=0, **condition)


def talk(*lines, face=None):
    s = S()
    if face is not None:
        s.face("Faces", face)
    s.msg(*lines)
    return s.finish()


# --- Village ------------------------------------------------------------------------------

VILLAGE_W, VILLAGE_H = 32, 28
VILLAGE_LOWER = [
    "TTTTTTTTTTTTTTTpTTTTTTTTTTTTTTTT",
    "TTTFF....,.....p......,...FFTTTT",
    "TTF..RRRRR.....p.....BBBBB...FTT",
    "TF...RRRRR.....p.....BBBBB....FT",
    "T....rrrrr....ppp....bbbbb.....T",
    "T....WiDiW....ppp....SIEIS.....T",
    "T.,....p......ppp......p....,..T",
    "T......ppppooooooooooppp.......T",
    "T..........ooooooooo...........T",
    "T.hhhhh....oooofoooo....ww.....T",
    "T.hhhhh....ooooooooo...wwww....T",
    "T.hhhhh.....ooooooo....wwww..;;T",
    "T............ppp.......www...;;T",
    "T....RRRRR...ppp..............;T",
    "T....RRRRR...ppp....*..*.......T",
    "T....rrrrr...ppp...........,...T",
    "T....WiDiW...ppp...............T",
    "T,......p....ppp...............T",
    "T.......pppppppp.........,.....T",
    "T....sssssssssPsssssss.........T",
    "TTss~~~~~~~~~~P~~~~~~~~ss......T",
    "Ts~~~~~~~~~~~~P~~~~~~~~~~s....TT",
    "T~~~~~~~~~~~~~~~~~~~~~~~~~ss..TT",
    "~~~~~~~~~~~~~~~~~~~~~ssss~~~ssTT",
    "~~~~~~~~~====~~~~~~~ssssss~~~~~~",
    "~~~~~~~~======~~~~~~~ssss~~~~~~~",
    "~~~~~~~~~====~~~~~~~~~~~~~~~~~~~",
    "~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~",
]
OUTDOOR_LEGEND = {
    ".": 5000, ",": 5001, ";": 5002, "R": 5012, "r": 5013, "W": 5006, "i": 5007, "D": 5008,
    "B": 5014, "b": 5015, "S": 5009, "I": 5010, "E": 5011, "P": 5018, "H": 5019, "M": 5024,
    "h": ("auto", 7), "f": 3000, "*": 3050, "p": ("auto", 0), "g": ("auto", 1), "s": ("auto", 2),
    "F": ("auto", 3), "X": ("auto", 4), "o": ("auto", 5), "T": ("auto", 10), "m": ("auto", 11),
    "~": ("water", 0), "w": ("water", 1), "=": ("water", 2), "C": 5027, "^": 5025, " ": 5143,
    "q": 3100,
}

TREE_TOP, TREE_FOOT, BUSH, FENCE, SIGN, BARREL, CRATE, POT, ROCK = range(10001, 10010)
LAMP_TOP, LAMP_FOOT, WELL, TABLE, BED, SHELF, COUNTER, FLOWERS, STUMP = range(10010, 10019)


def upper_layer(width, height, placements):
    rows = [[10000] * width for _ in range(height)]
    for code, x, y in placements:
        rows[y][x] = code
    return rows


def tree(x, y):
    return [(TREE_TOP, x, y - 1), (TREE_FOOT, x, y)]


def lamp(x, y):
    return [(LAMP_TOP, x, y - 1), (LAMP_FOOT, x, y)]


VILLAGE_UPPER = (
    tree(3, 3) + tree(11, 2) + tree(19, 2) + tree(28, 4) + tree(2, 7) + tree(29, 9) + tree(11, 14)
    + tree(19, 17) + tree(27, 18) + tree(3, 18) + tree(29, 21)
    + lamp(10, 8) + lamp(20, 8) + lamp(12, 17)
    + [(FENCE, x, 8) for x in range(1, 8)] + [(FENCE, 7, y) for y in range(9, 12)]
    + [(BARREL, 20, 5), (CRATE, 26, 5), (BARREL, 26, 6), (POT, 4, 5), (POT, 10, 5)]
    + [(WELL, 17, 12), (SIGN, 12, 12), (FLOWERS, 21, 14), (FLOWERS, 22, 14), (FLOWERS, 2, 1)]
    + [(STUMP, 24, 9), (BUSH, 28, 13), (BUSH, 4, 12), (ROCK, 27, 23), (BUSH, 8, 1)]
)

PIER_END = (14, 21)
BOAT_START = (14, 22)
VILLAGE_FROM_FIELD = (15, 1)
VILLAGE_FROM_STORE = (7, 17)


def village_events():
    events = []
    add = lambda name, x, y, pages: events.append(event(len(events) + 1, name, x, y, pages))

    # 1. The opening scene, once per game. It waits for the village's parallel event to turn on
    # its switch, so a player without event scripts can still walk (a started autorun event that
    # nothing runs would hold the party).
    s = S()
    s.options(0, 2, 0, 0)
    s.tint(40, 40, 70, 100, 0)
    s.tint(100, 100, 100, 100, 20, 1)
    s.face("Faces", FACE_ELDER)
    s.msg("Arlen! Thank goodness you are awake.", "The Lantern of Mossvale is gone!")
    s.face("Faces", FACE_ARLEN, 1)
    s.msg("Gone? Who would take it?")
    s.face("Faces", FACE_ELDER)
    s.msg("Come and see me by the fountain.", "I will tell you what I know.")
    s.no_face()
    s.switch(INTRO_SEEN)
    s.add(ecEraseEvent)
    add("Opening", 0, 26, [
        page(s.finish(), trigger=3, layer=0, switch_a=VILLAGE_READY),
        page([{"Code": 0}], layer=0, switch_a=INTRO_SEEN),
    ])

    # 2. North road to the fields.
    s = S().teleport(FIELD, *FIELD_FROM_VILLAGE)
    add("To the fields", 15, 0, [page(s.finish(), trigger=1, layer=0)])

    # 3. The elder: the quest, then the ending once the lantern is back.
    s = S().face("Faces", FACE_ELDER)

    def met(s):
        s.msg("The cavern lies north of the fields.", "Take care, and bring back our light.")
        s.branch([5, MIRA, 0], lambda s: s.msg("And Mira, keep him out of trouble!"))

    def not_met(s):
        s.msg("The lantern kept Mossvale warm through", "the long nights. A stone golem carried",
              "it into the northern cavern.")
        s.msg("Will you go after it?")

        def accept(s):
            s.msg("Bless you. Take this for the road.")
            s.gold(100)
            s.items(HERB, 3)
            s.no_face()
            s.msg("The elder gives you 100 G and 3 Herbs.")
            s.add(ecEditTeleportList, [0, VILLAGE, 15, 11, 0, 0])
            s.switch(MET_ELDER)

        s.choices(5, [(0, "I will go.", accept),
                      (1, "Not yet.", lambda s: s.msg("Rest at the inn first, then.")),
                      (4, "", lambda s: s.msg("Take your time."))])

    s.branch([0, MET_ELDER, 0], met, not_met)
    elder1 = s.finish()
    s = S().face("Faces", FACE_ELDER)
    s.msg("The lantern! You found it!", "Light it here in the square,", "for all to see.")
    s.items(LANTERN, -1)
    s.switch(ENDING)
    add("Elder", 17, 10, [
        page(elder1, "People", PEOPLE_ELDER),
        page(s.finish(), "People", PEOPLE_ELDER, item=LANTERN),
    ])

    # 4. The innkeeper at the inn's door.
    s = S().face("Faces", FACE_INNKEEPER)
    s.inn(0, 10, lambda s: s.msg("Good morning! Safe travels."),
          lambda s: s.msg("Come back when you are weary."))
    add("Innkeeper", 7, 5, [page(s.finish(), "People", PEOPLE_INNKEEPER)])

    # 5. The merchant at the shop's door.
    s = S().face("Faces", FACE_MERCHANT)
    s.msg("Herbs, potions, blades! Have a look.")
    s.branch([3, 0, 1], lambda s: s.msg("Short of coin? I buy things too."))
    s.shop(0, 0, [HERB, POTION, ETHER, ANTIDOTE, BRONZE_SWORD, OAK_STAFF, SHIELD, VEST, ROBE, HELM,
                  FIRE_SCROLL, WHISTLE],
           lambda s: s.msg("Thank you kindly!"), lambda s: s.msg("Just looking? That is fine too."))
    add("Merchant", 23, 5, [page(s.finish(), "People", PEOPLE_MERCHANT)])

    # 6. The storehouse door: locked until the lever is pulled.
    s = S().msg("The storehouse door is locked tight.", "Somewhere there must be a lever...")
    locked = s.finish()
    s = S().sound("Door").teleport(STOREHOUSE, 9, 8)
    add("Storehouse door", 7, 16, [
        page(locked, "Objects", OBJ_DOOR, direction=0, pattern=0, animation=4),
        page(s.finish(), "Objects", OBJ_DOOR, direction=3, pattern=2, animation=4, trigger=1,
             layer=0, switch_a=GATE_SWITCH),
    ])
    door_id = len(events)

    # 7. The lever that opens it; pulling it again locks the door.
    def lever(on):
        s = S().sound("Switch")
        s.variable(LEVER_COUNT, 1, 0, 1)
        s.switch(GATE_SWITCH, toggle=True)
        s.add(ecFlashCharacter, [door_id, 31, 31, 16, 31, 6, 1])
        s.msg("Clunk! The storehouse door swings open." if not on else "Clunk. The door shuts again.")
        return s.finish()

    add("Lever", 2, 13, [
        page(lever(False), "Objects", OBJ_LEVER, direction=0, animation=4),
        page(lever(True), "Objects", OBJ_LEVER, direction=2, animation=4, switch_a=GATE_SWITCH),
    ])

    # 8. A chest by the pond.
    s = S()
    s.route(THIS, [(ROUTE_SOUND, "Chest", 100, 100, 50)])
    s.add(ecWaitForAllMoves)
    s.switch(CHEST_TAKEN)
    s.items(POTION, 2)
    s.gold(50)
    s.variable(GOLD_FOUND, 1, 0, 50)
    s.msg("Found 2 Potions and 50 gold!")
    add("Pond chest", 26, 8, [
        page(s.finish(), "Objects", OBJ_CHEST, direction=0, animation=4),
        page(talk("The chest is empty."), "Objects", OBJ_CHEST, direction=2, animation=4,
             switch_a=CHEST_TAKEN),
    ])

    # 9. Mira joins and ties on her ribbon.
    s = S().face("Faces", FACE_MIRA)
    s.msg("After the lantern? Not without me!")
    s.party(MIRA)
    s.items(RIBBON, 1)
    s.add(ecChangeEquipment, [1, MIRA, 0, 0, RIBBON])
    s.no_face()
    s.msg("Mira joins the party!")
    add("Mira", 4, 7, [
        page(s.finish(), "Heroes", 1),
        gone(actor=MIRA),
    ])

    # 10. The old knight who spars.
    s = S().face("Faces", FACE_GUARD)
    s.msg("Care for a practice bout against my", "trained slimes?")

    def spar(s):
        def won(s):
            s.msg("Not bad at all! You have earned this.")
            s.add(ecChangeExperience, [0, 0, 0, 0, 30, 1])
            s.switch(SPAR_WON)

        def fled(s):
            s.msg("Running away? Come back when ready.")

        def lost(s):
            s.msg("Ha! Do not worry, I patched you up.")
            s.add(ecRecoverAll, [0, 0])

        s.battle(TROOP_SLIMES, escape=2, defeat=1, victory=won, escaped=fled, lost=lost)

    s.choices(2, [(0, "Let's fight!", spar), (1, "Maybe later.", lambda s: s.msg("Any time."))])
    add("Old knight", 20, 11, [page(s.finish(), "People", PEOPLE_GUARD)])

    # 11, 12. Two children who swap places.
    s = S().face("Faces", FACE_CHILD)
    s.variable(TALKS, 1, 0, 1)
    s.msg("Watch this! One, two, three...")
    child = len(events) + 1
    s.add(ecSwapEvents, [child, child + 1])
    s.sound("Magic")
    s.msg("Ta-da! We swapped places!")
    add("Child", 18, 14, [page(s.finish(), "People", PEOPLE_CHILD, move=1, frequency=2)])
    s = S().face("Faces", FACE_CHILD)
    s.msg("Hide and seek! I'll hide by the tree.")
    s.add(ecSetEventPosition, [THIS, 0, 11, 15])
    add("Other child", 25, 14, [page(s.finish(), "People", PEOPLE_CHILD, direction=1)])

    # 13. The tailor: new clothes and a new look.
    s = S().face("Faces", FACE_WOMAN)
    s.msg("New clothes for your journey, \\N[1]?")

    def travel(s):
        s.add(ecChangeActorSprite, [ARLEN, 4, 0], text="Heroes")
        s.add(ecChangeActorFace, [ARLEN, 12], text="Faces")
        s.face("Faces", 12, 1)
        s.msg("It fits perfectly!")

    def usual(s):
        s.add(ecChangeActorSprite, [ARLEN, 0, 0], text="Heroes")
        s.add(ecChangeActorFace, [ARLEN, 0], text="Faces")
        s.msg("The good old coat it is.")

    s.choices(0, [(0, "Travelling clothes", travel), (1, "My usual coat", usual)])
    add("Tailor", 10, 9, [page(s.finish(), "People", PEOPLE_WOMAN)])

    # 14. The registrar asks for a name.
    s = S().face("VillagerFaces", VILLAGER_REGISTRAR)
    s.msg("Every traveller signs our book.", "What is your name?")
    s.add(ecLabel, [1])
    s.add(ecInputName, [ARLEN, 0, 1])
    s.msg("\\N[1]... Did I write that right?")
    s.choices(0, [(0, "Yes", lambda s: s.msg("Welcome to Mossvale, \\N[1]!")),
                  (1, "No", lambda s: s.add(ecJumpToLabel, [1]))])
    add("Registrar", 16, 3, [page(s.finish(), "Villagers", VILLAGER_REGISTRAR, direction=3)])

    # 15. The curio dealer: window style and cursor sound.
    s = S().face("Faces", FACE_MERCHANT)
    s.msg("Curios for sale! Frames, cursors...", "Which would you like?")
    s.choices(5, [
        (0, "Wooden windows", lambda s: s.add(ecChangeSystemGraphic, [0, 0], text="SystemWood")),
        (1, "Blue windows", lambda s: s.add(ecChangeSystemGraphic, [0, 0], text="System")),
        (2, "Clicking cursor", lambda s: s.add(ecChangeSystemSound, [0, 100, 100, 50], text="Switch")),
        (3, "Usual cursor", lambda s: s.add(ecChangeSystemSound, [0, 100, 100, 50], text="Cursor")),
        (4, "", lambda s: s.msg("Another time, then.")),
    ])
    add("Curio dealer", 26, 12, [page(s.finish(), "People", PEOPLE_MERCHANT, direction=3)])

    # 16. The musician plays the inn's tune, then the village's again.
    s = S().face("Faces", FACE_FARMER)
    s.msg("A song for the road!")
    s.add(ecMemorizeMusic)
    s.music("Inn")
    s.wait(40)
    s.add(ecFadeOutMusic, [1500])
    s.wait(15)
    s.add(ecPlayMemorizedMusic)
    s.msg("Thank you, thank you!")
    add("Musician", 5, 9, [page(s.finish(), "People", PEOPLE_FARMER, direction=1)])

    # 17. The puppeteer shows a film of the lantern's story.
    s = S().face("Faces", FACE_WOMAN)
    s.msg("Would you watch my puppet play?")
    s.choices(2, [
        (0, "Yes, please.", lambda s: s.add(ecPlayMovie, [0, 80, 60, 160, 120], text="Puppets")),
        (1, "No, thanks.", lambda s: s.msg("Maybe next time.")),
    ])
    add("Puppeteer", 27, 16, [page(s.finish(), "People", PEOPLE_WOMAN, direction=3)])

    # 18. The crystal that heals and saves.
    s = S().add(ecCallEvent, [0, CE_SAVE_CRYSTAL])
    add("Save crystal", 12, 6, [page(s.finish(), "Objects", OBJ_CRYSTAL, animation=3)])

    # 19. The notice board explains the menu and opens it.
    s = S().msg("NOTICE: Press Escape or X to open the", "menu. Shall I open it for you now?")
    s.choices(2, [(0, "Yes", lambda s: s.add(ecOpenMenu)), (1, "No", lambda s: None)])
    add("Notice board", 12, 12, [page(s.finish(), layer=1)])

    # 20. The sailor explains the boat.
    s = S().face("Faces", FACE_SAILOR)
    s.msg("That boat is yours to borrow. Call it", "from the end of the pier and sail to",
          "the islet.")
    s.add(ecChangeVehicleSprite, [0, 1], text="Vehicles")
    s.msg("I fitted it with a sail, too.")
    add("Sailor", 13, 19, [page(s.finish(), "People", PEOPLE_SAILOR, direction=1)])

    # 21. The pier's end: a call brings the boat and helps the party aboard.
    s = S().msg("Call the boat and climb aboard?")

    def board(s):
        s.sound("Decision")
        s.add(ecSetVehiclePosition, [0, 0, VILLAGE, BOAT_START[0], BOAT_START[1]])
        s.route(PARTY, [FACE_DOWN])
        s.add(ecWaitForAllMoves)
        s.add(ecBoardOrLeaveVehicle)

    s.choices(2, [(0, "Yes", board), (1, "No", lambda s: s.add(ecEndEvent))])
    s.msg("All aboard! To go ashore, sail up to", "the land and press the decision key", "(Space, Enter or Z).")
    add("Pier's end", PIER_END[0], PIER_END[1], [page(s.finish(), layer=0)])

    # 22. The hermit on the islet.
    s = S().face("VillagerFaces", VILLAGER_HERMIT)
    s.msg("Few sail out here. Let the sea wind", "make you stronger.")
    s.add(ecChangeParameters, [0, 0, 0, 0, 0, 20])
    s.add(ecShowAnimation, [ANIM_HEAL, PARTY, 1, 0])
    s.msg("Everyone's maximum HP rose by 20!")
    s.add(ecEraseEvent)
    add("Hermit", 23, 24, [page(s.finish(), "Villagers", VILLAGER_HERMIT)])

    # 23. The islet's chest.
    s = S().sound("Chest").switch(ISLET_CHEST).items(POWER_SEED, 1).msg("Found a Power Seed!")
    add("Islet chest", 22, 23, [
        page(s.finish(), "Objects", OBJ_CHEST, direction=0, animation=4),
        page(talk("The chest is empty."), "Objects", OBJ_CHEST, direction=2, animation=4,
             switch_a=ISLET_CHEST),
    ])

    # 24. On every visit: clear weather and the normal tint; save allowed again.
    s = S().weather(0, 0).tint(100, 100, 100, 100, 0).add(ecAllowTeleport, [1]).add(ecAllowSave, [1])
    s.switch(VILLAGE_READY)
    s.add(ecEraseEvent)
    add("Village air", 1, 26, [page(s.finish(), trigger=4, layer=0)])

    # 25. The fortune teller rolls a die.
    s = S().face("Faces", FACE_WOMAN)
    s.msg("Let the die tell your fortune...")
    s.variable(DICE, 0, 3, 1, 6)

    def lucky(s):
        s.msg("A five or six! Fortune smiles on you.")
        s.add(ecChangeLevel, [1, ARLEN, 0, 0, 1, 1])

    s.branch([1, DICE, 0, 5, 1], lucky, lambda s: s.msg("The stars are cloudy today."))
    add("Fortune teller", 29, 6, [page(s.finish(), "People", PEOPLE_WOMAN, direction=3)])

    # 26. The grumpy farmer.
    walk = page_route([MOVE_LEFT, WAIT, FACE_DOWN, MOVE_RIGHT, MOVE_RIGHT, WAIT, FACE_DOWN,
                       MOVE_LEFT, (ROUTE_SOUND, "Cursor", 60, 80, 50)])
    add("Farmer", 3, 10, [page(talk("The wheat grows slowly without the", "lantern's warmth...",
                                    face=FACE_FARMER), "People", PEOPLE_FARMER, move=6,
                               frequency=2, route=walk)])
    return events


# --- Storehouse -----------------------------------------------------------------------------

STORE_W, STORE_H = 20, 15
STORE_LOWER = [
    "                    ",
    "                    ",
    "    ############    ",
    "    ############    ",
    "    #PPPPPPPPPP#    ",
    "    #PPPCCCCPPP#    ",
    "    #PPPCCCCPPP#    ",
    "    #PPPCCCCPPP#    ",
    "    #PPPPPPPPPP#    ",
    "    #####PP#####    ",
    "                    ",
    "                    ",
    "                    ",
    "                    ",
    "                    ",
]
STORE_LEGEND = {"#": 5021, " ": 5022, "P": ("auto", 8), "C": ("auto", 9)}
STORE_UPPER = [(SHELF, 6, 4), (SHELF, 7, 4), (BARREL, 5, 7), (BARREL, 5, 8), (CRATE, 14, 8),
               (TABLE, 12, 6), (POT, 14, 5)]


def storehouse_events():
    events = []
    add = lambda name, x, y, pages: events.append(event(len(events) + 1, name, x, y, pages))
    for x in (9, 10):
        s = S().sound("Door").teleport(VILLAGE, *VILLAGE_FROM_STORE)
        add("Way out", x, 9, [page(s.finish(), trigger=1, layer=0)])

    s = S().sound("Chest").switch(STORE_CHEST)
    s.items(TOME_OF_ICE, 1).items(CAVE_KEY, 1)
    s.msg("Found the Tome of Ice and the Cave Key!")
    add("Chest", 13, 4, [
        page(s.finish(), "Objects", OBJ_CHEST, direction=0, animation=4),
        page(talk("The chest is empty."), "Objects", OBJ_CHEST, direction=2, animation=4,
             switch_a=STORE_CHEST),
    ])

    s = S()
    s.add(ecShowPicture, [1, 0, 160, 100, 0, 60, 0, 1, 100, 100, 100, 100, 0, 0], text="OldMap")
    s.add(ecMovePicture, [1, 0, 160, 100, 0, 100, 0, 0, 100, 100, 100, 100, 0, 0, 8, 1])
    s.msg("An old map of the region. A cavern is", "marked beyond the northern fields.")
    s.add(ecErasePicture, [1])
    add("Old map", 10, 3, [page(s.finish(), layer=1)])
    return events


# --- Field ----------------------------------------------------------------------------------

FIELD_W, FIELD_H = 40, 30
FIELD_LOWER = [
    "      XMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM",
    "      XXMMMMMMMMMMMMXXXXXXXMMMMMMMMMMMMM",
    "     XXMMMMMMMMMMMXXXXCXXXXMMMMMMMMMMMMM",
    "     XX...;;.....XX...p...XXMTTTTTTTTTTT",
    "    XX....;;;.........p....FFFFFFFFFFFFT",
    "    X.......;.......ppp....FF..FFFFFFFFT",
    "    X..^^...........p......FF...FFFFFFFT",
    "    XX.^^...ggg.....p......FFF...FFFFFFT",
    "     X.....ggggg....p.......FF....FFFFFT",
    "     X......ggg.....p........F.....FFFFT",
    "    XX..............p..~~~~~~~~.....FFFT",
    "    X...~~~~~~~~~~~~H~~~~~~~~~~~~....FFT",
    "    X..~~~~~~~~~~~~~H~~~~~~~~~~~~~~....T",
    "    X...~~~~........p........~~~~~~~...T",
    "    XX..............p.............~~~..T",
    "     X..;;;.........p....^^........~~..T",
    "     X.;;;;;........p....^^.........~~.T",
    "     X..;;;.........p.................~T",
    "    XX..............pppppppp..........~T",
    "    X.....FF...............p..........~T",
    "    X....FFFF..............p....ggg...~T",
    "    X.....FF...............p...ggggg..~T",
    "    XX.....................p....ggg...~T",
    "     X.....;;;.............p..........~T",
    "     XX...;;;;;............p.........~~T",
    "      X....;;;.............p.........~TT",
    "      XX...................p........~~TT",
    "       XTTTTTTTTTTTTTTTTTTTp~~~~~~~~~TTT",
    "       XTTTTTTTTTTTTTTTTTTTp~~~~~~~~TTTT",
    "       XTTTTTTTTTTTTTTTTTTTpTTTTTTTTTTTT",
]
FIELD_UPPER = (
    tree(9, 6) + tree(13, 4) + tree(25, 9) + tree(16, 15) + tree(11, 21) + tree(30, 24)
    + tree(33, 17) + tree(7, 25) + [(ROCK, 24, 5), (ROCK, 8, 14), (STUMP, 29, 19), (BUSH, 17, 23),
                                    (SIGN, 21, 17), (FLOWERS, 14, 18), (FLOWERS, 15, 18)]
)
FIELD_FROM_VILLAGE = (27, 28)
FIELD_FROM_CAVE = (22, 3)
GROVE_AREA = [27, 3, 39, 11]


def field_events():
    events = []
    add = lambda name, x, y, pages: events.append(event(len(events) + 1, name, x, y, pages))

    # 1. South road home.
    s = S().teleport(VILLAGE, *VILLAGE_FROM_FIELD)
    add("To Mossvale", 27, 29, [page(s.finish(), trigger=1, layer=0)])

    # 2. The cave mouth: keep the place to come back to, then a darker transition inside.
    s = S().add(ecStorePartyPosition, [MAP_ID, PARTY_X, PARTY_Y])
    s.add(ecChangeTransition, [0, 17]).add(ecChangeTransition, [1, 17])
    s.teleport(CAVERN, *CAVE_FROM_FIELD)
    s.add(ecChangeTransition, [0, 0]).add(ecChangeTransition, [1, 0])
    locked = S().msg("A heavy iron gate bars the cave.", "It needs a key.").finish()
    add("Cave mouth", 22, 2, [
        page(locked),
        page(s.finish(), trigger=1, layer=0, item=CAVE_KEY),
    ])

    # 3. The weather of the fields: rain while the lantern is lost, drifting clouds after.
    s = S().weather(1, 1).tint(85, 85, 95, 90, 0).add(ecAllowTeleport, [1]).add(ecEraseEvent)
    after = S().weather(0, 0).tint(100, 100, 100, 100, 0)
    after.add(ecChangePanorama, [1, 0, 1, 4, 0, 0], text="Sky").add(ecAllowTeleport, [1]).add(ecEraseEvent)
    add("Field air", 0, 29, [
        page(s.finish(), trigger=4, layer=0),
        page(after.finish(), trigger=4, layer=0, switch_a=BOSS_BEATEN),
    ])

    # 4. Bram waits at the bridge and joins.
    s = S().face("Faces", FACE_BRAM)
    s.msg("Halt! Oh, you are after the golem too?", "Then we go together.")
    s.party(BRAM)
    s.add(ecChangeLevel, [1, BRAM, 0, 0, 2, 0])
    s.switch(BRAM_JOINED)
    s.no_face()
    s.msg("Bram joins the party!")
    add("Bram", 21, 13, [
        page(s.finish(), "Heroes", 2, direction=3),
        gone(switch_a=BRAM_JOINED),
    ])

    # 5. The ranger reads the ground and offers a charm against monsters.
    s = S().face("Faces", FACE_GUARD)
    s.add(ecStorePartyPosition, [MAP_ID, PARTY_X, PARTY_Y])
    s.add(ecGetTerrainId, [1, PARTY_X, PARTY_Y, TERRAIN])
    s.branch([1, TERRAIN, 0, 2, 0], lambda s: s.msg("Forest underfoot. Monsters hide here."),
             lambda s: s.branch([1, TERRAIN, 0, 5, 0],
                                lambda s: s.msg("Tall grass! Watch your step."),
                                lambda s: s.msg("Open grass. Easy walking, wet or dry.")))
    s.msg("Shall I scare the monsters away?")
    s.choices(2, [(0, "Please do.", lambda s: s.add(ecChangeEncounterRate, [80]).msg("They will keep their distance.")),
                  (1, "Bring them on!", lambda s: s.add(ecChangeEncounterRate, [12]).msg("Ha! As you wish."))])
    add("Ranger", 25, 17, [page(s.finish(), "People", PEOPLE_GUARD, direction=3)])

    # 6. A healing spring by the river.
    s = S().add(ecShowAnimation, [ANIM_HEAL, PARTY, 1, 0])
    s.add(ecChangeHp, [0, 0, 0, 0, 999]).add(ecChangeSp, [0, 0, 0, 0, 999]).add(ecChangeState, [0, 0, 1, STATE_POISON])
    s.msg("The spring's water heals every wound.")
    add("Spring", 9, 13, [page(s.finish(), layer=1)])

    # 7. Toadstools that poison.
    s = S().add(ecChangeState, [0, 0, 0, STATE_POISON]).sound("Splash")
    s.msg("Puff! Spores from the toadstools.", "Everyone is poisoned.")
    add("Toadstools", 10, 20, [page(s.finish(), trigger=1, layer=0)])

    # 8. The cliff's edge over the clouds: jumping is the end.
    s = S().msg("Far below, nothing but clouds.", "Jump?")
    s.choices(2, [
        (0, "Jump!", lambda s: s.msg("You fall, and fall, and fall...").add(ecGameOver)),
        (1, "Step back", lambda s: s.msg("Wise.").add(ecEndEvent)),
    ])
    add("Cliff edge", 5, 16, [page(s.finish())])

    # 9. Back from the collapsing cave: stop the clock.
    s = S().switch(ESCAPING, on=False).timer(2).add(ecAllowSave, [1])
    s.msg("You made it out! The cavern settles", "behind you with a last rumble.")
    add("Safe", 0, 28, [page(s.finish(), trigger=3, layer=0, switch_a=ESCAPING)])

    # 10. Signpost.
    add("Signpost", 21, 17, [page(talk("North: the cavern.", "South: Mossvale."), layer=1)])
    return events


# --- Cavern ---------------------------------------------------------------------------------

CAVE_W, CAVE_H = 30, 26
CAVE_LOWER = [
    "##############################",
    "########t###########t#########",
    "######SSSSSSSSSSSSSSSSS#######",
    "######SSSSSSSSSSSSSSSSS#######",
    "######SSSSSSSSSSSSSSSSS#######",
    "#######SSSSSSSSSSSSSSS########",
    "##############.###############",
    "####mm~~~~~~~~~~~~~~~~~~mm####",
    "###~~~~~~~~~~~~~~~~~~~~~~~~###",
    "###~~~~~~~~~~~~~~~~~~~~~~~~###",
    "###c,,,......,.,......,,,,c###",
    "###.........................##",
    "##############.###############",
    "###.......#.........#.......##",
    "###.......#.........#.......##",
    "###..._...................._##",
    "###.......#.........#.......##",
    "###LLLL...#.........#...LLLL##",
    "##############.###############",
    "###mm.......,,.,,.........mm##",
    "###...c...............c.....##",
    "###.........................##",
    "###,,,,....+++++++....,,,,,,##",
    "#########......=.......#######",
    "##############################",
    "##############################",
]
CAVE_LEGEND = {
    "#": ("auto", 0), ".": 5000, ",": 5008, "+": 5002, "_": 5006, "=": 5005, "~": ("water", 0),
    "L": 3100, "t": 3000, "c": 3050, "m": ("auto", 2), "S": ("auto", 5),
}
PILLAR_TOP, PILLAR_FOOT, RUBBLE, BONES, CRYSTAL_UP, MUSHROOMS = range(10001, 10007)
CAVE_UPPER = ([(PILLAR_TOP, 8, 2), (PILLAR_FOOT, 8, 3), (PILLAR_TOP, 20, 2), (PILLAR_FOOT, 20, 3),
               (RUBBLE, 5, 11), (BONES, 24, 21), (MUSHROOMS, 4, 13), (MUSHROOMS, 26, 14),
               (CRYSTAL_UP, 25, 11), (RUBBLE, 5, 21), (MUSHROOMS, 7, 21)])
CAVE_FROM_FIELD = (15, 22)
PLATE_A_AT, PLATE_B_AT = (6, 15), (27, 15)


def cavern_events():
    events = []
    add = lambda name, x, y, pages: events.append(event(len(events) + 1, name, x, y, pages))

    # 1. The stairs up to the fields.
    s = S().teleport(FIELD, *FIELD_FROM_CAVE)
    add("Stairs up", 15, 23, [page(s.finish(), trigger=1, layer=0)])

    # 2. Cave air on every visit: dust, gloom, and the ways out.
    s = S().weather(2, 0).tint(75, 75, 95, 80, 0)
    s.add(ecSetEscapeTarget, [FIELD, FIELD_FROM_CAVE[0], FIELD_FROM_CAVE[1], 0, 0]).add(ecAllowEscape, [1])
    s.add(ecAllowTeleport, [0])
    s.branch([0, CAVE_VISITED, 1], lambda s: s.add(
        ecEditTeleportList, [0, FIELD, FIELD_FROM_CAVE[0], FIELD_FROM_CAVE[1], 0, 0]).switch(CAVE_VISITED))
    s.branch([0, LAKE_FROZEN, 0], lambda s: s.add(ecChangeChipSet, [3]).tint(80, 90, 115, 80, 0))
    s.add(ecEraseEvent)
    add("Cave air", 0, 25, [page(s.finish(), trigger=4, layer=0)])

    # 3. Save crystal.
    s = S().add(ecCallEvent, [0, CE_SAVE_CRYSTAL])
    add("Save crystal", 5, 20, [page(s.finish(), "Objects", OBJ_CRYSTAL, animation=3)])

    # 4. A warning scratched beside the bones.
    scratches = len(events) + 1
    add("Scratches", 24, 20, [page(talk("Scratched into the rock:", "\"The runes answer to",
                                        "three, one, two.\""), layer=1)])

    # 5. Falling rocks: a scare on the way in, a few points of damage, never a knock-out for a
    # party fresh from the village (12 less a quarter of the defence, give or take a little).
    s = S().shake(4, 6, 6).sound("EnemyAttack")
    s.add(ecDealDamage, [0, 0, 12, 100, 0, 3, 1, DAMAGE])
    s.msg("Rocks fall from the ceiling!", "Everyone takes \\V[13] damage.")
    s.add(ecEraseEvent)
    add("Loose rocks", 15, 21, [page(s.finish(), trigger=1, layer=0)])

    # 6. The rune door.
    s = S().msg("Runes glow on the door. It waits for", "a number.")
    s.input_number(3, RUNE_CODE)

    def right(s):
        s.sound("Door").flash(31, 31, 20, 20, 6, 1).switch(RUNES_OPEN)
        s.msg("The runes flare and the door grinds open.")
        s.msg("Boulders and stone plates lie beyond.", "To push a boulder, face it and press the",
              "decision key (Space, Enter or Z).")

    s.branch([1, RUNE_CODE, 0, 312, 0], right, lambda s: s.msg("The runes fade. Nothing happens.")
             .add(ecCallEvent, [1, scratches, 1]))
    add("Rune door", 14, 18, [
        page(s.finish(), "Objects", OBJ_DOOR, direction=0, pattern=0, animation=4),
        gone(switch_a=RUNES_OPEN),
    ])

    # 7, 8. Boulders to push onto the two plates.
    def boulder(x, y):
        s = S().route(THIS, [MOVE_AWAY], frequency=8, skip=1).add(ecWaitForAllMoves)
        add("Boulder", x, y, [page(s.finish(), "Objects", OBJ_BOULDER, animation=4, speed=2)])

    boulder(8, 15)
    boulder(25, 15)
    boulders = (len(events) - 1, len(events))

    # 9. The puzzle: both plates covered opens the gate.
    s = S().comment("Every few frames: which events stand on the two plates?",
                    "A boulder on each one solves the puzzle.")
    s.wait(2)
    s.add(ecGetEventId, [0, PLATE_A_AT[0], PLATE_A_AT[1], PLATE_A_EVENT])
    s.add(ecGetEventId, [0, PLATE_B_AT[0], PLATE_B_AT[1], PLATE_B_EVENT])

    def solved(s):
        s.switch(PLATE_A, last=PLATE_B)
        s.add(ecReplaceTile, [0, 5006, 5007])
        s.sound("Door")
        s.shake(3, 5, 10, 1)
        # The switch shows the event's empty page, which ends this list: the message first.
        s.msg("Both plates sink. Somewhere a gate opens.")
        s.switch(PUZZLE_SOLVED)

    s.branch([1, PLATE_A_EVENT, 0, 0, 3],
             lambda s: s.branch([1, PLATE_B_EVENT, 0, 0, 3], solved))
    add("Plates", 0, 24, [
        page(s.finish(), trigger=4, layer=0),
        page([{"Code": 0}], layer=0, switch_a=PUZZLE_SOLVED),
    ])

    # 10. The lever that puts the boulders back.
    s = S().sound("Switch")
    s.add(ecSetEventPosition, [boulders[0], 0, 8, 15]).add(ecSetEventPosition, [boulders[1], 0, 25, 15])
    s.msg("Clank! The boulders roll back into place.")
    add("Reset lever", 17, 13, [
        page(s.finish(), "Objects", OBJ_LEVER, direction=0, animation=4),
        page(talk("The lever is stuck fast."), "Objects", OBJ_LEVER, direction=2, animation=4,
             switch_a=PUZZLE_SOLVED),
    ])

    # 11. The gate to the lake.
    add("Gate", 14, 12, [
        page(talk("An iron gate. It will not budge."), "Objects", OBJ_DOOR, direction=0,
             pattern=0, animation=4),
        gone(switch_a=PUZZLE_SOLVED),
    ])

    # 12. Sela by the lake: freezes it with the tome.
    s = S().face("Faces", FACE_SELA)
    s.msg("A traveller! I am stuck on this shore.", "With the Tome of Ice I could freeze",
          "the lake...")

    def freeze(s):
        s.msg("You have it! Then watch.")
        s.items(TOME_OF_ICE, -1)
        s.add(ecChangeSkills, [1, SELA, 0, 0, SKILL_ICE])
        s.add(ecShowAnimation, [ANIM_ICE, THIS, 1, 0])
        s.flash(20, 24, 31, 31, 10, 1)
        s.add(ecChangeChipSet, [3])
        s.tint(80, 90, 115, 80, 10)
        s.switch(LAKE_FROZEN)
        s.add(ecChangeActorName, [SELA], text="Sela")
        s.add(ecChangeActorTitle, [SELA], text="Frost Mage")
        s.msg("I am Sela, the frost mage. Let me come", "with you!")
        s.party(SELA)
        s.add(ecChangeActorFace, [SELA, 15], text="Faces")
        s.no_face()
        s.msg("Sela joins the party!")

    s.branch([4, TOME_OF_ICE, 0], freeze, lambda s: s.msg("It must be somewhere in Mossvale."))
    add("Sela", 14, 10, [
        page(s.finish(), "Heroes", 3),
        gone(actor=SELA),
    ])

    # 13. The golem awakes: a scene with the camera, move routes and effects.
    s = S()
    s.add(ecAllowMenu, [0])
    s.add(ecMemorizeMusic)
    s.add(ecFadeOutMusic, [1000])
    s.add(ecPanScreen, [0])
    s.add(ecPanScreen, [2, 0, 3, 3, 1])
    golem = 14
    s.shake(5, 5, 10, 1)
    s.route(golem, [MOVE_DOWN, MOVE_DOWN, FACE_DOWN], frequency=8)
    s.add(ecWaitForAllMoves)
    s.add(ecFlashCharacter, [golem, 31, 8, 0, 31, 10, 1])
    s.add(ecShowAnimation, [ANIM_FIRE, golem, 1, 0])
    s.msg("GRRROOOAAARR!")
    s.route(golem, [MOVE_LEFT, MOVE_RIGHT, MOVE_RIGHT, MOVE_LEFT], frequency=6, repeat=1)
    s.add(ecPanScreen, [3, 0, 0, 3, 1])
    s.add(ecPanScreen, [1])
    s.add(ecCancelAllMoves)
    s.music("Boss")
    s.switch(GOLEM_AWAKE)
    s.add(ecAllowMenu, [1])
    add("Golem wakes", 14, 6, [
        page(s.finish(), trigger=1, layer=0),
        page([{"Code": 0}], layer=0, switch_a=GOLEM_AWAKE),
    ])

    # 14. The golem and the battle.
    s = S().msg("The golem raises its fists!")
    s.add(ecAllowTeleport, [0]).add(ecAllowEscape, [0])
    s.add(ecChangeSystemMusic, [0, 0, 100, 100, 50], text="Boss")
    s.add(ecChangeTransition, [2, 8])
    s.battle(TROOP_GOLEM, background="CavernDepths", escape=0, defeat=0,
             victory=lambda s: s.msg("The golem crumbles into dust."))
    s.add(ecChangeSystemMusic, [0, 0, 100, 100, 50], text="Battle")
    s.add(ecChangeTransition, [2, 0])
    s.add(ecAllowEscape, [1])
    s.add(ecShowPicture, [2, 0, 160, 100, 0, 50, 100, 1, 100, 100, 100, 100, 2, 3], text="Lantern")
    s.add(ecMovePicture, [2, 0, 160, 100, 0, 100, 0, 0, 100, 100, 100, 100, 2, 3, 10, 1])
    s.items(LANTERN, 1)
    s.switch(BOSS_BEATEN, last=LANTERN_LIT)
    s.add(ecChangeActorTitle, [ARLEN], text="Lightbearer")
    s.msg("You found the Lantern of Mossvale!")
    s.add(ecErasePicture, [2])
    s.add(ecPlayMemorizedMusic)
    s.shake(6, 6, 20)
    s.msg("The cavern is collapsing! Run!")
    s.timer(0, 90)
    s.timer(1, shown=1, in_battle=0)
    s.add(ecAllowSave, [0])
    s.switch(ESCAPING)
    s.add(ecEraseEvent)
    assert len(events) + 1 == golem
    add("Stone golem", 14, 3, [
        page([{"Code": 0}], "Objects", OBJ_GOLEM),
        page(s.finish(), "Objects", OBJ_GOLEM, switch_a=GOLEM_AWAKE),
        gone(switch_a=BOSS_BEATEN),
    ])

    # 15. A warp crystal that returns to where the party entered the cave.
    s = S().msg("A warp crystal hums softly.", "Return to the cave mouth?")
    s.choices(2, [(0, "Yes", lambda s: s.sound("Magic").add(ecTeleportByVariables, [MAP_ID, PARTY_X, PARTY_Y])),
                  (1, "No", lambda s: None)])
    add("Warp crystal", 21, 4, [page(s.finish(), "Objects", OBJ_CRYSTAL, animation=3)])

    # 16. A slime guarding the mossy corner: a small fight.
    s = S().battle(TROOP_SLIMES3, escape=1, defeat=0,
                   victory=lambda s: s.add(ecEraseEvent))
    add("Slime", 26, 19, [page(s.finish(), "Objects", OBJ_SLIME, move=1, trigger=2,
                                frequency=4)])

    # 17. A save crystal on the lake's shore, where the party can save before crossing to
    # the golem's platform (the golem wakes as soon as the party steps onto it).
    s = S().add(ecCallEvent, [0, CE_SAVE_CRYSTAL])
    add("Shore crystal", 17, 10, [page(s.finish(), "Objects", OBJ_CRYSTAL, animation=3)])
    return events


# --- Map tree -------------------------------------------------------------------------------

def map_tree():
    def node(map_id, name, parent, music=None, music_mode=0, bg_mode=0, bg="", teleport=0,
             escape=0, save=0, encounters=(), steps=25, node_type=0, area=(0, 0, 0, 0)):
        n = {"ID": map_id, "Name": name, "ParentID": parent, "NodeType": node_type,
             "MusicMode": music_mode, "Music": {"Name": music or "(OFF)"},
             "BackgroundMode": bg_mode}
        if bg:
            n["BackgroundName"] = bg
        n.update({"TeleportMode": teleport, "EscapeMode": escape, "SaveMode": save,
                  "Encounters": [{"ID": i + 1, "TroopID": t} for i, t in enumerate(encounters)],
                  "EncounterSteps": steps, "Area": list(area)})
        return n

    maps = [
        node(VILLAGE, "Mossvale", 0, "Town", 2, 2, "Grassland", 1, 1, 1),
        node(STOREHOUSE, "Storehouse", VILLAGE, None, 1),
        node(FIELD, "Greenfield", 0, "Field", 2, 1, "", 1, 1, 1,
             [TROOP_SLIMES, TROOP_BAT, TROOP_SLIMES3], 22),
        node(GROVE, "Old Grove", FIELD, None, 0, 0, "", 0, 0, 0, [TROOP_GOBLIN, TROOP_BAT], 15,
             2, GROVE_AREA),
        node(CAVERN, "Northern Cavern", FIELD, "Dungeon", 2, 2, "CavernDepths", 2, 1, 2,
             [TROOP_BAT, TROOP_SLIMES3], 30),
    ]
    return {"kind": "map tree", "encoding": "CP932", "Maps": maps,
            "TreeOrder": [VILLAGE, STOREHOUSE, FIELD, GROVE, CAVERN], "SelectedMap": VILLAGE,
            "StartLocation": {"PartyMapID": VILLAGE, "PartyX": 15, "PartyY": 11,
                              "BoatMapID": VILLAGE, "BoatX": BOAT_START[0],
                              "BoatY": BOAT_START[1], "ShipMapID": VILLAGE, "ShipX": 10,
                              "ShipY": 25, "AirshipMapID": FIELD, "AirshipX": 14,
                              "AirshipY": 22}}


def map_document(chipset, width, height, lower_rows, legend, upper, events, panorama=None):
    m = {"ChipSetID": chipset, "Width": width, "Height": height, "WrapMode": 0}
    if panorama:
        m.update(panorama)
    m["LowerLayer"] = build_layer(lower_rows, legend, width, height)
    m["UpperLayer"] = upper_layer(width, height, upper)
    m["Events"] = events
    return {"kind": "map", "encoding": "CP932", "Map": m}


MAPS = {
    VILLAGE: lambda: map_document(1, VILLAGE_W, VILLAGE_H, VILLAGE_LOWER, OUTDOOR_LEGEND,
                                  VILLAGE_UPPER, village_events()),
    STOREHOUSE: lambda: map_document(1, STORE_W, STORE_H, STORE_LOWER, STORE_LEGEND, STORE_UPPER,
                                     storehouse_events()),
    FIELD: lambda: map_document(1, FIELD_W, FIELD_H, FIELD_LOWER, OUTDOOR_LEGEND, FIELD_UPPER,
                                field_events(),
                                {"PanoramaUsed": True, "PanoramaName": "Sky",
                                 "PanoramaScrollH": True, "PanoramaScrollV": True,
                                 "PanoramaAutoH": True, "PanoramaSpeedH": 1}),
    CAVERN: lambda: map_document(2, CAVE_W, CAVE_H, CAVE_LOWER, CAVE_LEGEND, CAVE_UPPER,
                                 cavern_events()),
}


def main():
    tool = sys.argv[1]
    from database import patch_database  # noqa: E402
    for map_id, make in MAPS.items():
        write_canonical(make(), os.path.join(HERE, "map%04d.json" % map_id), tool)
    write_canonical(map_tree(), os.path.join(HERE, "maptree.json"), tool)
    with open(os.path.join(HERE, "database.json"), encoding="utf-8") as f:
        db = json.load(f)
    patch_database(db)
    write_canonical(db, os.path.join(HERE, "database.json"), tool)


if __name__ == "__main__":
    main()
