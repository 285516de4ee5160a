/*
 * Fills the world tables in the WORLD stage alone, and lets a light percentage given by the caller
 * take the place of the loaded least light.
 */
#include "presentation/world/world_tables.h"

#include "engine/log.h"

std::string WorldTables::load(const engine::Paths& paths, Stage stage) {
    if (stage != Stage::WORLD) return {};
    zones = ProtectionZones::load_from(paths);  // logs its own problem
    least_light = MinimumLight::load_from(paths);
    if (!least_light.problem.empty()) engine::Log::error("WorldView: " + least_light.problem);
    weather = WeatherAreas::load_from(paths);
    if (!weather.problem.empty()) engine::Log::error("WorldView: " + weather.problem);
    blood = BloodSplashTable::load_from(paths);
    if (!blood.problem.empty()) engine::Log::error("WorldView: " + blood.problem);
    return {};
}

MinimumLight WorldTables::least_light_with(int ambient_percent) const {
    // Zero counts as given: 0 yields 0 percent everywhere, while -1 yields the table's own light.
    return ambient_percent >= 0 ? MinimumLight::everywhere(ambient_percent) : least_light;
}
