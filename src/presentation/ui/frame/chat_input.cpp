/*
 * Edits and draws the single chat line and holds the switch between chatting and walking by letter
 * keys. key handles editing and the switch, typed inserts characters, and both do nothing until
 * use_talk has given a sayer. Edits end in changed, which shows the caret, restarts its blink and
 * asks for a redraw; tick then toggles the caret. Text is kept as code points, so the cursor is a
 * plain index, and becomes UTF-8 only for saying and drawing. Call setup before place, which does
 * nothing without a pen.
 */
#include "presentation/ui/frame/chat_input.h"

#include <algorithm>
#include <cmath>

#include "actions/small_actions.h"
#include "engine/log.h"
#include "engine/text.h"
#include "platform/settings_file.h"
#include "presentation/text_wrap.h"

using engine::InputEvent;
using engine::InputType;

namespace {

// These three match exactly, so Ctrl+Shift+A is not ctrl_only and is left to others.
bool no_modifier(const engine::Modifiers& m) { return !m.ctrl && !m.alt && !m.shift && !m.meta; }
bool shift_only(const engine::Modifiers& m) { return m.shift && !m.ctrl && !m.alt && !m.meta; }
bool ctrl_only(const engine::Modifiers& m) { return m.ctrl && !m.alt && !m.shift && !m.meta; }

// U+00E9 takes the two-byte branch: 0xC0 | 3 gives C3 and 0x80 | 0x29 gives A9.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else {  // the line holds code points up to 255 only, but stay whole
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

}  // namespace

void ChatInput::setup(const Theme& theme, const HudTextSection& chat_texts) {
    _pen.emplace(theme);
    _placeholder = chat_texts.text("placeholder");
}

void ChatInput::use_talk(TalkAction& talk) {
    // The talk action is captured by reference and must outlive this sayer.
    use_talk([&talk](std::string_view line) { talk.say(line); });
}

void ChatInput::use_talk(Say say) {
    _say = std::move(say);
    changed(0);
}

// Emits even when the state stays the same, and last, so listeners already see the new state and
// an empty line. It also clears the one-line mark, so a caller that wants the mark must set it
// afterwards.
void ChatInput::switch_to(bool on) {
    chat_on = on;
    _one_line = false;
    _text.clear();
    _cursor = 0;
    _scroll = 0;
    _dirty = true;
    switched.emit(on);
}

std::string ChatInput::load_settings(const std::string& path) {
    engine::KeyFile file;
    std::string problem = file.load(path);
    if (!problem.empty()) return problem;
    bool wasd = false;
    const engine::KeyValue* stored = file.get(SETTINGS_SECTION, SETTINGS_WASD);
    if (stored && stored->is_bool()) {
        wasd = stored->as_bool();
    } else if (stored) {  // a value that is no switch: the chat starts on, and the log says why
        engine::Log::error(
            engine::Text::format("Chat line: %s holds %s = %s, not one of [true, false]", path,
                                 SETTINGS_WASD, stored->write()));
    }
    // The file stores the opposite of chat_on. With no stored value wasd stays false and the chat
    // starts on.
    switch_to(!wasd);
    return "";
}

std::string ChatInput::save_settings(const std::string& path) const {
    const bool wasd = !chat_on;
    return SettingsFile::update(path, [wasd](engine::KeyFile& file) {
        file.set(SETTINGS_SECTION, SETTINGS_WASD, wasd);
    });
}

void ChatInput::place(const engine::Json& chat, double scale) {
    if (!_pen) return;
    _pen->scale = scale;
    const engine::Json& field = chat["input"];
    const double x = field.at(0).as_real(), y = field.at(1).as_real();
    const double width = field.at(2).as_real(), height = field.at(3).as_real();
    const double time_x = chat["time_x"].as_real();
    // The line starts at the time column and keeps the same margin on the right: a field at x 10,
    // 200 wide, with time_x 14 gives an area from 14 that is 192 wide.
    const double inset = time_x - x;
    _area = _pen->rect(time_x, y, width - 2 * inset, height);
    _dirty = true;
}

bool ChatInput::typeable(uint32_t code_point) const {
    return code_point >= 32 && code_point <= 255 && int(_text.size()) < MAX_LENGTH;
}

void ChatInput::changed(int64_t now_msec) {
    _caret_shown = true;
    _blink_at = now_msec + BLINK_MSEC;
    _dirty = true;
}

// With _blink_at 600 and now 1900, three periods have passed: the next toggle is at 2400 and the
// caret flips once. At 1300 it would be two, which cancel out, so the look is unchanged and the
// result is false.
bool ChatInput::tick(int64_t now_msec) {
    if (now_msec < _blink_at) return false;
    // Whole periods that passed toggle in turn, so a stalled frame keeps the rhythm.
    const int64_t periods = (now_msec - _blink_at) / BLINK_MSEC + 1;
    _blink_at += periods * BLINK_MSEC;
    if (periods % 2 == 0) return false;
    _caret_shown = !_caret_shown;
    _dirty = true;
    return true;
}

bool ChatInput::key(const InputEvent& event, int64_t now_msec) {
    if (event.type != InputType::KEY_DOWN || !_say) return false;
    const engine::Modifiers& m = event.modifiers;
    const std::string& name = event.key;
    if (!chat_on) {
        if ((name == "Enter" || name == "Kp Enter") && no_modifier(m)) {
            switch_to(true);
            // Set after switch_to, which clears it. The mark makes the chat close again once this
            // one line is said.
            _one_line = true;
            changed(now_msec);
            return true;
        }
        return false;
    }
    if (no_modifier(m)) {
        if (name == "Escape") {
            switch_to(false);
            return true;
        }
        if (name == "Enter" || name == "Kp Enter") {
            if (_text.empty()) {
                switch_to(false);
                return true;
            }
            // The line is copied and cleared before the sayer runs, so a sayer that looks back
            // here finds it empty. _one_line is read after the call: if the sayer has switched the
            // chat itself, the mark is gone and no second switch follows.
            const std::string line = text();
            _text.clear();
            _cursor = 0;
            changed(now_msec);
            _say(line);
            if (_one_line) switch_to(false);
            return true;
        }
        if (name == "Backspace" || name == "Delete") {
            // On an empty line these keys are passed on. With text they are taken even when the
            // cursor has nothing to delete on that side.
            if (_text.empty()) return false;
            if (name == "Backspace" && _cursor > 0) {
                _text.erase(size_t(_cursor - 1), 1);
                --_cursor;
            } else if (name == "Delete" && _cursor < int(_text.size())) {
                _text.erase(size_t(_cursor), 1);
            }
            changed(now_msec);
            return true;
        }
        if (name == "Home" || name == "End") {
            _cursor = name == "Home" ? 0 : int(_text.size());
            changed(now_msec);
            return true;
        }
        // Plain Left and Right end up here, untaken; the caret moves only with Shift held.
        return false;
    }
    if (shift_only(m) && (name == "Left" || name == "Right")) {
        _cursor = std::clamp(_cursor + (name == "Left" ? -1 : 1), 0, int(_text.size()));
        changed(now_msec);
        return true;
    }
    // Empties the whole line rather than selecting it.
    if (ctrl_only(m) && name == "A") {
        _text.clear();
        _cursor = 0;
        changed(now_msec);
        return true;
    }
    return false;
}

void ChatInput::typed(uint32_t code_point, int64_t now_msec) {
    if (!chat_on || !_say || !typeable(code_point)) return;
    _text.insert(_text.begin() + _cursor, char32_t(code_point));
    ++_cursor;
    changed(now_msec);
}

// count is in characters, not bytes, so utf8(_cursor) is the text before the caret, which draw
// measures to place it.
std::string ChatInput::utf8(size_t count) const {
    std::string out;
    for (size_t i = 0; i < count && i < _text.size(); ++i) append_utf8(out, _text[i]);
    return out;
}

std::string ChatInput::text() const { return utf8(_text.size()); }

// With a room of 100, a text of 250 and the caret at 180, the scroll must lie in 80 to 150: 0
// becomes 80 and 200 becomes 150. A text of 60 with the caret at its end gives 0 to 0. The outer
// max keeps most from falling below least, which std::clamp requires.
double ChatInput::scroll_for(double scroll, double caret_x, double text_width, double room) {
    const double least = std::max(0.0, caret_x - room);
    const double most = std::max(least, std::min(caret_x, text_width - room));
    return std::clamp(scroll, least, most);
}

std::string ChatInput::shown_placeholder() const {
    if (!_pen) return _placeholder;
    const ScreenPen& pen = *_pen;
    const auto measure = [&pen](std::string_view t) { return pen.text_width(t, ROLE); };
    std::string shown = TextWrap::cut(_placeholder, _area.w - pen.line_width(), measure, CUT_MARK);
    if (shown == _placeholder) return shown;
    // The mark follows the last word, not the blank after it.
    std::string start = shown.substr(0, shown.size() - CUT_MARK.size());
    while (!start.empty() && start.back() == ' ') start.pop_back();
    return start + std::string(CUT_MARK);
}

void ChatInput::draw(engine::CanvasItem& item) {
    item.clear();
    _dirty = false;
    if (!_pen || !chat_on) return;
    ScreenPen& pen = *_pen;
    item.set_clip(_area);
    const int cap = pen.cap_height(ROLE);
    // Centres the capitals, not the full font height: an area 20 high with a cap height of 9 gives
    // top 6 and baseline 15.
    const int top = int(std::lround((_area.h - cap) / 2.0));
    const int baseline = top + cap;
    const std::string whole = text();
    const double caret_x = pen.text_width(utf8(size_t(_cursor)), ROLE);
    // One line width is held back so that the caret bar at the far right still falls inside the
    // clip.
    const double room = _area.w - pen.line_width();
    // The scroll is kept between draws, so the text shifts only when the caret or the text's end
    // forces it.
    _scroll = scroll_for(_scroll, caret_x, pen.text_width(whole, ROLE), room);
    if (whole.empty())
        pen.write(item, _area.x, int(_area.y) + top, shown_placeholder(), ROLE,
                  pen.colour(PLACEHOLDER_INK));
    else
        pen.write(item, _area.x - _scroll, int(_area.y) + top, whole, ROLE, pen.colour(TEXT_INK));
    if (_say && _caret_shown) {
        const ThemeFont& themed = pen.font(ROLE);
        if (!themed.font) return;
        const engine::FontMetrics metrics =
            themed.font->metrics(themed.style(float(pen.font_size(ROLE))));
        const float x = float(_area.x + std::lround(caret_x - _scroll));
        const float bar_top = float(_area.y + baseline - metrics.ascent);
        item.rect({x, bar_top, float(pen.line_width()), metrics.ascent + metrics.descent},
                  pen.colour(TEXT_INK));
    }
}
