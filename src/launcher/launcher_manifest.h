#pragma once
// The downloads site's "manifest.json": the game's version, the three files that make it up
// (the launcher, the engine and the game package) and the release notes. read() takes the
// manifest whole or refuses it; is_signed() checks the detached signature that the update
// fetches beside it, so that nothing in a manifest is trusted before the downloads key vouched
// for its exact bytes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class LauncherManifest {
public:
    // One file the manifest names.
    struct Download {
        std::string file;    // a bare file name of the safe shape (see is_safe_name)
        int64_t size = 0;    // bytes, above 0
        std::string sha256;  // 64 lower-case hex digits
    };
    struct Note {
        std::string date;  // YYYY-MM-DD
        std::string version;
        std::string title;
        std::string text;
    };

    static constexpr std::string_view PACKAGE_SUFFIX = ".pck";  // the game package's extension
    static constexpr size_t MAX_NAME = 128;

    std::string version;
    Download launcher;
    Download engine;
    Download game;
    std::vector<Note> notes;

    // The manifest made from an answer's bytes, or nothing when any rule fails; `why` gets
    // the first broken rule ("\"engine\" has no size that is a whole number above 0").
    static std::optional<LauncherManifest> read(std::string_view bytes);
    static std::optional<LauncherManifest> read(std::string_view bytes, std::string& why);
    // Whether `signature_text` (128 lower-case hex digits, blanks around them ignored) is the
    // Ed25519 signature of exactly `bytes` by `key_hex` (64 lower-case hex digits). False for
    // an empty or malformed key or signature.
    static bool is_signed(std::string_view bytes, std::string_view signature_text,
                          std::string_view key_hex);
    // What is wrong with a downloads key ("has 63 characters, ..."), "" for a usable one.
    static std::string key_problem(std::string_view key_hex);
    // Below, at or above 0 as version `a` is older than, the same as or newer than `b`.
    static int compare_versions(std::string_view a, std::string_view b);

    // A file name the install folder can hold safely: letters, digits, ".", "_" and "-", a
    // letter or digit first, at most 128 characters, and none of the folder's own names.
    static bool is_safe_name(std::string_view file);
    static bool is_hash(std::string_view text);           // 64 lower-case hex digits
    static bool is_date(std::string_view text);           // YYYY-MM-DD, month 01-12, day 01-31
    static std::string base_name(std::string_view file);  // less the last "." and what follows
    // The game package's name for an engine: its base name with ".pck".
    static std::string package_for(std::string_view engine_file);
};
