#pragma once
// The world view's share of the content bundle, loaded once per process beside the world art:
// the protected tiles, the least light, the weather areas and the blood splash table. None of
// them stops the game: a table's problem is logged as "WorldView: " and the problem, and the
// world view goes on with what was read (no tile protected when the zones do not load).

#include <memory>
#include <string>

#include "content/blood_splashes.h"
#include "content/world_spots.h"
#include "session/session_content.h"

class WorldTables : public ContentPart {
public:
    std::unique_ptr<ProtectionZones> zones;  // null: no tile is protected
    MinimumLight least_light;
    WeatherAreas weather;
    BloodSplashTable blood;

    std::string load(const engine::Paths& paths, Stage stage) override;  // always ""
    // The least light in force: the percent of the --ambient-light option on every floor and
    // indoors when it gives one (0 or more), else the table's.
    MinimumLight least_light_with(int ambient_percent) const;
    bool protects(const Position& position) const { return zones && zones->covers(position); }
};
