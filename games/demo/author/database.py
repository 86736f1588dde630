"""The parts of the demo's database that belong to its events and maps: switch and variable
names, the water terrains, the tile sets' passage, the common events and the boss troop's
battle events. Everything else in database.json is edited there directly."""

import copy

from eventlib import *  # noqa: F401,F403  Script, PARTY and the command codes (ecShowMessage, ...)
import maps as m


def common_events():
    events = []

    def add(name, trigger, commands, switch=None):
        ce = {"ID": len(events) + 1, "Name": name, "Trigger": trigger}
        if switch is not None:
            ce["SwitchRequired"] = True
            ce["SwitchId"] = switch
        ce["Commands"] = commands
        events.append(ce)

    # Called by the save crystals.
    s = Script()
    s.add(ecShowAnimation, [m.ANIM_HEAL, PARTY, 1, 0])
    s.add(ecRecoverAll, [0, 0])
    s.msg("The crystal's light restores everyone.", "Record your journey?")
    s.choices(2, [(0, "Save", lambda s: s.add(ecOpenSaveScreen)), (1, "Not now", lambda s: None)])
    add("Save crystal", 5, s.finish())

    # While the lantern is carried, the party glows now and then.
    s = Script()

    def glow(s):
        s.wait(30)
        s.add(ecFlashCharacter, [PARTY, 31, 24, 8, 20, 8, 0])
        s.branch([0, m.ENDING, 0], lambda s: s.add(ecBreakLoop))

    s.loop(glow)
    add("Lantern glow", 4, s.finish(), m.LANTERN_LIT)

    # The whistle (an item that turns on its switch) brings the boat back to the pier.
    s = Script()
    s.sound("Splash")
    s.add(ecSetVehiclePosition, [0, 0, m.VILLAGE, m.BOAT_START[0], m.BOAT_START[1]])
    s.msg("Far away, a boat drifts back to the", "Mossvale pier.")
    s.switch(m.FERRY_CALLED, on=False)
    add("Whistle", 3, s.finish(), m.FERRY_CALLED)

    # The collapsing cave: when the clock runs out, the party is thrown outside.
    s = Script()

    def thrown_out(s):
        s.switch(m.ESCAPING, on=False)
        s.timer(2)
        s.add(ecAllowSave, [1])
        s.add(ecChangeHp, [0, 0, 1, 0, 10, 0])
        s.teleport(m.FIELD, *m.FIELD_FROM_CAVE)
        s.msg("The cave falls in behind you!", "You are thrown out, bruised but alive.")

    s.branch([2, 0, 1], thrown_out)
    add("Collapse", 4, s.finish(), m.ESCAPING)

    # The ending, started by the elder; it returns to the title.
    s = Script()
    s.add(ecAllowMenu, [0])
    s.add(ecFadeOutMusic, [2000])
    s.add(ecEraseScreen, [0])
    s.add(ecSetPartyVisibility, [0])
    s.add(ecShowPicture, [1, 0, 160, 120, 0, 100, 0, 0, 100, 100, 100, 100, 0, 0], text="TheEnd")
    s.add(ecShowPicture, [2, 0, 280, 40, 0, 40, 0, 1, 100, 100, 100, 100, 0, 0], text="Moon")
    s.add(ecShowScreen, [0])
    s.music("Title")
    s.msg("The lantern burns in Mossvale again.", "Thank you for playing!")

    def wait_key(s):
        s.add(ecKeyInput, [m.KEY, 1, 0, 1, 1])
        s.branch([1, m.KEY, 0, 5, 1], lambda s: s.add(ecBreakLoop))

    s.loop(wait_key)
    s.add(ecFadeOutMusic, [1000])
    s.add(ecEraseScreen, [0])
    s.add(ecErasePicture, [1]).add(ecErasePicture, [2])
    s.switch(m.ENDING, on=False)
    s.add(ecReturnToTitle)
    add("Ending", 3, s.finish(), m.ENDING)
    return events


def golem_pages():
    def page(page_id, trigger, commands):
        return {"ID": page_id, "Trigger": trigger, "Commands": commands}

    pages = []
    s = Script().msg("The golem's eyes flare with stolen light!")
    s.add(ecShowBattleAnimation, [m.ANIM_FIRE, 0, 1])
    pages.append(page(1, {"Flags": 8, "TurnA": 0, "TurnB": 0}, s.finish()))

    s = Script().msg("Wisps gather around the golem!")
    s.add(ecShowMonster, [1]).add(ecShowMonster, [2])
    s.add(ecShowBattleAnimation, [m.ANIM_THUNDER, -1, 1])
    pages.append(page(2, {"Flags": 8, "TurnA": 0, "TurnB": 2}, s.finish()))

    s = Script().msg("The golem staggers... the lantern glows!")
    s.add(ecChangeBattleBackground, text="Shrine")
    s.add(ecChangeMonsterState, [0, 0, m.STATE_WEAK])
    s.add(ecChangeMonsterSp, [0, 1, 0, 20])
    pages.append(page(3, {"Flags": 32, "MonsterIndex": 0, "MonsterHpMin": 0, "MonsterHpMax": 50},
                      s.finish()))

    s = Script().msg("The lantern's light lashes the golem!")
    s.add(ecChangeMonsterHp, [0, 1, 0, 40, 0])
    pages.append(page(4, {"Flags": 64, "ActorId": m.ARLEN, "ActorHpMin": 0, "ActorHpMax": 30},
                      s.finish()))

    s = Script()

    def kneels(s):
        s.msg("The golem kneels and lets the lantern fall.")
        s.add(ecEndBattle)

    def crumbles(s):
        s.msg("The helpless golem crumbles.")
        s.add(ecChangeMonsterState, [0, 0, 1])

    s.add(ecBattleBranch, [3, 0])
    with s.body():
        kneels(s)
    s.add(ecBattleElseBranch)
    with s.body():
        crumbles(s)
    s.add(ecEndBattleBranch)
    pages.append(page(5, {"Flags": 32, "MonsterIndex": 0, "MonsterHpMin": 0, "MonsterHpMax": 20},
                      s.finish()))
    return pages


def patch_database(db):
    db["Switches"] = [{"ID": i, "Name": n} for i, n in sorted(m.SWITCH_NAMES.items())]
    db["Variables"] = [{"ID": i, "Name": n} for i, n in sorted(m.VARIABLE_NAMES.items())]

    terrains = [t for t in db["Terrains"] if t["ID"] <= 5]
    terrains.append({"ID": 6, "Name": "Shallows", "BattleBackground": "Grassland", "BoatPass": True,
                     "ShipPass": True, "AirshipLand": False})
    terrains.append({"ID": 7, "Name": "Deep sea", "BattleBackground": "Grassland", "ShipPass": True,
                     "AirshipLand": False})
    db["Terrains"] = terrains

    chipsets = [c for c in db["ChipSets"] if c["ID"] <= 2]
    outdoor, cavern = chipsets
    # Empty upper cells take the lower tile's passage; the boat needs that mark on the water.
    outdoor["UpperPassageTable"][0] = 31
    cavern["UpperPassageTable"][0] = 31
    # Water: the boat sails the shallows, only a ship the deep sea.
    outdoor["TerrainTable"][0:3] = [6, 6, 7]
    # Lower tile 143 is left blank in the picture: the sky beyond the field's cliff.
    outdoor["LowerPassageTable"][161] = 0
    frozen = copy.deepcopy(cavern)
    frozen["ID"], frozen["Name"] = 3, "Cavern, lake frozen"
    frozen["LowerPassageTable"][0:3] = [15, 15, 15]
    chipsets.append(frozen)
    db["ChipSets"] = chipsets

    db["CommonEvents"] = common_events()
    for troop in db["Troops"]:
        if troop["ID"] == m.TROOP_GOLEM:
            # The wisps wait hidden until the second turn's battle event calls them.
            for member in troop["Members"][1:]:
                member["Hidden"] = True
            troop["Pages"] = golem_pages()
