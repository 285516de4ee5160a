/*
 * Lends outfits a still figure on the stage that the world also uses. Asking through dressed finds
 * or makes a slot, has the stage pose and paint it, and returns its region of the stage's picture.
 * Calls to frame advance the count that settled waits for, and the first one with entered set ends
 * the lending for good. An outfit missed during measuring is noted in _missed, so that the
 * measured signal can emit ready.
 */
#include "presentation/world/stage_dressed_figures.h"

#include <set>
#include <vector>

#include "content/creature_motion.h"
#include "presentation/world/figure_stage.h"
#include "presentation/world/outfit_figures.h"

StageDressedFigures::StageDressedFigures(FigureStage& stage, OutfitCatalog& outfits)
    : _stage(stage), _outfits(outfits) {
    // A figure that waited for its model's measuring can be had now.
    _measured = _stage.measured.connect([this] {
        if (_missed && !_entered) {
            // Cleared before emitting, so that a listener asking again at once can set it anew.
            _missed = false;
            ready.emit();
        }
    });
}

std::string StageDressedFigures::key_of(const Outfit& outfit) {
    std::string key = std::to_string(outfit.look_type);
    for (int part : outfit.colours()) key += " " + std::to_string(part);
    return key;
}

std::optional<DressedFigures::Shown> StageDressedFigures::dressed(const Outfit& outfit) {
    if (_entered || outfit.look_type <= 0 || !_stage.texture()) return std::nullopt;
    const int look = _outfits.look_type_of(outfit);
    const OutfitModel* model = _outfits.model_of(look);
    if (!model) return std::nullopt;
    const std::string key = key_of(outfit);
    auto it = _kept.find(key);
    if (it == _kept.end()) {
        if (_kept.size() >= MOST) {
            // The least recently asked outfit gives its slot back.
            auto oldest = _kept.begin();
            for (auto k = _kept.begin(); k != _kept.end(); ++k)
                if (k->second.asked < oldest->second.asked) oldest = k;
            _kept.erase(oldest);
            // The stage is told the ids that remain; the new outfit then gets a fresh id, not the
            // freed one.
            std::set<uint32_t> ids;
            for (const auto& [_, k] : _kept) ids.insert(k.id);
            _stage.keep_only(ids);
        }
        it = _kept.emplace(key, Kept{_next_id++, 0, false}).first;
    }
    Kept& kept = it->second;
    // Counts asks rather than time, so outfits asked for in the same frame still have an order for
    // eviction.
    kept.asked = ++_asks;
    CreatureMotion still;
    still.direction = Creature::Direction::SOUTH;
    // At time 0 always: the standing clip's first pose, drawn once.
    const FigureStage::Figure f = _stage.figure_of(kept.id, look, *model, still, 0);
    if (!f.shown) {
        if (_stage.measuring()) _missed = true;
        return std::nullopt;
    }
    _stage.paint(kept.id, OutfitFigures::colours_of(*model, outfit, {}));
    // Only a slot's first showing restarts the count; repeated asks for the same outfit do not
    // hold settled back.
    if (!kept.shown) {
        kept.shown = true;
        _drawn_since_posed = 0;
    }
    Shown shown;
    shown.picture = _stage.texture();
    shown.region = {float(f.region.x), float(f.region.y), float(f.region.w), float(f.region.h)};
    shown.size = {float(f.size.x), float(f.size.y)};
    shown.stands = {float(f.stands.x), float(f.stands.y)};
    return shown;
}

bool StageDressedFigures::settled() const {
    if (_missed && _stage.measuring()) return false;
    return _kept.empty() || _drawn_since_posed >= 2;
}

void StageDressedFigures::frame(bool entered) {
    if (entered && !_entered) {
        // The world's painter keeps only its own creatures from now on.
        _entered = true;
        _kept.clear();
    }
    if (!_entered && !_kept.empty()) ++_drawn_since_posed;
}
