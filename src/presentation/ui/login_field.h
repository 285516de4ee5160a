#pragma once
// One editable line of the login screens (account, password, e-mail, character name, the
// delete page's confirmation) with its caret and hidden flag. Whatever reaches it, typed or
// pasted or set, it holds at most MAX_LENGTH characters, each a printable Latin-1 character
// (codes 32 to 126 and 160 to 255): control characters never enter it.

#include <string>
#include <string_view>

#include "engine/input.h"

class LoginField {
public:
    static constexpr int MAX_LENGTH = 64;              // characters, not bytes
    static constexpr std::string_view PASSWORD_MARK = "\u25CF";  // one per hidden character

    bool hidden = false;

    explicit LoginField(bool is_hidden = false) : hidden(is_hidden) {}

    const std::string& text() const { return _text; }  // UTF-8
    int cursor() const { return _cursor; }             // 0 to length(), in characters
    int length() const { return int(_codes.size()); }

    // Keeps the first MAX_LENGTH characters that may stand in a field; the cursor goes to the
    // end.
    void set_text(std::string_view utf8);
    // The text, or when hidden the mark once per character.
    std::string shown(std::string_view mark = PASSWORD_MARK) const;
    std::string shown_before_cursor(std::string_view mark = PASSWORD_MARK) const;
    // The editing keys (Backspace, Delete, Home, End, Left, Right with no modifier; Ctrl+V
    // pastes `clipboard` through type); true when the key was one of them.
    bool take(const engine::InputEvent& key, std::string_view clipboard = {});
    // Inserts one character at the cursor; false when refused (a control character, a code
    // above 255, or a full field).
    bool type(uint32_t code);
    static bool allowed(uint32_t code);

private:
    void rebuild();
    std::u32string _codes;
    std::string _text;
    int _cursor = 0;
};
