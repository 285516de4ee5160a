#pragma once
// Finishes an aimed use: while the use-with action aims (a rune from a bag cell, a hotkey or a
// menu, or an aimed spell), the pointer shows the aim cursor and the next left click chooses
// the target, a tile of the world view or a creature of the battle list. It reads every
// pointer event before the HUD and the world; the wheel always passes.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/image.h"
#include "engine/input.h"
#include "engine/signal.h"
#include "model/position.h"
#include "presentation/ui/frame/aim_cursor.h"

class GameState;
class UseWithAction;

class UseWithInput {
public:
    // What the topmost shown view that takes pointer events holds at a point.
    struct Target {
        enum class View { OTHER, BATTLE_LIST, WORLD } view = View::OTHER;
        uint32_t creature = 0;      // the battle list's row there; 0 for none
        Position tile{-1, -1, -1};  // the world view's tile there; (-1, -1, -1) for none
    };
    using Finder = std::function<Target(engine::Vec2 point)>;
    // The group of a spell of the spells table ("attack", "healing"...), "" when unknown.
    using SpellGroup = std::function<std::string(std::string_view spell)>;
    // The pointer's shape while aiming: the aim picture with its hot spot, else the platform's
    // plain cross (`shape(true)`); the arrow (`shape(false)`) when the aim ends.
    struct Pointer {
        std::function<void(const engine::Image& picture, engine::Vec2 hotspot)> picture;
        std::function<void(bool cross)> shape;
    };

    void setup(UseWithAction& use_with, const GameState& state, const AimCursor& cursor,
               SpellGroup spells, Finder finder, Pointer pointer);
    AimCursor::Kind kind_aimed() const;
    // True when the event is handled (nothing else may see it).
    bool see(const engine::InputEvent& event);

private:
    void aiming_changed(bool aiming);

    UseWithAction* _use_with = nullptr;
    const GameState* _state = nullptr;
    const AimCursor* _cursor = nullptr;
    SpellGroup _spells;
    Finder _finder;
    Pointer _pointer;
    engine::ScopedConnection _listening;
};
