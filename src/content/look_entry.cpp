#include "content/look_entry.h"

#include <cmath>
#include <cstdio>

#include "content/json_numbers.h"
#include "engine/log.h"

using engine::Json;

std::shared_ptr<const engine::Model3D> LookFiles::model(std::string_view relative,
                                                        std::string* problem) {
    if (auto it = _models.find(relative); it != _models.end()) return it->second;
    std::string why;
    if (auto it = _problems.find(relative); it != _problems.end()) {
        why = it->second;
    } else {
        const std::string full = _files.path(relative);
        if (full.empty()) {
            why = "it lies outside the data";
        } else {
            engine::ModelResult read = engine::ModelFile::load(full);
            if (read.ok()) {
                std::shared_ptr<const engine::Model3D> model = std::move(read.model);
                _models.emplace(std::string(relative), model);
                return model;
            }
            why = read.problem;
        }
        _problems.emplace(std::string(relative), why);
    }
    if (problem) *problem = why;
    return nullptr;
}

std::string LookEntry::counts(const Json& entry, std::initializer_list<CountField> fields) {
    for (const CountField& field : fields) {
        const Json& value = entry[field.name];
        if (!value.is_number() || value.as_real() < 0) {
            return "no count " + std::string(field.name);
        }
        *field.value = int(JsonNumbers::whole(value));
    }
    return {};
}

std::string LookEntry::lengths(const Json& entry, std::initializer_list<LengthField> fields) {
    for (const LengthField& field : fields) {
        const Json& value = entry[field.name];
        if (!value.is_number() || value.as_real() < 0) {
            return "no length " + std::string(field.name);
        }
        *field.value = JsonNumbers::real(value);
    }
    return {};
}

std::string LookEntry::span(const Json& entry, std::string_view field, LookSpan& span) {
    const Json& value = entry[field];
    if (!JsonNumbers::is_pair(value) ||
        JsonNumbers::real(value.at(1)) < JsonNumbers::real(value.at(0))) {
        return "no " + std::string(field) + " [smallest, biggest]";
    }
    span = {JsonNumbers::real(value.at(0)), JsonNumbers::real(value.at(1))};
    return {};
}

std::string LookEntry::colors(const Json& entry, std::initializer_list<std::string_view> names,
                              Colors& colors_read) {
    const Json& table = entry["colors"];
    for (std::string_view name : names) {
        const std::optional<LookColor> color =
            table.is_object() ? LookEntry::color(table[name]) : std::nullopt;
        if (!color) return "no colour " + std::string(name);
        colors_read[std::string(name)] = *color;
    }
    return {};
}

std::optional<LookLight> LookEntry::light(const Json& entry, std::string_view field) {
    const Json& value = entry[field];
    if (!value.is_object()) return std::nullopt;
    const Json& intensity = value["intensity"];
    const Json& color = value["color"];
    if (!intensity.is_number() || intensity.as_real() < 1) return std::nullopt;
    if (!color.is_number() || color.as_real() < 0 || color.as_real() >= LIGHT_COLORS) {
        return std::nullopt;
    }
    return LookLight{int(JsonNumbers::whole(intensity)), int(JsonNumbers::whole(color))};
}

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<LookColor> LookEntry::color(const Json& value) {
    if (!value.is_string()) return std::nullopt;
    return color(std::string_view(value.as_string()));
}

std::optional<LookColor> LookEntry::color(std::string_view text) {
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    const size_t n = text.size();
    if (n != 3 && n != 4 && n != 6 && n != 8) return std::nullopt;
    const size_t width = n <= 4 ? 1 : 2;  // digits a channel
    const size_t channels = n / width;
    float out[4] = {0, 0, 0, 1};
    for (size_t c = 0; c < channels; c++) {
        int v = 0;
        for (size_t d = 0; d < width; d++) {
            const int digit = hex_digit(text[c * width + d]);
            if (digit < 0) return std::nullopt;
            v = v * 16 + digit;
        }
        if (width == 1) v *= 17;  // one digit stands for itself twice
        out[c] = float(v) / 255.0f;
    }
    return LookColor{out[0], out[1], out[2], out[3]};
}

void LookEntry::refuse(std::string_view form, std::string_view reason) {
    std::string line(form);
    const size_t at = line.find("%s");
    if (at == std::string::npos) {
        line += reason;
    } else {
        line.replace(at, 2, reason);
    }
    engine::Log::error(line);
}

std::string LookEntry::number_text(double value) {
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15) {
        return std::to_string(int64_t(value));
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

std::optional<engine::Vec3> LookEntry::point(const engine::Json& value) {
    if (!value.is_array() || value.size() != 3) return std::nullopt;
    for (size_t i = 0; i < 3; i++) {
        if (!value.at(i).is_number()) return std::nullopt;
    }
    return engine::Vec3{float(JsonNumbers::real(value.at(0))), float(JsonNumbers::real(value.at(1))),
                        float(JsonNumbers::real(value.at(2)))};
}
