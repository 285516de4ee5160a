#include "content/item_pictures.h"

#include <algorithm>

#include "engine/json.h"
#include "engine/log.h"
#include "engine/png.h"
#include "engine/text.h"

using engine::Json;
using engine::Text;

namespace {

// A decimal whole number of at least `least`, as written in a key; false otherwise.
bool whole_key(const std::string& key, int64_t least, int64_t& out) {
    if (key.empty() || key.size() > 12) return false;
    if (!std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    out = std::stoll(key);
    return out >= least;
}

// A number's whole part, at least 1 and at most `most`; 0 otherwise.
int whole_part(const Json& v, int64_t most) {
    if (!v.is_number()) return 0;
    const double d = v.as_real();
    if (!(d >= 1) || d > double(most)) return 0;
    return int(d);
}

}  // namespace

std::unique_ptr<ItemPictures> ItemPictures::load_from(const ItemCatalog& items,
                                                      const engine::Paths& paths,
                                                      std::string_view path,
                                                      std::string_view pictures_dir) {
    auto pictures = std::make_unique<ItemPictures>();
    pictures->_data_root = paths.data_root();
    const std::string table_path(path);
    std::string ignored;
    std::optional<Json> root = Json::load_file(paths.data(path), &ignored);
    if (!root || !root->is_object() || !(*root)["format"].is_number() ||
        (*root)["format"].as_real() != FORMAT_VERSION || !(*root)["items"].is_object()) {
        pictures->problem =
            Text::format("%s is not item pictures format %d", table_path, FORMAT_VERSION);
        return pictures;
    }
    for (const Json::Member& m : (*root)["items"].members()) {
        int64_t id = 0;
        if (!whole_key(m.first, 0, id) || id > ItemCatalog::MAX_ITEM_ID ||
            !items.get_type(int(id))) {
            pictures->problem =
                Text::format("%s: no item %s in the item catalog", table_path, m.first);
            return pictures;
        }
        const Json& entry = m.second;
        Look look;
        std::map<int64_t, const Json*> named;
        bool usable = true;
        if (entry.is_string()) {
            named[1] = &entry;
        } else if (entry.is_object()) {
            const Json* by_count = entry.find(BY_COUNT);
            const Json* by_fluid = entry.find(BY_FLUID);
            const Json* picture = entry.find(PICTURE);
            if (by_count && by_count->is_object()) {
                for (const Json::Member& c : by_count->members()) {
                    int64_t least = 0;
                    if (!whole_key(c.first, 1, least)) usable = false;
                    named[least] = &c.second;
                }
            } else if (by_fluid && by_fluid->is_object()) {
                look.by_fluid = true;
                for (const Json::Member& c : by_fluid->members()) {
                    int64_t code = 0;
                    if (!whole_key(c.first, 0, code)) usable = false;
                    named[code] = &c.second;
                }
            } else if (picture) {
                named[1] = picture;
            }
            if (const Json* phases = entry.find(PHASES)) look.phases = whole_part(*phases, MAX_PHASES);
            if (const Json* ms = entry.find(PHASE_MS)) look.phase_ms = whole_part(*ms, INT32_MAX);
        } else {
            usable = false;
        }
        if (named.empty() || (!look.by_fluid && !named.count(1)) || look.phases < 1 ||
            look.phase_ms < 1) {
            usable = false;
        }
        for (const auto& [least, name] : named) {
            if (!usable) break;
            // A name must stay inside the pictures folder and name a file that exists.
            if (!name->is_string() || !engine::Files::is_safe_relative(name->as_string())) {
                usable = false;
                break;
            }
            const std::string file =
                std::string(pictures_dir) + "/" + name->as_string() + ".png";
            if (!engine::Files::exists(paths.data(file))) {
                usable = false;
                break;
            }
            look.least_counts.push_back(least);
            look.files.push_back(file);
        }
        if (!usable) {
            pictures->problem = Text::format("%s: item %s has no usable entry (%s)", table_path,
                                             m.first, entry.dump());
            return pictures;
        }
        pictures->_looks[int(id)] = std::move(look);
    }
    return pictures;
}

const ItemPictures::Look* ItemPictures::look_of(int item_id) const {
    auto found = _looks.find(item_id);
    return found == _looks.end() ? nullptr : &found->second;
}

bool ItemPictures::animated(int item_id) const {
    const Look* look = look_of(item_id);
    return look && look->phases > 1;
}

int ItemPictures::phase_ms_of(int item_id) const {
    return animated(item_id) ? look_of(item_id)->phase_ms : 0;
}

int ItemPictures::phase_of(int item_id, int64_t now_msec) const {
    const Look* look = look_of(item_id);
    if (!look) return 0;
    int64_t phase = (now_msec / look->phase_ms) % look->phases;
    if (phase < 0) phase += look->phases;
    return int(phase);
}

const engine::Image* ItemPictures::frame_of(const std::string& file, int phases,
                                            int64_t phase) const {
    Frames& cut = _frames[file];
    if (!cut.tried) {
        cut.tried = true;
        const std::string full = engine::Files::join(_data_root, file);
        engine::PngResult read = engine::Png::load(full);
        if (!read.ok()) {
            engine::Log::error(Text::format("Item pictures: %s can no longer be read", file));
        } else if (read.image.width() % phases != 0) {
            engine::Log::error(
                Text::format("Item pictures: %s does not cut in %d phases", file, phases));
        } else {
            const engine::Image picture = read.image.converted(engine::PixelFormat::RGBA8);
            const int w = picture.width() / phases;
            for (int p = 0; p < phases; p++) {
                cut.frames.push_back(picture.cropped(engine::Rect{p * w, 0, w, picture.height()}));
            }
        }
    }
    if (cut.frames.empty()) return nullptr;
    return &cut.frames[size_t(phase) % cut.frames.size()];
}

const engine::Image* ItemPictures::picture_of(int item_id, int64_t count,
                                              int64_t now_msec) const {
    const Look* look = look_of(item_id);
    if (!look || look->files.empty()) return nullptr;
    size_t chosen = 0;
    if (look->by_fluid) {
        auto at = std::find(look->least_counts.begin(), look->least_counts.end(), count);
        if (at == look->least_counts.end()) return nullptr;
        chosen = size_t(at - look->least_counts.begin());
    } else {
        for (size_t i = 0; i < look->least_counts.size(); i++) {
            if (look->least_counts[i] <= count) chosen = i;
        }
    }
    return frame_of(look->files[chosen], look->phases, phase_of(item_id, now_msec));
}
