#!/usr/bin/env python3
"""Checks that every #include in the tree points where the layers allow.

  scripts/check_includes.py [ROOT]
  scripts/check_includes.py --self-test   checks the rules themselves on a small made-up tree

Rules:
  * In src/ and apps/, a project header ("folder/name.h") may come from the including file's own
    layer or from a layer below it, never from one above (the table in LAYERS, top first).
  * Only src/engine includes third-party headers. Everywhere else an <...> include names a C++
    standard header; tests/ and bench/ may also name the test and benchmark frameworks and the
    POSIX system headers they use to run processes, sockets and files.
  * A quoted include names a header that exists: under src/, or beside the including file.

Prints one line a fault and exits 1 if there are any; exits 0 with a count otherwise.
"""

import os
import re
import sys

# The layers, top first; a folder's layer is that of its longest matching prefix.
LAYERS = [
    ("programs", ["apps"]),
    ("views", ["presentation"]),
    ("session and actions", ["session", "platform", "actions", "launcher"]),
    ("content", ["content"]),
    ("protocols", ["protocol"]),
    ("wire", ["net"]),
    ("model", ["model"]),
    ("engine", ["engine"]),
]

# Sources in src/content that build into the model library, and so stand in the model's layer.
MODEL_CONTENT = re.compile(r"^content/(item_catalog|item_type|minimap_terrain)[^/]*$")

STANDARD_HEADERS = set(
    """algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv
    chrono cinttypes climits clocale cmath codecvt compare complex concepts condition_variable
    coroutine csetjmp csignal cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar
    cwctype deque exception execution expected filesystem format forward_list fstream functional
    future initializer_list iomanip ios iosfwd iostream istream iterator latch limits list locale
    map memory memory_resource mutex new numbers numeric optional ostream queue random ranges ratio
    regex scoped_allocator semaphore set shared_mutex source_location span sstream stack
    stdexcept stop_token streambuf string string_view syncstream system_error thread tuple
    type_traits typeindex typeinfo unordered_map unordered_set utility valarray variant vector
    version""".split()
)

TEST_FRAMEWORKS = re.compile(r"^(gtest|gmock|benchmark)/")
POSIX_HEADERS = re.compile(
    r"^(unistd|fcntl|signal|spawn|poll|dirent|pthread|netdb|utime|stdlib|errno|sched)\.h$"
    r"|^(sys|netinet|arpa)/[a-z_]+\.h$"
)

# Folders that targets add to the include path besides src/: the test peer, the kit view scene
# and the picture tools' frame.
INCLUDE_DIRS = ["src", "tests/server", "tools/kit_view", "tools/picture_tool"]

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')
SOURCE_ENDINGS = (".h", ".hpp", ".cpp", ".cc")
CHECKED_FOLDERS = ["src", "apps", "tools", "tests", "bench"]


def layer_rank(folder_path):
    """The rank of a path under src/ or apps/ (0 is the top), or None outside the layers."""
    if folder_path.startswith("apps/"):
        return 0
    if not folder_path.startswith("src/"):
        return None
    inner = folder_path[len("src/"):]
    if MODEL_CONTENT.match(inner):
        return [name for name, _ in LAYERS].index("model")
    top = inner.split("/", 1)[0]
    for rank, (_, folders) in enumerate(LAYERS):
        if top in folders:
            return rank
    return None


def angle_allowed(path, header):
    if header in STANDARD_HEADERS:
        return True
    if path.startswith("src/engine/"):
        return True
    if path.startswith(("tests/", "bench/")):
        return bool(TEST_FRAMEWORKS.match(header) or POSIX_HEADERS.match(header))
    return False


def resolve(root, path, header):
    """The header's path from the root, found as the compiler finds it, or None. A climb out of
    a folder ("../") counts only from the including file's own folder, so that a header is never
    found by accident through another target's include folder."""
    candidates = [os.path.join(os.path.dirname(path), header)]
    if not header.startswith("../"):
        candidates += [os.path.join(folder, header) for folder in INCLUDE_DIRS]
    for candidate in candidates:
        candidate = os.path.normpath(candidate)
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate.replace(os.sep, "/")
    return None


def source_files(root):
    for top in CHECKED_FOLDERS:
        for folder, _, names in os.walk(os.path.join(root, top)):
            for name in sorted(names):
                if name.endswith(SOURCE_ENDINGS):
                    full = os.path.join(folder, name)
                    yield os.path.relpath(full, root).replace(os.sep, "/")


def check_file(root, path):
    faults = []
    rank = layer_rank(path)
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
        for number, line in enumerate(source, 1):
            found = INCLUDE.match(line)
            if not found:
                continue
            kind, header = found.groups()
            where = f"{path}:{number}"
            if kind == "<":
                if not angle_allowed(path, header):
                    faults.append(f"{where}: <{header}> is a third-party header outside src/engine")
                continue
            target = resolve(root, path, header)
            if target is None:
                faults.append(f'{where}: "{header}" names no header beside the file or in {INCLUDE_DIRS}')
                continue
            target_rank = layer_rank(target)
            if rank is None or target_rank is None:
                continue
            if target_rank < rank:
                faults.append(
                    f'{where}: "{header}" is in the {LAYERS[target_rank][0]} layer, '
                    f"above this file's {LAYERS[rank][0]} layer"
                )
    return faults


# The self-test's cases: a file, the include line it holds, and whether the check must fault it.
SELF_TEST_CASES = [
    ("src/net/wire.cpp", '#include "engine/log.h"', False),
    ("src/net/wire.cpp", '#include "model/item.h"', False),
    ("src/net/wire.cpp", '#include "protocol/game.h"', True),
    ("src/model/item.h", '#include "content/item_catalog.h"', False),
    ("src/model/item.h", '#include "content/art_atlas.h"', True),
    ("src/content/item_catalog.h", '#include "content/art_atlas.h"', True),
    ("src/content/art_atlas.h", '#include "content/item_catalog.h"', False),
    ("src/platform/settings.h", '#include "session/game_session.h"', False),
    ("src/launcher/fetch.h", '#include "presentation/ui/page.h"', True),
    ("src/engine/log.h", '#include "model/item.h"', True),
    ("apps/game/main.cpp", '#include "presentation/ui/page.h"', False),
    ("src/engine/json.cpp", "#include <nlohmann/json.hpp>", False),
    ("src/net/wire.cpp", "#include <vector>", False),
    ("src/net/wire.cpp", "#include <sys/socket.h>", True),
    ("src/content/art_atlas.h", "#include <png.h>", True),
    ("tools/view/main.cpp", "#include <SDL2/SDL.h>", True),
    ("tests/net/wire_test.cpp", "#include <gtest/gtest.h>", False),
    ("tests/net/wire_test.cpp", "#include <sys/socket.h>", False),
    ("tests/net/wire_test.cpp", "#include <curl/curl.h>", True),
    ("tests/net/wire_test.cpp", '#include "peer.h"', False),
    ("tests/net/wire_test.cpp", '#include "../engine/temp_dir.h"', False),
    ("tests/model/deep/item_test.cpp", '#include "../engine/temp_dir.h"', True),
    ("tests/net/wire_test.cpp", '#include "engine/missing.h"', True),
]

SELF_TEST_HEADERS = ["src/engine/log.h", "src/model/item.h", "src/protocol/game.h",
                     "src/content/item_catalog.h", "src/content/art_atlas.h",
                     "src/session/game_session.h", "src/presentation/ui/page.h",
                     "tests/engine/temp_dir.h", "tests/server/peer.h"]


def self_test():
    import tempfile
    failed = 0
    for path, line, expect_fault in SELF_TEST_CASES:
        with tempfile.TemporaryDirectory() as root:
            for header in SELF_TEST_HEADERS + [path]:
                os.makedirs(os.path.join(root, os.path.dirname(header)), exist_ok=True)
                with open(os.path.join(root, header), "w", encoding="utf-8") as out:
                    out.write(line + "\n" if header == path else "")
            faults = check_file(root, path)
        if bool(faults) != expect_fault:
            failed += 1
            print(f"{path}: {line}: expected {'a fault' if expect_fault else 'no fault'}, got {faults}")
    print(f"{len(SELF_TEST_CASES) - failed} of {len(SELF_TEST_CASES)} cases hold")
    return 1 if failed else 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    faults = []
    count = 0
    for path in source_files(root):
        count += 1
        faults.extend(check_file(root, path))
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include faults in {count} files")
        return 1
    print(f"includes point down the layers in all {count} files")
    return 0


if __name__ == "__main__":
    sys.exit(main())
