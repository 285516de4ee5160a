/*
 * Copies the web service's details onto the character entries by looking up each name, leaving
 * entries without a record as they were.
 */
#include "model/character_list.h"

void CharacterList::take_details(const std::map<std::string, CharacterDetails>& details) {
    for (CharacterEntry& entry : characters) {
        auto found = details.find(entry.name);
        if (found == details.end()) continue;
        const CharacterDetails& record = found->second;
        entry.vocation = record.vocation;
        entry.level = record.level;
        // Without any outfit values the look stays unchanged; otherwise only the given parts are
        // overwritten.
        if (record.outfit.empty()) continue;
        auto look = record.outfit.find("look_type");
        if (look != record.outfit.end()) entry.outfit.look_type = look->second;
        for (std::string_view part : Outfit::PARTS) {
            auto given = record.outfit.find(std::string(part));
            if (given != record.outfit.end()) *entry.outfit.part_named(part) = given->second;
        }
    }
}
