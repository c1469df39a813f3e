"""Writes RGBA PNG files with the Python standard library, for the artwork generators in this folder."""
import struct
import zlib


def encode_rows(width, height, rows):
    """PNG bytes of a width x height RGBA picture; rows is a sequence of height rows of width * 4 bytes."""
    raw = b"".join(b"\x00" + bytes(row) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    return png + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def write_rows(path, width, height, rows):
    with open(path, "wb") as f:
        f.write(encode_rows(width, height, rows))


def write_pixels(path, width, height, pixel):
    """pixel(x, y) gives (r, g, b, a); values are rounded down and held within 0..255."""
    rows = [bytes(max(0, min(255, int(c))) for x in range(width) for c in pixel(x, y)) for y in range(height)]
    write_rows(path, width, height, rows)
