/*
 * Turns file names found in tables into paths below the data root and loads pictures from them. A
 * name a table gives goes through relative_in first; a refused one comes back empty, and
 * texture_at answers that with null.
 */
#include "content/data_files.h"

#include "engine/json.h"
#include "engine/png.h"
#include "engine/texture.h"

std::string DataFiles::relative_in(const std::string& folder, const engine::Json& v) {
    // Only the name is checked here; folder is joined as given.
    if (!v.is_string() || v.as_string().empty() || !is_safe(v.as_string())) return "";
    return folder.empty() ? v.as_string() : engine::Files::join(folder, v.as_string());
}

std::shared_ptr<engine::Texture> DataFiles::texture_at(const engine::Paths& paths,
                                                       const std::string& relative) {
    if (relative.empty()) return nullptr;
    engine::PngResult read = engine::Png::load(paths.data(relative));
    if (!read.ok() || read.image.empty()) return nullptr;
    return std::shared_ptr<engine::Texture>(engine::Texture::from_image(std::move(read.image)));
}
