#pragma once
// The plates over the creatures in view: name, health bar, barrier bar, the character's own
// mana bar, the skull or talk mark and the shield mark.
//   CreatureInformation  computes the plates (where each piece goes, in which colour) and holds
//                        the on-screen range and clamping shared by speech, floating texts and
//                        rarity marks;
//   CreatureName         makes outlined name pictures in the bitmap font and keeps the most
//                        recently used ones; a picture lives as long as a plate holds it;
// The pill-shaped bars (HealthBar) and the marks' colours (CreatureMarks) are shared with the
// HUD's lists (presentation/creature_marks.h).
// Plates are laid out in screen px, so their bars keep their size at every zoom. Main thread.

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/canvas.h"
#include "engine/texture.h"
#include "model/creature.h"
#include "model/game_state.h"
#include "presentation/bitmap_font.h"
#include "presentation/creature_marks.h"
#include "presentation/frame_theme.h"

class WorldPainter;

class CreatureInformation {
public:
    static constexpr int TILE = 32;
    static constexpr engine::Color COVERED = {96, 96, 96, 255};
    static constexpr int HEALTH_LIMITS[] = {92, 60, 30, 8, 3};
    static constexpr engine::Color HEALTH_COLORS[] = {{0, 188, 0, 255},   {80, 161, 80, 255},
                                                      {161, 161, 0, 255}, {191, 10, 10, 255},
                                                      {145, 15, 15, 255}, {133, 12, 12, 255}};
    static constexpr engine::Vec2 BAR_SIZE = {42, 5};
    static constexpr int NAME_GAP = 1;
    static constexpr int BARRIER_HEIGHT = 2;
    static constexpr int BARRIER_GAP = 1;
    static constexpr int MANA_SHARED_ROWS = 1;
    static constexpr Position RANGE = {8, 6, 0};
    static constexpr int SHIELD_FROM_CENTRE = 0;
    static constexpr int SHIELD_BELOW = 1;
    static constexpr float SKULL_SIDE = 15.0f;
    static constexpr float SKULL_GAP = 1.0f;
    static constexpr double PLATE_HEIGHT = 1.5;
    static constexpr engine::Color SKULL_WHITE = CreatureMarks::SKULL_WHITE;
    static constexpr engine::Color SKULL_RED = CreatureMarks::SKULL_RED;
    static constexpr engine::Color SKULL_YELLOW = CreatureMarks::SKULL_YELLOW;

    struct Plate {
        uint32_t creature_id = 0;
        std::string name;
        engine::Color color;
        engine::RectF name_rect;
        engine::RectF bar;
        bool health_shown = true;
        int health_percent = 0;
        engine::RectF barrier;
        int barrier_percent = 0;
        engine::RectF mana;
        int mana_percent = 0;
        Creature::Skull skull = Creature::Skull::NONE;
        bool talk = false;
        engine::Vec2 skull_at;
        Creature::Shield shield = Creature::Shield::NONE;
        engine::Vec2 shield_at;

        bool same_as(const Plate& o) const;
    };

    using NameSize = std::function<engine::Vec2(const std::string&)>;
    using NameColour = std::function<std::optional<engine::Color>(Creature::Kind)>;

    static std::vector<Plate> plates(const GameState& state, const WorldPainter& painter,
                                     int first_visible, const engine::RectF& map_rect,
                                     engine::Vec2 scale, engine::Vec2 view_offset,
                                     const NameSize& name_size, const NameColour& name_colours);
    static engine::RectF bind(engine::RectF rect, const engine::RectF& parent);
    static engine::Color health_color(int percent);
    static int mana_percent(const PlayerStats& stats);
    // The tile lies on the camera floor within RANGE of the camera.
    static bool in_range(const Position& tile, const Position& camera);
    static bool covered(const WorldMap& map, const Position& at, int first_visible);
};

// The pictures are shared with whoever draws them: a canvas item keeps only a pointer, so the
// holder of a drawn picture keeps its handle until the item is cleared or freed. The cache
// keeps at most KEPT_PICTURES pictures that no one else holds; a held one is never dropped.
class CreatureName {
public:
    static constexpr size_t KEPT_PICTURES = 256;  // least recently used unheld pictures beyond go
    static constexpr size_t KEPT_TEXTS = KEPT_PICTURES * 4;  // shown texts; all forgotten beyond
    // The widest name picture (font px, before its outline): a longer name is cut and ends in
    // CUT_MARK. Only its first MAX_CHARACTERS characters that the font has (of at most four
    // times as many) are looked at, and the log quotes its first LOGGED_BYTES bytes.
    static constexpr int MAX_WIDTH = 320;
    static constexpr size_t MAX_CHARACTERS = 256;
    static constexpr size_t LOGGED_BYTES = 64;
    static constexpr std::string_view CUT_MARK = "...";

    using Picture = std::shared_ptr<const engine::Texture>;

    explicit CreatureName(const BitmapFont& font) : _font(font) {}
    engine::Vec2 size_of(const std::string& text);
    // The outlined picture of the text in the colour; null for a text the font shows nothing of.
    Picture picture_of(const std::string& text, engine::Color colour);
    size_t kept() const { return _pictures.size(); }
    size_t kept_texts() const { return _shown_texts.size(); }
    // A name as it may be written to the log: control characters escaped as \xNN.
    static std::string printable(std::string_view text);

private:
    const std::string& _shown(const std::string& text);
    using Key = std::pair<std::string, uint32_t>;
    struct KeyHash {
        size_t operator()(const Key& k) const {
            return std::hash<std::string>()(k.first) ^ (size_t(k.second) * 0x9E3779B97F4A7C15ull);
        }
    };
    struct Kept {
        Picture texture;
        std::list<Key>::iterator used;
    };

    const BitmapFont& _font;
    std::unordered_map<std::string, std::string> _shown_texts;
    std::unordered_map<Key, Kept, KeyHash> _pictures;
    std::list<Key> _use_order;  // most recent first
};

