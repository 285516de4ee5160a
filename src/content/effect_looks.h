#pragma once
// The look table: the typed art of every 3D look, read from "data/effect_looks.json". Each look
// name has one fixed reader (READERS) that turns its entry into an art object, which the table
// keeps and every play of that look shares unchanged; the table also keeps the held
// replacements (the look played instead when the caster holds a certain piece). Loading never
// fails outright: the table keeps what it read and names its first problem, and a bad entry is
// reported and skipped, so one broken look costs only itself. Read again at every set-up of the
// world view; never changed afterwards. Main thread only.
//
// Sections: the table · readers

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "content/look_entry.h"
#include "engine/files.h"
#include "engine/json.h"

class EffectCatalog;

// --- the table -----------------------------------------------------------------------------

class EffectLooks {
public:
    static constexpr std::string_view DEFAULT_PATH = "data/effect_looks.json";
    static constexpr int FORMAT_VERSION = 1;

    using Art = std::shared_ptr<const LookArt>;
    // A reader: the art of one entry, or none after logging its own line.
    using Reader = std::function<Art(const engine::Json& entry, LookFiles& files)>;
    using Readers = std::map<std::string, Reader, std::less<>>;  // by reader class name

    // Look name to the name of its reader's class (190 names, 34 readers).
    static const std::map<std::string_view, std::string_view>& READERS();
    // Reader class name to its message form ("Beam art: %s").
    static const std::map<std::string_view, std::string_view>& MESSAGE_FORMS();
    // The readers built so far; a look whose reader is not among them cannot be read yet.
    static const Readers& built_readers();

    std::map<std::string, Art, std::less<>> arts;
    std::vector<std::string> order;                    // the look names in file order
    std::map<std::string, std::vector<std::pair<std::string, std::string>>, std::less<>> held;
    std::string problem;  // the first problem; empty when all was read
    std::vector<std::string> skipped;  // every look name left out for a bad entry

    // Always a table. `readers` null: the built readers.
    static EffectLooks load_from(const engine::Paths& paths, std::string_view path = DEFAULT_PATH,
                                 const Readers* readers = nullptr);
    // The same from an already parsed file (benchmarks, tests); `path` names it in problems.
    static EffectLooks read(const engine::Json& root, std::string_view path, LookFiles& files,
                            const Readers* readers = nullptr);

    // The art of the name's part before its first "."; empty when the table has none.
    Art art_of(std::string_view look_name) const;
    template <class T>
    const T* art_as(std::string_view look_name) const {
        return dynamic_cast<const T*>(art_of(look_name).get());
    }
    // The look to play when the caster holds `pieces` (in their order): the replacement of
    // the first piece listed under the look, else the look itself.
    std::string look_held(const std::string& look_name, const std::vector<std::string>& pieces) const;
    // Empty, or the first look that the catalog names and the table lacks.
    std::string check(EffectCatalog& catalog) const;
    size_t size() const { return arts.size(); }

private:
    std::string _read_held(const engine::Json& held_entry);
};
