// The play field: the objects in creation order, the player among them, and
// the eight sprite frames they are drawn with.
#pragma once

#include <cstdint>
#include <list>

#include "display/surface.h"
#include "world/game_object.h"
#include "world/sprite_table.h"
#include "world/world_result.h"

class GameWorld {
public:
    static constexpr int OBJECT_COUNT = 20;

    GameWorld();
    GameWorld(const GameWorld&) = delete;
    GameWorld& operator=(const GameWorld&) = delete;
    virtual ~GameWorld();

    bool Init();
    bool LoadSprites();
    WorldResult Update();
    void Draw(int32_t left, int32_t top);
    void Clear();

    // Takes ownership of the object and puts it last in the update order.
    void Append(GameObject* object);
    void SetPlayer(GameObject* object) { player = object; }

    const std::list<GameObject*>& GetObjects() const { return objects; }
    GameObject* GetPlayer() const { return player; }
    const Surface& GetSprite(int frame) const { return sprites[frame]; }

private:
    std::list<GameObject*> objects;
    GameObject* player;
    Surface sprites[SPRITE_FRAME_COUNT];
};
