/*
 * Translates between kind ordinals and names, folding case because the tables are upper case.
 */
#include "model/kinds.h"

#include "engine/text.h"

std::string KindTable::lower_name(const std::string_view* names, int count, int kind) {
    // Checked first so that an ordinal outside the table never indexes it.
    if (kind < 0 || kind >= count) return {};
    return engine::Text::lower(names[kind]);
}

int KindTable::find_upper(const std::string_view* names, int count, std::string_view kind_name) {
    const std::string wanted = engine::Text::upper(kind_name);
    for (int i = 0; i < count; i++) {
        if (names[i] == wanted) return i;
    }
    return -1;
}
