"""The rig entries that name where each figure bleeds: the wound parts of data/blood_splashes.json
("wounds" "parts") name the rig entries "spine_upper", "spine_lower", "neck" and "head", and each
rig maps them to bones of its own skeleton. "head" is the rig's head entry already. A bone's
origin is its joint with its parent, so a figure without a neck bleeds at the neck from its
head's origin."""

# The skeleton's bones for the wound entries, by the rig's "model" (people, the troll and the
# player's figures when not listed: a human skeleton).
BY_MODEL = {
    "rat": {"spine_upper": "chest", "spine_lower": "spine", "neck": "head"},
    "cave_spider": {"spine_upper": "thorax", "spine_lower": "abdomen", "neck": "head"},
    "pony": {"spine_upper": "chest", "spine_lower": "body", "neck": "neck"},
}
HUMAN = {"spine_upper": "chest", "spine_lower": "spine", "neck": "head"}


def named(table):
    """Answers a table function like `table` whose every rig (the outfits', the creatures' and the
    bodies') also names its wound bones."""
    def with_wounds():
        t = table()
        for section in ("rigs", "creatures", "bodies"):
            for rig in t.get(section, {}).values():
                rig.update(BY_MODEL.get(rig.get("model"), HUMAN))
        return t
    return with_wounds
