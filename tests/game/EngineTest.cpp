/*
 * Checks the engine's own behaviour, from touches and timers to drawing order, scene changes and
 * the freeing of memory. A Probe opened as the screen turns what reaches it into lines of text and
 * a count of ticks, which the tests compare after touches and waits. Taking the lines empties
 * them, so an expectation covers just what came since the last one. The order of children is
 * checked against a plain list that goes through the same random changes.
 */
#include <random>
#include <thread>

#include "Classes/foundation/Views.h"
#include "engine/Button.h"
#include "engine/MessageBox.h"
#include "tests/game/Playing.h"

namespace tests {
namespace {

using namespace engine;

/// A screen that notes what reaches it.
class Probe : public Layer {
public:
    Probe() { listenForTouches(); }

    Button& addButton(const std::string& name, Vec2 position, int zOrder = 0) {
        // The type serves as an index, so TYPES must keep the order of TouchEventType.
        const auto note = [this, name](Button&, TouchEventType type) {
            constexpr std::array TYPES{" began", " moved", " ended", " cancelled"};
            events.push_back(name + TYPES.at(static_cast<int>(type)));
        };
        return addChild(
            std::make_shared<Button>(frameCache().frame("b_back.png"),
                                     frameCache().frame("b_back_s.png"), position, note),
            zOrder);
    }
    void tick(float) { ++ticks; }

    Lines events;
    int ticks = 0;

private:
    void onTouchesEnded(const Touches& touches) override {
        events.push_back("tap of " + std::to_string(touches.size()));
    }
};

class EngineTest : public Playing {
protected:
    // The body runs after the member initialisers, so probe exists here although it is declared
    // below.
    EngineTest() { open(probe); }
    Lines takeEvents() { return std::exchange(probe->events, {}); }

    std::shared_ptr<Probe> probe = std::make_shared<Probe>();
};

constexpr Vec2 HERE{100, 100};
constexpr Vec2 ELSEWHERE{500, 500};

TEST_F(EngineTest, TheFrontmostButtonTakesATouchAndSpritesTakeNone) {
    probe->addButton("high", HERE, 1);
    probe->addButton("later", HERE, 1);
    probe->addButton("low", HERE, 0);
    probe->addChild(game::frameSprite("b_start.png", HERE), 2);

    // The button is 72 wide and high, so this is its very corner, which still counts. At equal z
    // order the button added later is in front, and the sprite above them lets the touch through.
    tap(HERE + Vec2{36, 36});
    EXPECT_THAT(takeEvents(), ElementsAre("later began", "later ended"));

    // A touch stays with the button it began on: the move away is still reported to it and shows
    // it released, and an end outside comes as cancelled.
    touch(TouchEventType::Began, HERE);
    touch(TouchEventType::Moved, ELSEWHERE);
    EXPECT_FALSE(shows("b_back_s"));
    touch(TouchEventType::Ended, ELSEWHERE);
    EXPECT_THAT(takeEvents(), ElementsAre("later began", "later moved", "later cancelled"));

    input().touch(TouchEventType::Ended, {{1, ELSEWHERE}, {2, ELSEWHERE}});
    touch(TouchEventType::Cancelled, ELSEWHERE);
    EXPECT_THAT(takeEvents(), ElementsAre("tap of 2"));
}

TEST_F(EngineTest, WithInputOffEventsAreDroppedButFingersStayTracked) {
    probe->addButton("button", HERE);
    touch(TouchEventType::Began, HERE);
    EXPECT_TRUE(shows("b_back_s"));
    takeEvents();

    input().setEnabled(false);
    // The button gets no event for this end, but its picture must change back or it would look
    // pressed for good.
    touch(TouchEventType::Ended, HERE);
    EXPECT_FALSE(shows("b_back_s"));
    // This beginning is dropped too, yet the finger is remembered, so its end with input on again
    // counts as a tap.
    touch(TouchEventType::Began, ELSEWHERE);
    input().setEnabled(true);
    touch(TouchEventType::Ended, ELSEWHERE);
    EXPECT_THAT(takeEvents(), ElementsAre("tap of 1"));
}

TEST_F(EngineTest, ACallbackMayDestroyWhatCalledIt) {
    Node& holder = probe->addChild(std::make_shared<Node>());
    const std::weak_ptr<Node> watched = holder.weak_from_this();
    const auto destroy = [&](Button&, TouchEventType) {
        // The holder owns the button that is calling, and the test has only a weak pointer to it.
        // The engine must keep it alive until the callback returns, and let go afterwards.
        holder.removeFromParent();
        EXPECT_FALSE(watched.expired());
    };
    holder.addChild(
        std::make_shared<Button>(frameCache().frame("b_back.png"), nullptr, HERE, destroy));
    tap(HERE);
    EXPECT_TRUE(watched.expired());

    int calls = 0;
    const auto removeParent = [&calls](Node& node) {
        ++calls;
        node.parent()->removeFromParent();
    };
    // Both children finish their move together, with two callbacks each. The first callback
    // removes the parent, and the other three must then be dropped, even the next one in the same
    // chain.
    Node& parent = probe->addChild(std::make_shared<Node>());
    for (int child = 0; child < 2; ++child) {
        parent.addChild(std::make_shared<Node>())
            .runAction(moveTo(0.1F, HERE).then(removeParent).then(removeParent));
    }
    wait(1);
    EXPECT_EQ(calls, 1);
}

TEST_F(EngineTest, TimersKeepTheirTimeAndNeverCatchUp) {
    const auto ticksIn = [this](double seconds) {
        wait(seconds);
        return std::exchange(probe->ticks, 0);
    };
    probe->schedule(&Probe::tick, 2.7F);
    EXPECT_EQ(ticksIn(2.6), 0);
    // A new interval replaces the old one for the same method. With two timers the first would
    // still tick 0.1 s from here, and the count would be 2.
    probe->schedule(&Probe::tick, 0.9F);
    EXPECT_EQ(ticksIn(0.9), 1);

    probe->unschedule(&Probe::tick);
    probe->schedule(&Probe::tick, 0.9F);
    EXPECT_EQ(ticksIn(0.85), 0);
    // A single frame of 30 s spans 33 beats of 0.9 s. The count below covers the stall and the
    // 0.85 s after it, and still finds one tick.
    stall(30);
    EXPECT_EQ(ticksIn(0.85), 1);

    Application::instance()->onBackground();
    EXPECT_EQ(ticksIn(30), 0);
    // The timer goes on from where it stood: the 0.85 s counted before the pause and 0.1 s more
    // pass the 0.9 s.
    Application::instance()->onForeground();
    EXPECT_EQ(ticksIn(0.1), 1);

    // Frames that do not divide the interval must not slow the beat.
    for (int frame = 0; frame < 5625; ++frame) stall(0.016);
    // 5625 frames of 0.016 s are 90 s, or 100 beats of 56.25 frames. If the remainder were lost at
    // each tick, a beat would take 57 frames and the count would be 98.
    EXPECT_EQ(ticksIn(0), 100);

    probe->runAction(moveTo(1, HERE));
    probe->unscheduleAll();
    EXPECT_EQ(ticksIn(2), 0);
    EXPECT_EQ(probe->position(), HERE);
}

TEST_F(EngineTest, ActionsWaitForTheSceneAndTheNewerMoveWins) {
    const auto sprite = game::frameSprite("b_back.png", {0, 0});
    sprite->runAction(moveTo(2, {200, 0}));
    // Time spent outside a scene does not count for the action: 1 s after the sprite is added it
    // is halfway, at 100 of 200.
    wait(5);
    probe->addChild(sprite);
    wait(1);
    EXPECT_NEAR(sprite->position().x, 100, 0.1);
    // The first move has 1 s left here. If it ran on beside this one, it would end later and pull
    // the sprite to (200, 0).
    sprite->runAction(moveTo(0.2F, ELSEWHERE));
    wait(2);
    EXPECT_EQ(sprite->position(), ELSEWHERE);
}

TEST_F(EngineTest, AChildStartsAtItsParentsCornerAndTurnsClockwiseWithIt) {
    Sprite& parent = probe->addChild(game::frameSprite("b_back.png", HERE));
    parent.addChild(game::frameSprite("b_shop.png", {0, 0}));
    // The parent's corner is 36 left of its centre and 36 below: 100 - 36 = 64. A quarter turn
    // clockwise about the centre brings it to 36 left and 36 above, (64, 136).
    EXPECT_EQ(one("b_shop").centre, (Vec2{64, 64}));
    parent.setRotation(90);
    EXPECT_EQ(one("b_shop").centre, (Vec2{64, 136}));
}

/// Notes its number when it is drawn.
class Numbered : public Node {
public:
    static constexpr int TAGS = 7;

    Numbered(int given, std::vector<int>& drawn) : number(given), m_drawn(drawn) {
        // So few tags make the nodes share them, so a search by tag has to choose among several.
        setTag(given % TAGS);
    }

    const int number;

private:
    void drawSelf(Canvas& /*canvas*/, const Transform& /*toScene*/) override {
        m_drawn.push_back(number);
    }

    std::vector<int>& m_drawn;
};

TEST_F(EngineTest, ChildrenKeepTheirOrderThroughAnyAddingAndRemoving) {
    // A list in the order of adding stands for the children: sorted stably by z order, it is the
    // order in which they are drawn, the parent itself between the negative z orders and the rest.
    struct Child {
        std::shared_ptr<Numbered> node;
        int zOrder;
    };
    std::vector<int> drawn;
    Numbered& parent = probe->addChild(std::make_shared<Numbered>(-1, drawn));
    std::vector<Child> model;
    // Keeps removed nodes alive, to be added again and to show that they have lost their parent.
    std::vector<std::shared_ptr<Numbered>> removed;
    const auto inDrawingOrder = [&model] {
        std::vector<Child> sorted = model;
        std::ranges::stable_sort(sorted, {}, &Child::zOrder);
        return sorted;
    };
    const auto take = [&](const std::function<bool(const Child&)>& which) {
        for (const Child& child : inDrawingOrder()) {
            if (which(child)) removed.push_back(child.node);
        }
        std::erase_if(model, which);
    };

    // The fixed seed repeats the same changes in each run, so the number in a failure message
    // leads back to the same state.
    std::mt19937 random(7);
    const auto below = [&random](std::size_t limit) { return static_cast<int>(random() % limit); };
    int made = 0;
    for (int change = 0; change < 8000; ++change) {
        const int kind = below(100);
        if (kind < 55 || model.empty()) {
            // Some are put back after they were removed; all z orders come in any order.
            std::shared_ptr<Numbered> node;
            if (!removed.empty() && below(4) == 0) {
                node = removed.at(below(removed.size()));
                std::erase(removed, node);
            } else {
                node = std::make_shared<Numbered>(made++, drawn);
            }
            const int zOrder = below(5) - 2;
            parent.addChild(node, zOrder);
            model.push_back({node, zOrder});
        } else if (kind < 90) {
            // A copy of the pointer, since take() erases the model's own entry.
            const auto node = model.at(below(model.size())).node;
            node->removeFromParent();
            take([&node](const Child& child) { return child.node == node; });
        } else if (kind < 96) {
            const int tag = below(Numbered::TAGS);
            parent.removeChildByTag(tag);
            // Only the first child with the tag in drawing order goes, and without a match nothing
            // changes. This sorted copy must outlive take(), because first points into it.
            const auto sorted = inDrawingOrder();
            const auto first = std::ranges::find(
                sorted, tag, [](const Child& child) { return child.node->tag(); });
            if (first != sorted.end()) {
                take([&first](const Child& child) { return child.node == first->node; });
            }
        } else if (kind < 99) {
            // Many at once, which leaves most of the places empty.
            const int remainder = below(3);
            for (const Child& child : std::vector(model)) {
                if (child.node->number % 3 != remainder) child.node->removeFromParent();
            }
            take([remainder](const Child& child) { return child.node->number % 3 != remainder; });
        } else {
            parent.removeAllChildren();
            take([](const Child&) { return true; });
        }

        // Several changes come between two looks, as they do between two frames.
        if (below(4) != 0) continue;
        drawn.clear();
        Canvas canvas;
        parent.draw(canvas, {});
        std::vector<int> expected;
        for (const Child& child : inDrawingOrder()) {
            // The parent draws itself just before its first child of z order 0 or more: z orders
            // -2, 0 and 1 give child, parent, child, child.
            if (child.zOrder >= 0 && std::ranges::count(expected, -1) == 0) expected.push_back(-1);
            expected.push_back(child.node->number);
        }
        if (std::ranges::count(expected, -1) == 0) expected.push_back(-1);
        ASSERT_EQ(drawn, expected) << "change " << change;

        const int tag = below(Numbered::TAGS);
        const auto sorted = inDrawingOrder();
        const auto first =
            std::ranges::find(sorted, tag, [](const Child& child) { return child.node->tag(); });
        ASSERT_EQ(parent.childByTag(tag), first == sorted.end() ? nullptr : first->node.get())
            << "change " << change;
        ASSERT_EQ(parent.children().size(), model.size());
        for (const auto& node : removed) ASSERT_EQ(node->parent(), nullptr);
    }
}

TEST_F(EngineTest, ATransitionRunsBothScenesBlocksInputAndEndsWithInputOn) {
    const auto next = std::make_shared<Probe>();
    for (const auto& layer : {probe, next}) layer->schedule(&Probe::tick, 0.1F);
    sceneManager().replaceScene(Scene::of(next), {Transition::Kind::Slide, 1});
    sceneManager().settle();
    wait(0.5);
    EXPECT_EQ(probe->ticks, 5);
    EXPECT_EQ(next->ticks, 5);
    input().setEnabled(true);
    EXPECT_FALSE(takesInput());

    // A second change halfway through the slide drops probe, which stays at 5 ticks, while next
    // runs on as the outgoing scene, from 5 to 10.
    sceneManager().replaceScene(Scene::of(std::make_shared<Probe>()), {Transition::Kind::Slide, 1});
    wait(0.5);
    input().setEnabled(false);
    EXPECT_EQ(probe->ticks, 5);
    EXPECT_EQ(next->ticks, 10);
    settle();
    EXPECT_TRUE(takesInput());
}

TEST_F(EngineTest, AMessageFromAnyThreadTakesAllInputUntilDismissed) {
    probe->addButton("button", HERE);
    // Joining at once makes sure that this message is posted before the second.
    std::jthread([] { showMessageBox("first", "Title"); }).join();
    showMessageBox("second", "Title");
    wait(FRAME);
    tap(HERE);
    tap(ELSEWHERE);
    EXPECT_THAT(takeEvents(), IsEmpty());

    back();
    EXPECT_TRUE(shows("first"));
    click("OK");
    EXPECT_FALSE(shows("Title"));
    tap(HERE);
    EXPECT_THAT(takeEvents(), Contains("button ended"));
}

TEST_F(EngineTest, WhatIsMissingOrMisplacedIsReportedByName) {
    assets.replaced["MainNode.odd"] = {{"outside", {"9000,0,5,5"}}, {"short", {"1,2,3"}}};
    frameCache().addSheet("MainNode.odd");
    probe->addChild(game::fileSprite("nowhere.png", HERE));
    for (const char* name : {"outside", "short"}) probe->addChild(game::frameSprite(name, HERE));
    game::addSheetLayer(*probe, "ShopNode", 0, 1).addChild(game::frameSprite("b_back.png", HERE));

    // Looking comes before takeErrors(), since a frame from another sheet is reported when it is
    // drawn. It still appears, unlike the other three sprites.
    EXPECT_THAT(at(HERE), ElementsAre("b_back.png"));
    EXPECT_THAT(takeErrors(), ElementsAre(HasSubstr("nowhere.png"), HasSubstr("outside"),
                                          HasSubstr("short"), HasSubstr("b_back.png")));
}

TEST_F(EngineTest, AGameFreesItsNodesAndPictures) {
    begin(game::FREE_MODE, column("**"), {game::ITEM_SLOWER});
    tap(itemSlot(1));
    tap(cellCentre(5, 5));
    wait(3);
    // Weak pointers, as strong ones would themselves keep the things alive. Pointing to const void
    // lets nodes and pictures share one list.
    std::vector<std::weak_ptr<const void>> made;
    for (const auto& node : sceneManager().runningScene()->subtree()) made.emplace_back(node);
    for (const Quad& quad : sceneManager().draw().quads) made.emplace_back(quad.frame->picture);

    open(std::make_shared<Probe>());
    EXPECT_TRUE(std::ranges::all_of(made, [](const auto& thing) { return thing.expired(); }));
}

TEST(View, ShowsTheWholeDesignAreaCentred) {
    const auto area = [](Size frame) {
        return GlView{"", frame, {640, 1136}}.toPixels().bounds({{}, {640, 1136}});
    };
    // The smaller scale decides: 720 / 640 = 1.125 makes 1278 of 1136, and the 2 pixels left over
    // are split between top and bottom.
    EXPECT_EQ(area({720, 1280}), (Rect{{0, 1}, {720, 1278}}));
    EXPECT_EQ(area({1000, 568}), (Rect{{340, 0}, {320, 568}}));
}

}  // namespace
}  // namespace tests
