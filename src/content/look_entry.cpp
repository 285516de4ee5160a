#include "content/look_entry.h"

#include <cmath>
#include <cstdio>

#include "content/colour_text.h"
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

std::optional<LookColor> LookEntry::color(const Json& value) {
    if (!value.is_string()) return std::nullopt;
    return color(std::string_view(value.as_string()));
}

std::optional<LookColor> LookEntry::color(std::string_view text) {
    const std::optional<ColourText::Channels> c = ColourText::channels(text);
    if (!c) return std::nullopt;
    return LookColor{float((*c)[0]) / 255.0f, float((*c)[1]) / 255.0f, float((*c)[2]) / 255.0f,
                     float((*c)[3]) / 255.0f};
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
    return engine::Vec3{float(JsonNumbers::real(value.at(0))),
                        float(JsonNumbers::real(value.at(1))),
                        float(JsonNumbers::real(value.at(2)))};
}
