#!/usr/bin/env python3
"""The reference album writer against the worked examples of the album format, so that a
match with zelvik-album means both are right rather than both wrong the same way."""

import os
import struct
import tempfile
import unittest

import reference_album as ref


class LayoutRules(unittest.TestCase):
    def test_capacity(self):
        cases = [
            (65536, [46, 95, 191, 385, 772]),
            (512, [48, 96, 193, 386, 773]),
        ]
        for padded, expected in cases:
            got = [ref.compute_capacity(ref.CARTRIDGE_BYTES[mb], padded) for mb in (2, 4, 8, 16, 32)]
            self.assertEqual(got, expected, f"P = {padded}")
        # The capacity is the largest count that fits.
        for mb, size in ref.CARTRIDGE_BYTES.items():
            n = ref.compute_capacity(size, 65536)
            self.assertLessEqual(ref.album_size(65536, n), size)
            self.assertGreater(ref.album_size(65536, n + 1), size)

    def test_crop_band(self):
        cases = [
            ((240, 160), None),
            ((1600, 1200), (67, 1133)),
            ((1200, 1600), (400, 1200)),
            ((1920, 1080), None),
            ((100, 100), (17, 83)),
            ((240, 321), (80, 241)),
        ]
        for size, band in cases:
            self.assertEqual(ref.crop_band(*size), band, size)

    def test_colours(self):
        self.assertEqual(ref.gba_colour(255, 128, 7), 0x021F)
        # FreeImage 5-5-5 keeps red high; the album wants it low.
        self.assertEqual(ref.swap_555((31 << 10) | (16 << 5) | 0), 0x021F)

    def test_thumbnail_slot(self):
        self.assertEqual(ref.thumbnail_row_offset(5, 0), 17760 + 116)
        self.assertEqual(ref.thumbnail_row_offset(3, 36), 3 * 116 + 36 * 480)


class AlbumRecognition(unittest.TestCase):
    def setUp(self):
        self.viewer = ref.Viewer(bytes(range(256)) * 11 + b"\x01")   # 2817 bytes
        self.padded = len(self.viewer.padded)

    def album(self, count, magic=b"Kav!", records=None):
        body = records if records is not None else bytes(ref.RECORD_SIZE * count)
        return (self.viewer.padded + magic + struct.pack("<i", count) + body
                + bytes(ref.STRIP_SIZE * ref.strip_count(max(count, 0))))

    def test_locate(self):
        cases = [
            ("built album", self.album(2), self.padded),
            ("capital magic", self.album(1, b"KAV!"), self.padded),
            ("small magic", self.album(1, b"kav!"), self.padded),
            ("other viewer", b"\xff" * 64 + self.album(1)[64:], None),
            ("magic off a block boundary", b"\0" * 8 + self.album(1), None),
            ("empty album: magic block never whole", self.album(0)[:self.padded + 8], None),
        ]
        for name, data, expected in cases:
            self.assertEqual(ref.locate_album(data, self.viewer), expected, name)

    def test_damaged_counts_are_no_album(self):
        with tempfile.TemporaryDirectory() as folder:
            cases = [
                ("sound", self.album(3), 3),
                ("negative count", self.album(-1, records=bytes(ref.RECORD_SIZE)), None),
                ("count beyond the file", self.album(3)[:-1], None),
            ]
            for name, data, count in cases:
                path = os.path.join(folder, "a.gba")
                with open(path, "wb") as f:
                    f.write(data)
                got = ref.read_album(path, self.viewer)
                self.assertEqual(got and got[2], count, name)


class ConversionGeometry(unittest.TestCase):
    """A tall picture, red above and blue below, through the whole conversion."""

    RED, BLUE = ref.gba_colour(255, 0, 0), ref.gba_colour(0, 0, 255)

    @classmethod
    def setUpClass(cls):
        cls.fi = ref.FreeImage()
        cls.folder = tempfile.TemporaryDirectory()
        width, height = 160, 240
        rows = [(b"\xff\0\0" if y < height // 2 else b"\0\0\xff") * width for y in range(height)]
        cls.path = os.path.join(cls.folder.name, "tall.ppm")
        with open(cls.path, "wb") as f:
            f.write(b"P6 %d %d 255\n" % (width, height) + b"".join(rows))

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def convert(self, auto_rotate):
        name = os.fsencode(self.path)
        with ref.Bitmap(self.fi, self.fi.Load(self.fi.GetFileType(name, 0), name, 0)) as source:
            self.assertTrue(source.handle)
            return ref.convert_picture(self.fi, source.handle, auto_rotate)

    def colour_at(self, record, x, y):
        index = record[ref.PALETTE_SIZE + 240 * y + x]
        return struct.unpack_from("<H", record, 2 * index)[0]

    def thumb_at(self, rows, x, y):
        return struct.unpack_from("<H", rows[y], 2 * x)[0]

    def test_turned_a_quarter_counter_clockwise(self):
        record, rows = self.convert(auto_rotate=True)
        # The top edge becomes the left edge.
        self.assertEqual(self.colour_at(record, 5, 80), self.RED)
        self.assertEqual(self.colour_at(record, 234, 80), self.BLUE)
        self.assertEqual(self.thumb_at(rows, 2, 18), self.RED)
        self.assertEqual(self.thumb_at(rows, 55, 18), self.BLUE)

    def test_kept_upright_and_cut_to_its_middle_band(self):
        record, rows = self.convert(auto_rotate=False)
        # Band 106 rows out of 240: red above its middle, blue below, top row first.
        self.assertEqual(self.colour_at(record, 120, 5), self.RED)
        self.assertEqual(self.colour_at(record, 120, 154), self.BLUE)
        self.assertEqual(self.thumb_at(rows, 29, 1), self.RED)
        self.assertEqual(self.thumb_at(rows, 29, 35), self.BLUE)


if __name__ == "__main__":
    unittest.main()
