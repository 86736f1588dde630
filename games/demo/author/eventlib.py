"""Helpers for writing the demo's data: event command lists, move routes, tile layers.

The build reads only the JSON files in games/demo; these helpers exist so that the maps can be
laid out as text and the event scripts written as calls instead of raw code numbers.
"""

import json
import os
import re
import subprocess
import tempfile

# --- Event command lists ---------------------------------------------------------------------

EVENT_CODES_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "src",
                                "interpreter", "EventCodes.def")


def read_event_codes(path=EVENT_CODES_FILE):
    """The player's table of command codes, name -> number in the table's order."""
    with open(path, encoding="utf-8") as f:
        table = f.read()
    return {name: int(number)
            for name, number in re.findall(r"^EVENT_CODE\((ec\w+), (-?\d+)\)", table, re.M)}


# The codes by the player's own names (ecShowMessage, ...), as names of this module.
EVENT_CODES = read_event_codes()
globals().update(EVENT_CODES)

PARTY, BOAT, SHIP, AIRSHIP, THIS = 10001, 10002, 10003, 10004, 10005


class Script:
    """An event command list under construction; blocks nest with `with`."""

    def __init__(self):
        self.lines = []
        self.indent = 0

    def add(self, code, params=(), text=None, indent=None):
        line = {"Code": code}
        level = self.indent if indent is None else indent
        if level:
            line["Indent"] = level
        if text:
            line["Text"] = text
        if params:
            line["Params"] = [int(p) for p in params]
        self.lines.append(line)
        return self

    def finish(self):
        assert self.indent == 0, "unclosed block"
        self.lines.append({"Code": ecEndOfList})
        return self.lines

    # A block body is indented one level deeper; the caller closes it with the closing code.
    class _Body:
        def __init__(self, script):
            self.script = script

        def __enter__(self):
            self.script.indent += 1

        def __exit__(self, *exc):
            self.script.indent -= 1

    def body(self):
        return Script._Body(self)

    # --- Messages and choices (code, params, text as the message commands lay them out) ---
    def msg(self, *lines):
        assert 1 <= len(lines) <= 4
        self.add(ecShowMessage, text=lines[0])
        for more in lines[1:]:
            self.add(ecMessageLine, text=more)
        return self

    def options(self, transparent=0, position=2, avoid=0, keep_moving=0):
        return self.add(ecMessageOptions, [transparent, position, avoid, keep_moving])

    def face(self, name="Faces", index=0, right=0, mirrored=0):
        return self.add(ecSelectFace, [index, right, mirrored], text=name)

    def no_face(self):
        return self.add(ecSelectFace, [0, 0, 0])

    def choices(self, cancel, cases):
        """cases: list of (case number, text, callable filling the body)."""
        self.add(ecShowChoices, [cancel])
        for number, text, fill in cases:
            self.add(ecChoiceCase, [number], text=text)
            with self.body():
                fill(self)
        return self.add(ecEndChoices)

    def input_number(self, digits, variable):
        return self.add(ecInputNumber, [digits, variable])

    def inn(self, texts, price, stay, leave):
        self.add(ecInn, [texts, price])
        self.add(ecInnStayCase)
        with self.body():
            stay(self)
        self.add(ecInnLeaveCase)
        with self.body():
            leave(self)
        return self.add(ecEndInnCases)

    # --- Switches, variables, timer, gold, items, party ---
    def switch(self, first, on=True, last=None, toggle=False):
        op = 2 if toggle else (0 if on else 1)
        if last is None:
            return self.add(ecChangeSwitches, [0, first, first, op])
        return self.add(ecChangeSwitches, [1, first, last, op])

    def variable(self, target, op, operand_kind, a=0, b=0, last=None):
        """op: 0 set, 1 add, 2 sub, 3 mul, 4 div, 5 mod; operand kinds as the command defines."""
        if last is None:
            return self.add(ecChangeVariables, [0, target, target, op, operand_kind, a, b])
        return self.add(ecChangeVariables, [1, target, last, op, operand_kind, a, b])

    def timer(self, op, seconds=0, shown=0, in_battle=0):
        return self.add(ecControlTimer, [op, 0, seconds, shown, in_battle])

    def gold(self, amount):
        return self.add(ecChangeGold, [0 if amount >= 0 else 1, 0, abs(amount)])

    def items(self, item, count):
        return self.add(ecChangeItems, [0 if count >= 0 else 1, 0, item, 0, abs(count)])

    def party(self, actor, join=True):
        return self.add(ecChangeParty, [0 if join else 1, 0, actor])

    # --- Branches ---
    def branch(self, params, then, otherwise=None, text=None):
        self.add(ecConditionalBranch, params, text=text)
        with self.body():
            then(self)
        if otherwise is not None:
            self.add(ecElseBranch)
            with self.body():
                otherwise(self)
        return self.add(ecEndBranch)

    def battle(self, troop, background=None, escape=0, defeat=0, first=0,
               victory=None, escaped=None, lost=None):
        self.add(ecStartBattle, [0, troop, 1 if background else 0, escape, defeat, first], text=background)
        for code, fill in ((ecVictoryCase, victory), (ecEscapeCase, escaped), (ecDefeatCase, lost)):
            self.add(code)
            with self.body():
                if fill:
                    fill(self)
        return self.add(ecEndBattleCases)

    def shop(self, kind, terms, goods, traded, not_traded):
        self.add(ecOpenShop, [kind, terms, 0, 0] + list(goods))
        self.add(ecShopTradedCase)
        with self.body():
            traded(self)
        self.add(ecShopNoTradeCase)
        with self.body():
            not_traded(self)
        return self.add(ecEndShopCases)

    def loop(self, fill):
        self.add(ecLoop)
        with self.body():
            fill(self)
        return self.add(ecEndLoop)

    # --- World ---
    def teleport(self, map_id, x, y):
        return self.add(ecTeleport, [map_id, x, y])

    def wait(self, tenths):
        return self.add(ecWait, [tenths])

    def sound(self, name, volume=100, tempo=100, balance=50):
        return self.add(ecPlaySound, [volume, tempo, balance], text=name)

    def music(self, name, fade=0, volume=100, tempo=100, balance=50):
        return self.add(ecPlayMusic, [fade, volume, tempo, balance], text=name)

    def tint(self, r, g, b, s, tenths, wait=0):
        return self.add(ecTintScreen, [r, g, b, s, tenths, wait])

    def flash(self, r, g, b, strength, tenths, wait=0):
        return self.add(ecFlashScreen, [r, g, b, strength, tenths, wait])

    def shake(self, power, speed, tenths, wait=0):
        return self.add(ecShakeScreen, [power, speed, tenths, wait])

    def weather(self, kind, strength):
        return self.add(ecSetWeather, [kind, strength])

    def route(self, character, commands, frequency=8, repeat=0, skip=0):
        return self.add(ecSetMoveRoute, [character, frequency, repeat, skip] + route_bytes(commands))

    def comment(self, *lines):
        self.add(ecComment, text=lines[0])
        for more in lines[1:]:
            self.add(ecCommentLine, text=more)
        return self


# --- Move routes ---------------------------------------------------------------------------

MOVE_UP, MOVE_RIGHT, MOVE_DOWN, MOVE_LEFT = 0, 1, 2, 3
MOVE_AWAY = 10
FACE_UP, FACE_RIGHT, FACE_DOWN, FACE_LEFT = 12, 13, 14, 15
TURN_180 = 18
WAIT = 23
JUMP, END_JUMP = 24, 25
SPEED_UP, SPEED_DOWN = 28, 29
SWITCH_ON, SWITCH_OFF, GRAPHIC, ROUTE_SOUND = 32, 33, 34, 35
PHASE_ON, PHASE_OFF = 36, 37
MORE_TRANSLUCENT, LESS_TRANSLUCENT = 40, 41


def ber(value):
    """The compressed integer of the record stream, as bytes."""
    value &= 0xFFFFFFFF
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append(0x80 | (value & 0x7F))
        value >>= 7
    return out[::-1]


def route_bytes(commands):
    """Commands are codes, or tuples (code, arguments) for the four codes that carry some."""
    out = []
    for c in commands:
        if isinstance(c, int):
            out += ber(c)
            continue
        code, *args = c
        out += ber(code)
        if code in (SWITCH_ON, SWITCH_OFF):
            out += ber(args[0])
        elif code == GRAPHIC:
            name = args[0].encode()
            out += ber(len(name)) + list(name) + ber(args[1])
        elif code == ROUTE_SOUND:
            name = args[0].encode()
            out += ber(len(name)) + list(name) + ber(args[1]) + ber(args[2]) + ber(args[3])
    return out


def page_route(commands, repeat=True, skip=False):
    """A page's own move route in the converter's JSON form."""
    listed = []
    for c in commands:
        if isinstance(c, int):
            listed.append({"Code": c})
            continue
        code, *args = c
        if code in (SWITCH_ON, SWITCH_OFF):
            listed.append({"Code": code, "SwitchId": args[0]})
        elif code == GRAPHIC:
            listed.append({"Code": code, "CharSetName": args[0], "CharSetIndex": args[1]})
        elif code == ROUTE_SOUND:
            listed.append({"Code": code, "SoundName": args[0], "Volume": args[1], "Tempo": args[2],
                           "Balance": args[3]})
    return {"Commands": listed, "Repeat": repeat, "Skippable": skip}


# --- Event pages and events ----------------------------------------------------------------

def page(commands, charset="", index=0, direction=2, pattern=1, trigger=0, layer=1, move=0,
         frequency=3, speed=3, animation=0, translucent=0, no_overlap=0, route=None,
         switch_a=None, switch_b=None, variable=None, item=None, actor=None, timer=None):
    flags = 0
    condition = {}
    if switch_a is not None:
        flags |= 1
        condition["SwitchAId"] = switch_a
    if switch_b is not None:
        flags |= 2
        condition["SwitchBId"] = switch_b
    if variable is not None:
        flags |= 4
        condition["VariableId"], condition["VariableValue"] = variable
    if item is not None:
        flags |= 8
        condition["ItemId"] = item
    if actor is not None:
        flags |= 16
        condition["ActorId"] = actor
    if timer is not None:
        flags |= 32
        condition["TimerSeconds"] = timer
    p = {"Condition": dict({"Flags": flags}, **condition), "CharSetName": charset,
         "CharSetIndex": index, "Direction": direction, "Pattern": pattern,
         "Translucent": translucent, "MoveType": move, "MoveFrequency": frequency,
         "Trigger": trigger, "Layer": layer, "NoOverlap": no_overlap, "AnimationType": animation,
         "MoveSpeed": speed}
    if route is not None:
        p["MoveRoute"] = route
    p["Commands"] = commands
    return p


def event(event_id, name, x, y, pages):
    numbered = []
    for n, p in enumerate(pages, 1):
        numbered.append(dict({"ID": n}, **p))
    return {"ID": event_id, "Name": name, "X": x, "Y": y, "Pages": numbered}


# --- Tile layers ----------------------------------------------------------------------------

def autotile_shape(same):
    """same(dx, dy) tells whether the neighbour is of the cell's own kind; returns 0..46."""
    u, d, l, r = same(0, -1), same(0, 1), same(-1, 0), same(1, 0)
    tl, tr, bl, br = same(-1, -1), same(1, -1), same(-1, 1), same(1, 1)
    open_sides = (not u, not d, not l, not r)
    if open_sides == (False, False, False, False):
        return (0 if tl else 1) + (0 if tr else 2) + (0 if br else 4) + (0 if bl else 8)
    if open_sides == (False, False, True, False):
        return 16 + (0 if tr else 1) + (0 if br else 2)
    if open_sides == (True, False, False, False):
        return 20 + (0 if br else 1) + (0 if bl else 2)
    if open_sides == (False, False, False, True):
        return 24 + (0 if bl else 1) + (0 if tl else 2)
    if open_sides == (False, True, False, False):
        return 28 + (0 if tl else 1) + (0 if tr else 2)
    table = {
        (False, False, True, True): 32, (True, True, False, False): 33,
        (True, False, True, False): 34 + (0 if br else 1),
        (True, False, False, True): 36 + (0 if bl else 1),
        (False, True, False, True): 38 + (0 if tl else 1),
        (False, True, True, False): 40 + (0 if tr else 1),
        (True, False, True, True): 42, (True, True, True, False): 43,
        (False, True, True, True): 44, (True, True, False, True): 45,
        (True, True, True, True): 46,
    }
    return table[open_sides]


def build_layer(rows, legend, width, height):
    """rows: text lines; legend: char -> int code, ('auto', a), ('water', kind) or ('deep', kind).

    Automatic tiles border every neighbour that is not the same character; waters border land
    and treat any water as their own kind. Cells beyond the map edge count as the same kind.
    """
    assert len(rows) == height, (len(rows), height)
    for row in rows:
        assert len(row) == width, (row, len(row), width)

    def kind(x, y):
        entry = legend[rows[y][x]]
        return entry

    def is_water(x, y):
        entry = kind(x, y)
        return isinstance(entry, tuple) and entry[0] == "water"

    out = []
    for y in range(height):
        line = []
        for x in range(width):
            entry = kind(x, y)
            if isinstance(entry, int):
                line.append(entry)
                continue
            what, a = entry

            def inside(nx, ny):
                return 0 <= nx < width and 0 <= ny < height

            if what == "auto":
                same = lambda dx, dy: not inside(x + dx, y + dy) or rows[y + dy][x + dx] == rows[y][x]
                line.append(4000 + 50 * a + autotile_shape(same))
            else:  # water
                same = lambda dx, dy: not inside(x + dx, y + dy) or is_water(x + dx, y + dy)
                shape = autotile_shape(same)
                mask = 0
                if a == 0:
                    # Deep corners: a shallow quarter whose three neighbours are all deep water.
                    def deep(dx, dy):
                        return inside(x + dx, y + dy) and legend[rows[y + dy][x + dx]] == ("water", 2)
                    for bit, (dx, dy) in enumerate(((-1, -1), (1, -1), (-1, 1), (1, 1))):
                        if deep(dx, 0) and deep(0, dy) and deep(dx, dy):
                            mask |= 1 << bit
                line.append(1000 * a + 50 * mask + shape)
        out.append(line)
    return out


def find_marks(rows):
    """Letters in an event-marker grid: char -> (x, y); each mark must be unique."""
    marks = {}
    for y, row in enumerate(rows):
        for x, c in enumerate(row):
            if c not in ". ":
                assert c not in marks, "mark %r twice" % c
                marks[c] = (x, y)
    return marks


# --- Normalising through the converter ------------------------------------------------------

def write_canonical(document, path, tool):
    """Builds the document with talmor-data and dumps it back, so the file is in its layout."""
    with tempfile.TemporaryDirectory() as tmp:
        raw = os.path.join(tmp, "in.json")
        built = os.path.join(tmp, "out.bin")
        with open(raw, "w", encoding="utf-8") as f:
            json.dump(document, f, ensure_ascii=False, indent=1)
        subprocess.run([tool, "build", raw, "-o", built], check=True)
        subprocess.run([tool, "dump", built, "-o", path], check=True)
