/*
 * Sets the frame rate when the first loader wakes, with the static inst telling that first one
 * from a later copy.
 */
#include "Scripts/LevelLoader.h"

#include "engine/core/GameObject.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/platform/Application.h"

using namespace engine;

namespace zorvan {

Ref<LevelLoader> LevelLoader::inst;

void LevelLoader::Awake() {
    // Destroy does not leave this method, so the return is what keeps a copy from taking inst over
    // and running OnInit again.
    if (inst) {
        Destroy(gameObject());
        return;
    }
    inst = this;
    OnInit();
}

void LevelLoader::OnInit() { Application::set_targetFrameRate(60); }

void LevelLoader::Register() {
    RegisterType<LevelLoader, Behaviour>("LevelLoader", [](TypeBuilder<LevelLoader>& t) {
        t.op("OnInit", &LevelLoader::OnInit)
            .op("SetupGroups", &LevelLoader::SetupGroups)
            .op("SetupSocialNetwork", &LevelLoader::SetupSocialNetwork)
            .op("DelayedStart", &LevelLoader::DelayedStart)
            .statics([] { inst.reset(); });
    });
}

}  // namespace zorvan
