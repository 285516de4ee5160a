#pragma once
// The player's login kept between runs: whether it is remembered, the remembered account and
// password, automatic login, and the character and world last chosen. It lives in one sealed
// key file ("login.cfg", section "entergame") enciphered with this machine's id, written whole
// and atomically with mode 0600 so a crash never leaves half a file and no other user reads
// it; the temporary a crash leaves is removed at the next load or save. Nothing here ever
// logs the account or the password.

#include <string>
#include <string_view>

#include "engine/key_file.h"

class LoginMemory {
public:
    static constexpr std::string_view DEFAULT_FILE = "login.cfg";  // in the user data folder
    static constexpr std::string_view SECTION = "entergame";
    static constexpr int ITERATIONS = engine::KeyFile::DEFAULT_ITERATIONS;

    std::string account;
    std::string password;
    bool remember = false;
    bool auto_login = false;
    std::string last_character;
    std::string last_world;

    // Never fails: no file gives the empty memory silently; a file that does not open with
    // the pass phrase warns "Login memory: %s cannot be read on this machine; starting empty".
    static LoginMemory load_from(const std::string& path, std::string_view pass_phrase);
    static LoginMemory load_from(const std::string& path);  // with the machine's id
    bool logs_in_at_once() const;
    // "" on success, else the system's reason; the memory itself is left as it was.
    std::string save(const std::string& path, std::string_view pass_phrase,
                     int iterations = ITERATIONS) const;
    std::string save(const std::string& path) const;  // with the machine's id
    static std::string machine_phrase();
    bool operator==(const LoginMemory&) const = default;
};
