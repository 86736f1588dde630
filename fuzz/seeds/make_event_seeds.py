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
import sys

CODES = [
    0, 10110, 10120, 10130, 10140, 20140, 10150, 10210, 10220, 10230, 10310, 10320, 10330,
    10410, 10420, 10430, 10440, 10450, 10460, 10470, 10480, 10490, 10500, 10610, 10620, 10630,
    10640, 10650, 10660, 10670, 10680, 10690, 10710, 20710, 20711, 20712, 10720, 20720, 20721,
    10730, 20730, 20731, 10740, 10810, 10820, 10830, 10840, 10850, 10860, 10870, 10910, 10920,
    11010, 11020, 11030, 11040, 11050, 11060, 11070, 11110, 11120, 11130, 11210, 11310, 11320,
    11330, 11340, 11350, 11410, 11510, 11520, 11530, 11540, 11550, 11560, 11610, 11710, 11720,
    11740, 11750, 11810, 11820, 11830, 11840, 11910, 11930, 11950, 11960, 12010, 22010, 12110,
    12120, 12210, 22210, 12220, 12310, 12320, 12330, 12410, 12420, 12510, 13110, 13120, 13130,
    13150, 13210, 13260, 13310, 23310, 13410, 20110, 22410, 22011, 20141, 20713, 20722, 20732,
    23311]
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
    "message-choices": seed(4, 0o11111, line(10110, text="Actor1"), line(10140, params=[2]),
                            line(20140, params=[0], text="Face"), line(10210, 1, [0, 1, 0, 0]),
                            line(20140, params=[1], text="$"), line(20141)),
    "missing-actor": seed(4, 0, line(10210, params=[0, 1, 0, 0]), line(10460, params=[1, 5, 0, 0, 10])),
    "battle-page": seed(2, 0o12121, line(13110, params=[0, 1, 0, 5, 1]), line(13260, params=[1, 0, 1]),
                        line(13310, params=[3, 1]), line(13150, params=[1]), line(23310),
                        line(13130, params=[0, 0, 1]), line(13410)),
    "loop-and-call": seed(0, 0, line(12210), line(10220, 1, [0, 1, 0, 1, 0, 1]),
                          line(12010, 1, [1, 1, 0, 10, 1]), line(12220, 2), line(22011, 1),
                          line(12330, 1, [0, 1]), line(22210)),
    "teleport-route-animation": seed(4, 0o30303, line(11330, params=[10001, 0, 0, 0, 1, 2, 3]),
                                     line(11210, params=[1, 10005, 1]), line(10810, params=[2, 3, 3]),
                                     line(11340), line(10860, params=[2, 0, 5, 5])),
    "scenes": seed(0, 0o22222, line(10720, params=[0, 0, 0, 0, 1, 2, 3]), line(11950),
                   line(10740, params=[1, 0, 1]), line(11910), line(10710, params=[0, 1, 0, 1, 0, 0])),
    "screen-and-pictures": seed(1, 0, line(11030, params=[100, 50, 50, 100, 5, 1]),
                                line(11110, params=[1, 0, 10, 20, 0, 100, 0, 1, 0, 0, 0, 0, 0, 0],
                                     text="Tiles"),
                                line(11120, params=[1, 0, 50, 50, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0, 5, 1]),
                                line(11050, params=[5, 5, 10, 0]), line(11710, params=[2]),
                                line(11070, params=[1, 2])),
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
