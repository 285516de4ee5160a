"""Missiles whose shot the world does not fly as a picture but hands to an overlay: the missile
kind to its "drawn" value in data/effect_art.json (a vital link's tick is drawn by the vital
link overlay as a drop running along the link's thread)."""

DRAWN = {"vital_thread": "vital_link"}
