// GameObject: an object that stands still and is drawn with frame 0.
#include "world/game_object.h"

GameObject::GameObject() : x(0), y(0), frame(0), owner(nullptr) {}

GameObject::~GameObject() = default;

int32_t GameObject::GetType() const { return 0; }

int32_t GameObject::GetFrame() const { return 0; }

int32_t GameObject::Update() { return 0; }
