/*
 * Refuses an out-of-range density instead of clamping it: asking for 4 returns false and leaves a
 * cap of 2 at 2.
 */
#include "content/texture_quality.h"

#include "engine/log.h"
#include "engine/text.h"

bool TextureQuality::set_max_density(int density) {
    if (density < LOWEST || density > HIGHEST) {
        engine::Log::error(engine::Text::format(
            "TextureQuality: the density goes from %d to %d, not %d", LOWEST, HIGHEST, density));
        return false;
    }
    _max_density = density;
    return true;
}
