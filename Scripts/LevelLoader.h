#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace zorvan {

// The loader singleton: the first one keeps the frame rate at 60; a later copy removes its own
// object. Its other operations are placeholders that do nothing.
class LevelLoader : public engine::Behaviour {
public:
    static engine::Ref<LevelLoader> inst;

    void Awake() override;
    void OnInit();
    void SetupGroups(bool _isRemoteReady) { (void)_isRemoteReady; }
    void SetupSocialNetwork() {}
    void OnApplicationPause(bool paused) override { (void)paused; }
    void DelayedStart() {}

    static void Register();
};

}  // namespace zorvan
