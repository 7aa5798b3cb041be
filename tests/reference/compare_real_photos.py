#!/usr/bin/env python3
"""zelvik-album against the reference writer on real photographs, byte for byte.

The photographs come from Debian's lomiri-wallpapers-16.04 and lomiri-wallpapers-20.04
(scripts/setup.sh installs them): JPEGs up to 20.4 megapixels, landscape, square and
portrait. Two of them are also saved here as PNG (24 and 32 bits), since no small package
ships photographs as PNG.

Round 1 builds an album from the folder of photographs; round 2 builds from a photograph,
that album and another photograph, so the album's records are copied and its thumbnails
re-laid one slot further on. Round 3 takes pictures of other depths, formats and edge sizes
made from one of the photographs, one of which loads but cannot be converted and must be
left out. Every round runs with auto-rotate on and with --no-rotate, and every album is
compared header, record and thumbnail one by one.
"""

import argparse
import ctypes
import hashlib
import os
import shutil
import struct
import subprocess
import sys
import time

import reference_album as ref

PHOTO_FOLDER = "/usr/share/backgrounds"
PACKAGES = "lomiri-wallpapers-16.04 lomiri-wallpapers-20.04"
FIF_BMP, FIF_JPEG, FIF_PNG, FIF_PPM, FIF_TARGA, FIF_GIF = 0, 2, 13, 14, 17, 25
PNG_Z_BEST_SPEED = 1
FILTER_BILINEAR = 2

# (file in PHOTO_FOLDER, how it goes into the album folder)
PHOTOS = [
    ("Kleiber_by_Lukas_Baubkus.jpg", "jpeg"),             # 6028 x 3391, wider than 3:2
    ("seeding_by_Clements_Engelhardt.jpg", "jpeg"),       # 5312 x 2988
    ("Dragonfly_by_Bolly.jpg", "jpeg"),                   # 4224 x 3168, 4:3: cropped
    ("Infinite-Sea_by_Aury88.jpg", "jpeg"),               # 4096 x 4096, square: never turned
    ("Wine_by_Jakkub_Mede.jpg", "jpeg"),                  # 2560 x 3837, portrait
    ("aitzgorri_by_Aitzol_Berasategi.jpg", "jpeg"),       # 3088 x 2056, a hair wider than 3:2
    ("Picture_1A_by_freespace.jpg", "jpeg"),              # 1365 x 1074
    ("friends_by_Aitzol_Berasategi.jpg", "png24"),        # 2056 x 3088, portrait
    ("picosdeeuropa_by_Aitzol_Berasategi.jpg", "png32"),  # 3264 x 2448, with an alpha channel
]
# Round 2: PHOTO, round-1 album, PHOTO.
ROUND2_BEFORE, ROUND2_AFTER = "Wine_by_Jakkub_Mede.jpg", "Picture_1A_by_freespace.jpg"
VIEWER_SIZE = 3001

# Round 3: other depths, formats and edge sizes, made from one real photograph:
# (name, width, height, FreeImage conversion or None, format, whether it converts).
ODD_SOURCE = "Picture_1A_by_freespace.jpg"
ODD_PICTURES = [
    ("a-1bit.bmp", 300, 200, "Threshold", FIF_BMP, True),
    ("b-4bit-portrait.bmp", 320, 480, "ConvertTo4Bits", FIF_BMP, True),
    ("c-grey.jpg", 640, 400, "ConvertToGreyscale", FIF_JPEG, True),
    ("d-palette.gif", 500, 300, "ColorQuantize", FIF_GIF, True),
    ("e-565.bmp", 400, 300, "ConvertTo16Bits565", FIF_BMP, True),
    ("f-48bit.png", 360, 240, "ConvertToRGB16", FIF_PNG, True),
    ("g-grey16.png", 200, 150, "ConvertToUINT16", FIF_PNG, True),  # 16-bit grey: its top 8 bits
    ("h-exact.tga", 240, 160, None, FIF_TARGA, True),                # neither turned nor cut
    ("i-band161.ppm", 240, 321, None, FIF_PPM, True),                # upright: a 161-row band
    ("j-1x1.png", 1, 1, None, FIF_PNG, True),
    ("k-square.png", 100, 100, None, FIF_PNG, True),
]


LOGO_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "viewer", "cartridge-logo.bin")


def make_viewer(path):
    """Noise under a handheld header (branch, logo, complement), as the builder takes a viewer."""
    data = b""
    seed = b"zelvik viewer stand-in"
    while len(data) < VIEWER_SIZE:
        seed = hashlib.sha256(seed).digest()
        data += seed
    data = bytearray(data[:VIEWER_SIZE])
    with open(LOGO_FILE, "rb") as f:
        logo = f.read()
    data[0:4] = b"\x2e\x00\x00\xea"
    data[4:4 + len(logo)] = logo
    data[0xBD] = (-sum(data[0xA0:0xBD]) - 0x19) & 0xFF
    with open(path, "wb") as f:
        f.write(bytes(data))


def fade_alpha(fi, dib):
    """Alpha from opaque at the bottom to half at the top; a fully opaque 32-bit picture
    would be saved as a 24-bit PNG."""
    width, height = fi.GetWidth(dib), fi.GetHeight(dib)
    for line in range(height):
        pixels = bytearray(fi.row(dib, line, 4 * width))
        pixels[3::4] = bytes([255 - 128 * line // height]) * width
        ctypes.memmove(fi.GetScanLine(dib, line), bytes(pixels), len(pixels))


def prepare_photos(fi, folder):
    """Fills the album folder; gives {name in folder: description}."""
    missing = [name for name, _ in PHOTOS if not os.path.isfile(os.path.join(PHOTO_FOLDER, name))]
    if missing:
        sys.exit(f"missing photographs {missing} in {PHOTO_FOLDER}: install {PACKAGES} "
                 "(scripts/setup.sh does)")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    described = {}
    for name, kind in PHOTOS:
        source = os.path.join(PHOTO_FOLDER, name)
        if kind == "jpeg":
            target = os.path.join(folder, name)
            shutil.copyfile(source, target)
        else:
            target = os.path.join(folder, os.path.splitext(name)[0] + ".png")
            convert = fi.ConvertTo24Bits if kind == "png24" else fi.ConvertTo32Bits
            with ref.Bitmap(fi, fi.Load(FIF_JPEG, os.fsencode(source), 0)) as jpeg:
                with ref.Bitmap(fi, convert(jpeg.handle)) as picture:
                    if kind == "png32":
                        fade_alpha(fi, picture.handle)
                    if not fi.Save(FIF_PNG, picture.handle, os.fsencode(target), PNG_Z_BEST_SPEED):
                        sys.exit(f"could not write {target}")
        name_in_folder = os.path.basename(target)
        with ref.Bitmap(fi, fi.Load(fi.GetFileType(os.fsencode(target), 0), os.fsencode(target), 0)) as b:
            w, h, bpp = fi.GetWidth(b.handle), fi.GetHeight(b.handle), fi.GetBPP(b.handle)
        described[name_in_folder] = (f"{'PNG' if kind != 'jpeg' else 'JPEG'} {w}x{h} {bpp}-bit "
                                     f"{w * h / 1e6:.1f} MP {os.path.getsize(target) / 1e6:.1f} MB")
    return described


def prepare_odd_pictures(fi, folder):
    """Fills the folder; gives the names of the pictures that must reach the album."""
    lib = ctypes.CDLL("libfreeimage.so.3")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    source = os.fsencode(os.path.join(PHOTO_FOLDER, ODD_SOURCE))
    kept = []
    with ref.Bitmap(fi, fi.Load(FIF_JPEG, source, 0)) as photo:
        for name, width, height, conversion, fif, converts in ODD_PICTURES:
            with ref.Bitmap(fi, fi.Rescale(photo.handle, width, height, FILTER_BILINEAR)) as small:
                if conversion == "ColorQuantize":
                    made = fi.ColorQuantize(small.handle, ref.FIQ_WUQUANT)
                elif conversion == "Threshold":
                    lib.FreeImage_Threshold.restype = ctypes.c_void_p
                    lib.FreeImage_Threshold.argtypes = [ctypes.c_void_p, ctypes.c_ubyte]
                    made = lib.FreeImage_Threshold(small.handle, 128)
                elif conversion:
                    function = getattr(lib, "FreeImage_" + conversion)
                    function.restype = ctypes.c_void_p
                    function.argtypes = [ctypes.c_void_p]
                    made = function(small.handle)
                else:
                    made, small.handle = small.handle, None
                with ref.Bitmap(fi, made) as picture:
                    target = os.path.join(folder, name)
                    if not picture.handle or not fi.Save(fif, picture.handle, os.fsencode(target), 0):
                        sys.exit(f"could not make {target}")
            if converts:
                kept.append(name)
    return kept


def run_both(builder, work, out_name, options, inputs):
    """Runs zelvik-album and the reference side by side; gives their album bytes and times."""
    started = time.monotonic()
    commands = {
        "builder": [builder, "build", "-o", f"builder-{out_name}"] + options + inputs,
        "reference": [sys.executable, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                   "reference_album.py"),
                      "build", "-o", f"reference-{out_name}"] + options + inputs,
    }
    running = {side: subprocess.Popen(command, cwd=work, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
               for side, command in commands.items()}
    albums, times = {}, {}
    for side, process in running.items():
        out, err = process.communicate()
        times[side] = time.monotonic() - started
        # Every input goes in: zelvik-album must say 0, as the reference does.
        if process.returncode != 0:
            sys.exit(f"{side} failed ({process.returncode}): {' '.join(commands[side])}\n"
                     f"{out.decode(errors='replace')}{err.decode(errors='replace')}")
        with open(os.path.join(work, f"{side}-{out_name}"), "rb") as f:
            albums[side] = f.read()
    return albums["builder"], albums["reference"], times


def split(album, padded):
    (count,) = struct.unpack_from("<i", album, padded + 4)
    first = padded + 8
    records = [album[first + ref.RECORD_SIZE * i:first + ref.RECORD_SIZE * (i + 1)] for i in range(count)]
    area_at = first + ref.RECORD_SIZE * count
    area = album[area_at:area_at + ref.STRIP_SIZE * ref.strip_count(count)]
    # The reference writes the album and its trailer; the builder's caption block after them is
    # an addition the comparison stops before.
    trailer = album[area_at + len(area):area_at + len(area) + ref.TRAILER_SIZE]
    return count, records, area, trailer


def thumbnail(area, slot):
    return b"".join(area[ref.thumbnail_row_offset(slot, r):ref.thumbnail_row_offset(slot, r) + ref.SLOT_BYTES]
                    for r in range(ref.THUMB_H))


def compare(label, built, expected, padded, names):
    """Prints the comparison; gives the number of differences found."""
    problems = []
    print(f"\n== {label}: {len(built)} bytes from zelvik-album, {len(expected)} from the reference")
    if built[:padded] != expected[:padded]:
        problems.append("viewer area differs")
    if built[padded:padded + 4] != b"Kav!" or expected[padded:padded + 4] != b"Kav!":
        problems.append("magic is not Kav!")
    count, records, area, trailer = split(built, padded)
    ref_count, ref_records, ref_area, ref_trailer = split(expected, padded)
    print(f"   header: viewer {padded} bytes {'=' if built[:padded] == expected[:padded] else '!='}, "
          f"count {count} / {ref_count}")
    if (count, ref_count) != (len(names), len(names)):
        problems.append(f"counts {count} and {ref_count}, expected {len(names)}")
    for i, name in enumerate(names[:min(count, ref_count)]):
        record_same = records[i] == ref_records[i]
        thumb_same = thumbnail(area, i) == thumbnail(ref_area, i)
        note = ""
        if not record_same:
            palette_same = records[i][:ref.PALETTE_SIZE] == ref_records[i][:ref.PALETTE_SIZE]
            rows = sum(records[i][ref.PALETTE_SIZE + 240 * y:ref.PALETTE_SIZE + 240 * (y + 1)]
                       != ref_records[i][ref.PALETTE_SIZE + 240 * y:ref.PALETTE_SIZE + 240 * (y + 1)]
                       for y in range(ref.SCREEN_H))
            elsewhere = [j for j, r in enumerate(ref_records) if r == records[i]]
            note = (f"  palette {'=' if palette_same else '!='}, {rows} of 160 rows differ"
                    + (f", equals reference record {elsewhere}" if elsewhere else ""))
            problems.append(f"record {i} ({name})")
        if not thumb_same:
            problems.append(f"thumbnail {i} ({name})")
        if len(set(struct.unpack("<256H", records[i][:ref.PALETTE_SIZE]))) < 16:
            problems.append(f"record {i} ({name}) has a nearly empty palette")
        print(f"   {i:2d} {name:42s} record {'=' if record_same else '!='}  "
              f"thumbnail {'=' if thumb_same else '!='}{note}")
    # Outside the used slots (columns 232 to 239, the free slots of the last strip) all is zero.
    for side, side_area, side_count in (("zelvik-album", area, count), ("reference", ref_area, ref_count)):
        rest = bytearray(side_area)
        for slot in range(side_count):
            for r in range(ref.THUMB_H):
                at = ref.thumbnail_row_offset(slot, r)
                rest[at:at + ref.SLOT_BYTES] = bytes(ref.SLOT_BYTES)
        if any(rest):
            problems.append(f"{side}: thumbnail area not zero outside its slots")
    print(f"   thumbnail area {len(area)} bytes ({len(area) // ref.STRIP_SIZE} strips) "
          f"{'=' if area == ref_area else '!='}; album and trailer {'=' if built[:len(expected)] == expected else '!='}, "
          f"{len(built) - len(expected)} caption bytes after them")
    # The trailer as the reference writes it from the format alone.
    print(f"   trailer {len(trailer)} bytes {'=' if trailer == ref_trailer else '!='}")
    if trailer != ref_trailer:
        problems.append("trailer differs")
    if len(ref_trailer) != ref.TRAILER_SIZE:
        problems.append(f"the reference wrote a trailer of {len(ref_trailer)} bytes")
    captions = built[len(expected):]
    if captions and captions[:4] != b"ZvkC":
        problems.append(f"{len(captions)} bytes after the trailer that are no caption block")
    if built[:len(expected)] != expected and not problems:
        problems.append("files differ")
    for problem in problems:
        print(f"   DIFFERENCE: {problem}")
    return len(problems), records


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--builder", required=True, help="the zelvik-album program")
    parser.add_argument("--work", required=True, help="a scratch folder")
    args = parser.parse_args()
    builder = os.path.abspath(args.builder)
    work = os.path.abspath(args.work)
    os.makedirs(work, exist_ok=True)

    started = time.monotonic()
    fi = ref.FreeImage()
    make_viewer(os.path.join(work, "viewer.bin"))
    padded = ref.padded_size(VIEWER_SIZE)
    described = prepare_photos(fi, os.path.join(work, "photos"))
    print(f"viewer.bin: {VIEWER_SIZE} bytes (padded {padded}); photographs from {PACKAGES}:")
    for name, text in described.items():
        print(f"   {name:42s} {text}")
    print(f"prepared in {time.monotonic() - started:.1f} s")

    folder_names = sorted(described, key=ref.folder_order)
    round2_names = [ROUND2_BEFORE] + folder_names + [ROUND2_AFTER]
    failures = 0
    by_mode = {}
    for mode, options in (("auto-rotate", []), ("no-rotate", ["--no-rotate"])):
        options = ["--viewer", "viewer.bin"] + options
        album = f"photos-{mode}.gba"
        built, expected, times = run_both(builder, work, album, options, ["photos"])
        print(f"\nround 1, {mode}: zelvik-album {times['builder']:.1f} s, "
              f"reference {times['reference']:.1f} s (side by side)")
        found, records = compare(f"round 1, {mode}: the folder", built, expected, padded, folder_names)
        failures += found
        by_mode[mode] = dict(zip(folder_names, records))

        inputs = [os.path.join("photos", ROUND2_BEFORE), f"builder-{album}",
                  os.path.join("photos", ROUND2_AFTER)]
        built, expected, times = run_both(builder, work, f"again-{mode}.gba", options, inputs)
        print(f"\nround 2, {mode}: zelvik-album {times['builder']:.1f} s, "
              f"reference {times['reference']:.1f} s (side by side)")
        found, _ = compare(f"round 2, {mode}: photo + album + photo", built, expected, padded, round2_names)
        failures += found

        kept = prepare_odd_pictures(fi, os.path.join(work, "odd"))
        built, expected, times = run_both(builder, work, f"odd-{mode}.gba", options, ["odd"])
        print(f"\nround 3, {mode}: zelvik-album {times['builder']:.1f} s, "
              f"reference {times['reference']:.1f} s (side by side)")
        found, _ = compare(f"round 3, {mode}: other depths and sizes", built, expected,
                           padded, kept)
        failures += found

    # The option must reach the conversion: portraits differ between the modes, the rest not.
    for name in folder_names:
        portrait = name.startswith(("Wine", "friends"))
        same = by_mode["auto-rotate"][name] == by_mode["no-rotate"][name]
        if same == portrait:
            print(f"DIFFERENCE: {name} {'is the same' if same else 'differs'} with and without rotation")
            failures += 1

    print(f"\n{failures} differences; total {time.monotonic() - started:.1f} s")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
