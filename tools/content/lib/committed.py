"""A generator's files against the committed ones: reading what is held, checking and writing."""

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


def write(files, root):
    """Writes each of files ({relative name: bytes}) under root that changed."""
    for name, data in files.items():
        write_if_changed(os.path.join(root, name), data)


def faults(files, root):
    """For each of files ({repository path: bytes}), in sorted order, that root does not hold
    as made: "<path> is missing" or "<path> differs from the generator's output"."""
    out = []
    for path, data in sorted(files.items()):
        kept = held(os.path.join(root, path))
        if kept is None:
            out.append("%s is missing" % path)
        elif kept != data:
            out.append("%s differs from the generator's output" % path)
    return out


def strangers(files, root, folders, files_only=False):
    """"<folder>/<name> is not made by the generator" for each entry of the folders (repository
    paths) under root that files ({repository path: bytes}) do not hold; with files_only,
    folders within them are passed over."""
    out = []
    for folder in folders:
        owned = {os.path.basename(p) for p in files if os.path.dirname(p) == folder}
        full = os.path.join(root, folder)
        for name in sorted(os.listdir(full)) if os.path.isdir(full) else []:
            if name not in owned and not (files_only and os.path.isdir(os.path.join(full, name))):
                out.append("%s/%s is not made by the generator" % (folder, name))
    return out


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
    write(files, out)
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
