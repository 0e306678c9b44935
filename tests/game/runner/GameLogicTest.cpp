// The runner's hub: one per run, colours by multiplier step, effect templates, haptics, events.
#include <gtest/gtest.h>

#include "Scripts/GameLogic.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Vibration.h"
#include "tests/support/engine/TestWorld.h"

using namespace engine;
using namespace zorvan;
using zorvan::test::TestWorld;

namespace {

// Calls the hub mostly through its static functions and checks what they return or raise with a
// hub in the world and without one. MakeHub adds a hub with a chosen palette, which is empty by
// default. Without a hub the static calls fall back to blue, null or no action, so several tests
// make their first call before MakeHub. The event test subscribes to the hub's own events and
// raises them through the static calls.
GameLogic* MakeHub(TestWorld& w, std::vector<Color> palette = {}, const char* name = "Hub") {
    GameObject* go = w.Create(name);
    auto* hub = go->AddComponent<GameLogic>();
    hub->listOfMultiplyColors = std::move(palette);
    return hub;
}

// Compares exactly, without a tolerance, which suits colours that should come out of the palette
// unchanged.
bool Same(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

const Color kBlue(0, 0, 1, 1);

TEST(GameLogic, TheFirstHubStaysAndALaterCopyRemovesItsObject) {
    TestWorld w;
    GameLogic* first = MakeHub(w, {}, "First");
    GameObject* second = MakeHub(w, {}, "Second")->gameObject();
    // Taken before the frame that removes the object, because the raw pointer cannot be used to
    // find out whether it is gone.
    Ref<GameObject> secondRef(second);
    w.Frames(1);
    EXPECT_EQ(GameLogic::Instance(), first);
    EXPECT_FALSE(secondRef) << "the second hub's object should be gone";
}

TEST(GameLogic, MultiplyColorClampsTheStepIntoThePalette) {
    TestWorld w;
    const std::vector<Color> palette = {Color(1, 0, 0), Color(0, 1, 0), Color(1, 1, 0), Color(1, 0, 1)};
    MakeHub(w, palette);
    // Four colours give the valid steps 0 to 3, so -3 is raised to 0 and 7 is lowered to 3.
    const std::vector<std::pair<int, Color>> cases = {{-3, palette[0]}, {0, palette[0]}, {1, palette[1]}, {3, palette[3]}, {7, palette[3]}};
    for (auto [step, expected] : cases) {
        SCOPED_TRACE(step);
        EXPECT_TRUE(Same(GameLogic::OnGetMultiplyColor(step), expected));
    }
}

TEST(GameLogic, MultiplyColorIsBlueWithoutAHubOrWithAnEmptyPalette) {
    TestWorld w;
    // Asked twice, first with no hub and then with a hub whose palette is empty, since clamping a
    // step needs at least one colour.
    EXPECT_TRUE(Same(GameLogic::OnGetMultiplyColor(2), kBlue));
    MakeHub(w);
    EXPECT_TRUE(Same(GameLogic::OnGetMultiplyColor(2), kBlue));
}

TEST(GameLogic, PrefabLookupByKind) {
    TestWorld w;
    EXPECT_EQ(GameLogic::OnGetPrefab(PrefabType::None), nullptr);
    EXPECT_EQ(GameLogic::OnGetPrefab(PrefabType::DropCoins), nullptr) << "no hub yet";
    GameLogic* hub = MakeHub(w);
    GameObject* coin = w.Create("Coin");
    GameObject* energy = w.Create("Energy");
    GameObject* drop = w.Create("Drop");
    hub->prefab_coin_fx = coin;
    hub->prefab_energy_fx = energy;
    hub->prefab_drop_coins_fx = drop;
    // The cast value 42 matches none of the kinds listed here and must give null, as None does.
    const std::vector<std::pair<PrefabType, GameObject*>> cases = {
        {PrefabType::None, nullptr}, {PrefabType::Coin, coin}, {PrefabType::Energy, energy}, {PrefabType::DropCoins, drop},
        {static_cast<PrefabType>(42), nullptr}};
    for (auto [kind, expected] : cases) {
        SCOPED_TRACE(static_cast<int>(kind));
        EXPECT_EQ(GameLogic::OnGetPrefab(kind), expected);
    }
}

TEST(GameLogic, EveryKindButNoneGivesTheSameShortVibration) {
    TestWorld w;
    auto* haptics = Runtime::current().module<HapticsDevice>();
    // Asked before a hub exists, so the request must be dropped and not kept for later; the count
    // of 3 at the end would reveal a late one.
    GameLogic::OnHapticFeedback(HapticFeedbackType::Victory);
    EXPECT_TRUE(haptics->requests().empty()) << "no hub, no vibration";
    MakeHub(w);
    // A hub is present now, so it is the kind itself that prevents the vibration.
    GameLogic::OnHapticFeedback(HapticFeedbackType::None);
    EXPECT_TRUE(haptics->requests().empty());
    GameLogic::OnHapticFeedback(HapticFeedbackType::Victory);
    GameLogic::OnHapticFeedback(HapticFeedbackType::Obstacle);
    GameLogic::OnHapticFeedback(HapticFeedbackType::Footstep_Special);
    ASSERT_EQ(haptics->requests().size(), 3u);
    for (const auto& r : haptics->requests()) EXPECT_EQ(r.milliseconds, 30);
}

// Records each event under its object's name. The calls pointer starts as null and must be set
// before an event is raised, because both handlers use it unchecked.
struct Listener final : Behaviour {
    std::vector<std::string>* calls = nullptr;
    void Over() { calls->push_back(gameObject()->name + " over"); }
    void Loaded(int index) { calls->push_back(gameObject()->name + " loaded " + std::to_string(index)); }
};

TEST(GameLogic, EventsCallSubscribersInOrderUntilTheyLeave) {
    TestWorld w;
    GameLogic::OnGameOver();  // no hub: nothing to raise, nothing breaks
    GameLogic* hub = MakeHub(w);
    std::vector<std::string> calls;
    auto* a = w.Create("A")->AddComponent<Listener>();
    auto* b = w.Create("B")->AddComponent<Listener>();
    // Both listeners write to one list, so the order of calls across the two objects can be
    // checked.
    a->calls = b->calls = &calls;
    hub->gameOverCall.Subscribe(a, &Listener::Over);
    hub->gameOverCall.Subscribe(b, &Listener::Over);
    // Only B subscribes to level loads, so A must not appear for that event.
    hub->levelLoadCallback.Subscribe(b, &Listener::Loaded);
    GameLogic::OnGameOver();
    GameLogic::OnLevelLoaded(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"A over", "B over", "B loaded 3"}));
    calls.clear();
    // Removes only the pair of A and Over; B's subscription to the same event has to stay.
    hub->gameOverCall.Unsubscribe(a, &Listener::Over);
    GameLogic::OnGameOver();
    EXPECT_EQ(calls, (std::vector<std::string>{"B over"}));
}

}  // namespace
