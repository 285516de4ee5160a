#pragma once
// The "login" section of the HUD texts file: the words the session shows for a failed login
// and that the login screens read. It is what the session takes from the HUD texts today; the
// HUD's own texts loader takes the whole file over when the HUD lands, and this section is then
// taken from it.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/files.h"

class LoginTexts {
public:
    static constexpr std::string_view DEFAULT_PATH = "data/ui/texts.json";
    static constexpr std::string_view SECTION = "login";

    std::string problem;  // the file is missing or not a JSON object

    // Always a table; a missing section logs "HUD texts: no section login" and leaves it empty.
    static std::unique_ptr<LoginTexts> load_from(const engine::Paths& paths,
                                                 std::string_view path = DEFAULT_PATH);
    std::string text(std::string_view key) const;  // "" when the section has no such text
    bool has(std::string_view key) const { return _texts.count(std::string(key)) > 0; }
    size_t size() const { return _texts.size(); }

private:
    std::map<std::string, std::string> _texts;  // the section's plain texts
};
