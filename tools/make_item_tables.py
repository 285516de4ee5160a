#!/usr/bin/env python3
"""Writes the item tables of the default world: data/item_properties.json (format 3) and
data/minimap_terrain.json (format 3) with its passages file data/minimap_passages.json (format 1).

Run from anywhere: python3 tools/make_item_tables.py. The output is committed; edit this file
and run it again rather than editing the JSON by hand.

Item type ids of the default world, grouped by kind (the test server's world uses these ids):

    100-199  grounds: grass, paths, sand, floors, water, swamp, snow, cave, lava
    200-299  ground borders: grass, sand and water edges
    300-399  walls, fences, doors and windows
    400-499  nature: trees, bushes, rocks, flowers and reeds
    500-549  passages: stairs, ladders, holes, ramps, grates and rope spots
    550-599  furniture and fixed decoration (tables, benches, signs, the depot chest)
    600-649  containers: bags, backpacks, baskets, crates and barrels
    650-699  stackables: coins, ammunition, food
    700-749  fluid containers and splashes
    750-779  runes
    780-799  potions
    800-849  light sources: torches, lanterns, candles, fires, lamp posts
    850-899  corpses and remains
    900-999  wearables: helmets, armours, legs, boots, weapons, shields, rings, amulets, capes
   1000-1049 field walls: fire, energy and poison fields, vines, force walls (data/field_walls.json)

Minimap colours are bytes of the 216-colour cube: 36 * red + 6 * green + blue, each 0 to 5.
"""

import json
import os

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, "data")


def cube(r, g, b):
    """A colour of the 216-colour cube (each part 0 to 5)."""
    return 36 * r + 6 * g + b


# Minimap colours used by the world.
GRASS, MEADOW, DIRT, SAND, ROAD, FLOOR, WATER, SWAMP, SNOW, CAVE, LAVA = (
    cube(0, 4, 0), cube(1, 4, 1), cube(3, 2, 1), cube(5, 4, 2), cube(3, 3, 3), cube(4, 3, 2),
    cube(0, 1, 5), cube(1, 2, 1), cube(5, 5, 5), cube(2, 1, 1), cube(5, 1, 0))
WALL, WOOD, TREE, ROCK, BUSH, HEDGE = (
    cube(2, 2, 2), cube(3, 1, 0), cube(0, 2, 0), cube(1, 1, 1), cube(0, 3, 1), cube(0, 2, 1))
# Light colours.
FIRE_LIGHT, CANDLE_LIGHT, CRYSTAL_LIGHT, LAVA_LIGHT = (
    cube(5, 3, 1), cube(5, 4, 2), cube(2, 3, 5), cube(5, 2, 0))

# Slots as written in the table: the slot's ordinal plus one.
HEAD, NECKLACE, BACKPACK, ARMOR, RIGHT_HAND, LEFT_HAND, LEGS, FEET, RING, AMMO, GLOVES, CAPE = \
    range(1, 13)

# Flag groups that many types share.
G = ["ground", "full_ground", "not_moveable", "minimap_color"]
BORDER = ["ground_border", "not_moveable", "dont_hide"]
BLOCKING = ["on_bottom", "not_walkable", "not_moveable", "block_projectile", "not_pathable",
            "minimap_color"]
FIXED = ["not_moveable"]
LOOT = ["pickupable"]

# (id, name, flags, values). Names document the world's items; the table stores no names.
ITEMS = [
    # Grounds.
    (100, "grass", G, {"ground_speed": 150, "minimap_color": GRASS}),
    (101, "flowered meadow", G, {"ground_speed": 150, "minimap_color": MEADOW}),
    (102, "trodden earth", G, {"ground_speed": 140, "minimap_color": DIRT}),
    (103, "dune sand", G, {"ground_speed": 180, "minimap_color": SAND}),
    (104, "cobbled road", G, {"ground_speed": 100, "minimap_color": ROAD}),
    (105, "plank floor", G, {"ground_speed": 110, "minimap_color": FLOOR}),
    (106, "flagstone floor", G, {"ground_speed": 110, "minimap_color": ROAD}),
    (107, "shallow water", G + ["not_walkable", "not_pathable"],
     {"ground_speed": 500, "minimap_color": WATER}),
    (108, "deep water", G + ["not_walkable", "not_pathable"],
     {"ground_speed": 500, "minimap_color": WATER}),
    (109, "bog", G, {"ground_speed": 260, "minimap_color": SWAMP}),
    (110, "snowfield", G, {"ground_speed": 200, "minimap_color": SNOW}),
    (111, "cave floor", G, {"ground_speed": 160, "minimap_color": CAVE}),
    (112, "glazed tiles", G, {"ground_speed": 100, "minimap_color": FLOOR}),
    (113, "molten rock", G + ["not_walkable", "not_pathable", "light"],
     {"ground_speed": 500, "minimap_color": LAVA, "light_intensity": 3,
      "light_color": LAVA_LIGHT}),
    (114, "rope bridge", G, {"ground_speed": 120, "minimap_color": WOOD}),
    (115, "great mosaic", G, {"ground_speed": 100, "minimap_color": FLOOR, "size": [2, 2],
                              "displacement": [32, 32]}),
    # Ground borders.
    (200, "grass edge north", BORDER, {}),
    (201, "grass edge east", BORDER, {}),
    (202, "grass edge south", BORDER, {}),
    (203, "grass edge west", BORDER, {}),
    (204, "sand edge", BORDER, {}),
    (205, "shore north", BORDER, {}),
    (206, "shore east", BORDER, {}),
    (207, "shore south", BORDER, {}),
    (208, "shore west", BORDER, {}),
    (209, "snow drift edge", BORDER, {}),
    # Walls, fences, doors and windows.
    (300, "stone wall, east-west", BLOCKING, {"minimap_color": WALL}),
    (301, "stone wall, north-south", BLOCKING, {"minimap_color": WALL}),
    (302, "stone wall corner", BLOCKING, {"minimap_color": WALL}),
    (303, "stone wall pillar", BLOCKING, {"minimap_color": WALL}),
    (304, "timber wall, east-west", BLOCKING, {"minimap_color": WOOD}),
    (305, "timber wall, north-south", BLOCKING, {"minimap_color": WOOD}),
    (306, "cave rock face", BLOCKING, {"minimap_color": ROCK}),
    (307, "paling fence", ["on_bottom", "not_walkable", "not_moveable", "not_pathable",
                           "minimap_color"], {"minimap_color": WOOD}),
    (308, "closed oak door", BLOCKING + ["force_use", "rotateable"], {"minimap_color": WOOD}),
    (309, "open oak door", ["on_bottom", "not_moveable", "force_use", "minimap_color"],
     {"minimap_color": FLOOR}),
    (310, "barred window", ["on_bottom", "not_walkable", "not_moveable", "not_pathable",
                            "minimap_color"], {"minimap_color": WALL}),
    (311, "wall hook", ["on_top", "not_moveable", "hook_south"], {}),
    (312, "archway", ["on_top", "not_moveable", "dont_hide"], {}),
    # Nature.
    (400, "old oak", BLOCKING, {"minimap_color": TREE, "size": [2, 2], "displacement": [8, 8]}),
    (401, "mire willow", BLOCKING, {"minimap_color": TREE, "size": [2, 2],
                                    "displacement": [8, 8]}),
    (402, "fir", BLOCKING, {"minimap_color": TREE, "size": [1, 2]}),
    (403, "dead tree", BLOCKING, {"minimap_color": TREE}),
    (404, "berry bush", ["on_bottom", "not_walkable", "not_moveable", "not_pathable",
                         "minimap_color"], {"minimap_color": BUSH}),
    (405, "hedge", ["on_bottom", "not_walkable", "not_moveable", "not_pathable",
                    "minimap_color"], {"minimap_color": HEDGE}),
    (406, "boulder", BLOCKING, {"minimap_color": ROCK}),
    (407, "mossy stone", ["not_walkable", "not_moveable", "not_pathable", "minimap_color"],
     {"minimap_color": ROCK}),
    (408, "pebbles", ["not_moveable", "ignore_look"], {}),
    (409, "wild flowers", ["not_moveable", "ignore_look"], {}),
    (410, "reeds", ["on_top", "not_moveable", "dont_hide"], {}),
    (411, "stalagmite", BLOCKING, {"minimap_color": ROCK}),
    (412, "tree stump", ["on_bottom", "not_moveable", "elevation", "minimap_color"],
     {"minimap_color": WOOD, "elevation": 8}),
    # Passages.
    (500, "stone stairs down", ["on_bottom", "not_moveable", "floor_change"], {}),
    (501, "wooden stairs up", ["on_bottom", "not_moveable", "floor_change"], {}),
    (502, "ramp north", ["on_bottom", "not_moveable", "floor_change"], {}),
    (503, "ladder up", ["on_top", "not_moveable", "force_use"], {}),
    (504, "open hole", ["ground", "not_moveable", "floor_change"], {}),
    (505, "sewer grate", ["ground", "not_moveable", "force_use"], {}),
    (506, "rope spot", ["ground", "not_moveable"], {}),
    (507, "trapdoor", ["on_bottom", "not_moveable", "floor_change"], {}),
    # Furniture and fixed decoration.
    (550, "oak table", ["on_bottom", "not_moveable", "elevation", "not_pathable",
                        "minimap_color"], {"minimap_color": WOOD, "elevation": 16}),
    (551, "bench", ["on_bottom", "not_moveable", "rotateable"], {}),
    (552, "signpost", ["on_bottom", "not_walkable", "not_moveable", "not_pathable",
                       "writable_once"], {"max_text_length": 80}),
    (553, "notice board", ["on_top", "not_moveable", "writable"], {"max_text_length": 500}),
    (554, "depot chest", ["container", "depot", "not_moveable", "on_bottom", "not_pathable"],
     {}),
    (555, "anvil", BLOCKING, {"minimap_color": ROCK}),
    (556, "well", BLOCKING + ["force_use"], {"minimap_color": WATER}),
    (557, "fountain", BLOCKING + ["light"], {"minimap_color": WATER, "light_intensity": 2,
                                             "light_color": CRYSTAL_LIGHT}),
    (558, "wooden chair", ["on_bottom", "not_moveable", "rotateable"], {}),
    # Containers.
    (600, "leather bag", ["container", "pickupable", "multi_use"], {"cloth_slot": BACKPACK}),
    (601, "rucksack", ["container", "pickupable", "cloth"], {"cloth_slot": BACKPACK}),
    (602, "reed basket", ["container", "pickupable"], {}),
    (603, "wooden crate", ["container", "elevation", "not_pathable"], {"elevation": 12}),
    (604, "barrel", ["container", "not_moveable", "on_bottom", "not_walkable", "not_pathable"],
     {}),
    (605, "strongbox", ["container", "pickupable", "rarity"], {}),
    # Stackables.
    (650, "copper piece", ["stackable", "pickupable"], {}),
    (651, "silver piece", ["stackable", "pickupable"], {}),
    (652, "gold piece", ["stackable", "pickupable"], {}),
    (653, "arrow", ["stackable", "pickupable", "cloth"], {"cloth_slot": AMMO}),
    (654, "crossbow bolt", ["stackable", "pickupable", "cloth"], {"cloth_slot": AMMO}),
    (655, "throwing pebble", ["stackable", "pickupable", "multi_use"], {}),
    (656, "apple", ["stackable", "pickupable"], {}),
    (657, "rye loaf", ["stackable", "pickupable"], {}),
    (658, "marsh cap", ["stackable", "pickupable"], {}),
    (659, "smoked fish", ["stackable", "pickupable"], {}),
    # Fluid containers and splashes.
    (700, "glass vial", ["fluid_container", "pickupable", "multi_use"], {}),
    (701, "clay jug", ["fluid_container", "pickupable", "multi_use"], {}),
    (702, "wooden bucket", ["fluid_container", "pickupable", "multi_use"], {}),
    (703, "water trough", ["fluid_container", "not_moveable", "on_bottom", "not_pathable"],
     {}),
    (710, "blood splash", ["splash", "not_moveable"], {}),
    (711, "puddle", ["splash", "not_moveable"], {}),
    (712, "slime smear", ["splash", "not_moveable"], {}),
    # Runes.
    (750, "blank rune", ["pickupable", "stackable"], {}),
    (751, "cinder rune", ["pickupable", "stackable", "multi_use", "rune"], {}),
    (752, "static rune", ["pickupable", "stackable", "multi_use", "rune"], {}),
    (753, "doom rune", ["pickupable", "stackable", "multi_use", "rune"], {}),
    (754, "ward rune", ["pickupable", "stackable", "multi_use", "rune"], {}),
    (755, "mending rune", ["pickupable", "stackable", "multi_use", "rune", "healing_rune"], {}),
    # Potions.
    (780, "lesser health draught", ["pickupable", "stackable", "multi_use", "potion"], {}),
    (781, "health draught", ["pickupable", "stackable", "multi_use", "potion"], {}),
    (782, "lesser mana draught", ["pickupable", "stackable", "multi_use", "potion"], {}),
    (783, "mana draught", ["pickupable", "stackable", "multi_use", "potion"], {}),
    (784, "tonic of vigour", ["pickupable", "stackable", "multi_use", "potion", "rarity"], {}),
    # Light sources.
    (800, "torch", ["pickupable", "light", "cloth"],
     {"light_intensity": 4, "light_color": FIRE_LIGHT, "cloth_slot": LEFT_HAND}),
    (801, "lantern", ["pickupable", "light", "hangable"],
     {"light_intensity": 6, "light_color": CANDLE_LIGHT}),
    (802, "candle", ["pickupable", "light"], {"light_intensity": 2, "light_color": CANDLE_LIGHT}),
    (803, "wall torch", ["on_top", "not_moveable", "light", "hook_east"],
     {"light_intensity": 5, "light_color": FIRE_LIGHT}),
    (804, "campfire", ["not_moveable", "not_pathable", "light", "minimap_color"],
     {"light_intensity": 6, "light_color": FIRE_LIGHT, "minimap_color": LAVA}),
    (805, "lamp post", BLOCKING + ["light"],
     {"light_intensity": 7, "light_color": CANDLE_LIGHT, "minimap_color": WALL}),
    (806, "glow crystal", ["pickupable", "light"],
     {"light_intensity": 3, "light_color": CRYSTAL_LIGHT}),
    # Corpses and remains.
    (850, "fallen adventurer", ["container", "lying_corpse", "player_corpse", "not_moveable"],
     {}),
    (851, "dead rat", ["container", "lying_corpse", "not_moveable"], {}),
    (852, "dead wolf", ["container", "lying_corpse", "not_moveable"], {}),
    (853, "dead bog toad", ["container", "lying_corpse", "not_moveable"], {}),
    (854, "bone heap", ["container", "lying_corpse", "not_moveable"], {}),
    (855, "slain marsh troll", ["container", "lying_corpse", "not_moveable"],
     {"size": [2, 1], "displacement": [8, 0]}),
    # Wearables.
    (900, "leather cap", ["pickupable", "cloth"], {"cloth_slot": HEAD}),
    (901, "iron helm", ["pickupable", "cloth", "rarity"], {"cloth_slot": HEAD}),
    (902, "bone charm", ["pickupable", "cloth"], {"cloth_slot": NECKLACE}),
    (903, "padded vest", ["pickupable", "cloth"], {"cloth_slot": ARMOR}),
    (904, "ring mail", ["pickupable", "cloth", "rarity"], {"cloth_slot": ARMOR}),
    (905, "leather breeches", ["pickupable", "cloth"], {"cloth_slot": LEGS}),
    (906, "wading boots", ["pickupable", "cloth"], {"cloth_slot": FEET}),
    (907, "short sword", ["pickupable", "cloth", "rarity"], {"cloth_slot": RIGHT_HAND}),
    (908, "woodcutter's axe", ["pickupable", "cloth", "two_handed", "rarity"],
     {"cloth_slot": RIGHT_HAND}),
    (909, "ash bow", ["pickupable", "cloth", "two_handed"], {"cloth_slot": RIGHT_HAND}),
    (910, "oaken buckler", ["pickupable", "cloth"], {"cloth_slot": LEFT_HAND}),
    (911, "copper band", ["pickupable", "cloth", "rarity"], {"cloth_slot": RING}),
    (912, "wool gloves", ["pickupable", "cloth"], {"cloth_slot": GLOVES}),
    (913, "traveller's cloak", ["pickupable", "cloth"], {"cloth_slot": CAPE}),
    (914, "fishing rod", ["pickupable", "multi_use", "cloth"], {"cloth_slot": RIGHT_HAND}),
    (915, "wand of embers", ["pickupable", "cloth", "rarity"], {"cloth_slot": RIGHT_HAND}),
    (916, "wand of sparks", ["pickupable", "cloth", "rarity"], {"cloth_slot": RIGHT_HAND}),
    (917, "wand of dusk", ["pickupable", "cloth", "rarity"], {"cloth_slot": RIGHT_HAND}),
    (918, "wand of frost", ["pickupable", "cloth", "rarity"], {"cloth_slot": RIGHT_HAND}),
    (919, "wand of stone", ["pickupable", "cloth", "rarity"], {"cloth_slot": RIGHT_HAND}),
    (920, "wand of thorns", ["pickupable", "cloth", "rarity"], {"cloth_slot": RIGHT_HAND}),
    (921, "wand of dawn", ["pickupable", "cloth", "rarity"], {"cloth_slot": RIGHT_HAND}),
    (922, "wand of gales", ["pickupable", "cloth", "rarity"], {"cloth_slot": RIGHT_HAND}),
    (923, "hunting crossbow", ["pickupable", "cloth", "two_handed"], {"cloth_slot": RIGHT_HAND}),
    # Field walls: drawn by the field wall stage as their wall of data/field_walls.json.
    (1000, "fire field", ["not_moveable", "not_pathable", "light"],
     {"light_intensity": 3, "light_color": FIRE_LIGHT}),
    (1001, "burning field", ["not_moveable", "not_pathable", "light"],
     {"light_intensity": 4, "light_color": FIRE_LIGHT}),
    (1002, "energy field", ["not_moveable", "not_pathable", "light"],
     {"light_intensity": 3, "light_color": CRYSTAL_LIGHT}),
    (1003, "poison field", ["not_moveable", "not_pathable"], {}),
    (1004, "thorny vines", ["not_moveable", "not_pathable", "block_projectile"], {}),
    (1005, "force wall", ["not_moveable", "not_walkable", "not_pathable", "block_projectile", "light"],
     {"light_intensity": 2, "light_color": CRYSTAL_LIGHT}),
]

# Minimap terrain classes, in class order (the first is class 1).
TERRAINS = ["grass", "meadow", "dirt", "sand", "road", "floor", "water", "swamp", "snow",
            "cave", "lava", "wall", "wood", "tree", "rock", "bush", "passage"]
FLOOR_CHANGE_TERRAIN = "passage"
GROUND_COLOURS = {GRASS: "grass", MEADOW: "meadow", DIRT: "dirt", SAND: "sand", ROAD: "road",
                  FLOOR: "floor", WATER: "water", SWAMP: "swamp", SNOW: "snow", CAVE: "cave",
                  LAVA: "lava", WOOD: "wood"}
STANDING_COLOURS = {WALL: "wall", WOOD: "wood", TREE: "tree", ROCK: "rock", BUSH: "bush",
                    HEDGE: "bush", WATER: "water", FLOOR: "floor"}
LOOSE_COLOURS = {ROCK: "rock", LAVA: "lava", WOOD: "wood"}
# Items that take a terrain whatever their flags say: the rope bridge reads as a road.
ITEM_TERRAINS = {"road": [114]}
# Passages by kind: everything the minimap marks as a way up or down, also the ones used by hand.
PASSAGES = {
    "stairs": [500, 501, 502],
    "ladders": [503],
    "holes": [504, 505, 507],
    "rope_spots": [506],
}


def check():
    ids = [item[0] for item in ITEMS]
    assert len(ids) == len(set(ids)), "an id is listed twice"
    assert all(0 < i <= 65535 for i in ids)
    for colours in (GROUND_COLOURS, STANDING_COLOURS, LOOSE_COLOURS):
        assert all(name in TERRAINS for name in colours.values())
    assert all(name in TERRAINS for name in ITEM_TERRAINS)
    for ids_of_kind in PASSAGES.values():
        assert all(i in ids for i in ids_of_kind)


def entry_text(flags, values):
    entry = {"flags": sorted(set(flags), key=flags.index)}
    entry.update(values)
    return json.dumps(entry)


def write(name, text):
    path = os.path.join(DATA, name)
    with open(path, "w", encoding="utf-8") as out:
        out.write(text)
    print("wrote", os.path.relpath(path, ROOT))


def main():
    check()
    os.makedirs(DATA, exist_ok=True)
    lines = ['  "%d": %s' % (i, entry_text(flags, values)) for i, _, flags, values in ITEMS]
    write("item_properties.json",
          '{\n "format": 3,\n "items": {\n' + ",\n".join(lines) + "\n }\n}\n")
    terrain = {
        "format": 3,
        "terrains": TERRAINS,
        "floor_change": FLOOR_CHANGE_TERRAIN,
        "passages": "minimap_passages.json",
        "items": ITEM_TERRAINS,
        "ground": {str(c): n for c, n in sorted(GROUND_COLOURS.items())},
        "standing": {str(c): n for c, n in sorted(STANDING_COLOURS.items())},
        "loose": {str(c): n for c, n in sorted(LOOSE_COLOURS.items())},
    }
    write("minimap_terrain.json", json.dumps(terrain, indent=1) + "\n")
    write("minimap_passages.json",
          json.dumps({"format": 1, "passages": PASSAGES}, indent=1) + "\n")


if __name__ == "__main__":
    main()
