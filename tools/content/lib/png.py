"""Deterministic PNG reading and writing with the standard library (8-bit RGBA or grey).

The writer always uses filter 0 on every row and zlib level 9, so the same pixels give the
same bytes on every run and every machine.
"""

import struct
import zlib


def _chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def _encode(width, height, pixels, channels, colour_type):
    """PNG bytes of 8-bit pixels of the given channels, each row behind filter 0."""
    assert len(pixels) == width * height * channels
    raw = bytearray()
    stride = width * channels
    for y in range(height):
        raw.append(0)
        raw += pixels[y * stride:(y + 1) * stride]
    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", header) +
            _chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + _chunk(b"IEND", b""))


def encode_rgba(width, height, rgba):
    """PNG bytes of a width x height picture; rgba is a bytes-like of width*height*4 bytes."""
    return _encode(width, height, rgba, 4, 6)


def painted(width, height, paint):
    """PNG bytes of a width x height picture whose pixel (x, y) is paint(x, y), an (r, g, b, a)."""
    rgba = bytearray()
    for y in range(height):
        for x in range(width):
            rgba += bytes(paint(x, y))
    return encode_rgba(width, height, bytes(rgba))


def encode_grey(width, height, grey):
    """PNG bytes of a one-channel picture; grey holds width*height bytes."""
    return _encode(width, height, grey, 1, 0)


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def decode(data):
    """(width, height, rgba bytearray) of an 8-bit non-interlaced PNG (grey, grey+alpha, RGB,
    RGBA or palette). Raises ValueError on anything else."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos = 8
    idat = bytearray()
    plte = b""
    trns = b""
    width = height = depth = ctype = interlace = 0
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            plte = body
        elif kind == b"tRNS":
            trns = body
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    if depth != 8 or interlace != 0:
        raise ValueError("only 8-bit non-interlaced PNGs are read")
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[ctype]
    raw = zlib.decompress(bytes(idat))
    stride = width * channels
    out = bytearray(width * height * 4)
    prev = bytearray(stride)
    i = 0
    for y in range(height):
        f = raw[i]
        i += 1
        row = bytearray(raw[i:i + stride])
        i += stride
        for x in range(stride):
            a = row[x - channels] if x >= channels else 0
            b = prev[x]
            c = prev[x - channels] if x >= channels else 0
            if f == 1:
                row[x] = (row[x] + a) & 255
            elif f == 2:
                row[x] = (row[x] + b) & 255
            elif f == 3:
                row[x] = (row[x] + ((a + b) >> 1)) & 255
            elif f == 4:
                row[x] = (row[x] + _paeth(a, b, c)) & 255
        for x in range(width):
            o = (y * width + x) * 4
            p = row[x * channels:(x + 1) * channels]
            if ctype == 0:
                out[o:o + 4] = bytes((p[0], p[0], p[0], 255))
            elif ctype == 4:
                out[o:o + 4] = bytes((p[0], p[0], p[0], p[1]))
            elif ctype == 2:
                out[o:o + 4] = bytes((p[0], p[1], p[2], 255))
            elif ctype == 6:
                out[o:o + 4] = p
            else:
                k = p[0]
                alpha = trns[k] if k < len(trns) else 255
                out[o:o + 4] = bytes((plte[3 * k], plte[3 * k + 1], plte[3 * k + 2], alpha))
        prev = row
    return width, height, out
