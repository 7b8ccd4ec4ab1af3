/*
 * Walks through the menus, uses the items in play and then begins the stages with their success
 * screens, so that pictures and sounds get asked for and drawn. Screens with animations are
 * watched over time instead of once, because a frame is drawn only when its turn comes.
 */
#include "Classes/menus/PlayItemScene.h"
#include "Classes/menus/PlayLevelScene.h"
#include "Classes/menus/ShopMainScene.h"
#include "Classes/play/SuccessScene.h"
#include "tests/game/Playing.h"

namespace tests {
namespace {

using namespace game;

/// The engine reports a missing picture when it is asked for, and a frame of the wrong sheet when
/// it is drawn; either fails a test. So this only has to go everywhere, and look.
class Assets : public Playing {
protected:
    void watch(double seconds) {
        for (const double end = now() + seconds; now() < end; wait(0.2)) screen();
    }

    void visitMenus() {
        // One back() after each way has to lead to a screen that holds the first button of the
        // next way.
        for (const Lines& way :
             {Lines{"b_start", "b_levelselect", "b_lev11_"}, {"b_website"}, {"b_shop"}}) {
            for (const std::string& button : way) click(button);
            back();
            settle();
        }
        for (int stage = 1; stage <= LAST_STAGE; ++stage)
            store.setInt(engine::format("stage_Vec2_%d", stage), 1);
        open(std::make_shared<PlayLevelScene>(1));
        open(std::make_shared<PlayItemScene>(1));
        click("b_item1_1");
        EXPECT_TRUE(shows("noitem"));

        store.setInt("stageItem10", 1);
        store.setInt("stageItem11", 1);
        for (int item = 1; item <= ITEM_COUNT; ++item) {
            open(std::make_shared<ShopMainScene>(1));
            click(engine::format("b_buyitem%d.png", item));
            click("b_plus");
            EXPECT_TRUE(shows("nopoint"));
        }
    }

    void useEveryItem() {
        for (int item = 1; item <= ITEM_COUNT; ++item) {
            Lines board = column("JJ*");
            // The taps below, in row 1, meet this tile in column 5, this wall in column 3 and a
            // free cell in column 7, so erasers and laying items alike find a place.
            board.front() = "...#.>";
            begin(15, board, {item});
            tap(itemSlot(1));
            for (const int column : {5, 3, 7}) {
                watch(1);
                tap(cellCentre(column, 1));
            }
            // With the 3 s before it this makes 11 s, past the longest time limit of an item, 10
            // s.
            watch(8);
        }
    }
};

TEST_F(Assets, EveryPictureFrameAndSoundThatTheGameAsksForExists) {
    visitMenus();
    useEveryItem();
    for (int stage = FREE_MODE; stage <= LAST_STAGE; ++stage) {
        begin(stage, column("*#"));
        tap(itemSlot(1));
        watch(5);
        if (stage == FREE_MODE) continue;
        open(std::make_shared<SuccessScene>(stage, 0));
        watch(2.2);
    }

    // Without this, an empty list would let the loop below pass.
    EXPECT_GE(audio.preloaded.size(), 8);
    for (const std::string& sound : audio.preloaded) EXPECT_TRUE(assets.find(sound)) << sound;
}

}  // namespace
}  // namespace tests
