#pragma once
// The reference server's vocabularies, kept in four data tables rather than in code: numeric
// effect, missile, aura and text-colour codes mapped to the client's own kinds, and spoken spell
// words mapped to spell names and their choices. Each table is read whole or refused whole (the
// first bad entry logs one error); lookups never fail, and a code missing from a table is
// warned about once per table object.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/character_list.h"
#include "model/kinds.h"

// Effect, missile and aura codes to MagicEffect, Missile and CreatureAura kinds.
class ReferenceEffectCodes {
public:
    static constexpr std::string_view DEFAULT_PATH = "data/reference/effects.json";
    static constexpr int UNKNOWN = -1;

    ReferenceEffectCodes() = default;  // empty: every code is unknown
    static std::optional<ReferenceEffectCodes> load_from(
        const std::string& path = std::string(DEFAULT_PATH));

    int effect_of(int code);   // a MagicEffect::Kind as an integer, or UNKNOWN (warned once)
    int missile_of(int code);  // a Missile::Kind, or UNKNOWN
    int aura_of(int code);     // a CreatureAura::Kind, or UNKNOWN

private:
    int lookup(const std::map<int, int>& table, std::set<int>& warned, const char* word, int code);

    std::map<int, int> _effects, _missiles, _auras;
    std::set<int> _warned_effects, _warned_missiles, _warned_auras;
};

// Spoken words to spell names, both ways. Several word forms may name one spell.
class ReferenceSpellWords {
public:
    static constexpr std::string_view DEFAULT_PATH = "data/reference/spell_words.json";

    ReferenceSpellWords() = default;  // empty: no text holds spell words
    static std::optional<ReferenceSpellWords> load_from(
        const std::string& path = std::string(DEFAULT_PATH));

    // The longest stored words that a said text begins with (blanks around it stripped, any
    // case) when nothing, or a blank and a double quote, follows them; else "".
    std::string words_in(std::string_view text) const;
    std::string words_of(std::string_view spell_name) const;  // first form in file order, or ""
    std::string name_of(std::string_view words) const;        // "" for words not in the table

private:
    std::vector<std::pair<std::string, std::string>> _words;  // words, spell name; file order
    std::unordered_map<std::string, std::string> _spell_of;   // words -> spell name
};

// Each spell's choices (a name and the outfit shown for it), in file order.
class ReferenceSpellChoices {
public:
    static constexpr std::string_view DEFAULT_PATH = "data/reference/spell_choices.json";

    ReferenceSpellChoices() = default;  // empty: no spell has choices
    static std::optional<ReferenceSpellChoices> load_from(
        const std::string& path = std::string(DEFAULT_PATH));

    std::vector<SpellChoice> of(std::string_view spell_name) const;  // a copy; empty for none

private:
    std::map<std::string, std::vector<SpellChoice>, std::less<>> _choices;
};

// Animated-text colour codes to FloatingText kinds.
class ReferenceTextColors {
public:
    static constexpr std::string_view DEFAULT_PATH = "data/reference/text_colors.json";

    ReferenceTextColors() = default;  // empty: every colour is PLAIN
    static std::optional<ReferenceTextColors> load_from(
        const std::string& path = std::string(DEFAULT_PATH));

    FloatingText::Kind kind_of(int color);  // PLAIN for a colour not in the table (warned once)

private:
    std::map<int, int> _kinds;
    std::set<int> _warned;
};
