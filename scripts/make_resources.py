#!/usr/bin/env python3
"""Draws Quorvel's two pictures and writes them into resources/.

  resources/Quorvel.ico  the program icon "MAINICON": one 32x32 image, 16 colours
  resources/about.bmp    the about picture: 320x120, 8 bits per pixel, a palette
                         of 144 colours, uncompressed

Only the standard library is used, and the output is byte-for-byte the same on
every run, so the generated files are committed next to this script:
  python3 scripts/make_resources.py
"""

import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "resources")

# The sixteen colours every Windows display shows the same (the VGA set).
VGA = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, NAVY, TEAL, SILVER, GRAY, BLUE, AQUA, WHITE, YELLOW = 0, 4, 6, 7, 8, 12, 14, 15, 11


def fill(img, x0, y0, x1, y1, colour):
    """Fills the half-open rectangle [x0, x1) x [y0, y1), clipped to the image."""
    h, w = len(img), len(img[0])
    for y in range(max(0, y0), min(h, y1)):
        row = img[y]
        for x in range(max(0, x0), min(w, x1)):
            row[x] = colour


def small_window(img, x, y, w, h, scale, title, frame, body):
    """A top-level window in miniature: frame, title bar, client area."""
    fill(img, x, y, x + w, y + h, frame)
    fill(img, x + scale, y + scale, x + w - scale, y + 3 * scale, title)
    fill(img, x + scale, y + 3 * scale, x + w - scale, y + h - scale, body)


# ---------------------------------------------------------------- the icon

def draw_icon():
    """Three windows cascaded from the top left: what the program does."""
    img = [[None] * 32 for _ in range(32)]
    for i, title in enumerate((TEAL, BLUE, NAVY)):
        small_window(img, 2 + 7 * i, 2 + 7 * i, 16, 14, 1, title, BLACK, WHITE if i == 2 else SILVER)
    return img


def write_icon(path, img):
    """An .ico with one 32x32 4-bit image; None pixels are transparent."""
    size = 32
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in VGA)
    xor = bytearray()
    mask = bytearray()
    for y in reversed(range(size)):  # bottom-up rows
        row = img[y]
        for x in range(0, size, 2):
            hi = row[x] if row[x] is not None else 0
            lo = row[x + 1] if row[x + 1] is not None else 0
            xor.append((hi << 4) | lo)
        bits = 0
        for x in range(size):
            bits = (bits << 1) | (1 if row[x] is None else 0)
        mask += struct.pack(">I", bits)  # 32 px = one DWORD, already aligned
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0, len(xor) + len(mask), 0, 0, 16, 0)
    image = header + palette + bytes(xor) + bytes(mask)
    icondir = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(image), 6 + 16)
    with open(path, "wb") as f:
        f.write(icondir + entry + image)


# ---------------------------------------------------------- the about picture

# A 5x7 pixel font for the few letters the picture needs.
GLYPHS = {
    "Q": ["01110", "10001", "10001", "10001", "10101", "10010", "01101"],
    "u": ["00000", "00000", "10001", "10001", "10001", "10011", "01101"],
    "o": ["00000", "00000", "01110", "10001", "10001", "10001", "01110"],
    "r": ["00000", "00000", "10110", "11001", "10000", "10000", "10000"],
    "v": ["00000", "00000", "10001", "10001", "10001", "01010", "00100"],
    "e": ["00000", "00000", "01110", "10001", "11111", "10000", "01110"],
    "l": ["01100", "00100", "00100", "00100", "00100", "00100", "01110"],
    "w": ["00000", "00000", "10001", "10001", "10101", "10101", "01010"],
    "i": ["00100", "00000", "01100", "00100", "00100", "00100", "01110"],
    "n": ["00000", "00000", "10110", "11001", "10001", "10001", "10001"],
    "d": ["00001", "00001", "01101", "10011", "10001", "10011", "01101"],
    "a": ["00000", "00000", "01110", "00001", "01111", "10001", "01111"],
    "g": ["00000", "01111", "10001", "10001", "01111", "00001", "01110"],
    "s": ["00000", "00000", "01111", "10000", "01110", "00001", "11110"],
    "t": ["01000", "01000", "11100", "01000", "01000", "01001", "00110"],
    "y": ["00000", "10001", "10001", "10001", "01111", "00001", "01110"],
    "k": ["10000", "10000", "10010", "10100", "11000", "10100", "10010"],
    "p": ["00000", "11110", "10001", "10001", "11110", "10000", "10000"],
    ".": ["00000", "00000", "00000", "00000", "00000", "01100", "01100"],
    "1": ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],
    "7": ["11111", "00001", "00010", "00100", "01000", "01000", "01000"],
    " ": ["00000"] * 7,
}

GRADIENT = 128           # palette entries 0..127: the background ramp
FIXED = GRADIENT         # entries 128..143: the VGA colours
PALETTE_SIZE = GRADIENT + len(VGA)


def text(img, x, y, s, scale, colour):
    for ch in s:
        for gy, line in enumerate(GLYPHS[ch]):
            for gx, bit in enumerate(line):
                if bit == "1":
                    fill(img, x + gx * scale, y + gy * scale, x + (gx + 1) * scale, y + (gy + 1) * scale, colour)
        x += 6 * scale


def draw_about(width=320, height=120):
    # Background: a diagonal ramp from deep navy (top left) to teal (bottom right).
    img = []
    for y in range(height):
        row = []
        for x in range(width):
            t = (x / (width - 1)) * 0.7 + (y / (height - 1)) * 0.3
            row.append(min(GRADIENT - 1, int(t * GRADIENT)))
        img.append(row)
    vga = lambda c: FIXED + c

    # Five windows cascading down the left side, the front one active.
    for i in range(5):
        front = i == 4
        small_window(img, 12 + 11 * i, 12 + 13 * i, 62, 44, 2,
                     vga(BLUE if front else GRAY), vga(BLACK), vga(WHITE if front else SILVER))

    # The title, with a drop shadow, and the version under it.
    # Everything stays clear of the right and bottom three pixels, which a
    # window sized to the form's design client area (317 x 118) would cut.
    text(img, 132 + 3, 20 + 3, "Quorvel", 4, vga(BLACK))
    text(img, 132, 20, "Quorvel", 4, vga(WHITE))
    text(img, 216, 60, "ver.1.7", 2, vga(YELLOW))
    text(img, 132, 98, "tidy desktop windows", 1, vga(AQUA))
    return img


def palette_entries():
    navy, teal = (10, 20, 70), (20, 140, 150)
    ramp = []
    for i in range(GRADIENT):
        t = i / (GRADIENT - 1)
        ramp.append(tuple(round(a + (b - a) * t) for a, b in zip(navy, teal)))
    return ramp + VGA


def write_bmp(path, img, palette):
    height, width = len(img), len(img[0])
    stride = (width + 3) & ~3
    pixels = bytearray()
    for y in reversed(range(height)):  # bottom-up rows
        pixels += bytes(img[y]) + bytes(stride - width)
    pal = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in palette)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(pixels), 3780, 3780, len(palette), 0)
    offset = 14 + len(info) + len(pal)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    with open(path, "wb") as f:
        f.write(header + info + pal + bytes(pixels))


def main():
    os.makedirs(OUT, exist_ok=True)
    write_icon(os.path.join(OUT, "Quorvel.ico"), draw_icon())
    palette = palette_entries()
    assert len(palette) == PALETTE_SIZE == 144
    write_bmp(os.path.join(OUT, "about.bmp"), draw_about(), palette)


if __name__ == "__main__":
    main()
