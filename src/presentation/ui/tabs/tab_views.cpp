/*
 * Loads the tables the tabs draw from, answers spell lookups from them, resolves where an aimed
 * use lands, and adds the tab and window views to a game frame. The content has to be loaded
 * before the views are added, because the minimap view builds its block pictures from the loaded
 * style in its constructor. The map window then draws on those same pictures.
 */
#include "presentation/ui/tabs/tab_views.h"

#include "engine/log.h"
#include "presentation/ui/frame/frame_views.h"
#include "presentation/ui/hud_icons.h"
#include "presentation/ui/tabs/death_window_view.h"
#include "presentation/ui/tabs/equipment_art.h"
#include "presentation/ui/tabs/group_card_view.h"
#include "presentation/ui/tabs/look_card_view.h"
#include "presentation/ui/tabs/minimap_view.h"
#include "presentation/ui/tabs/npc_window_view.h"
#include "presentation/ui/tabs/tab_panel_view.h"
#include "presentation/ui/tabs/trade_bank_views.h"
#include "session/player_actions.h"

using engine::InputEvent;
using engine::Vec2;

// ---------------------------------------------------------------------------------------------
// content

std::string TabsContent::load(const engine::Paths& paths, Stage stage) {
    // An empty string means no problem, so other stages pass through untouched.
    if (stage != Stage::TABS) return "";
    auto fail = [](const std::string& tab, const std::string& problem) {
        engine::Log::error(tab + problem);
        return tab + problem;
    };
    // Each table is checked before the next one loads, so after a failure the later ones stay
    // unset.
    spells = SpellsArt::load_from(paths);
    if (!spells->problem.empty()) return fail("Spells tab: ", spells->problem);
    skills = SkillsArt::load_from(paths);
    if (!skills->problem.empty()) return fail("Skills tab: ", skills->problem);
    combat = CombatArt::load_from(paths);
    if (!combat->problem.empty()) return fail("Combat tab: ", combat->problem);
    minimap_style = MinimapStyle::load_from(paths);
    if (!minimap_style->problem.empty()) return fail("Game frame: ", minimap_style->problem);
    return "";
}

// The returned function keeps a plain pointer into this object, which must therefore outlive it.
// Call it after loading: with no table yet, the null pointer is captured and that function finds
// nothing even once the spells are loaded.
SpellLooks TabsContent::spell_looks() const {
    const SpellsArt* table = spells ? &*spells : nullptr;
    return [table](std::string_view name, std::string_view vocation,
                   std::string_view wand) -> std::optional<SpellLook> {
        if (!table) return std::nullopt;
        const Spell* spell = table->named(name);
        if (!spell || !table->shows(*spell, vocation, wand)) return std::nullopt;
        SpellLook look;
        look.icon = &spell->icon();
        look.shown_pixels = table->shown_pixels;
        const int group = Cooldowns::group_named(spell->exhaust);
        // Group 0 is valid; only a negative number leaves the look without a group.
        if (group >= 0) look.exhaust = Cooldowns::Group(group);
        return look;
    };
}

void MinimapHud::tell_out_of_range() {
    // Without a frame, a text or a messages view the notice is silently dropped.
    const std::string text = _frame ? _frame->texts("minimap").text("out_of_range") : std::string();
    ScreenMessagesHud* messages = _frame ? _frame->find<ScreenMessagesHud>() : nullptr;
    if (messages && !text.empty()) messages->view.show_status(text);
}

UseWithInput::Target aim_target_at(const GameFrame& frame, Vec2 point) {
    UseWithInput::Target target;
    const GameFrame::PartAt part = frame.part_at(point);
    if (auto* battle = dynamic_cast<BattleListHud*>(part.view)) {
        target.view = UseWithInput::Target::View::BATTLE_LIST;
        // Between rows the view is still the battle list, but no creature is set.
        if (CreaturePtr c = battle->view().creature_at(point)) target.creature = c->id;
    } else if (part.world()) {
        target.view = UseWithInput::Target::View::WORLD;
        if (frame.position_at) target.tile = frame.position_at(point);
    }
    return target;
}

bool add_tab_views(GameFrame& frame, TabsContent& content, GameState& state, const engine::Paths& paths,
                   const MapRegions* regions) {
    using Layer = GameFrame::Layer;
    bool ok = frame.add(std::make_unique<TabPanelHud>(content, state, paths), Layer::TABS);
    auto minimap = std::make_unique<MinimapHud>(content, state);
    // Taken before the move, which hands over ownership but leaves the object at its address.
    MinimapHud& shared = *minimap;
    // The add stands left of `&&`, so an earlier failure never skips it.
    ok = frame.add(std::move(minimap), Layer::MINIMAP) && ok;
    ok = frame.add(std::make_unique<BattleListHud>(state), Layer::BATTLE) && ok;
    ok = frame.add(std::make_unique<MapWindowHud>(state, shared, regions), Layer::WINDOWS) && ok;
    ok = frame.add(std::make_unique<NpcWindowHud>(state), Layer::WINDOWS) && ok;
    ok = frame.add(std::make_unique<LookCardHud>(state), Layer::TRADE) && ok;
    ok = frame.add(std::make_unique<GroupCardHud>(state), Layer::TRADE) && ok;
    ok = frame.add(std::make_unique<DeathWindowHud>(), Layer::TOP) && ok;
    ok = add_trade_bank_views(frame, state) && ok;
    return ok;
}
