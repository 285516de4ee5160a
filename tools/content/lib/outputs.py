"""A generator's files against the repository: reading what is held, checking and writing."""

import os

from .picture import write_if_changed


def held(path):
    """The bytes of the file at path, or None where there is none to read."""
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return None


def differs(path, data):
    """True where the file at path is missing or holds other bytes than data."""
    return held(path) != data


def stale(files, folder):
    """The names of files ({relative name: bytes}), in their order, whose file under folder
    is missing or holds other bytes."""
    return [name for name, data in files.items() if differs(os.path.join(folder, name), data)]


def check_or_write(argv, program, out, files):
    """The main of a generator of {relative name: bytes} under out (--out DIR names another
    folder): writes the files that changed, or with --check writes nothing and lists the
    files not reproduced. Answers the exit status."""
    if "--out" in argv:
        out = argv[argv.index("--out") + 1]
    files = files()
    if "--check" in argv:
        names = stale(files, out)
        if names:
            print("%s: not reproduced: %s" % (program, ", ".join(names)))
            return 1
        return 0
    for name, data in files.items():
        write_if_changed(os.path.join(out, name), data)
    return 0


def out_and_compare(argv, out):
    """(out, compare) of the words --out DIR and --compare DIR: out is the one given where there
    is no --out, compare None where there is no --compare. None where another word stands."""
    compare = None
    args = list(argv)
    while args:
        a = args.pop(0)
        if a == "--out":
            out = args.pop(0)
        elif a == "--compare":
            compare = args.pop(0)
        else:
            return None
    return out, compare


def write_compared(makers, out, compare=None):
    """Writes the file of each entry of makers ({relative name: function answering its
    bytes}) under out; with compare, says of each one that differs from the file of that name
    under compare. Answers how many differ."""
    bad = 0
    for name, make in makers.items():
        data = make()
        path = os.path.join(out, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        if compare and differs(os.path.join(compare, name), data):
            print("%s differs from %s" % (name, os.path.join(compare, name)))
            bad += 1
    return bad
