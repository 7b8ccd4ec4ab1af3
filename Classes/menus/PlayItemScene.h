#pragma once

#include <string>
#include <vector>

#include "Classes/MenuScene.h"
#include "engine/Button.h"

namespace game {

/// The item choice. The picks exist on the screen alone until the play button takes them from the
/// stock.
class PlayItemScene final : public MenuScene {
public:
    /// For a stage that the screen does not precede, it leads to free mode.
    explicit PlayItemScene(int stage) : targetStage(stage) { init(); }

private:
    void initValue() override;
    void initView() override;
    void touchButton(engine::Button& sender, engine::TouchEventType type);

    void play();
    void pick(int item);
    void giveBack(int index);
    /// Tags the pick at `index` and sends it to its slot in the tray.
    void sendToSlot(int index);
    /// Rebuilds `pickedItemNos`.
    void setItemCnt();
    int countShown(int item) const;
    void changeCountShown(int item, int change);

    /// Shows the notice that an item is out of stock.
    void addTod();
    static void nopointEnd(Node& notice) { notice.removeFromParent(); }

    std::vector<engine::Button*> pickedButtons;
    std::vector<engine::Button*> itemButtons;
    std::vector<engine::Vec2> itemPositions;
    std::vector<engine::Vec2> slotPositions;
    std::vector<std::string> pickedItemNos;  ///< The latest pick first.
    int targetStage;
};

}  // namespace game
