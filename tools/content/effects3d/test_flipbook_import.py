#!/usr/bin/env python3
"""Checks of the flipbook import step: arrow shifts and merging, plain and cell packing, the
choice of packing by the look data, and reading a frame model back."""

import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import books  # noqa: E402
import flipbook_import as fi  # noqa: E402


def book_of(frames, layers=("luz",)):
    """A book whose frame f holds one triangle a layer, at height f."""
    b = books.Book(frames)
    for f in range(frames):
        for layer in layers:
            b.on(f, layer).tri((0, f, 0), (1, f, 0), (0, f, 1), (1.0, 0.5, 0.25, 1.0))
    return b


def arrow(born, first, frames, ground=(0.5, -0.25)):
    return {"born_msec": born, "first": first, "frames": frames, "ground_tiles": list(ground)}


def packs_of(data):
    model = fi.Model(data)
    nodes = model.gl["nodes"]
    root = nodes[model.gl["scenes"][0]["nodes"][0]]
    holders = [nodes[i] for i in root.get("children", [])]
    return model, root, holders


class ArrowTest(unittest.TestCase):
    def test_shifts_count_grid_steps_from_the_rain_start(self):
        self.assertEqual([fi.shift_of(b, 20, 0) for b in (0, 70, 120)], [0, 1, 2])
        self.assertEqual(fi.shift_of(100, 20, 0), 2)   # on a grid line within rounding
        self.assertEqual(fi.shift_of(60, 20, 30), 1)   # the grid starts at the phase

    def test_made_for_lists_rate_phase_and_each_arrow(self):
        got = fi.made_for_arrows([arrow(70, 2, 6, (0.5, -0.25))], 20, 0)
        self.assertEqual(got, [20.0, 0.0, 2.0, 6.0, 70.0, 0.5, -0.25, 1.0])

    def test_two_arrows_merge_into_one_long_book(self):
        source = book_of(12)
        arrows = [arrow(0, 0, 6, (1, 0)), arrow(150, 6, 6, (0, 1))]
        frames, pivots = fi.merge_arrows(source, arrows, 20, 0)
        self.assertEqual(len(frames), 9)
        self.assertEqual(pivots, [[1.0, 0.0], [0.0, 1.0]])
        self.assertEqual([[a for _, _, a in frames[f]] for f in range(9)],
                         [[0], [0], [0], [0, 1], [0, 1], [0, 1], [1], [1], [1]])
        # frame 4 holds source frames 4 (arrow 0) and 6 + 1 (arrow 1)
        self.assertEqual([s.positions[0][1] for _, s, _ in frames[4]], [4, 7])
        data = fi.plain_glb(source, arrows, 20, 0)
        model, root, holders = packs_of(data)
        self.assertEqual(root["extras"]["frames"], 9)
        self.assertEqual(root["extras"]["source_frames"], 12)
        self.assertEqual(root["extras"]["made_for"], fi.made_for_arrows(arrows, 20, 0))
        self.assertEqual(len(holders), 3)
        mesh = model.gl["meshes"][model.gl["nodes"][holders[1]["children"][0]]["mesh"]]
        marks = sorted(set(model.values(mesh["primitives"][0]["attributes"]["_MARK"])))
        # window 1 is frames 4 to 7: arrow 0 in 4, 5 (marks 0, 1), arrow 1 in 4 to 7 (marks 4 to 7)
        self.assertEqual(marks, [0.0, 1.0, 4.0, 5.0, 6.0, 7.0])


class PackTest(unittest.TestCase):
    def test_a_plain_model_gets_windows_of_four(self):
        _, root, holders = packs_of(fi.plain_glb(book_of(10, ("luz", "tras"))))
        self.assertEqual(root["name"], "packs")
        extras = root["extras"]
        self.assertEqual((extras["pack"], extras["frames"], extras["source_frames"]), (4, 10, 10))
        self.assertEqual((extras["pivots"], extras["made_for"]), ([[0.0, 0.0]], []))
        self.assertNotIn("stride", extras)
        self.assertEqual([h["name"] for h in holders], ["p0000", "p0001", "p0002"])

    def test_cell_windows(self):
        self.assertEqual(fi.windows_of([0], 20, 0, 0, 10), (4, [0, 200, 400, 500], [0, 1, 2, -1]))
        self.assertEqual(fi.windows_of([100, 0], 20, 0, 0, 10), (6, [0, 300, 600], [0, 1, -1]))
        self.assertIsNone(fi.windows_of([], 20, 0, 0, 10))

    def test_cell_starts_keep_file_order_and_skip_bad_cells(self):
        tiles = [[0, 1, 1, 300], [1, 0, 0, 50], [2, 2, 1.7, 20], "x", [1, 1, 1], [3, 3, 1, 10, 5], [0, 0, 1, 5]]
        self.assertEqual(fi.cell_starts(tiles, 1), [300.0, 20.0, 5.0])
        self.assertEqual(fi.cell_starts(tiles, 0), [50.0])

    def test_the_look_data_chooses_the_packing(self):
        looks = {
            "arrow_rain": {"cards": [{"phase_msec": 0, "arrows": [arrow(0, 0, 4), arrow(70, 4, 4)],
                                      "parts": {"leaves": {"scene": "a/leaves.glb", "fps": 20},
                                                "falls": {"scene": "a/falls.glb", "fps": 20.7}}}]},
            "nova": {"cells": {"variants": [{"scene": "a/cell.glb", "fps": 20, "frames": 10}],
                               "tiles": [[1, 0, 0, 100], [0, 1, 0, 0]]}},
        }
        self.assertEqual(fi.plan_of("a/falls.glb", looks)[0], "arrows")
        self.assertEqual(fi.plan_of("a/leaves.glb", looks)[0], "plain")
        self.assertEqual(fi.plan_of("a/cell.glb", looks)[0], "cells")
        self.assertEqual(fi.plan_of("a/other.glb", looks), ("plain", None, None))
        self.assertEqual(fi.hooked_scenes(looks), ["a/falls.glb", "a/cell.glb"])

        files = {"a/falls.glb": books.frame_glb(book_of(8)), "a/cell.glb": books.frame_glb(book_of(10)),
                 "a/leaves.glb": books.frame_glb(book_of(5))}
        leaves = files["a/leaves.glb"]
        lines = []
        self.assertEqual(fi.import_step(files, looks, lines.append), ["a/falls.glb", "a/cell.glb"])
        self.assertEqual(files["a/leaves.glb"], leaves)  # the order hook only
        self.assertEqual(fi.read_packs(files["a/falls.glb"])["made_for"],
                         fi.made_for_arrows(looks["arrow_rain"]["cards"][0]["arrows"], 20, 0))
        cells = fi.read_packs(files["a/cell.glb"])
        self.assertEqual((cells["pack"], cells["stride"], cells["windows_at"], cells["windows"]),
                         (6, 4, [0, 300, 600], [0, 1, -1]))
        self.assertEqual(lines, [])
        # Run again: models that came in packed for the same data are left alone ...
        again = dict(files)
        self.assertEqual(fi.import_step(again, looks, lines.append), [])
        self.assertEqual(again, files)
        # ... and one packed for other cells is caught.
        looks["nova"]["cells"]["tiles"].append([2, 2, 0, 400])
        with self.assertRaises(fi.ImportProblem):
            fi.import_step(again, looks, lines.append)

    def test_cells_that_no_window_holds_stay_a_frame_model(self):
        looks = {"nova": {"cells": {"variants": [{"scene": "c.glb", "fps": 20}], "tiles": []}}}
        lines = []
        data = fi.pack_hook(book_of(6), "c.glb", looks, lines.append)
        self.assertIsNone(fi.read_packs(data))
        self.assertEqual(lines, ["Flipbook pack import: c.glb: no window holds its cells' frames; not packed"])


class ReadBackTest(unittest.TestCase):
    def test_a_frame_model_reads_back_in_frame_number_order_and_file_order(self):
        source = book_of(11, ("luz", "tras"))
        source.on(3, "pedra", True).quad((0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0), (0.2, 0.4, 0.6, 1.0))
        back = fi.read_frames(books.frame_glb(source))
        self.assertEqual(len(back.frames), 11)  # "q10" after "q9", not after "q1"
        self.assertEqual(sorted(back.frames[3]), sorted(source.frames[3]))
        self.assertEqual(back.frames[10][("luz", False)].positions[0], (0.0, 10.0, 0.0))
        self.assertEqual(fi.plain_glb(back), fi.plain_glb(source))
        self.assertIsNone(fi.read_frames(fi.plain_glb(source)))

    def test_a_frame_is_placed_by_its_own_transform_but_not_its_scale(self):
        doc = books.Document()
        mats = books._materials(doc)
        s = books.Surface()
        s.tri((0, 0, 0), (1, 0, 0), (0, 1, 0), (1, 1, 1, 1))
        mesh = books._add_surface_mesh(doc, "m", s, mats[("luz", False)])
        child = doc.add_node("f0_luz", position=(0, 2, 0), mesh=mesh)
        doc.add_root(doc.add_node("q0", position=(1, 0, 0), scale=(0, 0, 0), children=[child]))
        back = fi.read_frames(doc.bytes())
        self.assertEqual(back.frames[0][("luz", False)].positions, [(1.0, 2.0, 0.0), (2.0, 2.0, 0.0), (1.0, 3.0, 0.0)])

    def test_damaged_files_are_refused_with_a_reason(self):
        for data in (b"", b"GLTF" + bytes(30), b"glTF" + bytes(8) + b"\x50\x00\x00\x00JSON"):
            with self.assertRaises(fi.ImportProblem):
                fi.read_frames(data)


if __name__ == "__main__":
    unittest.main()
