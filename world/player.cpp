// Player: per-tick jump physics, then the arrow keys polled directly.
#include "world/player.h"

#include <windows.h>

namespace {

bool KeyHeld(int virtualKey) { return ::GetAsyncKeyState(virtualKey) < 0; }

}  // namespace

Player::Player() : jumping(false), vx(0), vy(0) {}

Player::~Player() = default;

int32_t Player::GetType() const { return 1; }

int32_t Player::GetFrame() const { return frame; }

int32_t Player::Update() {
    if (jumping) {
        x += vx;
        y += vy;
        vy += GRAVITY;
        frame = FRAME_AIR;
        // Strictly beyond the floor: arriving exactly on it is still flight.
        if (y > FLOOR_Y) {
            y = FLOOR_Y;
            jumping = false;
            frame = FRAME_GROUND;
        }
    }
    ReadInput();
    return 0;
}

void Player::ReadInput() {
    const bool left = KeyHeld(VK_LEFT);
    const bool right = KeyHeld(VK_RIGHT);
    const bool up = KeyHeld(VK_UP);
    if (up && !jumping) {
        jumping = true;
        vx = 0;
        if (left) vx -= JUMP_SPEED_X;
        if (right) vx += JUMP_SPEED_X;
        vy = JUMP_SPEED_Y;
    }
    if (left) x -= WALK_STEP;
    if (right) x += WALK_STEP;
}
