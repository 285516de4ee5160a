/*
 * Collects the player's values from the game state and hands them to the paint callback whenever a
 * watched signal fires or the block is placed. All triggers end in `repaint`, which takes a fresh
 * snapshot through `readings`, so handlers ignore the values the signals carry. The portrait is
 * cached between snapshots and dropped by the outfit handler or when the player's creature is
 * absent.
 */
#include "presentation/ui/frame/status_view.h"

#include "model/game_state.h"

void StatusView::setup(GameState& state, Portraits portraits, Paint paint) {
    _state = &state;
    _portraits = std::move(portraits);
    _paint = std::move(paint);
    _health = state.player.health_changed.connect([this](int64_t, int64_t) { repaint(); });
    _mana = state.player.mana_changed.connect([this](int64_t, int64_t) { repaint(); });
    _level = state.player.level_changed.connect([this](int64_t) { repaint(); });
    // The player's id is read at each signal, not captured, so a changed id is followed.
    auto own = [this](const CreaturePtr& c) { return c && _state && c->id == _state->player.id; };
    _barrier = state.barrier_changed.connect([this, own](const CreaturePtr& c) {
        if (own(c)) repaint();
    });
    _outfit = state.outfit_changed.connect([this, own](const CreaturePtr& c) {
        if (!own(c)) return;
        // The cache must be emptied before the repaint, or `readings` would hand out the old
        // portrait again.
        _portrait.reset();
        _has_portrait = false;
        repaint();
    });
}

void StatusView::place(const engine::Json& section, double scale) {
    _section = section;
    _scale = scale;
    repaint();
}

StatusReadings StatusView::readings() {
    StatusReadings r;
    if (!_state) return r;
    const LocalPlayer& p = _state->player;
    r.life = p.stats.health, r.most_life = p.stats.max_health;
    r.mana = p.stats.mana, r.most_mana = p.stats.max_mana;
    r.level = p.stats.level;
    r.name = p.name;
    const CreaturePtr own = _state->get_creature(p.id);
    if (!own) {  // no portrait now; asked for again at the next repaint
        _portrait.reset();
        _has_portrait = false;
        return r;
    }
    r.barrier = own->barrier_percent;
    // The flag is separate from the optional so that an outfit without a portrait is asked for
    // only once.
    if (!_has_portrait) {
        _portrait = _portraits ? _portraits(own->outfit) : std::nullopt;
        _has_portrait = true;
        ++_made;
    }
    // This points into the view's own cache, so it is valid only until the portrait is reset or
    // replaced.
    r.portrait = _portrait ? &*_portrait : nullptr;
    return r;
}

void StatusView::repaint() {
    // Before the first placement the painter lacks the block's measures: nothing to paint.
    if (!_section.is_object()) return;
    const StatusReadings r = readings();
    ++_repaints;
    if (_paint) _paint(_section, _scale, r);
}
