/*
 * Chooses between a creature's 3D figure and its 2D sheet for the fall at death, and takes the
 * duration from whichever was chosen.
 */
#include "presentation/world/world_sight.h"

#include "content/outfit_catalog.h"
#include "presentation/world/figure_stage.h"

bool WorldSight::falls_as_model(OutfitCatalog* outfits, const FigureStage* figures, int look_type) {
    if (!outfits || !figures || look_type <= 0) return false;
    const OutfitModel* model = outfits->model_of(look_type);
    return model && model->death_msec() > 0 && figures->shows(look_type);
}

int64_t WorldSight::fall_msec_of(OutfitCatalog* outfits, const FigureStage* figures,
                                 int look_type) {
    if (!outfits || look_type <= 0) return 0;
    // Passing this test means a model was found, so its pointer is used unchecked below; a death
    // time of 0 leads to the sheet.
    if (falls_as_model(outfits, figures, look_type))
        return outfits->model_of(look_type)->death_msec();
    OutfitSheet* sheet = outfits->sheet_of(look_type);
    return sheet ? sheet->dead_sheet().death_msec() : 0;
}
