/*
 * Gives each test an empty folder of its own, with a "data" folder inside, and deletes it
 * afterwards; the helpers write files there and hand out a Paths rooted there. They build on
 * `_root`, which SetUp sets, so a derived class that overrides SetUp must call this one first.
 */
#pragma once
// A scratch data root for the item table tests: writes small tables and loads them.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "engine/files.h"

class ItemTableFolder : public ::testing::Test {
protected:
    void SetUp() override {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name) {
            // Parameterized tests have '/' in their names, which would split the folder name into
            // nested folders.
            if (c == '/') c = '_';
        }
        // The process id keeps runs at the same time apart.
        _root = engine::Files::join(::testing::TempDir(),
                                    "model_types_" + std::to_string(getpid()) + "_" + name);
        engine::Files::remove_tree(_root);
        ASSERT_EQ(engine::Files::make_dirs(engine::Files::join(_root, "data")), "");
    }
    void TearDown() override { engine::Files::remove_tree(_root); }

    void write(const std::string& relative, const std::string& text) {
        ASSERT_EQ(engine::Files::write_atomic(engine::Files::join(_root, relative), text), "");
    }
    std::string full(const std::string& relative) const {
        return engine::Files::join(_root, relative);
    }
    engine::Paths paths() const { return engine::Paths(_root, _root); }

    // A terrain table whose classes are 1 grass, 2 wall, 3 passage, 4 rock, 5 road.
    void write_terrain(const std::string& items = R"({"road": [7]})",
                       const std::string& passages = R"({"stairs": [9]})") {
        // `items` and `passages` are pasted in as JSON text, so each must be a whole object.
        write("data/minimap_terrain.json",
              R"({"format": 3, "terrains": ["grass", "wall", "passage", "rock", "road"],
                  "floor_change": "passage", "passages": "passages.json", "items": )" +
                  items + R"(, "ground": {"24": "grass"}, "standing": {"86": "wall"},
                  "loose": {"43": "rock"}})");
        write("data/passages.json", R"({"format": 1, "passages": )" + passages + "}");
    }

private:
    std::string _root;
};
