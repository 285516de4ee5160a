/*
 * Answers the session with fixed values and appends a short text for many of its calls to a list
 * owned by the caller, so the order of calls can be read back afterwards. The end window also
 * keeps state: showing it stores whether the character died, and pressing it picks the callback
 * from that.
 */
#pragma once
// Views beside the session that answer as a HUD would: its hotkey cells, its own settings
// section, the vocation, the scripted views it opens and the end window, recording each call.

#include <string>
#include <vector>

#include "session/session_views.h"

class HudLikeViews : public SessionViews {
public:
    explicit HudLikeViews(std::vector<std::string>& seen) : calls(seen) {}
    std::vector<std::string>& calls;  // outlives the views, which go with their main screen
    // Read anew at each hotkey_cells() call, so a change made after construction counts.
    int cells = 8;
    void set_up(GameState&, const SessionContent&, const LaunchOptions&,
                const ClientSettings&) override {
        calls.push_back("set_up");
    }
    void entered(PlayerActions&, const ClientSettings&, bool) override {
        calls.push_back("entered");
    }
    // This call and the next two leave no entry in the list.
    void connection_ended() override {}
    void focus_changed(bool) override {}
    void frame(int64_t) override {}
    engine::RectF world_rect() const override { return {0, 0, 800, 600}; }
    engine::Vec2 tile_on_screen() const override { return {}; }
    bool world_shown() const override { return true; }
    std::string dump_layers(const std::string&, bool& none) override {
        none = true;
        return "";
    }
    int hotkey_cells() const override { return cells; }
    std::string load_sections(const std::string&) override {
        calls.push_back("load_sections");
        return "";
    }
    std::string save_sections(const std::string&) override {
        calls.push_back("save_sections");
        return "";
    }
    void show_vocation(const std::string& vocation) override {
        calls.push_back("vocation " + vocation);
    }
    bool open_scripted(std::string_view what) override {
        // The view needs an explicit string here, as a literal and a string_view have no common
        // operator+.
        calls.push_back("open " + std::string(what));
        return true;
    }
    bool has_end_window() const override { return true; }
    void show_end_window(bool is_dead, int64_t now_msec) override {
        dead = is_dead;
        // For example, (true, 1500) records "death card at 1500".
        calls.push_back(std::string(is_dead ? "death card at " : "lost card at ") +
                        std::to_string(now_msec));
    }
    void press_end_window() override {
        // Recorded before the callbacks run, so whatever they record comes after "press".
        calls.push_back("press");
        if (dead && respawn_chosen) respawn_chosen();
        if (!dead && characters_chosen) characters_chosen();
    }
    int64_t fall_msec(const Creature&) const override { return 800; }
    // Until a window is shown, a press counts as a lost connection.
    bool dead = false;
};
