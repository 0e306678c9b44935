#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
class SpriteRenderer;
}  // namespace engine

namespace zorvan {

// The scene's one owner of dropped footprints; plays the footstep and, on special platforms, a
// footstep vibration.
class FootprintManager : public engine::Behaviour {
public:
    static engine::Ref<FootprintManager> _instance;
    static FootprintManager* Instance() { return _instance.get(); }

    static void OnAddFootprint(engine::GameObject* _footPrefab);
    void AddFootprint(engine::GameObject* _prefab);
    size_t footprintCount() const { return listOfFoots.size(); }

    void Awake() override;

    static void Register();

private:
    std::vector<engine::Ref<engine::SpriteRenderer>> listOfFoots;
};

}  // namespace zorvan
