#pragma once
// Typed, range-checked reads of one op's fields for the handlers. A field that is missing, of
// another type, an empty record or a number outside its wire width is refused, never cut: the
// first refusal is written to the outcome's problem (which makes the parser drop the rest of the
// message) and every later read gives a zero value, so a handler checks ok() once before it
// changes anything.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <type_traits>

#include "engine/text.h"
#include "model/position.h"
#include "model/world_map.h"
#include "protocol/reference/incoming_ops.h"
#include "protocol/reference/reference_game_parser.h"

class ParserFields {
public:
    static constexpr int64_t U8 = 0xFF;
    static constexpr int64_t U16 = 0xFFFF;
    static constexpr int64_t U32 = 0xFFFFFFFFll;
    static constexpr int MAX_COORDINATE = 0xFFFF;

    ParserFields(IncomingOp& op, ReferenceGameParser::Outcome& outcome)
        : _op(op), _outcome(outcome) {}

    bool ok() const { return _ok; }

    // A whole number from 0 to `max` (U8, U16 or U32 for the wire widths).
    int64_t number(int slot, int64_t max, const char* field) {
        const int64_t* value = _op.get<int64_t>(slot);
        if (!value) return _refuse(engine::Text::format("%s missing", field)), 0;
        if (*value < 0 || *value > max) {
            _refuse(engine::Text::format("%s %d does not fit %s", field, *value, _width(max)));
            return 0;
        }
        return *value;
    }
    uint32_t id(int slot, const char* field) { return uint32_t(number(slot, U32, field)); }
    int small(int slot, int64_t max, const char* field) { return int(number(slot, max, field)); }

    bool flag(int slot, const char* field) {
        if (const bool* value = _op.get<bool>(slot)) return *value;
        _refuse(engine::Text::format("%s missing", field));
        return false;
    }

    // A map position: x and y 0 to 65535, z 0 to the deepest floor.
    Position position(int slot, const char* field) {
        const Position* value = _op.get<Position>(slot);
        if (!value) return _refuse(engine::Text::format("%s missing", field)), Position();
        if (!valid(*value)) {
            _refuse(engine::Text::format("%s (%d, %d, %d) is off the map", field, value->x,
                                         value->y, value->z));
            return {};
        }
        return *value;
    }
    static bool valid(const Position& p) {
        return p.x >= 0 && p.y >= 0 && p.x <= MAX_COORDINATE && p.y <= MAX_COORDINATE && p.z >= 0 &&
               p.z <= WorldMap::MAX_Z;
    }

    // The field itself when it holds a T; for pointer types also only when it is not null.
    template <typename T>
    T* take(int slot, const char* field) {
        T* value = _op.get<T>(slot);
        if (value && !_is_null(*value)) return value;
        _refuse(engine::Text::format("%s missing", field));
        return nullptr;
    }

    void refuse(const std::string& why) { _refuse(why); }

    // A number a record carried, the largest it may be and its name.
    struct Bound {
        int64_t value;
        int64_t max;
        const char* field;
    };
    // The first of `bounds` whose value is outside 0 to its max; null when none is.
    static const Bound* first_out_of_range(std::span<const Bound> bounds) {
        for (const Bound& b : bounds) {
            if (b.value < 0 || b.value > b.max) return &b;
        }
        return nullptr;
    }

private:
    template <typename T>
    static bool _is_null(const T& value) {
        if constexpr (std::is_pointer_v<T>) {
            return value == nullptr;
        } else if constexpr (requires { value.get(); }) {
            return value.get() == nullptr;
        } else {
            return false;
        }
    }
    static const char* _width(int64_t max) {
        if (max == U8) return "8 bits";
        if (max == U16) return "16 bits";
        if (max == U32) return "32 bits";
        return "its range";
    }
    void _refuse(const std::string& why) {
        if (!_ok) return;
        _ok = false;
        _outcome.problem = engine::Text::format("opcode 0x%02X: %s", _op.opcode & 0xFF, why);
    }

    IncomingOp& _op;
    ReferenceGameParser::Outcome& _outcome;
    bool _ok = true;
};
