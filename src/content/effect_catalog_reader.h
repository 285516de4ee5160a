#pragma once
// What the effect catalog's reading shares with the catalog itself, for the two files of the
// catalog only: the seam its sheets are made with and the reader of the table.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "content/effect_catalog.h"
#include "engine/json.h"
#include "engine/text.h"

// ---------------------------------------------------------------------------------------------
// The atlas the sheets are made with: it hands their requests to the atlas given with use_atlas,
// so the catalog can be read before the views have made theirs. Owner numbers come from that
// atlas when it is given at load; otherwise they start far above the atlas's own.

class EffectCatalog::Seam final : public SpriteAtlas {
public:
    explicit Seam(SpriteAtlas* atlas) : _atlas(atlas) {}
    void use(SpriteAtlas* atlas) { _atlas = atlas; }
    Piece piece(int64_t owner, const engine::Rect& region, const Read& read) override {
        return _atlas ? _atlas->piece(owner, region, read) : nullptr;
    }
    bool has_piece(int64_t owner, const engine::Rect& region) const override {
        return _atlas && _atlas->has_piece(owner, region);
    }
    void release(int64_t owner) override {
        if (_atlas) _atlas->release(owner);
    }
    int page_count() const override { return _atlas ? _atlas->page_count() : 0; }
    int64_t new_owner() override { return _atlas ? _atlas->new_owner() : ++_own_owner; }

private:
    SpriteAtlas* _atlas;
    int64_t _own_owner = int64_t(1) << 40;
};

// ---------------------------------------------------------------------------------------------
// The reader of the table: fills the catalog entry by entry, and says the first fault it meets.

class EffectCatalog::Reader {
public:
    Reader(EffectCatalog& catalog, std::string where) : _c(catalog), _where(std::move(where)) {}

    std::string read(const engine::Json& root);

private:
    std::string fail(std::string_view what, std::string_view name = {}) const {
        return name.empty() ? engine::Text::format("Effect catalog: %s %s", _where, what)
                            : engine::Text::format("Effect catalog: %s %s %s", _where, what, name);
    }
    bool size_and_anchor(const engine::Json* entry, Px& size, Px& offset) const;
    // The sheet of the entry's "sheet" in the folder when its picture measures exactly w x h.
    std::shared_ptr<LazySheet> sheet(const engine::Json& entry, std::string_view folder, int w,
                                     int h, const engine::Image** picture);
    std::shared_ptr<LazySheet> sheet_named(const std::string& name, std::string_view folder, int w,
                                           int h, const engine::Image** picture);
    // false for a bad light; `light` stays empty without one. `base` stands in for a missing
    // "light" key (the light of a replaced effect).
    bool light(const engine::Json& entry, const engine::Image& picture,
               const std::vector<engine::Rect>& frames, std::optional<Light>& light,
               const std::optional<Light>* base = nullptr) const;
    bool flight(const engine::Json& entry, MissileArt& art) const;
    std::string effect(int kind, const engine::Json* entry);
    std::string missile(int kind, const engine::Json* entry);
    bool aura(const engine::Json* entry, AuraArt& art);
    bool aura_part(const engine::Json& entry, const Px& size, AuraPart& part);
    bool glint(const engine::Json* entry);
    bool wave(const engine::Json& entry, bool around, bool named, WaveArt& art);
    std::string shapes(const engine::Json& root);

    EffectCatalog& _c;
    std::string _where;
    struct Read {
        engine::Image picture;
        std::shared_ptr<LazySheet> sheet;
    };
    std::map<std::string, Read> _read;  // by path: each picture read once
    // Light centres already found, by picture and frame: entries sharing a sheet share them.
    mutable std::map<std::tuple<const engine::Image*, int, int, int, int>, Px> _centers;
};
