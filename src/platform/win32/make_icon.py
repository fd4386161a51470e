#!/usr/bin/env python3
"""make_icon.py RSVG_CONVERT SVG ICO: draws the program icon from its SVG at 16, 32, 48 and 256
pixels with rsvg-convert and packs the pictures into one Windows icon file. The three small
ones are stored as 32-bit bitmaps with their transparency mask, the 256 one as PNG, as Windows
expects them."""

import os
import struct
import subprocess
import sys
import tempfile
import zlib

SIZES = (16, 32, 48, 256)


def read_png_rgba(data):
    """The rows of an 8-bit RGBA, non-interlaced PNG (what rsvg-convert writes) as bytes."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    pos, width, height, compressed = 8, 0, 0, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos : pos + 8])
        body = data[pos + 8 : pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour != 6 or interlace != 0:
                raise ValueError("expected 8-bit RGBA without interlacing")
        elif kind == b"IDAT":
            compressed += body
    raw = zlib.decompress(compressed)
    stride = width * 4
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1 : at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = line[i - 4] if i >= 4 else 0
            up = previous[i]
            upper_left = previous[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - upper_left
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - upper_left)
                predictor = left if pa <= pb and pa <= pc else up if pb <= pc else upper_left
                line[i] = (line[i] + predictor) & 0xFF
        rows.append(bytes(line))
        previous = line
    return width, height, rows


def bitmap_entry(png):
    """A 32-bit BGRA bitmap with its AND mask, bottom row first, as icon files hold them."""
    width, height, rows = read_png_rgba(png)
    pixels = bytearray()
    mask = bytearray()
    mask_stride = ((width + 31) // 32) * 4
    for row in reversed(rows):
        mask_row = bytearray(mask_stride)
        for x in range(width):
            r, g, b, a = row[x * 4 : x * 4 + 4]
            pixels += bytes((b, g, r, a))
            if a == 0:
                mask_row[x // 8] |= 0x80 >> (x % 8)
        mask += mask_row
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    return header + bytes(pixels) + bytes(mask)


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: make_icon.py RSVG_CONVERT SVG ICO")
    rsvg, svg, ico = sys.argv[1:]
    images = []
    with tempfile.TemporaryDirectory() as folder:
        for size in SIZES:
            png_file = os.path.join(folder, f"{size}.png")
            subprocess.run([rsvg, "-w", str(size), "-h", str(size), "-f", "png", "-o", png_file, svg], check=True)
            with open(png_file, "rb") as f:
                png = f.read()
            images.append((size, png if size >= 256 else bitmap_entry(png)))
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    body = b""
    for size, image in images:
        side = 0 if size >= 256 else size  # 0 stands for 256
        directory += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(image), offset + len(body))
        body += image
    with open(ico, "wb") as f:
        f.write(directory + body)


if __name__ == "__main__":
    main()
