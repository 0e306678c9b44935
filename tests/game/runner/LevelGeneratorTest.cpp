// The treadmill of level blocks and the enemy spawner: the block cycle, the finish line sliding
// in, the tutorial hold and the stop at the hero's death.
#include <gtest/gtest.h>

#include "Scripts/LevelGenerator.h"
#include "Scripts/PrefabSpawner.h"
#include "tests/game/runner/RunnerRig.h"

using namespace engine;
using namespace zorvan;
using namespace zorvan::test::runner;
using zorvan::test::TestWorld;

namespace {

// Sets up a treadmill of level blocks or an enemy spawner beside the runner's rig and checks where
// things lie after frames have run. Both helpers keep the new object inactive until its fields are
// filled and then switch it on. The blocks are laid when the first frame runs, and a test may
// still move them before that. Blocks pass through the roles of next, current and previous as the
// hero gets a block length beyond the current one. Treadmill and spawner alike hold while the
// tutorial popup is up and stop when the hero dies.
struct Treadmill {
    LevelGenerator* gen;
    std::vector<GameObject*> blocks;
};

Treadmill MakeTreadmill(TestWorld& w, int count, float speed, GameObject* finish = nullptr) {
    Treadmill t{};
    GameObject* go = w.Create("Generator");
    // The generator is inactive while it is set up, so it does not wake with an empty list or
    // without its speed and finish line.
    go->SetActive(false);
    t.gen = go->AddComponent<LevelGenerator>();
    t.gen->moveSpeed = speed;
    t.gen->finishLine = finish;
    for (int i = 0; i < count; ++i) {
        GameObject* block = w.Create(std::string(1, static_cast<char>('A' + i)));
        // Block A waits at z = -100, B at -200 and so on. None of these is a place where the tests
        // expect a laid block, so one that was never laid stands out.
        block->transform()->set_position({0, 0, -100.0f * (i + 1)});  // out of the way until laid
        block->SetActive(false);
        t.blocks.push_back(block);
        t.gen->levelBlocks.emplace_back(block);
    }
    go->SetActive(true);
    return t;
}

// An empty reference gives "-", so a missing block shows as a failed comparison and is not
// dereferenced.
std::string Name(const Ref<GameObject>& g) { return g ? g->name : "-"; }

// Moves the hero past the current block and lets one frame run (blocks held still).
void PassCurrentBlock(TestWorld& w, Rig& r, Treadmill& t) {
    // The current block is read without a check, so at least one frame must have run before this
    // is called. The hero is put exactly one block length beyond it, which already counts as past.
    const float z = t.gen->currentBLock->transform()->position().z;
    r.hero->transform()->set_position({0, 0, z + LevelGenerator::kBlockLength});
    w.Frames(1);
}

TEST(LevelGenerator, ThreeBlocksComeRoundInTurn) {
    TestWorld w(kAssets);
    Rig r = MakeRig(w);
    Treadmill t = MakeTreadmill(w, 3, 0.0f);
    // The frame after this lays the next block relative to the current one, so A has to be in
    // place first. With A at 0, B lands at 64. The speed of 0 keeps both there.
    t.blocks[0]->transform()->set_position({0, 0, 0});
    w.Frames(1);
    EXPECT_EQ(Name(t.gen->currentBLock), "A");
    EXPECT_EQ(Name(t.gen->nextBlock), "B");
    EXPECT_FLOAT_EQ(t.blocks[1]->transform()->position().z, 64.0f);
    EXPECT_TRUE(t.blocks[0]->activeSelf() && t.blocks[1]->activeSelf());
    EXPECT_FALSE(t.blocks[2]->activeSelf());

    // A tenth short of the block length of 64, to fix the limit from below. PassCurrentBlock tests
    // it from exactly 64.
    r.hero->transform()->set_position({0, 0, 63.9f});
    w.Frames(1);
    EXPECT_EQ(Name(t.gen->currentBLock), "A") << "not past A yet";

    PassCurrentBlock(w, r, t);
    EXPECT_EQ(Name(t.gen->previousBlock), "A");
    EXPECT_FALSE(t.blocks[0]->activeSelf());
    EXPECT_EQ(Name(t.gen->currentBLock), "B");
    EXPECT_EQ(Name(t.gen->nextBlock), "C");
    EXPECT_FLOAT_EQ(t.blocks[2]->transform()->position().z, 128.0f);

    PassCurrentBlock(w, r, t);
    EXPECT_EQ(Name(t.gen->currentBLock), "C");
    EXPECT_EQ(Name(t.gen->nextBlock), "A") << "A comes back ahead of C";
    EXPECT_TRUE(t.blocks[0]->activeSelf());
    EXPECT_FALSE(t.blocks[1]->activeSelf());
    // Each new block goes 64 beyond the current one: B at 64, C at 128, and now A at 192. A was
    // switched off when it was passed and must be on again here.
    EXPECT_FLOAT_EQ(t.blocks[0]->transform()->position().z, 192.0f);
    // The index belongs to the block laid last, which is A, and not to the current block, which is
    // C at index 2.
    EXPECT_EQ(t.gen->currentIndex, 0);
}

TEST(LevelGenerator, ASingleBlockIsLaidAheadOfItselfAtEveryAdvance) {
    TestWorld w(kAssets);
    Rig r = MakeRig(w);
    Treadmill t = MakeTreadmill(w, 1, 0.0f);
    t.blocks[0]->transform()->set_position({0, 0, 0});
    w.Frames(1);
    // Laid once at the start, from where it was placed in the scene.
    EXPECT_FLOAT_EQ(t.blocks[0]->transform()->position().z, 64.0f);
    for (float expected : {128.0f, 192.0f}) {
        PassCurrentBlock(w, r, t);
        EXPECT_EQ(Name(t.gen->currentBLock), "A");
        EXPECT_EQ(Name(t.gen->nextBlock), "A");
        // With a single block the same object is current, next and the one just passed. It must
        // not end up switched off by its last role.
        EXPECT_TRUE(t.blocks[0]->activeSelf());
        EXPECT_FLOAT_EQ(t.blocks[0]->transform()->position().z, expected);
    }
}

TEST(LevelGenerator, BlocksAndTheFinishLineSlideTowardsTheHero) {
    TestWorld w(kAssets);
    MakeRig(w);  // the runner's scene, awake
    // The finish faces back down the track, so its own forward is the blocks' backward.
    GameObject* finish = w.Create("FinishMover");
    finish->transform()->set_position({0, 0, 150});
    finish->transform()->set_rotation(Quaternion::Euler(0, 180, 0));
    Treadmill t = MakeTreadmill(w, 2, 6.0f, finish);
    t.blocks[0]->transform()->set_position({0, 0, 0});
    // The first frame lays the blocks and may move them, so the starting positions are read only
    // after it.
    w.Frames(1);
    const float a0 = t.blocks[0]->transform()->position().z;
    const float f0 = finish->transform()->position().z;
    w.Seconds(1.0);
    // At speed 6 a block moves 0.1 in a frame. The tolerance of 0.11 therefore allows one frame
    // more or less in the second.
    EXPECT_NEAR(t.blocks[0]->transform()->position().z, a0 - 6.0f, 0.11f);
    EXPECT_NEAR(finish->transform()->position().z, f0 - 6.0f, 0.11f);

    finish->SetActive(false);
    const float f1 = finish->transform()->position().z;
    w.Seconds(0.5);
    EXPECT_FLOAT_EQ(finish->transform()->position().z, f1) << "an inactive finish line stays";
}

TEST(LevelGenerator, HoldsForTheTutorialAndStopsWhenTheHeroDies) {
    TestWorld w(kAssets);
    Rig r = MakeRig(w);
    Treadmill t = MakeTreadmill(w, 2, 6.0f);
    // A was not placed by this test and so starts from its waiting position. That does no harm, as
    // only differences in z are compared.
    w.Frames(1);
    r.hud->tutorialPop->SetActive(true);
    const float z0 = t.blocks[0]->transform()->position().z;
    w.Seconds(0.5);
    EXPECT_FLOAT_EQ(t.blocks[0]->transform()->position().z, z0);
    r.hud->tutorialPop->SetActive(false);
    w.Seconds(0.5);
    // Half a second at speed 6 is 3 units. Asking for more than 2 shows clear movement without
    // depending on the exact frame in which it resumes.
    EXPECT_LT(t.blocks[0]->transform()->position().z, z0 - 2.0f);

    r.hero->Die(r.hero->transform()->position(), false, HapticFeedbackType::None);
    // One frame lets the death take effect before the resting position is read.
    w.Frames(1);
    const float z1 = t.blocks[0]->transform()->position().z;
    w.Seconds(0.5);
    EXPECT_FLOAT_EQ(t.blocks[0]->transform()->position().z, z1);
}

TEST(LevelGenerator, AnEmptyListSaysSoOnce) {
    TestWorld w(kAssets);
    MakeRig(w);  // the runner's scene, awake
    Treadmill t = MakeTreadmill(w, 0, 6.0f);
    w.Seconds(0.5);
    // A direct call comes on top of half a second of frames, so the message is shown to be limited
    // to one line by either route.
    t.gen->GenBlocks();
    EXPECT_EQ(w.log.Count("LevelGenerator on \"Generator\": levelBlocks is empty; there is no level to lay"), 1u);
}

PrefabSpawner* MakeSpawner(TestWorld& w, float every, bool withEnemy) {
    GameObject* go = w.Create("Spawner");
    go->SetActive(false);
    auto* s = go->AddComponent<PrefabSpawner>();
    s->spawnTime = every;
    if (withEnemy) {
        GameObject* enemy = w.Create("Crate");  // a template stand-in, out of the way
        // The template stays in the scene as an ordinary object. It is not counted as spawned
        // because Copies looks for the name with "(Clone)" added.
        enemy->transform()->set_position({0, 50, 0});
        s->enemyPrefabs.emplace_back(enemy);
    }
    go->SetActive(true);
    return s;
}

std::vector<Transform*> Copies() {
    std::vector<Transform*> found;
    for (Transform* t : Object::FindObjectsOfType<Transform>())
        if (t->gameObject()->name == "Crate(Clone)") found.push_back(t);
    return found;
}

TEST(PrefabSpawner, SpawnsOnAboutHalfTheAttemptsAtItsPoints) {
    TestWorld w(kAssets);
    MakeRig(w);  // the runner's scene, awake
    PrefabSpawner* s = MakeSpawner(w, 0.5f, true);
    w.Seconds(0.9);
    EXPECT_EQ(Copies().size(), 0u) << "the first attempt comes after a second";
    // The 0.1 s reaches the first attempt at one second, 39 more follow at half-second steps, and
    // 0.05 s is a margin so that the last one is not missed.
    w.Seconds(0.1 + 0.5 * 39 + 0.05);  // 40 attempts
    const size_t copies = Copies().size();
    // Forty even chances give 20 copies on average with a spread of about 3. Limits of 10 and 30
    // lie three spreads away, so chance alone will seldom break the test.
    EXPECT_GT(copies, 10u);
    EXPECT_LT(copies, 30u);
    for (Transform* t : Copies()) {
        const Vector3 p = t->position();
        // Every copy has to lie on one of the spawner's own points, not just near the spawner.
        const bool atAPoint = std::any_of(s->points().begin(), s->points().end(), [&](Vector3 q) { return Vector3::Distance(p, q) < 1e-4f; });
        EXPECT_TRUE(atAPoint) << p.x << " " << p.z;
    }
}

TEST(PrefabSpawner, WaitsForTheTutorialAndEndsForGoodAfterTheHeroDies) {
    TestWorld w(kAssets);
    Rig r = MakeRig(w);
    r.hud->tutorialPop->SetActive(true);
    PrefabSpawner* s = MakeSpawner(w, 0.25f, true);
    // Six seconds at this rate hold about twenty attempts. With an even chance each time, none at
    // all would be nearly impossible by luck, so zero copies means that the popup held them back.
    w.Seconds(6.0);
    EXPECT_EQ(Copies().size(), 0u);
    EXPECT_TRUE(s->IsInvoking("SpawnPrefab")) << "the attempts go on behind the popup";
    r.hud->tutorialPop->SetActive(false);
    w.Seconds(6.0);
    EXPECT_GT(Copies().size(), 0u);

    r.hero->Die(r.hero->transform()->position(), false, HapticFeedbackType::None);
    // The wait is a little longer than the interval of 0.25 s, so one more attempt falls due after
    // the death before the check that the repeating has ended.
    w.Seconds(0.3);
    EXPECT_FALSE(s->IsInvoking("SpawnPrefab"));
    const size_t after = Copies().size();
    w.Seconds(3.0);
    EXPECT_EQ(Copies().size(), after);
}

TEST(PrefabSpawner, AnEmptyEnemyListSaysSoOnce) {
    TestWorld w(kAssets);
    MakeRig(w);  // the runner's scene, awake
    MakeSpawner(w, 0.1f, false);
    // At a tenth of a second per attempt this covers about forty of them, and all together may log
    // a single line.
    w.Seconds(5.0);
    EXPECT_EQ(w.log.Count("PrefabSpawner on \"Spawner\": enemyPrefabs is empty; nothing is spawned"), 1u);
}

}  // namespace
