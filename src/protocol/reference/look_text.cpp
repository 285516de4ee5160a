/*
 * Turns one look text into a LookDescription by scanning string views. ReferenceLookText::read
 * cuts off the opening words, splits the rest into lines and hands them to read_player when the
 * subject has a creature, else to read_item. The first line, called head here, holds the name and
 * the main values; for an item, later lines are tried as a wield line, then as a weight, and
 * otherwise go to lore. The number scanners at the top report through a bool and out-parameters,
 * and the pattern functions build on them. Views point into the caller's text, so whatever is kept
 * is copied into strings.
 */
#include "protocol/reference/look_text.h"

#include <algorithm>
#include <array>
#include <climits>
#include <vector>

#include "engine/text.h"

namespace {

using Category = LookDescription::Category;
// Stands for a value the text does not give. The finders return it in place of a number, and
// read_item picks the category by comparing with it.
constexpr int UNSAID = LookDescription::UNSAID;

// Marks that end an item's name; item_name cuts at whichever occurs first. A leading space belongs
// to the mark, so "sword (Atk:14, Def:12)" gives "sword" with no blank after it.
constexpr std::array<std::string_view, 7> NAME_ENDS = {
    " (", ", Atk", " that has", " that is", " for level", " for magic level", ". It"};
// The trailing space is part of each article, so a name such as "axe" or "antler" keeps its first
// letters.
constexpr std::array<std::string_view, 2> ARTICLES = {"a ", "an "};

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

bool starts_with(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

bool ends_with(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Shrinks the view from both ends, so nothing is copied and a text of blanks alone comes back
// empty.
std::string_view trim(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

// A run of digits at `at` that fits an int: its value and end, or false. A longer run does not
// fit and is refused rather than cut.
bool digits_at(std::string_view s, size_t at, int& value, size_t& end) {
    size_t i = at;
    int64_t v = 0;
    while (i < s.size() && is_digit(s[i])) {
        v = v * 10 + (s[i] - '0');
        // Tested after each digit, so v stays below about ten times INT_MAX, which int64_t holds
        // with room to spare. 2147483647 passes and 2147483648 is refused.
        if (v > INT_MAX) return false;
        i++;
    }
    // No digit at all is a failure too. value and end are written on success alone, so a failed
    // call leaves the caller's earlier contents in place.
    if (i == at) return false;
    value = int(v);
    end = i;
    return true;
}

// An optional minus and digits ("-N").
bool signed_at(std::string_view s, size_t at, int& value, size_t& end) {
    // `at` may equal the length of the text, hence the size test. A minus with no digit after it
    // fails in digits_at.
    const bool minus = at < s.size() && s[at] == '-';
    if (!digits_at(s, minus ? at + 1 : at, value, end)) return false;
    if (minus) value = -value;
    return true;
}

// The digits that end exactly at `end` (a run that fits an int): their value and start.
bool digits_before(std::string_view s, size_t end, int& value, size_t& start) {
    // Walks back to the start of the run, then reads it forwards so that the same int limit
    // applies. The stop test refuses an `end` inside a longer run: in "123" with end 2 the forward
    // read stops at 3.
    size_t i = end;
    while (i > 0 && is_digit(s[i - 1])) i--;
    if (i == end) return false;
    size_t stop = 0;
    if (!digits_at(s, i, value, stop) || stop != end) return false;
    start = i;
    return true;
}

// `text` then digits then `tail`, ending exactly at `end`: the number and the start, or false.
bool number_phrase_before(std::string_view s, size_t end, std::string_view text,
                          std::string_view tail, int& value, size_t& start) {
    // Each length test comes before its substr, since the subtraction would otherwise wrap to a
    // huge start position. For "knights of level 80 or higher" with text " of level " and tail "
    // or higher", value is 80 and start is 7. value may be overwritten even when the result is
    // false.
    if (end < tail.size() || s.substr(end - tail.size(), tail.size()) != tail) return false;
    size_t digits_start = 0;
    if (!digits_before(s, end - tail.size(), value, digits_start)) return false;
    if (digits_start < text.size() || s.substr(digits_start - text.size(), text.size()) != text) {
        return false;
    }
    start = digits_start - text.size();
    return true;
}

std::string join(const std::vector<std::string>& parts) {
    std::string out;
    for (size_t i = 0; i < parts.size(); i++) {
        if (i > 0) out += ' ';
        out += parts[i];
    }
    return out;
}

std::string_view without_article(std::string_view s) {
    for (std::string_view article : ARTICLES) {
        if (starts_with(s, article)) return s.substr(article.size());
    }
    return s;
}

// Returns at least one element, even for an empty text, which is why the readers may use lines[0]
// without a test. The newlines are dropped and empty lines stay as empty views.
std::vector<std::string_view> split_lines(std::string_view s) {
    std::vector<std::string_view> lines;
    size_t from = 0;
    while (true) {
        const size_t at = s.find('\n', from);
        if (at == std::string_view::npos) {
            lines.push_back(s.substr(from));
            return lines;
        }
        lines.push_back(s.substr(from, at - from));
        from = at + 1;
    }
}

// ---- Player patterns ----

// name " (Level N)." rest: the name is the longest that still matches.
bool match_player(std::string_view head, std::string_view& name, int& level,
                  std::string_view& rest) {
    static constexpr std::string_view OPEN = " (Level ";
    // Searching from the right keeps a name whole that itself contains " (Level ". For "Bob (Level
    // 20). He is a knight." name is "Bob", level is 20 and rest is " He is a knight.".
    size_t at = head.rfind(OPEN);
    while (at != std::string_view::npos) {
        int value = 0;
        size_t end = 0;
        if (at > 0 && digits_at(head, at + OPEN.size(), value, end) &&
            head.substr(end, 2) == ").") {
            name = head.substr(0, at);
            level = value;
            rest = head.substr(end + 2);
            return true;
        }
        // With at == 0 the next start, at - 1, would wrap to npos and search from the end again,
        // so the loop would not finish.
        if (at == 0) break;
        at = head.rfind(OPEN, at - 1);
    }
    return false;
}

// "You are ", "He is " or "She is " and at least one character: the vocation words.
bool match_vocation(std::string_view sentence, std::string_view& words) {
    for (std::string_view lead : {"You are ", "He is ", "She is "}) {
        std::string_view opening(lead);
        if (sentence.size() > opening.size() && starts_with(sentence, opening)) {
            words = sentence.substr(opening.size());
            return true;
        }
    }
    return false;
}

// ---- Item patterns ----

// `word` then "-N": the leftmost occurrence's number.
bool find_signed_after(std::string_view s, std::string_view word, int& value, size_t& at) {
    size_t from = 0;
    // An occurrence with no number behind it is passed over and the search resumes one character
    // later. When nothing matches, `at` is left at npos.
    while ((at = s.find(word, from)) != std::string_view::npos) {
        size_t end = 0;
        if (signed_at(s, at + word.size(), value, end)) return true;
        from = at + 1;
    }
    return false;
}

// Tries two spellings over the whole line and takes the one further left: "(Atk:14, Def:12)" gives
// 14 and "(Range:5, Atk+3)" gives 3. The plus is skipped by hand because signed_at accepts a minus
// but no plus.
int find_attack(std::string_view head) {
    int first = 0, second = 0;
    size_t first_at = std::string_view::npos, second_at = std::string_view::npos;
    const bool has_first = find_signed_after(head, "(Atk:", first, first_at);
    // ", Atk" with an optional plus before the number.
    size_t from = 0;
    bool has_second = false;
    while (!has_second && (second_at = head.find(", Atk", from)) != std::string_view::npos) {
        size_t at = second_at + 5;
        if (at < head.size() && head[at] == '+') at++;
        size_t end = 0;
        has_second = signed_at(head, at, second, end);
        from = second_at + 1;
    }
    if (has_first && (!has_second || first_at < second_at)) return first;
    if (has_second) return second;
    return UNSAID;
}

// A space or an opening bracket must stand right before the word, so a longer word ending in
// "Def:" does not count. "(Atk:14, Def:12 +1)" gives 12; what follows the number is not looked at.
int find_defense(std::string_view head) {
    size_t from = 0, at = 0;
    while ((at = head.find("Def:", from)) != std::string_view::npos) {
        int value = 0;
        size_t end = 0;
        if (at > 0 && (head[at - 1] == ' ' || head[at - 1] == '(') &&
            signed_at(head, at + 4, value, end)) {
            return value;
        }
        from = at + 1;
    }
    return UNSAID;
}

// `word`, a number (signed or not), then `close`.
int find_closed(std::string_view head, std::string_view word, bool allow_sign,
                std::string_view close) {
    size_t from = 0, at = 0;
    while ((at = head.find(word, from)) != std::string_view::npos) {
        int value = 0;
        size_t end = 0;
        const bool ok = allow_sign ? signed_at(head, at + word.size(), value, end)
                                   : digits_at(head, at + word.size(), value, end);
        // substr with `end` at the very end of the line yields an empty view and does not throw,
        // so a line cut off after its digits just fails to match.
        if (ok && head.substr(end, close.size()) == close) return value;
        from = at + 1;
    }
    return UNSAID;
}

// Needs the whole phrase, as in "that has 5 charges left"; "that has " before other words is
// passed over. Singular and plural are tested apart because " charge left" is not a prefix of "
// charges left".
int find_charges(std::string_view head) {
    static constexpr std::string_view WORD = "that has ";
    size_t from = 0, at = 0;
    while ((at = head.find(WORD, from)) != std::string_view::npos) {
        int value = 0;
        size_t end = 0;
        if (digits_at(head, at + WORD.size(), value, end)) {
            std::string_view after = head.substr(end);
            if (starts_with(after, " charges left") || starts_with(after, " charge left")) {
                return value;
            }
        }
        from = at + 1;
    }
    return UNSAID;
}

// The sign and the closing bracket are both required, which keeps a bonus such as "magic level
// +2)" apart from a requirement such as "for magic level 4". The digits are read without the sign
// and the minus is applied here.
bool find_magic_bonus(std::string_view head, int& bonus) {
    static constexpr std::string_view WORD = "magic level ";
    size_t from = 0, at = 0;
    while ((at = head.find(WORD, from)) != std::string_view::npos) {
        const size_t sign = at + WORD.size();
        if (sign < head.size() && (head[sign] == '+' || head[sign] == '-')) {
            int value = 0;
            size_t end = 0;
            if (digits_at(head, sign + 1, value, end) && head.substr(end, 1) == ")") {
                bonus = head[sign] == '-' ? -value : value;
                return true;
            }
        }
        from = at + 1;
    }
    return false;
}

// [" for level N"][" and"][" for magic level N"] ". It's an \"" words "\"-spell (" N "x)",
// at the leftmost place where it matches.
bool match_rune(std::string_view head, int& level, int& magic_level, int& charges) {
    static constexpr std::string_view ANCHOR = ". It's an \"";
    static constexpr std::string_view SPELL = "\"-spell (";
    // Anchors come in rising order, so the first complete tail at or after each one is found
    // with one forward cursor over the text: every character is looked at a bounded number of
    // times whatever the text holds.
    size_t tail_at = std::string_view::npos;  // the last complete tail found
    size_t searched = 0;                      // tails before this were looked at
    int tail_count = 0;
    size_t from = 0, anchor = 0;
    while ((anchor = head.find(ANCHOR, from)) != std::string_view::npos) {
        from = anchor + 1;
        const size_t words = anchor + ANCHOR.size();
        if (tail_at == std::string_view::npos || tail_at < words) {
            tail_at = std::string_view::npos;
            for (size_t close = head.find(SPELL, std::max(words, searched));
                 close != std::string_view::npos; close = head.find(SPELL, close + 1)) {
                searched = close + 1;
                size_t end = 0;
                if (digits_at(head, close + SPELL.size(), tail_count, end) &&
                    head.substr(end, 2) == "x)") {
                    tail_at = close;
                    break;
                }
            }
            if (tail_at == std::string_view::npos) return false;  // no tail anywhere further
        }
        const int count = tail_count;
        // The optional phrases before the anchor, read backwards.
        level = UNSAID;
        magic_level = UNSAID;
        // With " for level 15 and for magic level 4" before the anchor, 4 is read first, start
        // moves back over " and", then 15 is read. A missing phrase leaves start where it was, so
        // either requirement may stand alone.
        size_t start = anchor;
        int value = 0;
        size_t phrase = 0;
        if (number_phrase_before(head, start, " for magic level ", "", value, phrase)) {
            magic_level = value;
            start = phrase;
        }
        if (start >= 4 && head.substr(start - 4, 4) == " and") start -= 4;
        if (number_phrase_before(head, start, " for level ", "", value, phrase)) {
            level = value;
            start = phrase;
        }
        charges = count;
        return true;
    }
    return false;
}

// What a wield line says. A failed match leaves it untouched, since match_wield_body writes the
// fields just before it returns true.
struct Wield {
    std::string wielders;
    int level = UNSAID;
    int magic_level = UNSAID;
};

// The wielders part of a wield line, after its opening and the optional "premium ".
bool match_wield_body(std::string_view body, Wield& out) {
    if (!ends_with(body, ".")) return false;
    const size_t dot = body.size() - 1;
    // The optional endings, read backwards; the wielders are the shortest text left before
    // them, at least one character.
    struct Cut {
        size_t at;
        int level;
        int magic_level;
    };
    // Candidate ends of the wielders text, each with the values its ending gave. "paladins of
    // level 80 or higher and magic level 5 or higher." yields three: both values with the wielders
    // "paladins", the magic level alone, and no value with the text up to the dot.
    std::vector<Cut> cuts;  // longest ending first
    int magic = UNSAID;
    size_t after_magic = dot;
    int value = 0;
    size_t start = 0;
    if (number_phrase_before(body, dot, " magic level ", " or higher", value, start) &&
        start >= 4 && (body.substr(start - 4, 4) == " and" || body.substr(start - 4, 4) == " of")) {
        magic = value;
        after_magic = start - 4;
    } else if (number_phrase_before(body, dot, " magic level ", " or higher", value, start) &&
               start >= 3 && body.substr(start - 3, 3) == " of") {
        magic = value;
        after_magic = start - 3;
    }
    int level = 0;
    size_t level_start = 0;
    // With no magic phrase after_magic still equals dot, and this finds the same phrase as
    // plain_level below; the test of magic keeps that phrase from giving a cut twice.
    const bool has_level =
        number_phrase_before(body, after_magic, " of level ", " or higher", level, level_start);
    if (magic != UNSAID && has_level) cuts.push_back({level_start, level, magic});
    if (magic != UNSAID) cuts.push_back({after_magic, UNSAID, magic});
    const bool plain_level =
        number_phrase_before(body, dot, " of level ", " or higher", level, level_start);
    if (plain_level) cuts.push_back({level_start, level, UNSAID});
    cuts.push_back({dot, UNSAID, UNSAID});
    for (const Cut& cut : cuts) {
        // A cut at 0 would leave no wielders, so the next, shorter ending is tried. The last cut
        // fails only for a body that is just a dot.
        if (cut.at >= 1) {
            out.wielders = std::string(body.substr(0, cut.at));
            out.level = cut.level;
            out.magic_level = cut.magic_level;
            return true;
        }
    }
    return false;
}

// Tries the text without "premium " first, so "premium knights." gives "knights". The second try,
// with the word left in, succeeds when nothing but the dot follows it.
bool match_wield(std::string_view line, Wield& out) {
    static constexpr std::string_view OPEN = "It can only be wielded properly by ";
    static constexpr std::string_view PREMIUM = "premium ";
    if (!starts_with(line, OPEN)) return false;
    std::string_view body = line.substr(OPEN.size());
    if (starts_with(body, PREMIUM) && match_wield_body(body.substr(PREMIUM.size()), out)) {
        return true;
    }
    return match_wield_body(body, out);
}

// Reads "It weighs 12.50 oz." as 12.5. A digit is needed on either side of the point, so "12 oz."
// and ".5 oz." do not match, and weight is written on success alone.
bool match_weight(std::string_view line, double& weight) {
    std::string_view rest;
    if (starts_with(line, "It weighs ")) {
        rest = line.substr(10);
    } else if (starts_with(line, "They weigh ")) {
        rest = line.substr(11);
    } else {
        return false;
    }
    if (!ends_with(rest, " oz.")) return false;
    rest.remove_suffix(4);
    const size_t point = rest.find('.');
    if (point == std::string_view::npos || point == 0 || point + 1 >= rest.size()) return false;
    int whole = 0;
    size_t end = 0;
    // The whole part must reach exactly to the point, which refuses both stray characters before
    // it and a number too large for an int.
    if (!digits_at(rest, 0, whole, end) || end != point) return false;
    double fraction = 0.0, scale = 0.1;
    for (size_t i = point + 1; i < rest.size(); i++) {
        if (!is_digit(rest[i])) return false;
        fraction += (rest[i] - '0') * scale;
        scale /= 10.0;
    }
    weight = whole + fraction;
    return true;
}

// For "2 gold coins." no mark occurs, the dot is dropped, no article is found, and the count goes
// with its space, leaving "gold coins".
std::string item_name(std::string_view head) {
    size_t end = head.size();
    for (std::string_view mark : NAME_ENDS) {
        const size_t at = head.find(mark);
        // An absent mark gives npos, which is not below end, so it changes nothing.
        if (at < end) end = at;
    }
    std::string_view name = head.substr(0, end);
    if (ends_with(name, ".")) name.remove_suffix(1);
    name = without_article(name);
    size_t i = 0;
    while (i < name.size() && is_digit(name[i])) i++;
    // The digits go only when a space follows them, so a name like "4-leaf clover" stays whole.
    if (i > 0 && i < name.size() && name[i] == ' ') name.remove_prefix(i + 1);
    return std::string(name);
}

void read_player(const std::vector<std::string_view>& lines, LookDescription& out) {
    const std::string_view head = lines[0];
    const std::string own_name = out.subject.creature ? out.subject.creature->name : "";
    std::string_view sentences;
    if (starts_with(head, ReferenceLookText::OWN)) {
        out.name = own_name;
        sentences = head.substr(ReferenceLookText::OWN.size());
    } else {
        std::string_view name, rest;
        int level = 0;
        if (match_player(head, name, level, rest)) {
            out.name = std::string(name);
            out.level = level;
            sentences = rest;
        } else {
            // Neither form fits: the subject's own name is used and the whole line goes through
            // the sentence step, so its words can still reach lore.
            out.name = own_name;
            sentences = head;
        }
    }
    sentences = trim(sentences);
    // The final sentence loses its dot here, as the others lose theirs to the ". " separator;
    // every kept sentence gets one back below.
    if (ends_with(sentences, ".")) sentences.remove_suffix(1);
    std::vector<std::string> kept;
    bool vocation_taken = false;
    size_t from = 0;
    // After the last sentence `at` is the size and from becomes size + 2, which ends the loop. An
    // empty text gives one empty sentence, which is skipped.
    while (from <= sentences.size()) {
        size_t at = sentences.find(". ", from);
        if (at == std::string_view::npos) at = sentences.size();
        const std::string_view sentence = sentences.substr(from, at - from);
        from = at + 2;
        if (sentence.empty()) continue;
        std::string_view words;
        // Once a sentence was kept or a vocation taken, a later "He is ..." goes to lore. "He is a
        // knight" in first place gives "knight"; a sentence ending in "no vocation" is dropped and
        // does not block the next one.
        if (!vocation_taken && kept.empty() && match_vocation(sentence, words)) {
            out.vocation = std::string(without_article(words));
            vocation_taken = true;
        } else if (!ends_with(sentence, "no vocation")) {
            kept.push_back(std::string(sentence) + ".");
        }
    }
    for (size_t i = 1; i < lines.size(); i++) kept.emplace_back(lines[i]);
    out.lore = std::string(trim(join(kept)));
}

void read_item(const std::vector<std::string_view>& lines, LookDescription& out) {
    const std::string_view head = lines[0];
    out.name = item_name(head);
    int level = UNSAID, magic_level = UNSAID, charges = UNSAID;
    // The rune pattern is tried first because it supplies level, magic level and charges together;
    // a match skips the search for combat values.
    if (match_rune(head, level, magic_level, charges)) {
        out.category = Category::RUNE;
        out.level = level;
        out.magic_level = magic_level;
        out.charges = charges;
    } else {
        out.attack = find_attack(head);
        out.defense = find_defense(head);
        out.armor = find_closed(head, "(Arm:", true, ")");
        out.volume = find_closed(head, "(Vol:", false, ")");
        out.charges = find_charges(head);
        int bonus = 0;
        if (find_magic_bonus(head, bonus)) out.magic_bonus = bonus;
        // The order decides: an item with both attack and defence is a WEAPON, and SHIELD needs a
        // defence without an attack. With none of the four values the category keeps its initial
        // setting.
        if (out.attack != UNSAID) {
            out.category = Category::WEAPON;
        } else if (out.defense != UNSAID) {
            out.category = Category::SHIELD;
        } else if (out.armor != UNSAID) {
            out.category = Category::ARMOR;
        } else if (out.volume != UNSAID) {
            out.category = Category::CONTAINER;
        }
    }
    std::vector<std::string> kept;
    for (size_t i = 1; i < lines.size(); i++) {
        const std::string_view line = lines[i];
        Wield wield;
        double weight = 0.0;
        if (match_wield(line, wield)) {
            // "players" sets no limit by vocation, so the text is left empty for it. A wield line
            // sets both level and magic level, UNSAID included, over what the first line gave.
            out.vocations = wield.wielders == "players" ? std::string() : wield.wielders;
            out.level = wield.level;
            out.magic_level = wield.magic_level;
        } else if (match_weight(line, weight)) {
            out.weight = weight;
        } else if (!trim(line).empty()) {
            kept.emplace_back(trim(line));
        }
    }
    out.lore = join(kept);
}

}  // namespace

std::optional<LookDescription> ReferenceLookText::read(std::string_view text,
                                                       const LookSubject& subject) const {
    if (!starts_with(text, OPENING)) return std::nullopt;
    const std::vector<std::string_view> lines = split_lines(text.substr(OPENING.size()));
    LookDescription out;
    out.subject = subject;
    if (subject.creature) {
        read_player(lines, out);
    } else {
        read_item(lines, out);
    }
    return out;
}
