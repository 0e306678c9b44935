/*
 * Slides a cycle of blocks past the hero. Start lays the first pair through GenBlocks; after that
 * Update moves the blocks every frame and calls GenBlocks again when the hero has left the current
 * one. Both share currentIndex, which after each laying names the block that waits ahead. Moving
 * and laying pause together while the hero's puppet is not alive or the tutorial popup is open.
 */
#include "Scripts/LevelGenerator.h"

#include "Scripts/GameplayUI.h"
#include "Scripts/PlayerTrigger.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/puppet/Puppet.h"

using namespace engine;

namespace zorvan {

Ref<LevelGenerator> LevelGenerator::inst;

namespace {
bool HeroPuppetAlive() {
    PlayerTrigger* hero = PlayerTrigger::instance.get();
    return hero && hero->ownPupMaster && hero->ownPupMaster->state() == PuppetState::Alive;
}

bool TutorialShown() {
    GameplayUI* hud = GameplayUI::inst.get();
    return hud && hud->tutorialPop && hud->tutorialPop->activeSelf();
}
}  // namespace

void LevelGenerator::Awake() {
    inst = this;
    initSpeed = moveSpeed;
}

void LevelGenerator::Start() { GenBlocks(); }

void LevelGenerator::GenBlocks() {
    if (levelBlocks.empty()) {
        if (!warnedEmpty_) {
            warnedEmpty_ = true;
            Debug::LogError("LevelGenerator on \"" + gameObject()->name + "\": levelBlocks is empty; there is no level to lay");
        }
        return;
    }
    // Hiding has to come before showing. In a list of two blocks the one just left is also the
    // next one, so it is hidden here and shown again below, ahead of the hero.
    if (currentBLock) previousBlock = currentBLock;
    if (previousBlock) previousBlock->SetActive(false);
    currentBLock = levelBlocks[static_cast<size_t>(currentIndex)];
    // With three blocks the index runs 0, 1, 2, 0. The block it names now becomes currentBLock on
    // the following call.
    currentIndex = (currentIndex + 1) % static_cast<int>(levelBlocks.size());
    nextBlock = levelBlocks[static_cast<size_t>(currentIndex)];
    if (currentBLock) currentBLock->SetActive(true);
    if (nextBlock) {
        nextBlock->SetActive(true);
        const float z = currentBLock ? currentBLock->transform()->position().z : 0.0f;
        nextBlock->transform()->set_position(Vector3(0.0f, 0.0f, z + kBlockLength));
    }
}

void LevelGenerator::Update() {
    if (!HeroPuppetAlive() || TutorialShown()) return;
    // A block at z = -64 is passed by a hero at z = 0, since -64 + 64 = 0. Laying comes before the
    // move, so the new block takes this frame's step with the others.
    if (currentBLock && PlayerTrigger::WorldPosition().z >= currentBLock->transform()->position().z + kBlockLength) GenBlocks();
    const float step = moveSpeed * Time::deltaTime();
    for (const Ref<GameObject>& block : levelBlocks) {
        if (!block) continue;
        Transform* t = block->transform();
        t->set_position(t->position() - t->forward() * step);
    }
    if (finishLine && finishLine->activeSelf()) {
        Transform* t = finishLine->transform();
        // Blocks move against their own forward but the finish line along its own, so it has to
        // face the opposite way to travel with them.
        t->set_position(t->position() + t->forward() * step);
    }
}

void LevelGenerator::Register() {
    RegisterType<LevelGenerator, Behaviour>("LevelGenerator", [](TypeBuilder<LevelGenerator>& t) {
        t.field("levelBlocks", &LevelGenerator::levelBlocks)
            .field("finishLine", &LevelGenerator::finishLine)
            .field("moveSpeed", &LevelGenerator::moveSpeed)
            .hidden("initSpeed", &LevelGenerator::initSpeed)
            .hidden("previousBlock", &LevelGenerator::previousBlock)
            .hidden("currentBLock", &LevelGenerator::currentBLock)
            .hidden("nextBlock", &LevelGenerator::nextBlock)
            .hidden("currentIndex", &LevelGenerator::currentIndex)
            .statics([] { inst.reset(); });
    });
}

}  // namespace zorvan
