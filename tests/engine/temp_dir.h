#pragma once
// A fresh folder under the system's temporary folder, removed with all it holds at the end.

#include <stdlib.h>

#include <string>

#include "engine/files.h"

class TempDir {
public:
    TempDir() {
        std::string pattern = "/tmp/game-test-XXXXXX";
        if (::mkdtemp(pattern.data())) _path = pattern;
    }
    ~TempDir() {
        if (!_path.empty()) engine::Files::remove_tree(_path);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return _path; }
    std::string file(const std::string& name) const { return engine::Files::join(_path, name); }

private:
    std::string _path;
};
