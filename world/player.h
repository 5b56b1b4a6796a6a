// A character that walks with the left and right arrows and jumps with up.
#pragma once

#include "world/game_object.h"

// Update moves a running jump by one tick and then calls ReadInput, so a jump begun by a key first
// moves on the next tick. Gravity acts only while jumping.
class Player : public GameObject {
public:
    static constexpr int32_t WALK_STEP = 8;
    static constexpr int32_t JUMP_SPEED_X = 8;
    // Negative is upward: from y 400 the jump peaks at 256 and lands on its 18th tick.
    static constexpr int32_t JUMP_SPEED_Y = -32;
    static constexpr int32_t GRAVITY = 4;
    static constexpr int32_t FLOOR_Y = 400;
    static constexpr int32_t FRAME_GROUND = 0;
    static constexpr int32_t FRAME_AIR = 7;

    Player();
    ~Player() override;
    int32_t GetType() const override;
    int32_t GetFrame() const override;
    int32_t Update() override;

    void ReadInput();
    bool IsJumping() const { return jumping; }
    int32_t GetVelocityX() const { return vx; }
    int32_t GetVelocityY() const { return vy; }

private:
    bool jumping;
    int32_t vx;
    int32_t vy;
};
