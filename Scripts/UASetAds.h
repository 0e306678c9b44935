#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
}

namespace zorvan {

// The advertising switch: with ads off, the banner's background and the second advertising
// object are hidden as the scene starts.
class UASetAds : public engine::Behaviour {
public:
    static bool _adsEnabled;  // a copy of adsEnabled for other code

    bool adsEnabled = false;
    engine::Ref<engine::GameObject> bannerBG;
    engine::Ref<engine::GameObject> ttpManager;

    void Awake() override;
    void Start() override {}

    static void Register();
};

}  // namespace zorvan
