#pragma once
#include "Scripts/Zorvan/Zorvan_Character.h"

namespace engine {
class GameObject;
}

namespace zorvan {

class GameController;

// The person to rescue: calls for help while the level is planned, cheers once when it is won.
class Zorvan_Hostage : public Zorvan_Character {
public:
    engine::Ref<engine::GameObject> helpBubble;

    void Start() override;
    void Update() override;
    void Subscribe(GameController* gameCtrl);
    void React();

    static void Register();
};

}  // namespace zorvan
