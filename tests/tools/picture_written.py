#!/usr/bin/env python3
"""Runs one developer tool and checks that it wrote each picture it was asked for: a readable PNG
of some size, made afresh by this run.

    picture_written.py OUT [OUT...] -- COMMAND [ARG...]

Each OUT is a file the command must write, or a folder that must hold at least one PNG after it.
"""

import os
import shutil
import struct
import subprocess
import sys

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if len(head) < 24 or head[:8] != PNG_SIGNATURE or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def pictures_in(out):
    if os.path.isdir(out):
        return [os.path.join(out, n) for n in sorted(os.listdir(out)) if n.endswith(".png")]
    return [out] if os.path.exists(out) else []


def main(argv):
    if "--" not in argv:
        print(__doc__, file=sys.stderr)
        return 2
    cut = argv.index("--")
    outs, command = argv[:cut], argv[cut + 1:]
    for out in outs:
        if os.path.isdir(out):
            shutil.rmtree(out)
        elif os.path.exists(out):
            os.remove(out)
        # The folder a picture goes into is there before the tool runs (tools that write one
        # file do not make its folder).
        os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    run = subprocess.run(command)
    if run.returncode != 0:
        print(f"{os.path.basename(command[0])} ended with {run.returncode}", file=sys.stderr)
        return 1
    failed = False
    for out in outs:
        pictures = pictures_in(out)
        if not pictures:
            print(f"no picture was written to {out}", file=sys.stderr)
            failed = True
        for path in pictures:
            size = png_size(path)
            if size is None or size[0] < 16 or size[1] < 16:
                print(f"{path} is not a picture of some size ({size})", file=sys.stderr)
                failed = True
            else:
                print(f"{path}: {size[0]} x {size[1]}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
