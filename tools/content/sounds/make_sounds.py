#!/usr/bin/env python3
"""Makes the game's drop sounds: the chimes heard when mythic and legendary loot falls.

    python3 tools/content/sounds/make_sounds.py            writes assets/sounds/*.wav
    python3 tools/content/sounds/make_sounds.py --check    writes nothing; fails when a
                                                           committed file differs

Each sound is additive synthesis with fixed partials, envelopes and a seeded shimmer, written
as 16-bit mono PCM at 22050 Hz, so the output is the same byte for byte on every machine.
The sounds are this project's own work, under the project's licence (assets/sounds/README.md).
"""

import math
import os
import random
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

from lib import committed  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."))
SOUNDS_DIR = "assets/sounds"
RATE = 22050


def wav_bytes(samples):
    """16-bit mono PCM in a RIFF WAVE container."""
    frames = b"".join(struct.pack("<h", max(-32767, min(32767, int(round(s * 32767))))) for s in samples)
    header = b"RIFF" + struct.pack("<I", 36 + len(frames)) + b"WAVE"
    fmt = b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, RATE, RATE * 2, 2, 16)
    return header + fmt + b"data" + struct.pack("<I", len(frames)) + frames


def bell(freq, start, length, level, decay):
    """One struck note: a few inharmonic partials, a quick attack and an exponential fall."""
    partials = ((1.0, 1.0), (2.01, 0.42), (2.76, 0.22), (4.07, 0.12), (5.43, 0.05))
    def at(t):
        u = t - start
        if u < 0 or u > length:
            return 0.0
        attack = min(1.0, u / 0.006)
        env = attack * math.exp(-u * decay)
        return level * env * sum(a * math.sin(2 * math.pi * freq * r * u) for r, a in partials)
    return at


def shimmer(seed, start, length, level):
    """A soft sparkle: seeded short sine grains high up, fading in and out."""
    rng = random.Random(seed)
    grains = []
    t = start
    while t < start + length:
        grains.append((t, rng.uniform(2400.0, 5200.0), rng.uniform(0.4, 1.0)))
        t += rng.uniform(0.018, 0.045)
    def at(t):
        total = 0.0
        for g0, f, a in grains:
            u = t - g0
            if 0 <= u < 0.06:
                total += a * math.sin(math.pi * u / 0.06) * math.sin(2 * math.pi * f * u)
        span = (t - start) / length
        if span < 0 or span > 1:
            return 0.0
        return level * total * math.sin(math.pi * span)
    return at


def render(voices, seconds):
    n = int(RATE * seconds)
    out = []
    for i in range(n):
        t = i / RATE
        out.append(sum(v(t) for v in voices))
    peak = max(abs(s) for s in out) or 1.0
    gain = 0.82 / peak
    fade = int(RATE * 0.05)
    for i in range(fade):  # no click at the end
        out[n - 1 - i] *= i / fade
    return [s * gain for s in out]


def mythic():
    # A rising minor third and fifth, bright and short.
    notes = ((659.26, 0.00), (783.99, 0.09), (987.77, 0.18))
    voices = [bell(f, t, 1.2, 0.5, 4.2) for f, t in notes]
    voices.append(shimmer(3, 0.12, 0.7, 0.08))
    return render(voices, 1.3)


def legendary():
    # A fuller major arpeggio over a low bell, with a longer sparkle.
    notes = ((523.25, 0.00), (659.26, 0.08), (783.99, 0.16), (1046.50, 0.26), (1318.51, 0.36))
    voices = [bell(261.63, 0.0, 2.0, 0.45, 2.0)]
    voices += [bell(f, t, 1.6, 0.42, 3.2) for f, t in notes]
    voices.append(shimmer(4, 0.2, 1.3, 0.1))
    return render(voices, 2.0)


def outputs():
    return {
        SOUNDS_DIR + "/rarity_3.wav": wav_bytes(mythic()),
        SOUNDS_DIR + "/rarity_4.wav": wav_bytes(legendary()),
    }


def main(argv):
    check = "--check" in argv[1:]
    files = outputs()
    failed = committed.faults(files, ROOT) if check else []
    if not check:
        for path, data in sorted(files.items()):
            full = os.path.join(ROOT, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "wb") as f:
                f.write(data)
    for line in failed:
        print(line, file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
