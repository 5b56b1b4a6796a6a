// GameWorld: placing the characters, stepping them, drawing the play area.
#include "world/game_world.h"

#include <windows.h>

#include <ddraw.h>

#include "app/game_size.h"
#include "display/display.h"
#include "world/player.h"
#include "world/random_source.h"

// Owns a list of heap objects and steps and paints them in list order. Init fills the list and
// loads the pictures, which Draw later picks by each object's frame number. Clear deletes whatever
// is left and also serves the destructor.
GameWorld::GameWorld() : player(nullptr) {}

// The owner clears first; objects left behind are deleted here all the same.
GameWorld::~GameWorld() { Clear(); }

bool GameWorld::Init() {
    RandomSource& random = RandomSource::Shared();
    for (int i = 0; i < OBJECT_COUNT; ++i) {
        Player* character = new Player;
        // Each pass replaces the last choice, so the player is the twentieth character created.
        SetPlayer(character);
        character->SetOwner(this);
        character->SetX(random.Next() % 600);
        // Gives 200 to 399, above the floor at 400; a fresh generator yields 41 and 18467, so the
        // first character starts at (41, 267).
        character->SetY(random.Next() % 200 + 200);
        Append(character);
    }
    return LoadSprites();
}

bool GameWorld::LoadSprites() {
    for (int frame = 0; frame < SPRITE_FRAME_COUNT; ++frame) {
        const SpriteDef& def = SPRITE_TABLE[frame];
        if (!sprites[frame].LoadBitmap(def.fileName)) return false;
        sprites[frame].SetHotspot(def.dx, def.dy);
    }
    return true;
}

void GameWorld::Append(GameObject* object) { objects.push_back(object); }

WorldResult GameWorld::Update() {
    for (auto it = objects.begin(); it != objects.end();) {
        GameObject* object = *it;
        if (object->Update() != -1) {
            ++it;
        } else if (object == player) {
            // Returns at once: the player stays in the list, undeleted, and later objects miss
            // this step.
            return WR_OVER;
        } else {
            delete object;
            it = objects.erase(it);
        }
    }
    return WR_CONTINUE;
}

void GameWorld::Draw(int32_t left, int32_t top) {
    Surface& back = BackBuffer();
    HDC dc = nullptr;
    if (!back.GetDC(&dc)) return;
    // A fresh context's black pen and white brush: a white field, outlined.
    ::Rectangle(dc, left, top, left + GAME_WIDTH, top + GAME_HEIGHT);
    // DirectDraw keeps the surface locked while its DC is out, so the blits below need it released
    // first.
    back.ReleaseDC(dc);
    for (GameObject* object : objects) {
        back.DrawSprite(left + object->GetX(), top + object->GetY(), sprites[object->GetFrame()],
                        DDBLT_WAIT | DDBLT_KEYSRC);
    }
    Primary().Blt(nullptr, back, nullptr, DDBLT_WAIT, nullptr);
}

void GameWorld::Clear() {
    for (auto it = objects.begin(); it != objects.end();) {
        delete *it;
        it = objects.erase(it);
    }
}
