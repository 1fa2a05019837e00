#!/usr/bin/env python3
"""Draws the package's artwork: the album icon (five images) and the tall
welcome bitmap. Run it to regenerate album.ico and welcome.bmp; the build uses
the committed files, so it does not need Python."""
import struct

# The 16 standard VGA colours (the 4-bit palette of every 16-colour image).
VGA = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
       (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
       (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]


def nearest(palette, rgb):
    return min(range(len(palette)),
               key=lambda i: sum((a - b) ** 2 for a, b in zip(palette[i], rgb)))


def album(u, v):
    """Colour of the album motif at (u, v) in [0,1)^2, or None (transparent)."""
    if not (0.12 <= u <= 0.90 and 0.06 <= v <= 0.94):
        return None
    if u < 0.22:                      # spine with rings
        ring = int(v * 8) % 2 == 0
        return (240, 200, 80) if ring and 0.14 < u < 0.20 else (110, 40, 30)
    if u > 0.86 or v < 0.10 or v > 0.90:
        return (150, 60, 40)          # cover edge
    if 0.30 <= u <= 0.80 and 0.20 <= v <= 0.70:   # the photo on the cover
        if v > 0.52 - 0.5 * abs(u - 0.55) and v > 0.45:
            return (40, 140, 60)      # hill
        if (u - 0.68) ** 2 + (v - 0.32) ** 2 < 0.005:
            return (255, 220, 40)     # sun
        return (120, 190, 250)        # sky
    if 0.28 <= u <= 0.82 and 0.18 <= v <= 0.72:
        return (255, 255, 255)        # photo border
    return (190, 80, 50)              # cover


def icon_image(size, bits):
    """One image of the icon: header, colour table, colour bits, then the AND
    mask, rows from the bottom. A transparent pixel is colour 0 (black) with
    its mask bit set, so the screen under it shows through unchanged."""
    colours = [[album((x + 0.5) / size, (y + 0.5) / size) for x in range(size)]
               for y in range(size - 1, -1, -1)]   # bottom-up
    if bits == 4:
        pal = VGA
    else:
        # The motif's own colours, each once, after black: an 8-bit image
        # draws them exactly wherever the screen has more than 256 colours.
        used = sorted({c for row in colours for c in row if c is not None})
        pal = [(0, 0, 0)] + [c for c in used if c != (0, 0, 0)]
    rows_xor, rows_and = [], []
    for row in colours:
        rows_xor.append(pack_row([0 if c is None else nearest(pal, c) for c in row], bits))
        rows_and.append(pack_row([1 if c is None else 0 for c in row], 1))
    # biClrUsed gives the length of the colour table: a DIB has carried it
    # since Windows 3.0, and every family reads the pixels after that many
    # entries, so the 8-bit images keep their depth and store only the
    # colours they use (a full table would be 1,024 bytes each). The 16-colour
    # images keep the whole VGA table.
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, bits, 0,
                         sum(map(len, rows_xor)) + sum(map(len, rows_and)), 0, 0, len(pal), 0)
    palette_bytes = b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in pal)
    return header + palette_bytes + b''.join(rows_xor) + b''.join(rows_and)


def pack_row(values, bits):
    out, acc, n = bytearray(), 0, 0
    for v in values:
        acc = (acc << bits) | v
        n += bits
        if n == 8:
            out.append(acc)
            acc, n = 0, 0
    if n:
        out.append(acc << (8 - n))
    while len(out) % 4:
        out.append(0)
    return bytes(out)


def write_icon(path):
    formats = [(32, 4), (32, 8), (16, 4), (16, 8), (48, 8)]
    images = [icon_image(s, b) for s, b in formats]
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for (size, bits), data in zip(formats, images):
        out += struct.pack('<BBBBHHII', size, size, 16 if bits == 4 else 0, 0, 1, bits,
                           len(data), offset)
        offset += len(data)
    open(path, 'wb').write(out + b''.join(images))


def welcome(u, v):
    """The tall picture at the dialog's left: a sky with an album in it."""
    c = album((u - 0.1) / 0.8, (v - 0.55) / 0.4) if 0.55 <= v <= 0.95 else None
    if c is not None:
        return c
    t = v
    return (int(30 + 60 * t), int(60 + 100 * t), int(140 + 100 * t))


# Every colour of the picture is one VGA colour or a checkerboard of two, the
# dither whose rows run-length encoding stores as a few runs each.
SHADES = [(a, b) for a in range(16) for b in range(a, 16)]


def shade(rgb):
    """The colour or checkerboard pair nearest to rgb."""
    def mean(pair):
        return tuple((x + y) / 2 for x, y in zip(VGA[pair[0]], VGA[pair[1]]))
    return min(SHADES, key=lambda p: sum((a - b) ** 2 for a, b in zip(mean(p), rgb)))


def rle4_row(idx):
    """One row in BI_RLE4 encoded mode: each run repeats the two nibbles of
    its second byte, so a checkerboard band costs two bytes per 255 pixels."""
    out, i = bytearray(), 0
    while i < len(idx):
        n = 1
        while i + n < len(idx) and n < 255 and idx[i + n] == idx[i + n % 2]:
            n += 1
        second = idx[i + 1] if n > 1 else idx[i]
        out += bytes((n, idx[i] << 4 | second))
        i += n
    return bytes(out)


def write_bitmap(path, width=128, height=256):
    # Stored BI_RLE4 (bottom-up, as compressed bitmaps must be): the launcher's
    # image carries it in every copy, and the checkerboard dither keeps the
    # gradient's depth at a small part of the 16 KB of the uncompressed form.
    rows = []
    for y in range(height - 1, -1, -1):
        idx = []
        for x in range(width):
            a, b = shade(welcome((x + 0.5) / width, (y + 0.5) / height))
            idx.append(a if (x + y) % 2 == 0 else b)
        rows.append(rle4_row(idx))
    end_of_line, end_of_bitmap = b'\x00\x00', b'\x00\x01'
    pixels = end_of_line.join(rows) + end_of_bitmap
    palette = b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in VGA)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 4, 2, len(pixels), 2835, 2835, 16, 0)
    offset = 14 + len(info) + len(palette)
    head = struct.pack('<2sIHHI', b'BM', offset + len(pixels), 0, 0, offset)
    open(path, 'wb').write(head + info + palette + pixels)


if __name__ == '__main__':
    import os
    here = os.path.dirname(os.path.abspath(__file__))
    write_icon(os.path.join(here, 'album.ico'))
    write_bitmap(os.path.join(here, 'welcome.bmp'))
