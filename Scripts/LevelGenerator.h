#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
}

namespace zorvan {

// A treadmill of level blocks: the blocks slide towards the hero, and once the hero has passed
// the current block the next one of the cycle is laid 64 units ahead of it.
class LevelGenerator : public engine::Behaviour {
public:
    static constexpr float kBlockLength = 64.0f;

    static engine::Ref<LevelGenerator> inst;
    std::vector<engine::Ref<engine::GameObject>> levelBlocks;
    engine::Ref<engine::GameObject> finishLine;
    float moveSpeed = 0.0f;
    float initSpeed = 0.0f;
    engine::Ref<engine::GameObject> previousBlock;
    engine::Ref<engine::GameObject> currentBLock;
    engine::Ref<engine::GameObject> nextBlock;
    int currentIndex = 0;

    void GenBlocks();

    void Awake() override;
    void Start() override;
    void Update() override;
    static void Register();

private:
    bool warnedEmpty_ = false;
};

}  // namespace zorvan
