"""Rounded parts of the figures that stand on the player's skeleton (the outfit, the chosen body,
the hamlet's people), so that every one of them is built of the same limbs, body and head:
tapered round limbs, a rounded body, a round head with eyes, hands and shoes. The places follow
the skeleton's rest (hips 0.25, chest 0.38, head 0.48 over the ground; arms at 0.09 and legs at
0.04 to each side), so each part turns with its bone. Colours come in pairs: the colour of a part
and the darker one where it turns to the ground.

The world draws many figures small, so their parts have few facets and leave open the ends that
other parts hide; `fine` figures (the chosen body, drawn large in the appearance window) have
more, and a nose and a neck.
"""

HEAD_CENTRE = (0.0, 0.515, 0.002)
HEAD_RADII = (0.052, 0.057, 0.053)


def legs(m, b, cloth, cloth_under, shoe, shoe_under, leg_custom, foot_custom, tag="leg", wide=0.036, fine=False):
    """Thighs and shins tapering to the ankle, and rounded shoes reaching ahead of it."""
    sides = 7 if fine else 5
    for side, s in ((1, "l"), (-1, "r")):
        x = side * wide
        m.limb((x, 0.24, 0.0), (x, 0.13, 0.0), 0.031, 0.025, cloth, sides=sides, bone=b("thigh_" + s),
               custom=leg_custom, tag=tag, under=cloth_under, caps=False)
        m.limb((x, 0.135, 0.0), (x, 0.045, 0.0), 0.025, 0.019, cloth, sides=sides, bone=b("shin_" + s),
               custom=leg_custom, tag=tag, under=cloth_under, caps=False)
        m.ellipsoid((x, 0.024, 0.012), (0.025, 0.024, 0.042), shoe, rings=4 if fine else 3, segments=6,
                    bone=b("foot_" + s), custom=foot_custom, tag="foot", under=shoe_under)


def body(m, b, waist, belly, chest, under, custom, waist_tag="waist", chest_tag="chest", fine=False):
    """The hips and belly, a round body narrowing a little to the waist, and the chest over them,
    the widest part."""
    if fine:
        m.ellipsoid((0.0, 0.262, 0.0), (0.066, 0.05, 0.042), waist, rings=4, segments=8, bone=b("hips"),
                    custom=custom, tag=waist_tag, under=under)
        m.ellipsoid((0.0, 0.328, 0.0), (0.068, 0.052, 0.043), belly, rings=4, segments=8, bone=b("spine"),
                    custom=custom, tag=waist_tag, under=under)
    else:
        m.limb((0.0, 0.215, 0.0), (0.0, 0.3, 0.0), 0.066, 0.066, waist, sides=8, bone=b("hips"), custom=custom,
               tag=waist_tag, under=under, flat=0.64, caps=(True, False))
        m.limb((0.0, 0.295, 0.0), (0.0, 0.37, 0.0), 0.066, 0.07, belly, sides=8, bone=b("spine"), custom=custom,
               tag=waist_tag, under=under, flat=0.64, caps=False)
    m.ellipsoid((0.0, 0.405, 0.0), (0.084, 0.058, 0.048), chest, rings=4, segments=8, bone=b("chest"),
                custom=custom, tag=chest_tag, under=under)


def arms(m, b, sleeve, sleeve_under, custom, fore=None, fore_under=None, tag="sleeve", fore_region=None,
         fine=False):
    """Upper arms and forearms from the shoulders down, tapering; `fore` colours the forearms
    (bare skin) when given, in the picture's `fore_region` when given."""
    sides = 7 if fine else 5
    for side, s in ((1, "l"), (-1, "r")):
        x = side * 0.1
        m.limb((x, 0.452, 0.0), (x + side * 0.003, 0.39, 0.0), 0.023, 0.019, sleeve, sides=sides,
               bone=b("arm_" + s), custom=custom, tag=tag, under=sleeve_under, caps=(True, False))
        kept = m.region
        if fore_region:
            m.in_region(*fore_region)
        m.limb((x + side * 0.003, 0.396, 0.0), (x + side * 0.005, 0.33, 0.0), 0.019, 0.016, fore or sleeve,
               sides=sides, bone=b("forearm_" + s), custom=custom, tag="forearm" if fore else tag,
               under=fore_under if fore else sleeve_under, caps=False)
        m.in_region(*kept)


def hands(m, b, skin, skin_under, custom, fine=False):
    for side, s in ((1, "l"), (-1, "r")):
        m.ellipsoid((side * 0.105, 0.31, 0.004), (0.017, 0.025, 0.018), skin, rings=3 if fine else 2,
                    segments=6 if fine else 5, bone=b("hand_" + s), custom=custom, tag="hand", under=skin_under)


def head(m, b, skin, skin_under, eye, custom, fine=False, eye_region=None):
    """The round head and its eyes (a little in from the face's front, in the picture's
    `eye_region` when given); a fine head also has a neck and a nose."""
    bone = b("head")
    if fine:
        m.limb((0.0, 0.44, 0.0), (0.0, 0.475, 0.0), 0.024, 0.022, skin_under, bone=bone, custom=custom, tag="neck",
               caps=False)
    m.ellipsoid(HEAD_CENTRE, HEAD_RADII, skin, rings=6 if fine else 4, segments=10 if fine else 8, bone=bone,
                custom=custom, tag="face", under=skin_under)
    kept = m.region
    if eye_region:
        m.in_region(*eye_region)
    for side in (1, -1):
        x0, x1 = sorted((side * 0.014, side * 0.028))
        if fine:
            m.box((x0, 0.5, 0.045), (x1, 0.512, 0.052), eye, bone, custom, "eye")
        else:
            m.quad(((x0, 0.5, 0.052), (x1, 0.5, 0.052), (x1, 0.512, 0.052), (x0, 0.512, 0.052)), (0, 0, 1), eye, bone,
                   custom, "eye")
    m.in_region(*kept)
    if fine:
        m.ellipsoid((0.0, 0.495, 0.053), (0.008, 0.012, 0.009), skin, rings=3, segments=6, bone=bone, custom=custom,
                    tag="nose")


def cap(m, b, colour, under, custom, tag="hair", low=0.49):
    """Hair (or a hood) over the top and back of the head down to `low`, leaving the face."""
    m.ellipsoid((0.0, 0.537 - (0.49 - low) / 2, -0.012), (0.058, 0.047 + (0.49 - low) / 2, 0.058), colour, rings=3,
                segments=8, bone=b("head"), custom=custom, tag=tag, under=under)
