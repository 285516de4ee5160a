#pragma once
// Small records passed between the login, the account web service, the protocol and the
// screens: the account's character list, the VIP list's entries and the choices a spell offers.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "model/outfit.h"

struct CharacterEntry {
    CharacterEntry(std::string character_name, std::string world, std::string host, int port)
        : name(std::move(character_name)),
          world_name(std::move(world)),
          world_host(std::move(host)),
          world_port(port) {}

    std::string name;
    std::string world_name;
    std::string world_host;  // dotted IPv4 text
    int world_port = 0;
    std::string vocation;  // from the account web service; empty when unknown
    int level = 0;         // from the account web service
    Outfit outfit;         // from the account web service
};

// The account web service's details of one character.
struct CharacterDetails {
    std::string vocation;
    int level = 0;
    // "look_type" and the colour parts the service gave (Outfit::PARTS names); empty: no outfit.
    std::map<std::string, int> outfit;
};

struct CharacterList {
    std::vector<CharacterEntry> characters;  // in the login server's order
    int premium_days = 0;

    // Merges details by exact name: vocation and level, and the outfit's given parts.
    void take_details(const std::map<std::string, CharacterDetails>& details);
};

struct VipEntry {
    VipEntry(uint32_t creature_id, std::string vip_name, bool online)
        : id(creature_id), name(std::move(vip_name)), is_online(online) {}
    uint32_t id = 0;
    std::string name;
    bool is_online = false;
};

struct SpellChoice {
    SpellChoice() = default;
    SpellChoice(std::string choice_name, int look)
        : name(std::move(choice_name)), look_type(look) {}
    std::string name;
    int look_type = 0;  // the outfit shown for the choice
};
