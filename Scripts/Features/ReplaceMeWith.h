#pragma once
#include "engine/core/Component.h"

namespace zorvan {

// Wakes a waiting guard under this object into a chase of the hero, when scene content calls
// FollowPlayer by name (an animation event, a button); nothing happens on its own.
class ReplaceMeWith : public engine::Behaviour {
public:
    static void Register();

private:
    void FollowPlayer();
};

}  // namespace zorvan
