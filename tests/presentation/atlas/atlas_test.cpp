// The slot allocator's placement rules and the atlas's cache, release and size rules.

#include <gtest/gtest.h>

#include <thread>

#include "engine/log.h"
#include "engine/os.h"
#include "presentation/atlas/atlas.h"
#include "presentation/atlas/atlas_pages.h"

using engine::Color;
using engine::Image;
using engine::Rect;

namespace {

Image picture(int w, int h, Color fill = Color::rgba(200, 30, 40)) {
    return Image::make(w, h, engine::PixelFormat::RGBA8, fill);
}

}  // namespace

// The limits count a ring of 2 pixels on each side. 601 becomes 605, and 605 x 605 = 366025 is
// within 35% of 1024 x 1024, about 367001; 602 becomes 606, and 367236 is over it. A long thin
// picture is bounded by the page side instead: 1020 + 4 = 1024 still fits, 1021 + 4 does not. Zero
// is accepted, a negative size is not.
TEST(AtlasPages, FitsUpToThirtyFivePercentOfAPage) {
    struct Case {
        int w, h;
        bool fits;
    } cases[] = {{601, 601, true}, {602, 602, false}, {1020, 10, true}, {1021, 10, false},
                 {0, 5, true},     {-4, 5, false},    {1, 1, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(AtlasPages::fits(c.w, c.h), c.fits) << c.w << " x " << c.h;
    }
}

TEST(AtlasPages, SplitsTheChosenRectangleAndPicksTheSmallestThatHolds) {
    AtlasPages pages;
    // With its ring the picture takes 14 x 14. What is left of the page is a strip to the right,
    // 1024 - 14 = 1010 wide and only 14 high, and everything below at full width.
    const AtlasPages::Slot first = pages.take(10, 10);
    EXPECT_EQ(first.page, 0);
    EXPECT_EQ(first.rect, (Rect{2, 2, 10, 10}));
    ASSERT_EQ(pages.free_list().size(), 2u);
    EXPECT_EQ(pages.free_list()[0].rect, (Rect{14, 0, 1010, 14}));
    EXPECT_EQ(pages.free_list()[1].rect, (Rect{0, 14, 1024, 1010}));
    // Both free rectangles could hold this one; the strip is the smaller, so the slot starts at 14
    // + 2 = 16.
    EXPECT_EQ(pages.take(10, 10).rect, (Rect{16, 2, 10, 10}));
    // A picture taller than the first shelf goes below it.
    EXPECT_EQ(pages.take(10, 20).rect, (Rect{2, 16, 10, 20}));
    EXPECT_EQ(pages.page_count(), 1);
}

TEST(AtlasPages, ReusesAGivenBackSlotOnlyForItsExactSize) {
    AtlasPages pages;
    const AtlasPages::Slot a = pages.take(10, 10);
    pages.take(10, 10);
    pages.give_back(a);
    // The idle slot is large enough for 9 x 10 but must be left alone. It stays idle until the
    // same size is asked for again, two lines down.
    const AtlasPages::Slot smaller = pages.take(9, 10);
    EXPECT_NE(smaller.rect.x, a.rect.x);
    EXPECT_EQ(pages.take(10, 10), a);
    EXPECT_EQ(pages.idle_count(), 0u);
    // The stack gives back the slot returned last first.
    const AtlasPages::Slot b = pages.take(10, 10);
    const AtlasPages::Slot c = pages.take(10, 10);
    pages.give_back(b);
    pages.give_back(c);
    EXPECT_EQ(pages.take(10, 10), c);
    EXPECT_EQ(pages.take(10, 10), b);
}

TEST(AtlasPages, OpensANewPageWhenNoFreeRectangleHolds) {
    AtlasPages pages;
    // With its ring this takes 604 x 604. The remaining strips are 420 wide and 420 high, too
    // narrow for a second one.
    pages.take(600, 600);
    const AtlasPages::Slot second = pages.take(600, 600);
    EXPECT_EQ(second.page, 1);
    EXPECT_EQ(second.rect, (Rect{2, 2, 600, 600}));
    EXPECT_EQ(pages.page_count(), 2);
}

class AtlasTest : public ::testing::Test {
protected:
    // The atlas refuses requests from any thread but the marked one, so the test's own thread has
    // to be marked before the first piece() call.
    void SetUp() override { engine::Os::mark_main_thread(); }
    Atlas atlas;
    int reads = 0;
    // Counts how often the atlas really reads, which is how the tests tell a cached piece from a
    // new one. The image is captured by value, so a temporary may be passed; the fixture is
    // captured by pointer for the counter.
    SpriteAtlas::Read reader(Image image) {
        return [this, image](const Rect& region) {
            reads++;
            return image.cropped(region);
        };
    }
};

TEST_F(AtlasTest, CachesPiecesPerOwnerAndRegionUntilReleased) {
    Image sheet = picture(64, 32);
    // Only the right half is blue, so a piece cut from the wrong half would show up in the pixel
    // checks below.
    sheet.fill_rect(Rect{32, 0, 32, 32}, Color::rgba(0, 0, 255));
    const int64_t owner = atlas.new_owner();
    SpriteAtlas::Piece a = atlas.piece(owner, Rect{32, 0, 32, 32}, reader(sheet));
    SpriteAtlas::Piece again = atlas.piece(owner, Rect{32, 0, 32, 32}, reader(sheet));
    ASSERT_TRUE(a);
    EXPECT_EQ(a, again);
    EXPECT_EQ(reads, 1);
    EXPECT_TRUE(atlas.has_piece(owner, Rect{32, 0, 32, 32}));
    EXPECT_EQ(a->page, 0);
    EXPECT_EQ(a->region.w, 32.0f);

    // The page holds the picture, and the ring around it repeats its edge.
    const Image& page = atlas.page_texture(0)->image();
    const int x = int(a->region.x), y = int(a->region.y);
    // The ring is 2 pixels wide. The picture covers x to x + 31, its ring reaches from x - 2 to x
    // + 33, and x + 34 is the first untouched pixel.
    EXPECT_EQ(page.pixel(x, y), Color::rgba(0, 0, 255));
    EXPECT_EQ(page.pixel(x - 2, y - 2), Color::rgba(0, 0, 255));
    EXPECT_EQ(page.pixel(x + 33, y + 33), Color::rgba(0, 0, 255));
    EXPECT_EQ(page.pixel(x + 34, y), Color());

    // Releasing drops the owner's cached pieces, but the piece held in this test stays valid along
    // with its pixels.
    atlas.release(owner);
    EXPECT_FALSE(atlas.has_piece(owner, Rect{32, 0, 32, 32}));
    SpriteAtlas::Piece fresh = atlas.piece(owner, Rect{32, 0, 32, 32}, reader(sheet));
    EXPECT_EQ(reads, 2);
    ASSERT_TRUE(fresh);
    EXPECT_NE(fresh, a);
    // The old piece is still held here, so its slot is not reused.
    EXPECT_NE(fresh->region.x, a->region.x);
    EXPECT_EQ(a->texture->image().pixel(x, y), Color::rgba(0, 0, 255));
}

TEST_F(AtlasTest, ASlotComesBackWhenTheLastHolderLetsGo) {
    const int64_t owner = atlas.new_owner();
    SpriteAtlas::Piece a = atlas.piece(owner, Rect{0, 0, 16, 16}, reader(picture(16, 16)));
    // Copied now, because the piece is gone by the time the position is compared.
    const float x = a->region.x;
    // The slot has two holders, the atlas's cache and this test. It becomes idle only after both
    // have let go.
    atlas.release(owner);
    a.reset();
    EXPECT_EQ(atlas.pages().idle_count(), 1u);
    // A different owner gets the slot, since reuse depends on the size alone.
    SpriteAtlas::Piece b =
        atlas.piece(atlas.new_owner(), Rect{0, 0, 16, 16}, reader(picture(16, 16, Color())));
    EXPECT_EQ(b->region.x, x);
    // Drawing replaces the page's pixels, alpha included.
    EXPECT_EQ(b->texture->image().pixel(int(x), int(b->region.y)), Color());
}

TEST_F(AtlasTest, APictureTooLargeForAPageGetsATextureOfItsOwn) {
    struct Case {
        int w, h;
        bool own;
    } cases[] = {{601, 601, false}, {602, 602, true}, {1021, 4, true}};
    for (const Case& c : cases) {
        // A new owner for each case keeps one answer from being served out of another's cache.
        SpriteAtlas::Piece p =
            atlas.piece(atlas.new_owner(), Rect{0, 0, c.w, c.h}, reader(picture(c.w, c.h)));
        ASSERT_TRUE(p);
        // Page -1 marks a piece with its own texture. Its region then starts at 0, 0 and has no
        // ring around it.
        EXPECT_EQ(p->page == -1, c.own) << c.w;
        if (c.own) {
            EXPECT_EQ(p->region, (engine::RectF{0, 0, float(c.w), float(c.h)}));
            EXPECT_EQ(p->texture->width(), c.w);
        }
    }
}

TEST_F(AtlasTest, RefusesUnreadablePicturesRegionsOutsideThemAndOtherThreads) {
    engine::LogCapture log;
    const int64_t owner = atlas.new_owner();
    // This reader does not go through the fixture, so it leaves the count of reads at 0.
    EXPECT_FALSE(atlas.piece(owner, Rect{0, 0, 8, 8}, [](const Rect&) { return Image(); }));
    // The number is 1 because this is the first owner of a fresh atlas.
    EXPECT_TRUE(log.has_error_containing("Atlas: the image of owner 1 cannot be read"));
    // The region runs from 4 to 12 in a picture that is only 8 wide and high.
    EXPECT_FALSE(atlas.piece(owner, Rect{4, 4, 8, 8}, reader(picture(8, 8))));
    EXPECT_TRUE(log.has_error_containing("holds no region (4, 4, 8, 8)"));
    EXPECT_FALSE(atlas.has_piece(owner, Rect{0, 0, 8, 8}));

    SpriteAtlas::Piece off;
    // The request is good in itself, so the thread is the only ground for refusing it. The join
    // has to come before the result is looked at, since the worker writes it by reference.
    std::thread worker([&] { off = atlas.piece(owner, Rect{0, 0, 8, 8}, reader(picture(8, 8))); });
    worker.join();
    EXPECT_FALSE(off);
    EXPECT_EQ(reads, 1);  // only the region test read; the worker's request read nothing
    EXPECT_TRUE(
        log.has_error_containing("Atlas: a piece is asked for off the main thread (owner 1)"));
    // None of the refusals may open a page on its way out.
    EXPECT_EQ(atlas.page_count(), 0);
}
