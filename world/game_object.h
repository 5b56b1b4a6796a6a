// The base of everything on the play field: a position, a sprite frame and the
// world it lives in.
#pragma once

#include <cstdint>

class GameWorld;

class GameObject {
public:
    GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    virtual ~GameObject();
    virtual int32_t GetType() const;
    virtual int32_t GetFrame() const;
    // -1 asks the world to remove the object; anything else keeps it.
    virtual int32_t Update();

    int32_t GetX() const { return x; }
    int32_t GetY() const { return y; }
    void SetX(int32_t newX) { x = newX; }
    void SetY(int32_t newY) { y = newY; }
    void SetOwner(GameWorld* world) { owner = world; }

protected:
    int32_t x;
    int32_t y;
    int32_t frame;
    GameWorld* owner;
};
