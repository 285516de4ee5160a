#pragma once
// The shipped outfit table and figures, and Pim's look type: a body whose outfit carries a
// chosen look (data/outfits.json "looks").

#include <gtest/gtest.h>

#include <memory>

#include "content/outfit_catalog.h"
#include "presentation/ui/appearance/character_stage.h"
#include "presentation/world/outfit_figures.h"

namespace appearance_test {

constexpr int WANDERER = 304;  // a body with hair, beard and skin choices
constexpr int ADVENTURER = 302;  // a means outfit: no choices

struct Shipped {
    engine::Paths paths{GAME_SOURCE_DIR, ::testing::TempDir()};
    std::unique_ptr<OutfitCatalog> outfits = OutfitCatalog::load_from(paths);
    OutfitFigures figures{paths};
    int built = 0;
    CharacterStage::Builder builder() {
        return [this](const OutfitModel& model, OutfitModel::Pose pose) {
            ++built;
            return figures.figure(model, pose);
        };
    }
    CharacterLook look() const { return *outfits->look_of(WANDERER); }
};

}  // namespace appearance_test
