#!/usr/bin/env python3
"""Writes the seed corpus of the message reader's fuzz target: a handful of valid messages.

Each file is one mode byte (see message_reader_fuzz.cpp) and a payload. Item ids are those of
the fuzz target's catalog.
"""
import os
import struct

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "message_reader")


def u8(v): return struct.pack("<B", v)
def u16(v): return struct.pack("<H", v)
def u32(v): return struct.pack("<I", v)
def s(t): return u16(len(t)) + t.encode("latin-1")
def pos(x, y, z): return u16(x) + u16(y) + u8(z)
def outfit(lt): return u16(lt) + bytes([1, 2, 3, 4, 5, 6, 7])


def skip(n):
    out = b""
    while n > 0:
        run = min(n, 256)
        out += u16(0xFF00 | (run - 1))
        n -= run
    return out


def new_creature(cid, name):
    return (u16(97) + u32(0) + u32(cid) + s(name) + u8(100) + u8(2) + outfit(128) + u8(0) + u8(0)
            + u16(220) + u8(0) + u8(0))


def map_description():
    # Ground everywhere on floor 7, a stack and a creature at the centre, the rest empty.
    body = u8(100) + pos(1000, 1000, 7)
    for i in range(285):
        tile = u16(100)
        if i == 142:
            tile += u16(104) + u32(25) + u16(107) + outfit(130) + u8(3) + new_creature(0x10000001, "reed walker")
        if i % 7 == 0:
            tile += u16(105) + u8(2)
        body += tile + (u16(0xFF00) if i < 284 else b"")
    body += skip(285 * 7 + 1)
    return body


MESSAGES = {
    "map_description": u8(0) + map_description(),
    "creature_move": u8(1) + u8(109) + u16(65535) + u32(0x10000001) + pos(1001, 1000, 7)
                     + u8(102) + skip(15 * 8),
    "floor_change": u8(1) + u8(191) + skip(285 * 3),
    "things": u8(1) + u8(105) + pos(1000, 1000, 7) + u16(100) + u16(108) + u8(2) + u16(98)
              + u32(0x40000001) + u8(50) + u8(1) + u16(0) + u16(0) + u8(0) + u8(0) + u16(100)
              + u8(1) + u8(2) + u16(0xFF00) + u8(107) + pos(1000, 1000, 7) + u8(1) + u16(99)
              + u32(5) + u8(3),
    "texts": u8(4) + u8(170) + u32(0) + s("old moss") + u8(1) + pos(1000, 1000, 7)
             + s("hello there") + u8(180) + u8(22)
             + s("You see a sword (Atk:14, Def:12).\nIt weighs 35.00 oz.") + u8(132)
             + pos(1000, 1000, 7) + u8(180) + s("-12"),
    "containers": u8(0) + u8(110) + u8(0) + u16(109) + s("satchel") + u8(8) + u8(0) + u8(2)
                  + u16(104) + u32(40) + u16(111) + outfit(5) + u8(0) + u8(1) + u32(3)
                  + u8(112) + u8(0) + u16(108) + u8(4) + u8(120) + u8(3) + u16(109),
    "player": u8(0) + u8(10) + u32(0x10000001) + u16(50) + u8(1) + u8(160) + bytes(20)
              + u8(161) + bytes(14) + u8(162) + u8(0x41) + u8(165) + u8(2) + u32(1000)
              + u8(244) + s("ann") + u8(1) + u8(1) + u8(1) + u32(5) + u32(6) + u8(1) + u16(104)
              + u32(2) + u32(0) + u32(0) + u8(0) + u32(0) + u32(0)
              + u8(240) + u32(0x80000001) + u8(2) + s("Wares") + u32(1) + u32(2) + u8(1)
              + s("Food") + u16(1) + u16(1) + s("bread") + u32(5) + u16(0)
              + u8(249) + u16(108) + u8(1) + u8(1) + u8(0) + s("Blade"),
    "look_text": u8(4) + b"You see a rune for level 45 and for magic level 15. It's an \"ice bolt\"-spell (3x).\nIt can only be wielded properly by premium knights of level 20 or higher.",
}

os.makedirs(OUT, exist_ok=True)
for name, data in MESSAGES.items():
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)
