#!/usr/bin/env python3
"""Writes the program icon for the desktop's icon theme from the very file the
tray icon is made of (resources/Quorvel.ico, resource MAINICON): the ICO's one
16-colour 32x32 image with its transparency mask, as a PNG of 32 x 32 pixels
times an integer factor (each pixel repeated, so the drawing stays sharp).

  ico_to_png.py ICO SCALE OUT.png

Only the standard library; the output is the same on every run.
"""

import struct
import sys
import zlib


def read_ico(path):
    data = open(path, "rb").read()
    reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    if reserved != 0 or kind != 1 or count < 1:
        raise SystemExit(f"{path}: not an icon file")
    width, height, colours, _, planes, bits, size, offset = struct.unpack_from("<BBBBHHII", data, 6)
    width = width or 256
    height = height or 256
    header = struct.unpack_from("<IiiHHIIiiII", data, offset)
    bpp = header[4]
    if bpp not in (1, 4, 8):
        raise SystemExit(f"{path}: {bpp} bits per pixel is not a palette image")
    palette_count = header[9] or (1 << bpp)
    at = offset + header[0]
    palette = []
    for i in range(palette_count):
        b, g, r, _ = struct.unpack_from("<BBBB", data, at + 4 * i)
        palette.append((r, g, b))
    at += 4 * palette_count
    xor_stride = ((width * bpp + 31) // 32) * 4
    and_stride = ((width + 31) // 32) * 4
    xor = data[at:at + xor_stride * height]
    mask = data[at + xor_stride * height:at + xor_stride * height + and_stride * height]
    rows = []
    for y in range(height):
        src = height - 1 - y  # bottom-up
        row = []
        for x in range(width):
            bit = x * bpp
            byte = xor[src * xor_stride + bit // 8]
            index = (byte >> (8 - bpp - bit % 8)) & ((1 << bpp) - 1)
            transparent = (mask[src * and_stride + x // 8] >> (7 - x % 8)) & 1
            r, g, b = palette[index]
            row.append((r, g, b, 0 if transparent else 255))
        rows.append(row)
    return width, height, rows


def write_png(path, width, height, rows):
    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as out:
        out.write(png)


def main():
    if len(sys.argv) != 4:
        raise SystemExit(__doc__)
    width, height, rows = read_ico(sys.argv[1])
    scale = int(sys.argv[2])
    big = [[px for px in row for _ in range(scale)] for row in rows for _ in range(scale)]
    write_png(sys.argv[3], width * scale, height * scale, big)


if __name__ == "__main__":
    main()
