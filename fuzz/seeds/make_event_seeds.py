#!/usr/bin/env python3
"""Writes the seed corpus of the event-command fuzzer (fuzz/FuzzEvents.cpp).

Usage: fuzz/seeds/make_event_seeds.py [fuzz/corpus/FuzzEvents]

An input is: a flags byte (1 common event 1 runs in parallel, 2 a battle with the
troop runs the list as its page, 4 the list runs as map event 1), two bytes of key
pattern, then lines: a byte picking the code from the fuzzer's table, a byte of
indent (bits 0-2) and "has a text" (bit 3), the text's pick, a byte of parameter
count, and a byte per parameter picking from the fuzzer's numbers. The tables below
are the fuzzer's; seeds stay valid inputs if those change, only meaning other things.
"""

import os
import re
import sys

# The player's command codes (ecShowMessage, ...) as names of this module, in the order of its
# table src/interpreter/EventCodes.def, which is the order of the fuzzer's list too.
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "src", "interpreter",
                       "EventCodes.def"), encoding="utf-8") as table:
    EVENT_CODES = {name: int(number)
                   for name, number in re.findall(r"^EVENT_CODE\((ec\w+), (-?\d+)\)", table.read(), re.M)}
globals().update(EVENT_CODES)
CODES = list(EVENT_CODES.values())
NUMBERS = [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20, 50, 99, 100, 255, 999, 10001, 10002, 10003,
           10004, 10005, 100000, -1, -2, -100, 65535, 65536, 1 << 24, 2**31 - 1, -2**31, 9999999]
TEXTS = ["", "(OFF)", "Tiles", "Face", "Missing", "../Tiles", "/etc/passwd", "\\x", "Actor1",
         "\x82\xa0", "$", "Cursor"]


def line(code, indent=0, params=(), text=None):
    out = bytes([CODES.index(code), indent | (8 if text is not None else 0)])
    if text is not None:
        out += bytes([TEXTS.index(text)])
    out += bytes([len(params)])
    return out + bytes(NUMBERS.index(p) for p in params)


def seed(flags, keys, *lines):
    return bytes([flags, keys >> 8, keys & 0xFF]) + b"".join(lines)


SEEDS = {
    "message-choices": seed(4, 0o11111, line(ecShowMessage, text="Actor1"),
                            line(ecShowChoices, params=[2]),
                            line(ecChoiceCase, params=[0], text="Face"),
                            line(ecChangeSwitches, 1, [0, 1, 0, 0]),
                            line(ecChoiceCase, params=[1], text="$"), line(ecEndChoices)),
    "missing-actor": seed(4, 0, line(ecChangeSwitches, params=[0, 1, 0, 0]),
                          line(ecChangeHp, params=[1, 5, 0, 0, 10])),
    "battle-page": seed(2, 0o12121, line(ecChangeMonsterHp, params=[0, 1, 0, 5, 1]),
                        line(ecShowBattleAnimation, params=[1, 0, 1]),
                        line(ecBattleBranch, params=[3, 1]), line(ecShowMonster, params=[1]),
                        line(ecBattleElseBranch), line(ecChangeMonsterState, params=[0, 0, 1]),
                        line(ecEndBattle)),
    "loop-and-call": seed(0, 0, line(ecLoop), line(ecChangeVariables, 1, [0, 1, 0, 1, 0, 1]),
                          line(ecConditionalBranch, 1, [1, 1, 0, 10, 1]), line(ecBreakLoop, 2),
                          line(ecEndBranch, 1), line(ecCallEvent, 1, [0, 1]), line(ecEndLoop)),
    "teleport-route-animation": seed(4, 0o30303,
                                     line(ecSetMoveRoute, params=[10001, 0, 0, 0, 1, 2, 3]),
                                     line(ecShowAnimation, params=[1, 10005, 1]),
                                     line(ecTeleport, params=[2, 3, 3]), line(ecWaitForAllMoves),
                                     line(ecSetEventPosition, params=[2, 0, 5, 5])),
    "scenes": seed(0, 0o22222, line(ecOpenShop, params=[0, 0, 0, 0, 1, 2, 3]), line(ecOpenMenu),
                   line(ecInputName, params=[1, 0, 1]), line(ecOpenSaveScreen),
                   line(ecStartBattle, params=[0, 1, 0, 1, 0, 0])),
    "screen-and-pictures": seed(1, 0, line(ecTintScreen, params=[100, 50, 50, 100, 5, 1]),
                                line(ecShowPicture, params=[1, 0, 10, 20, 0, 100, 0, 1, 0, 0, 0, 0, 0, 0],
                                     text="Tiles"),
                                line(ecMovePicture,
                                     params=[1, 0, 50, 50, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0, 5, 1]),
                                line(ecShakeScreen, params=[5, 5, 10, 0]),
                                line(ecChangeChipSet, params=[2]), line(ecSetWeather, params=[1, 2])),
    "every-code": seed(6, 0o12345, *(line(code) for code in CODES)),
}


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "corpus", "FuzzEvents")
    os.makedirs(root, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(root, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
