#!/usr/bin/env python3
"""Draws the application icon, gatesim-gui.png: an AND gate with two input
wires and one output wire, 32 x 32 pixels in the 16 colours of the classic
VGA palette (4-bit indexed PNG; fuchsia is the transparent colour).

Run it from this folder after changing the drawing; the PNG is committed.
"""
import struct
import zlib

SIZE = 32
PALETTE = [  # the classic 16 colours, in their usual order
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, NAVY, RED, LIME, YELLOW, CLEAR = 0, 4, 9, 10, 11, 13


def in_body(x, y):
    """The gate's D shape: a box on the left, a half disc on the right."""
    cx, cy = x + 0.5, y + 0.5
    if 8 <= cx <= 17 and 6 <= cy <= 26:
        return True
    return cx > 17 and (cx - 17) ** 2 + (cy - 16) ** 2 <= 10 ** 2


def draw():
    pixels = [[CLEAR] * SIZE for _ in range(SIZE)]
    for y in range(SIZE):
        for x in range(SIZE):
            if not in_body(x, y):
                continue
            edge = any(not in_body(x + dx, y + dy)
                       for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
            pixels[y][x] = BLACK if edge else YELLOW
    for y in (11, 12, 20, 21):  # input wires
        for x in range(1, 8):
            pixels[y][x] = NAVY
    for y in (15, 16):  # output wire
        for x in range(27, 32):
            pixels[y][x] = NAVY
    for y, colour in ((11, RED), (20, LIME)):  # the inputs: red 1, lime 0
        for dy in (0, 1):
            for dx in (0, 1):
                pixels[y + dy][dx] = colour
    for dy in (0, 1):  # the output: and(1, 0) = 0
        for dx in (0, 1):
            pixels[15 + dy][30 + dx] = LIME
    return pixels


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def png(pixels):
    rows = b""
    for row in pixels:
        packed = bytes((row[i] << 4) | row[i + 1] for i in range(0, SIZE, 2))
        rows += b"\x00" + packed
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 4, 3, 0, 0, 0)
    alpha = bytes(0 if i == CLEAR else 255 for i in range(len(PALETTE)))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"PLTE", b"".join(bytes(c) for c in PALETTE))
            + chunk(b"tRNS", alpha) + chunk(b"IDAT", zlib.compress(rows, 9))
            + chunk(b"IEND", b""))


if __name__ == "__main__":
    with open("gatesim-gui.png", "wb") as out:
        out.write(png(draw()))
