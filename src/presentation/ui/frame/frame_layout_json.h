#pragma once
// The small JSON helpers the frame layout's sections share: numbers, points and rectangles as
// the layout file writes them, a button row's entries, overlaying one object on another, and
// clamping rectangles into the window. Internal to the frame layout.

#include <cmath>
#include <initializer_list>
#include <string_view>

#include "engine/json.h"
#include "engine/canvas.h"

namespace frame_layout_json {

using engine::Json;
using engine::RectF;
using engine::Vec2;

constexpr int64_t BIG = 1 << 16;  // a bound for measures: keeps every sum far from overflow

inline int round_half_away(double v) { return int(std::round(v)); }

inline Json number(double v) {
    return v == std::floor(v) && std::abs(v) < 1e15 ? Json::integer(int64_t(v)) : Json::real(v);
}

inline Json array_of(std::initializer_list<double> values) {
    Json out = Json::array();
    for (double v : values) out.push(number(v));
    return out;
}

inline Json rect_json(double x, double y, double w, double h) { return array_of({x, y, w, h}); }
inline Json rect_json(const RectF& r) { return rect_json(r.x, r.y, r.w, r.h); }
inline Json point_json(double x, double y) { return array_of({x, y}); }

inline int as_int(const Json& v) { return int(v.as_int()); }

inline int count_of(const Json& row_file) {
    if (row_file.has("count")) return as_int(row_file["count"]);
    if (row_file.has("labels")) return int(row_file["labels"].size());
    return int(row_file["names"].size());
}

// A row record of a button row at (x, y) with an active index.
inline Json row_at(const Json& row_file, double x, double y, int active) {
    const int n = count_of(row_file);
    const int w = as_int(row_file["width"]), h = as_int(row_file["height"]), gap = as_int(row_file["gap"]);
    Json buttons = Json::array();
    for (int i = 0; i < n; ++i) buttons.push(rect_json(x + i * (w + gap), y, w, h));
    Json out = Json::object();
    out.set("buttons", std::move(buttons));
    out.set("labels", row_file.has("labels") ? row_file["labels"] : Json::array());
    out.set("active", Json::integer(active));
    return out;
}

// The x at which a row starts when centred in a column of `width` starting at x0.
inline int centred_x(const Json& row_file, int x0, int width) {
    const int n = count_of(row_file);
    const int w = as_int(row_file["width"]), gap = as_int(row_file["gap"]);
    return x0 + (width - (n * w + (n - 1) * gap)) / 2;
}

// `over` laid deep over `base`: objects merge key by key, anything else replaces.
inline Json overlaid(const Json& base, const Json& over) {
    if (!base.is_object() || !over.is_object()) return over;
    Json out = base;
    for (const Json::Member& m : over.members()) {
        const Json* old = out.find(m.first);
        out.set(m.first, old ? overlaid(*old, m.second) : m.second);
    }
    return out;
}

inline RectF grown(const RectF& r, double by) {
    return {float(r.x - by), float(r.y - by), float(r.w + 2 * by), float(r.h + 2 * by)};
}

inline RectF united(const RectF& a, const RectF& b) {
    if (a.w <= 0 && a.h <= 0) return b;
    const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const float x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

// Every rectangle array of a record (four numbers) kept inside the screen: its start within
// [0, size] and its size never negative nor past the screen's far edge.
inline bool is_rect_array(const Json& v) {
    if (!v.is_array() || v.size() != 4) return false;
    for (const Json& e : v.elements())
        if (!e.is_number()) return false;
    return true;
}

inline Json clamped_rect(const Json& v, Vec2 size) {
    const double x = v.at(0).as_real(), y = v.at(1).as_real();
    const double w = v.at(2).as_real(), h = v.at(3).as_real();
    const double x0 = std::clamp(x, 0.0, double(size.x)), y0 = std::clamp(y, 0.0, double(size.y));
    const double x1 = std::clamp(x + std::max(0.0, w), x0, double(size.x));
    const double y1 = std::clamp(y + std::max(0.0, h), y0, double(size.y));
    return rect_json(x0, y0, x1 - x0, y1 - y0);
}

inline void clamp_rects(Json& v, Vec2 size, std::string_view key = {}) {
    // Handed on as they are: the anchor, the tasks' own measures, the equipment's links and
    // lists of names; of the battle section only its "rect" is the layout's.
    for (std::string_view kept : {"action_at", "tasks", "links", "labels", "names", "icons", "groups"})
        if (key == kept) return;
    if (is_rect_array(v)) {
        v = clamped_rect(v, size);
        return;
    }
    if (v.is_array()) {
        Json out = Json::array();
        for (const Json& e : v.elements()) {
            Json copy = e;
            clamp_rects(copy, size, key);
            out.push(std::move(copy));
        }
        v = std::move(out);
        return;
    }
    if (!v.is_object()) return;
    Json out = Json::object();
    for (const Json::Member& m : v.members()) {
        Json copy = m.second;
        if (key != "battle" || m.first == "rect") clamp_rects(copy, size, m.first);
        out.set(m.first, std::move(copy));
    }
    v = std::move(out);
}

}  // namespace frame_layout_json
