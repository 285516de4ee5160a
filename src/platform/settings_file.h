#pragma once
// The rule of every writer of the player's settings file: load the whole file as found, change
// only the own section, write the whole file back atomically. A file that exists but cannot be
// read or parsed is never overwritten in place: it is first set aside as "<name>.bad" (and
// logged), so a damaged file costs the player nothing that could still be recovered. What still
// reads of a file that does not parse (every whole line under a whole section line) is kept.

#include <string>
#include <string_view>

#include "engine/key_file.h"

class SettingsFile {
public:
    static constexpr std::string_view FILE_NAME = "settings.cfg";
    static constexpr std::string_view BAD_SUFFIX = ".bad";

    // Reads the file. When it does not parse, `out` holds what still reads, line by line: a line
    // that does not read, and every line under a section line that does not, is left out and
    // counted in `left_out`. "" when the whole file read; else the bare cause of the failure.
    static std::string read(const std::string& path, engine::KeyFile& out, int* left_out = nullptr);
    // A file that exists but does not parse is set aside and written anew with what still reads,
    // so that every reader of its sections finds a whole file. "" or the system's error text.
    static std::string repair(const std::string& path);
    // The file to update: its content (what still reads of a damaged one, which is set aside
    // first), or empty when missing. "" on success;
    // else the problem (the damaged file could not be set aside, so nothing may be written).
    static std::string load_for_update(const std::string& path, engine::KeyFile& out);
    // Loads, lets `change` set the own section, saves atomically. Gives "" or the system's
    // error text (the part in parentheses of the engine's problem, or the whole problem).
    template <typename Change>
    static std::string update(const std::string& path, Change change) {
        engine::KeyFile file;
        std::string problem = load_for_update(path, file);
        if (!problem.empty()) return problem;
        change(file);
        return reason_of(file.save(path));
    }
    static std::string reason_of(const std::string& problem);  // "x (No space)" gives "No space"
};
