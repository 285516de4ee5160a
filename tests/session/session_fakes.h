/*
 * Gives the session's tests a data root on disk and two protocols that send nothing.
 * make_data_root and server_cfg work as a pair: the second builds the configuration text that the
 * first writes over the copied one. The fakes note what the session asks for and never answer by
 * themselves, so a test drives the exchange by emitting the signals of the protocol base classes
 * and then reads the recorded fields. Nothing is reset between requests; counts and lists grow for
 * as long as the fake lives.
 */
#pragma once
// Fakes and fixtures of the session's tests: recording login and game protocols that the test
// answers by hand, and a packaged-data root made of the source tree's tables with a server
// configuration of the test's own (temporary folders are the engine tests' TempDir).

#include <filesystem>
#include <string>
#include <vector>

#include "../engine/temp_dir.h"
#include "engine/files.h"
#include "protocol/game_protocol.h"
#include "protocol/login_protocol.h"

// A data root holding a copy of the source tree's data folder (protocol data, item, outfit and
// HUD tables, login texts, hotkey defaults) with data/server.cfg replaced by the given text; the
// pictures are the source tree's own, linked rather than copied.
inline void make_data_root(const std::string& root, const std::string& server_cfg) {
    namespace fs = std::filesystem;
    // GAME_SOURCE_DIR must name the source tree at compile time. The filesystem calls below take
    // no error code, so a failing copy or link throws and ends the test instead of leaving half a
    // root.
    const fs::path source(GAME_SOURCE_DIR);
    const fs::path target(root);
    fs::create_directories(target);
    // overwrite_existing lets the function run again on the same root: files a test has changed
    // return to their shipped content, while files it has added stay.
    fs::copy(source / "data", target / "data",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // Creating a link where one exists would throw, hence the check on a second run. Since assets
    // is a link, anything a test writes beneath it lands in the source tree; data is a real copy
    // and may be changed freely.
    if (!fs::exists(target / "assets")) {
        fs::create_directory_symlink(source / "assets", target / "assets");
    }
    // Must come after the copy, which brings the shipped data/server.cfg along and would overwrite
    // the test's text.
    engine::Files::write_atomic(engine::Files::join(root, "data/server.cfg"), server_cfg);
}

inline std::string server_cfg(int login_port, const std::string& accounts = "") {
    return "[login]\nhost = \"127.0.0.1\"\nport = " + std::to_string(login_port) +
           "\n\n[site]\naccounts = \"" + accounts + "\"\n";
}

// Stands in for the login connection. login returns at once without a result; the test decides the
// outcome by emitting a signal such as character_list_received or login_failed.
class FakeLoginProtocol : public LoginProtocol {
public:
    // Holds strings of its own, since the views passed to login need not outlive the call.
    struct Login {
        std::string host;
        int port = 0;
        std::string account;
        std::string password;
    };
    // One entry for each login call, oldest first, so a second attempt does not hide the first.
    std::vector<Login> logins;
    // Polls and cancels are only counted; how they fell between the logins is not kept.
    int polls = 0;
    int cancels = 0;
    void login(std::string_view host, int port, std::string_view account,
               std::string_view password) override {
        logins.push_back({std::string(host), port, std::string(account), std::string(password)});
    }
    void poll() override { polls++; }
    void cancel() override { cancels++; }
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
// Stands in for the game connection. Requests are recorded by method name and, apart from those of
// enter_world, their arguments are dropped, which is why the unused-parameter warning is off
// around the class. A test that must check an argument needs a new field here. A new pure virtual
// method in GameProtocol needs an override too, or the fake can no longer be created.
class FakeGameProtocol : public GameProtocol {
public:
    // Kept in call order, so tests can check sequence as well as number. poll and spell_choices
    // add nothing to it.
    std::vector<std::string> calls;  // every request, by name
    // These five hold the arguments of the latest enter_world only; entering again overwrites
    // them, while calls gains another entry.
    std::string host;
    int port = 0;
    std::string account;
    std::string password;
    std::string character;
    int polls = 0;

    void enter_world(std::string_view h, int p, std::string_view a, std::string_view pw,
                     std::string_view name) override {
        calls.push_back("enter_world");
        host = h;
        port = p;
        account = a;
        password = pw;
        character = name;
    }
    // Counted apart from calls, so that repeated polling does not bury the requests a test looks
    // for.
    void poll() override { polls++; }
    void logout() override { calls.push_back("logout"); }
    void cancel() override { calls.push_back("cancel"); }
    // Compares whole names, each match adding 1: after walk, turn, walk, count("walk") is 2. Names
    // that share a beginning stay separate, so use_container_item does not include
    // use_container_item_with. A misspelt name gives 0 and no error, which matters when a test
    // expects 0.
    int count(const std::string& name) const {
        int n = 0;
        for (const std::string& c : calls) n += c == name;
        return n;
    }
    void walk(Direction direction) override { calls.push_back("walk"); }
    // One entry for the whole path, however many steps it has.
    void auto_walk(const std::vector<Direction>& path) override { calls.push_back("auto_walk"); }
    void stop() override { calls.push_back("stop"); }
    void turn(Direction direction) override { calls.push_back("turn"); }
    void set_fight_modes(FightModes::Stance stance, bool chase, bool secure) override {
        calls.push_back("set_fight_modes");
    }
    void attack(uint32_t creature_id) override { calls.push_back("attack"); }
    void follow(uint32_t creature_id) override { calls.push_back("follow"); }
    // The use, look, store and move requests differ by where the item lies and where it goes. As
    // only the name is recorded, the name alone shows which variant the session chose; the ids and
    // positions are not available to the test.
    void use_item(const Position& position, int item_id, int stack_pos, int window) override {
        calls.push_back("use_item");
    }
    void use_inventory_item(Slot slot, int item_id, int window) override {
        calls.push_back("use_inventory_item");
    }
    void use_container_item(int container_id, int slot, int item_id, int window) override {
        calls.push_back("use_container_item");
    }
    void use_container_item_with(int container_id, int slot, int item_id, const Position& position,
                                 int target_id, int target_stack) override {
        calls.push_back("use_container_item_with");
    }
    void use_container_item_on_creature(int container_id, int slot, int item_id,
                                        uint32_t creature_id) override {
        calls.push_back("use_container_item_on_creature");
    }
    void use_carried_item(int item_id, int fluid) override { calls.push_back("use_carried_item"); }
    void use_carried_item_with(int item_id, int fluid, const Position& position, int target_id,
                               int target_stack) override {
        calls.push_back("use_carried_item_with");
    }
    void use_carried_item_on_creature(int item_id, int fluid, uint32_t creature_id) override {
        calls.push_back("use_carried_item_on_creature");
    }
    void look_container_item(int container_id, int slot, int item_id) override {
        calls.push_back("look_container_item");
    }
    void look_inventory_item(Slot slot, int item_id) override {
        calls.push_back("look_inventory_item");
    }
    void look_map_item(const Position& position, int item_id, int stack_pos) override {
        calls.push_back("look_map_item");
    }
    void look_map_creature(const Position& position, int stack_pos) override {
        calls.push_back("look_map_creature");
    }
    void open_parent_container(int container_id) override {
        calls.push_back("open_parent_container");
    }
    void close_container(int container_id) override { calls.push_back("close_container"); }
    // The count parameter here is an amount of items and hides the member function count inside
    // the body.
    void store_container_item(int container_id, int cell, int item_id, int count,
                              int to_container_id) override {
        calls.push_back("store_container_item");
    }
    void equip_container_item(int container_id, int cell, int item_id, int count,
                              Slot slot) override {
        calls.push_back("equip_container_item");
    }
    void store_inventory_item(Slot slot, int item_id, int count, int container_id) override {
        calls.push_back("store_inventory_item");
    }
    void store_inventory_item_in_slot(Slot slot, int item_id, int count, Slot to_slot) override {
        calls.push_back("store_inventory_item_in_slot");
    }
    void move_inventory_item(Slot slot, int item_id, int count, int container_id,
                             int to_cell) override {
        calls.push_back("move_inventory_item");
    }
    void drop_inventory_item(Slot slot, int item_id, int count, const Position& position) override {
        calls.push_back("drop_inventory_item");
    }
    void drop_container_item(int container_id, int cell, int item_id, int count,
                             const Position& position) override {
        calls.push_back("drop_container_item");
    }
    void move_container_item(int container_id, int cell, int item_id, int count,
                             int to_container_id, int to_cell) override {
        calls.push_back("move_container_item");
    }
    void store_map_item(const Position& position, int stack_pos, int item_id, int count,
                        int container_id, int to_cell) override {
        calls.push_back("store_map_item");
    }
    void move_map_item(const Position& position, int stack_pos, int item_id, int count,
                       const Position& to) override {
        calls.push_back("move_map_item");
    }
    void equip_map_item(const Position& position, int stack_pos, int item_id, int count,
                        Slot slot) override {
        calls.push_back("equip_map_item");
    }
    void talk(GameMessage::Kind kind, std::string_view text) override { calls.push_back("talk"); }
    void cast_spell(std::string_view spell_name, std::string_view choice) override {
        calls.push_back("cast_spell");
    }
    // Always answers with an empty list and leaves no trace in calls. A test that needs choices
    // has to derive from this class and override it.
    std::vector<SpellChoice> spell_choices(std::string_view spell_name) override { return {}; }
    void cast_spell_at(std::string_view spell_name, const Position& target) override {
        calls.push_back("cast_spell_at");
    }
    void make_body(const Outfit& outfit) override { calls.push_back("make_body"); }
    void open_npc_window(uint32_t npc_id) override { calls.push_back("open_npc_window"); }
    void choose_npc_entry(uint32_t npc_id, int page, int entry, int count) override {
        calls.push_back("choose_npc_entry");
    }
    // Every kind of task request is recorded under this one name, so calls cannot tell them apart.
    void ask_tasks(TasksState::Request request, int64_t target, int64_t option) override {
        calls.push_back("ask_tasks");
    }
    void allow_riding(uint32_t creature_id) override { calls.push_back("allow_riding"); }
    void ride(uint32_t mount_id) override { calls.push_back("ride"); }
    void dismount() override { calls.push_back("dismount"); }
    void trade_with(uint32_t creature_id) override { calls.push_back("trade_with"); }
    void offer_container_item(int container_id, int slot, int item_id) override {
        calls.push_back("offer_container_item");
    }
    void offer_inventory_item(Slot slot, int item_id) override {
        calls.push_back("offer_inventory_item");
    }
    void withdraw_trade_item(int index) override { calls.push_back("withdraw_trade_item"); }
    void set_trade_money(int64_t gold, int64_t bank) override {
        calls.push_back("set_trade_money");
    }
    // Only the request is noted: no trade state changes, and any reply has to come from the test.
    // The same holds for the group requests below.
    void accept_trade() override { calls.push_back("accept_trade"); }
    void look_trade_item(bool partners, int index) override { calls.push_back("look_trade_item"); }
    void close_trade() override { calls.push_back("close_trade"); }
    void invite_to_group(uint32_t creature_id) override { calls.push_back("invite_to_group"); }
    void join_group(uint32_t creature_id) override { calls.push_back("join_group"); }
    void revoke_group_invitation(uint32_t creature_id) override {
        calls.push_back("revoke_group_invitation");
    }
    void pass_group_leadership(uint32_t creature_id) override {
        calls.push_back("pass_group_leadership");
    }
    void leave_group() override { calls.push_back("leave_group"); }
};
#pragma GCC diagnostic pop
