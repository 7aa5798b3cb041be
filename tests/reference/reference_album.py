#!/usr/bin/env python3
"""A second, independent album writer, used to check zelvik-album byte for byte.

It shares no code with the C++ engine: it talks to Debian's libfreeimage.so.3 through
ctypes and lays out the album bytes itself. Run as a program it builds an album the way
`zelvik-album build` does:

    reference_album.py build -o OUT.gba --viewer viewer.bin [--size MB] [--no-rotate]
                             [--allow-large] INPUT...
"""

import argparse
import ctypes
import os
import struct
import sys
import zlib

RECORD_SIZE = 38912          # 512-byte palette + 160 rows of 240 palette indices
PALETTE_SIZE = 512
SCREEN_W, SCREEN_H = 240, 160
THUMB_W, THUMB_H = 58, 37
STRIP_ROW = 480              # one strip row: 240 pixels of 16 bits
STRIP_SIZE = STRIP_ROW * THUMB_H
SLOT_BYTES = THUMB_W * 2
BLOCK = 512
MAGIC = b"Kav!"
LARGE_SIDE = 8192

CARTRIDGE_BYTES = {2: 0x200000, 4: 0x400000, 8: 0x800000, 16: 0x1000000, 32: 0x2000000}

FIF_UNKNOWN = -1
FIT_BITMAP = 1
FIT_UINT16 = 2
FILTER_LANCZOS3 = 5
FIQ_WUQUANT = 0


# ---------------------------------------------------------------- FreeImage through ctypes

class FreeImage:
    """The handful of FreeImage calls the album needs, with their C types spelt out."""

    def __init__(self, path="libfreeimage.so.3"):
        lib = ctypes.CDLL(path)
        p, i, u, s = ctypes.c_void_p, ctypes.c_int, ctypes.c_uint, ctypes.c_char_p
        signatures = {
            "Initialise": (None, [i]),
            "DeInitialise": (None, []),
            "GetFileType": (i, [s, i]),
            "GetFIFFromFilename": (i, [s]),
            "FIFSupportsReading": (i, [i]),
            "Load": (p, [i, s, i]),
            "Save": (i, [i, p, s, i]),
            "Unload": (None, [p]),
            "GetWidth": (u, [p]),
            "GetHeight": (u, [p]),
            "GetBPP": (u, [p]),
            "GetImageType": (i, [p]),
            "ConvertTo8Bits": (p, [p]),
            "ConvertTo24Bits": (p, [p]),
            "ConvertTo32Bits": (p, [p]),
            "ConvertTo16Bits555": (p, [p]),
            "Rotate": (p, [p, ctypes.c_double, p]),
            "Copy": (p, [p, i, i, i, i]),
            "Rescale": (p, [p, i, i, i]),
            "ColorQuantize": (p, [p, i]),
            "GetScanLine": (p, [p, i]),
            "GetPalette": (p, [p]),
        }
        for name, (restype, argtypes) in signatures.items():
            function = getattr(lib, "FreeImage_" + name)
            function.restype = restype
            function.argtypes = argtypes
            setattr(self, name, function)
        self.Initialise(1)

    def row(self, dib, line, length):
        return ctypes.string_at(self.GetScanLine(dib, line), length)


class Bitmap:
    """Owns one FIBITMAP; unloads it when the block ends or when it is released early."""

    def __init__(self, fi, handle):
        self.fi, self.handle = fi, handle

    def release(self):
        if self.handle:
            self.fi.Unload(self.handle)
            self.handle = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.release()


# ---------------------------------------------------------------- layout and capacity

def padded_size(raw_size):
    return (raw_size + BLOCK - 1) // BLOCK * BLOCK


def strip_count(pictures):
    return (pictures + 3) // 4


def album_size(viewer_padded, pictures):
    return viewer_padded + 8 + RECORD_SIZE * pictures + STRIP_SIZE * strip_count(pictures)


# ---------------------------------------------------------------- the album trailer

TRAILER_MAGIC = b"ZvkT"
TRAILER_SIZE = 32
SAMPLE_STEP = 4096
LAST_WORDS = 16


def rotating_sum(words):
    total = 0
    for word in words:
        total = ((((total << 5) | (total >> 27)) & 0xFFFFFFFF) + word) & 0xFFFFFFFF
    return total


def album_sample_sum(album):
    """The sum of the sampled words: one every 4 KiB, then the last 16."""
    length = len(album)
    offsets = list(range(0, length, SAMPLE_STEP))
    offsets += [o for o in range(length - 4 * LAST_WORDS, length, 4) if o >= 0]
    return rotating_sum(struct.unpack_from("<I", album, o)[0] for o in offsets)


def album_trailer(album):
    """The trailer after an album, given its bytes from the magic to the last strip: marker,
    version 2, its size, the album's length and count, the sum of the sampled words, the sum
    of the trailer's first five words and the CRC, the CRC-32 of the album, 4 zero bytes."""
    length = len(album)
    (count,) = struct.unpack_from("<i", album, 4)
    crc = zlib.crc32(album)
    head = TRAILER_MAGIC + struct.pack("<HHIiI", 2, TRAILER_SIZE, length, count, album_sample_sum(album))
    own = rotating_sum(list(struct.unpack("<5I", head)) + [crc])
    return head + struct.pack("<II", own, crc) + bytes(4)


MARK_MAGIC = b"ZvkM"
MARK_SIZE = 20


def album_mark(album):
    """The mark at the end of the viewer's padding that says a trailer follows: marker, the
    count, the sample sum, the CRC-32 of the album and the sum of those four words."""
    (count,) = struct.unpack_from("<i", album, 4)
    head = MARK_MAGIC + struct.pack("<iII", count, album_sample_sum(album), zlib.crc32(album))
    return head + struct.pack("<I", rotating_sum(struct.unpack("<4I", head)))


def trailer_fits(rom_end):
    """No trailer where it would carry the ROM past a cartridge size the album fits."""
    return not any(rom_end <= size < rom_end + TRAILER_SIZE for size in CARTRIDGE_BYTES.values())


def thumbnail_row_offset(slot, row):
    """Offset of one thumbnail row inside the thumbnail area."""
    return STRIP_SIZE * (slot // 4) + STRIP_ROW * row + SLOT_BYTES * (slot % 4)


def _c_div(a, b):
    """Integer division truncating toward zero, as 32-bit C does."""
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b >= 0) else -q


def compute_capacity(cartridge_bytes, viewer_padded):
    space = cartridge_bytes - viewer_padded - 8
    n = _c_div(space, RECORD_SIZE)
    rest = space - RECORD_SIZE * n
    while rest < STRIP_SIZE * _c_div(n + 3, 4):
        n -= 1
        rest += RECORD_SIZE
    return n


def gba_colour(red, green, blue):
    return (red >> 3) | ((green >> 3) << 5) | ((blue >> 3) << 10)


def swap_555(pixel):
    """FreeImage's 5-5-5 pixel (red high) to a GBA colour (red low)."""
    return ((pixel & 0x1F) << 10) | ((pixel >> 10) & 0x1F) | (pixel & 0x3E0)


def crop_band(width, height):
    """(top, bottom) rows kept for a picture of this size, or None when nothing is cut."""
    band = width * 160 // 240
    if band >= height:
        return None
    top = (height - band) // 2
    return top, height - top


class Viewer:
    def __init__(self, data):
        self.raw_size = len(data)
        self.padded = data + bytes(padded_size(len(data)) - len(data))

    @classmethod
    def load(cls, path):
        with open(path, "rb") as f:
            return cls(f.read())


def locate_album(data, viewer):
    """Offset of the album magic in a file's bytes, or None when it is no album.

    Only whole 512-byte blocks below the limit are looked at; the first block must carry
    the viewer's bytes 4 to 67.
    """
    limit = max(viewer.raw_size + BLOCK, 0x10000)
    logo = viewer.padded[4:68].ljust(64, b"\0")
    off = 0
    while off + BLOCK <= len(data) and off < limit:
        block = data[off:off + BLOCK]
        if off == 0 and block[4:68] != logo:
            return None
        if block[:4].lower() == MAGIC.lower():
            return off
        off += BLOCK
    return None


def read_album(path, viewer):
    """(records, thumbnail area, count) of an album file, or None for anything else.

    A count that is negative or that the file cannot hold marks a damaged album, which is
    treated as no album at all.
    """
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError:
        return None
    magic_at = locate_album(data, viewer)
    if magic_at is None:
        return None
    (count,) = struct.unpack_from("<i", data, magic_at + 4)
    if count < 0 or album_size(magic_at, count) > len(data):
        return None
    first = magic_at + 8
    records = data[first:first + RECORD_SIZE * count]
    thumbs = data[first + RECORD_SIZE * count:first + RECORD_SIZE * count + STRIP_SIZE * strip_count(count)]
    return records, thumbs, count


# ---------------------------------------------------------------- conversion

class ConversionFailed(Exception):
    pass


def convert_picture(fi, source, auto_rotate):
    """(record bytes, 58 x 37 rows of GBA colours, top row first) for one loaded picture."""
    def need(handle, step):
        if not handle:
            raise ConversionFailed(step)
        return Bitmap(fi, handle)

    # 16-bit grey has no 24-bit form: its top 8 bits first.
    grey = need(fi.ConvertTo8Bits(source), "8 bits") if fi.GetImageType(source) == FIT_UINT16 else None
    working = need(fi.ConvertTo24Bits(grey.handle if grey else source), "24 bits")
    if grey:
        grey.release()
    try:
        if fi.GetHeight(working.handle) > fi.GetWidth(working.handle) and auto_rotate:
            rotated = need(fi.Rotate(working.handle, 90.0, None), "rotate")
            working.release()
            working = rotated
        width, height = fi.GetWidth(working.handle), fi.GetHeight(working.handle)
        band = crop_band(width, height)
        if band:
            cropped = need(fi.Copy(working.handle, 0, band[0], width, band[1]), "crop")
            working.release()
            working = cropped
        with need(fi.Rescale(working.handle, SCREEN_W, SCREEN_H, FILTER_LANCZOS3), "rescale") as scaled:
            screen = need(fi.ColorQuantize(scaled.handle, FIQ_WUQUANT), "quantize")
        with screen:
            with need(fi.Rescale(working.handle, THUMB_W, THUMB_H, FILTER_LANCZOS3), "thumb") as small:
                thumb = need(fi.ConvertTo16Bits555(small.handle), "thumb 555")
            with thumb:
                record = picture_record(fi, screen.handle)
                rows = thumbnail_rows(fi, thumb.handle)
    finally:
        working.release()
    return record, rows


def picture_record(fi, screen):
    if (fi.GetWidth(screen), fi.GetHeight(screen), fi.GetBPP(screen)) != (SCREEN_W, SCREEN_H, 8):
        raise ConversionFailed("screen image is not 240 x 160 x 8")
    palette = ctypes.string_at(fi.GetPalette(screen), 256 * 4)
    colours = [gba_colour(palette[4 * k + 2], palette[4 * k + 1], palette[4 * k])
               for k in range(256)]
    parts = [struct.pack("<256H", *colours)]
    for line in range(SCREEN_H - 1, -1, -1):     # bottom-up bitmap, top row first in file
        parts.append(fi.row(screen, line, SCREEN_W))
    record = b"".join(parts)
    assert len(record) == RECORD_SIZE
    return record


def thumbnail_rows(fi, thumb):
    if (fi.GetWidth(thumb), fi.GetHeight(thumb), fi.GetBPP(thumb)) != (THUMB_W, THUMB_H, 16):
        raise ConversionFailed("thumbnail is not 58 x 37 x 16")
    rows = []
    for r in range(THUMB_H):
        pixels = struct.unpack("<58H", fi.row(thumb, THUMB_H - 1 - r, SLOT_BYTES))
        rows.append(struct.pack("<58H", *(swap_555(p) for p in pixels)))
    return rows


# ---------------------------------------------------------------- inputs and build

class Entry:
    def __init__(self, path, fif, count):
        self.path, self.fif, self.count = path, fif, count

    @property
    def is_album(self):
        return self.fif == FIF_UNKNOWN


def probe(fi, path, viewer, allow_large, log):
    """An Entry for a picture or an album, or None when the file is neither (or too large)."""
    name = os.fsencode(path)
    fif = fi.GetFileType(name, 0)
    if fif == FIF_UNKNOWN:
        fif = fi.GetFIFFromFilename(name)
    if fif != FIF_UNKNOWN and fi.FIFSupportsReading(fif):
        handle = fi.Load(fif, name, 0)
        if not handle:
            return None
        with Bitmap(fi, handle) as picture:
            width, height = fi.GetWidth(picture.handle), fi.GetHeight(picture.handle)
        if (width > LARGE_SIDE or height > LARGE_SIDE) and not allow_large:
            log(f"reference: skipping large picture {path} ({width} x {height})")
            return None
        return Entry(path, fif, 1)
    album = read_album(path, viewer)
    if album is None:
        return None
    return Entry(path, FIF_UNKNOWN, album[2])


def folder_order(name):
    """Entries of a folder go by name without regard to case, then by the exact bytes."""
    raw = os.fsencode(name)
    return raw.lower(), raw


def gather(fi, inputs, viewer, capacity, allow_large, log):
    """The build list: inputs in order, folders walked in name order to any depth."""
    entries = []
    seen_folders = set()
    total = 0

    def add_file(path):
        nonlocal total
        if total >= capacity:
            return False
        entry = probe(fi, path, viewer, allow_large, log)
        if entry:
            entries.append(entry)
            total += entry.count
        return True

    def walk(folder):
        key = os.path.realpath(folder)
        if key in seen_folders:
            return True
        seen_folders.add(key)
        try:
            names = sorted(os.listdir(folder), key=folder_order)
        except OSError:
            return True
        for name in names:
            if total >= capacity:
                return False
            path = os.path.join(folder, name)
            if os.path.isdir(path):
                walk(path)
            elif not add_file(path):
                return False
        return True

    for path in inputs:
        if total >= capacity:
            log(f"reference: list full at {capacity} pictures, {path} not added")
            continue
        if os.path.isdir(path):
            walk(path)
        elif os.path.isfile(path):
            add_file(path)
        else:
            raise SystemExit(f"reference: no such input {path}")
    return entries


def build_album(fi, entries, viewer, capacity, auto_rotate, log):
    """The album bytes (viewer first) for a list of entries."""
    total = 0
    for entry in entries:
        if entry.is_album:
            album = read_album(entry.path, viewer)
            if album is not None:
                entry.count = album[2]
                total += entry.count
        elif os.path.exists(entry.path):
            total += 1
    if total > capacity:
        raise SystemExit(f"reference: Maximum Album Size of {capacity} Pictures")

    records = []
    area = bytearray(STRIP_SIZE * strip_count(total))
    slot = 0

    def place(rows):
        nonlocal slot
        for r, row in enumerate(rows):
            at = thumbnail_row_offset(slot, r)
            area[at:at + SLOT_BYTES] = row
        slot += 1

    for entry in entries:
        if entry.is_album:
            album = read_album(entry.path, viewer)
            if album is None:
                continue
            source_records, source_thumbs, count = album
            for d in range(count):
                records.append(source_records[RECORD_SIZE * d:RECORD_SIZE * (d + 1)])
                place([source_thumbs[thumbnail_row_offset(d, r):thumbnail_row_offset(d, r) + SLOT_BYTES]
                       for r in range(THUMB_H)])
            continue
        if not os.path.exists(entry.path):
            continue
        handle = fi.Load(entry.fif, os.fsencode(entry.path), 0)
        if not handle:
            log(f"reference: left out {entry.path} (does not load)")
            continue
        with Bitmap(fi, handle) as source:
            try:
                record, rows = convert_picture(fi, source.handle, auto_rotate)
            except ConversionFailed as failure:
                log(f"reference: left out {entry.path} ({failure})")
                continue
        records.append(record)
        place(rows)

    written = len(records)
    album = MAGIC + struct.pack("<i", written) + b"".join(records) + bytes(area[:STRIP_SIZE * strip_count(written)])
    if not trailer_fits(len(viewer.padded) + len(album)):
        return viewer.padded + album
    padded = viewer.padded
    if len(padded) - viewer.raw_size >= MARK_SIZE:
        padded = padded[:-MARK_SIZE] + album_mark(album)
    return padded + album + album_trailer(album)


def main(argv=None):
    parser = argparse.ArgumentParser(prog="reference_album.py")
    commands = parser.add_subparsers(dest="command", required=True)
    build = commands.add_parser("build")
    build.add_argument("-o", "--output", required=True)
    build.add_argument("--size", type=int, choices=sorted(CARTRIDGE_BYTES), default=32)
    build.add_argument("--no-rotate", action="store_true")
    build.add_argument("--viewer", default="viewer.bin")
    build.add_argument("--allow-large", action="store_true")
    build.add_argument("inputs", nargs="+")
    args = parser.parse_args(argv)

    def log(text):
        print(text, file=sys.stderr)

    fi = FreeImage()
    viewer = Viewer.load(args.viewer)
    capacity = compute_capacity(CARTRIDGE_BYTES[args.size], len(viewer.padded))
    entries = gather(fi, args.inputs, viewer, capacity, args.allow_large, log)
    album = build_album(fi, entries, viewer, capacity, not args.no_rotate, log)
    with open(args.output, "wb") as f:
        f.write(album)
    return 0


if __name__ == "__main__":
    sys.exit(main())
