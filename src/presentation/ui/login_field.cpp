/*
 * Edits one line of text held as one code per character, with a UTF-8 copy for readers. The cursor
 * counts characters, so each change edits the codes first and then calls rebuild to renew the
 * copy. Typing and pasting go through type, while set_text applies the same filter and limit
 * itself.
 */
#include "presentation/ui/login_field.h"

#include "presentation/bitmap_font.h"

namespace {

// Two bytes are enough for what allowed lets in: 0xE9 becomes 0xC3 0xA9.
void append_utf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
        out += char(code);
    } else {  // every allowed code is below 0x800
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    }
}

std::string repeated(std::string_view mark, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out.append(mark);
    return out;
}

}  // namespace

bool LoginField::allowed(uint32_t code) {
    return (code >= 32 && code <= 126) || (code >= 160 && code <= 255);
}

void LoginField::rebuild() {
    _text.clear();
    for (char32_t c : _codes) append_utf8(_text, c);
}

void LoginField::set_text(std::string_view utf8) {
    _codes.clear();
    // next_character moves `at` forward. Refused characters are skipped and do not count towards
    // the limit.
    for (size_t at = 0; at < utf8.size() && int(_codes.size()) < MAX_LENGTH;) {
        const char32_t c = BitmapFont::next_character(utf8, at);
        if (allowed(c)) _codes.push_back(c);
    }
    rebuild();
    _cursor = length();
}

std::string LoginField::shown(std::string_view mark) const {
    return hidden ? repeated(mark, length()) : _text;
}

// Follows the same hidden rule as shown, so the result is always the beginning of what shown
// returns for the same mark.
std::string LoginField::shown_before_cursor(std::string_view mark) const {
    if (hidden) return repeated(mark, _cursor);
    std::string out;
    for (int i = 0; i < _cursor; ++i) append_utf8(out, _codes[size_t(i)]);
    return out;
}

bool LoginField::type(uint32_t code) {
    if (!allowed(code) || length() >= MAX_LENGTH) return false;
    _codes.insert(_codes.begin() + _cursor, char32_t(code));
    ++_cursor;
    rebuild();
    return true;
}

// An editing key counts as taken even when it changes nothing, such as Backspace at the start.
// With a modifier held, only Ctrl+V is taken.
bool LoginField::take(const engine::InputEvent& key, std::string_view clipboard) {
    if (key.type != engine::InputType::KEY_DOWN) return false;  // presses only, repeats included
    const engine::Modifiers& m = key.modifiers;
    const bool none = !m.ctrl && !m.alt && !m.shift && !m.meta;
    if (none) {
        if (key.key == "Backspace") {
            if (_cursor > 0) {
                _codes.erase(size_t(_cursor - 1), 1);
                --_cursor;
                rebuild();
            }
        } else if (key.key == "Delete") {
            if (_cursor < length()) {
                _codes.erase(size_t(_cursor), 1);
                rebuild();
            }
        } else if (key.key == "Home") {
            _cursor = 0;
        } else if (key.key == "End") {
            _cursor = length();
        } else if (key.key == "Left") {
            if (_cursor > 0) --_cursor;
        } else if (key.key == "Right") {
            if (_cursor < length()) ++_cursor;
        } else {
            return false;
        }
        return true;
    }
    if (m.ctrl && !m.alt && !m.shift && !m.meta && key.key == "V") {
        // Every character goes through type, so the paste obeys the same rules as typing.
        for (size_t at = 0; at < clipboard.size() && length() < MAX_LENGTH;)
            type(BitmapFont::next_character(clipboard, at));
        return true;
    }
    return false;
}
