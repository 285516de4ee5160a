#pragma once
// What measuring the 3D models found, kept for the next start: the look types whose figures
// reached the picture in all four facings, under a key of the outfit table, every file of the
// models' folder and the program. A start whose key matches takes those models as measured without
// drawing them, so entering the world waits for none of them; a changed model, table or program
// changes the key and everything is measured again. The record lives in the user data folder,
// written atomically like the content caches; a damaged or foreign record reads as no record.

#include <set>
#include <string>

#include "engine/files.h"

class MeasureRecord {
public:
    static constexpr std::string_view DIR = "measured_models/";
    static constexpr int FORMAT_VERSION = 1;
    static constexpr std::string_view MODELS = "assets/outfits/models";
    static constexpr size_t MAX_LOOK_TYPES = 1 << 16;  // more in a record is damage
    static constexpr int MAX_DEPTH = 4;  // folders below the models' folder that are looked at

    // The record of the outfit table `table` (a path under the data root).
    MeasureRecord(const engine::Paths& paths, std::string_view table);

    const std::set<int>& reached() const { return _reached; }  // as read; empty without a record
    // Stores `reached` when it differs from what was read; failures are warnings only.
    bool keep(const std::set<int>& reached);

private:
    std::string _file;
    std::string _key;
    std::set<int> _reached;
};
