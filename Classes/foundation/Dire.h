#pragma once

#include "Classes/foundation/BoardPiece.h"
#include "Classes/foundation/Codes.h"

namespace game {

/// A direction tile, on the board or in the queue.
class Dire : public BoardPiece {
public:
    void setDire(int code) { dire = code; }
    int getDire() const { return dire; }

private:
    int dire = DIRE_UP;
};

}  // namespace game
