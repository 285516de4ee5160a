#pragma once
// A small data tree for the content loaders: pictures, their import settings and tables written
// into a fresh folder that serves as both the data root and the user data folder.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../engine/temp_dir.h"
#include "content/item_catalog.h"
#include "engine/files.h"
#include "engine/image.h"
#include "engine/png.h"

class ContentFixture : public ::testing::Test {
protected:
    TempDir dir;
    engine::Paths paths{dir.path() + "/data_root", dir.path() + "/user"};

    // Writes a file under the data root, making its folders.
    void write(const std::string& relative, const std::string& text) {
        const std::string path = paths.data(relative);
        ASSERT_EQ(engine::Files::make_dirs(engine::Files::parent(path)), "");
        ASSERT_EQ(engine::Files::write_atomic(path, text), "");
    }
    // A tile picture "assets/tiles/<name>.png" with its import settings.
    void tile(const std::string& name, int w, int h, engine::Color fill = {90, 140, 60, 255},
              bool fix_alpha = true) {
        picture("assets/tiles/" + name + ".png", engine::Image::make(w, h,
                engine::PixelFormat::RGBA8, fill));
        write("assets/tiles/" + name + ".png.import",
              std::string("[params]\nprocess/fix_alpha_border = ") +
                  (fix_alpha ? "true" : "false") + "\n");
    }
    void picture(const std::string& relative, const engine::Image& image) {
        const std::string path = paths.data(relative);
        ASSERT_EQ(engine::Files::make_dirs(engine::Files::parent(path)), "");
        std::string error;
        ASSERT_TRUE(engine::Png::save(image, path, &error)) << error;
    }
    // Item types with the given ids (and sizes in tiles).
    static std::unique_ptr<ItemCatalog> items(const std::vector<int>& ids,
                                              const std::vector<std::pair<int, int>>& sizes = {}) {
        std::vector<ItemType> types;
        for (size_t i = 0; i < ids.size(); i++) {
            ItemType t;
            t.id = ids[i];
            if (i < sizes.size()) t.size = {sizes[i].first, sizes[i].second};
            types.push_back(t);
        }
        return ItemCatalog::from_types(types);
    }
};
