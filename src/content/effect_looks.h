#pragma once
// The look table: the typed art of every 3D look, read from "data/effect_looks.json". Each look
// name has one fixed reader (READERS) that turns its entry into an art object, which the table
// keeps and every play of that look shares unchanged; the table also keeps the held
// replacements (the look played instead when the caster holds a certain piece). Loading never
// fails outright: the table keeps what it read and names its first problem, and a bad entry is
// reported and skipped, so one broken look costs only itself. Read again at every set-up of the
// world view; never changed afterwards. Main thread only.
//
// Sections: art objects · the table · readers

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/files.h"
#include "engine/json.h"

class EffectCatalog;

// --- art objects ---------------------------------------------------------------------------

// One art object of any reader's class, shared and never changed; `as<T>()` is the art when it
// is of class T, else null.
class LookArt {
public:
    LookArt() = default;
    template <class T>
    static LookArt of(std::shared_ptr<const T> object) {
        LookArt a;
        if (object) {
            a._type = &typeid(T);
            a._object = std::move(object);
        }
        return a;
    }
    template <class T>
    const T* as() const {
        return _type && *_type == typeid(T) ? static_cast<const T*>(_object.get()) : nullptr;
    }
    template <class T>
    std::shared_ptr<const T> shared() const {
        return as<T>() ? std::static_pointer_cast<const T>(_object) : nullptr;
    }
    explicit operator bool() const { return _object != nullptr; }
    bool operator==(const LookArt& o) const { return _object == o._object; }

private:
    const std::type_info* _type = nullptr;
    std::shared_ptr<const void> _object;
};

// --- the table -----------------------------------------------------------------------------

class EffectLooks {
public:
    static constexpr std::string_view DEFAULT_PATH = "data/effect_looks.json";
    static constexpr int FORMAT_VERSION = 1;

    // A reader: the art of one entry, or an empty art after logging its own line.
    using Reader = std::function<LookArt(const engine::Json& entry)>;
    using Readers = std::map<std::string, Reader, std::less<>>;  // by reader class name

    // Look name to the name of its reader's class (190 names, 34 readers).
    static const std::map<std::string_view, std::string_view>& READERS();
    // Reader class name to its message form ("Beam art: %s").
    static const std::map<std::string_view, std::string_view>& MESSAGE_FORMS();
    // The readers built so far; a look whose reader is not among them cannot be read yet.
    static const Readers& built_readers();

    std::map<std::string, LookArt, std::less<>> arts;  // in file order by name
    std::vector<std::string> order;                    // the look names in file order
    std::map<std::string, std::vector<std::pair<std::string, std::string>>, std::less<>> held;
    std::string problem;  // the first problem; empty when all was read
    std::vector<std::string> skipped;  // every look name left out for a bad entry

    // Always a table. `readers` null: the built readers.
    static EffectLooks load_from(const engine::Paths& paths, std::string_view path = DEFAULT_PATH,
                                 const Readers* readers = nullptr);
    // The same from an already parsed file (benchmarks, tests); `path` names it in problems.
    static EffectLooks read(const engine::Json& root, std::string_view path,
                            const Readers* readers = nullptr);

    // The art of the name's part before its first "."; empty when the table has none.
    LookArt art_of(std::string_view look_name) const;
    // The look to play when the caster holds `pieces` (in their order): the replacement of
    // the first piece listed under the look, else the look itself.
    std::string look_held(const std::string& look_name, const std::vector<std::string>& pieces) const;
    // Empty, or the first look that the catalog names and the table lacks.
    std::string check(EffectCatalog& catalog) const;
    size_t size() const { return arts.size(); }

private:
    std::string _read_held(const engine::Json& held_entry);
};
