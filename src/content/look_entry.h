#pragma once
// The plain fields of a look's entry in "data/effect_looks.json": counts, lengths, spans,
// colours and lights, read the same way by every look reader.
//
// The look reader contract. A look reader is a class with one static `from_entry(entry)` that
// takes the JSON value stored under a look name, of any type, checks it fully and gives a new
// art object of its own class, or nothing. On its first problem it logs one error line in its
// own message form ("Beam art: %s", the reason in place of %s, through `refuse`) and gives
// nothing; it throws nothing and stops nothing else. A count, length or span read here lands in
// the art's field of the same name as the entry's key, so an entry's keys are its art's field
// names. A reader may read parts of its entry with another reader: a part that fails logs its
// own line first, then the outer reader logs its own. The art is shared, unchanged, by the look
// table and every play of the look.
//
// Each reading operation gives an empty text when the entry is good, else a short reason that
// the reader passes on in its own message; the fields read before a failing one are set.

#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "content/data_files.h"
#include "engine/json.h"
#include "engine/math3d.h"
#include "engine/model3d.h"

// The base of every look's art, so one table can hold the arts of every reader.
class LookArt {
public:
    virtual ~LookArt() = default;
};

// Where look readers find the files their entries name: the data root, and the models read so
// far, each file read once per look table (many looks share a model). Main thread only.
class LookFiles {
public:
    explicit LookFiles(engine::Paths paths) : _files(std::move(paths)) {}

    const DataFiles& files() const { return _files; }
    // The model at a path relative to the data root, read once; nothing, and `problem` set, for
    // a path that leaves the data root or a file that cannot be read as a model.
    std::shared_ptr<const engine::Model3D> model(std::string_view relative, std::string* problem);

private:
    DataFiles _files;
    std::map<std::string, std::shared_ptr<const engine::Model3D>, std::less<>> _models;
    std::map<std::string, std::string, std::less<>> _problems;
};

// The signature every look reader's `from_entry` has, as a look table's fixed readers hold it:
//     static std::shared_ptr<const Art> from_entry(const engine::Json& entry, LookFiles& files);
using LookReader = std::shared_ptr<const LookArt> (*)(const engine::Json& entry, LookFiles& files);

// A colour with each channel a real from 0 to 1.
struct LookColor {
    float r = 0, g = 0, b = 0, a = 0;
    constexpr bool operator==(const LookColor&) const = default;
    constexpr engine::Vec4 rgba() const { return {r, g, b, a}; }
    constexpr engine::Vec3 rgb() const { return {r, g, b}; }
};

// A range (smallest, biggest) from which each use takes a value.
struct LookSpan {
    double smallest = 0;
    double biggest = 0;
    constexpr bool operator==(const LookSpan&) const = default;
};

// A light: an intensity of at least 1 and a light colour index below LookEntry::LIGHT_COLORS.
struct LookLight {
    int intensity = 1;
    int color = 0;
    constexpr bool operator==(const LookLight&) const = default;
};

class LookEntry {
public:
    static constexpr int LIGHT_COLORS = 216;

    // An art field that an entry's key of the same name fills.
    template <class T>
    struct Field {
        std::string_view name;
        T* value;
    };
    using CountField = Field<int>;
    using LengthField = Field<double>;
    using Colors = std::map<std::string, LookColor, std::less<>>;

    // Each value must be a number, not negative; the field gets its whole part (the fraction
    // dropped). "no count <field>" for the first that fails.
    static std::string counts(const engine::Json& entry, std::initializer_list<CountField> fields);
    // The same, the number kept as a real; "no length <field>".
    static std::string lengths(const engine::Json& entry,
                               std::initializer_list<LengthField> fields);
    // An array of exactly two numbers, the second not smaller than the first;
    // "no <field> [smallest, biggest]".
    static std::string span(const engine::Json& entry, std::string_view field, LookSpan& span);
    // The entry's "colors" object must hold a colour under each name, in order; each is stored
    // under its name. "no colour <name>" for the first missing or bad one (the first name when
    // "colors" is no object).
    static std::string colors(const engine::Json& entry,
                              std::initializer_list<std::string_view> names, Colors& colors_read);
    // The light under `field` when it is a good one: an object with "intensity" a number of at
    // least 1 and "color" a number from 0 up to but not including LIGHT_COLORS, both cut to
    // whole numbers. Nothing otherwise; it logs nothing, each reader decides whether a missing
    // light is a problem.
    static std::optional<LookLight> light(const engine::Json& entry, std::string_view field);

    // A colour: a text of 3, 4, 6 or 8 hexadecimal digits in any case, with or without a
    // leading "#": red, green, blue and optionally alpha, one digit a channel (standing for
    // itself twice) or two. Without alpha it is opaque. So "ff00" is yellow at alpha 0.
    static std::optional<LookColor> color(const engine::Json& value);
    static std::optional<LookColor> color(std::string_view text);

    // Logs the reader's error line: its message form with the reason in place of "%s".
    static void refuse(std::string_view form, std::string_view reason);
    // The same for the art `Art` (its message form Art::FORM), giving the reader's nothing.
    template <class Art>
    static std::shared_ptr<const Art> refused(std::string_view reason) {
        refuse(Art::FORM, reason);
        return nullptr;
    }
    // A list of exactly three numbers; nothing otherwise.
    static std::optional<engine::Vec3> point(const engine::Json& value);
    // A number as messages print it: whole numbers without a fraction, others in few digits.
    static std::string number_text(double value);
};
