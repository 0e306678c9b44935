/*
 * Turns scene JSON into a running level and lets a test drive it frame by frame. The JSON from
 * LevelScene and Place goes to the Level constructor, which writes it as a new file into one asset
 * directory shared by the whole process, then creates a world over that directory and loads the
 * file. After that the portal accessors, Find and the clock queries read static state, the current
 * Runtime and the PortalHolderInstance, so they answer for whichever world is current.
 */
#include "tests/game/hazards/PlayLevel.h"

#include <atomic>
#include <cmath>
#include <filesystem>

#include "Scripts/GameTypes.h"
#include "Scripts/Zorvan/PortalHolderInstance.h"
#include "engine/core/Runtime.h"
#include "engine/core/math/Mathf.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/host/Host.h"

namespace fs = std::filesystem;
using namespace engine;

namespace zorvan::test::play {

void RegisterPlayTypes() {
    RegisterEngineTypes();
    RegisterGameTypes();
    RegisterType<RecordingEnemy, Zorvan_Enemy>("TestRecordingEnemy");
    RegisterType<RecordingHostage, Zorvan_Hostage>("TestRecordingHostage");
    RegisterType<RecordingPlayer, Zorvan_Player>("TestRecordingPlayer");
}

namespace {

// The shipped templates and settings (no levels, no build list) with the play fixtures on top;
// made once per test run, each test adds its own scene file.
const TempDir& Assets() {
    static const std::unique_ptr<TempDir> dir = [] {
        auto d = std::make_unique<TempDir>();
        const fs::path shipped = fs::path(ZORVAN_SOURCE_DIR) / "Assets";
        fs::copy_file(shipped / "ProjectSettings.json", fs::path(d->path()) / "ProjectSettings.json");
        for (const char* folder : {"Prefabs", "Materials", "Animators", "Audio"})
            fs::copy(shipped / folder, fs::path(d->path()) / folder, fs::copy_options::recursive);
        // Copied last with overwrite_existing, so a play fixture replaces a shipped file at the
        // same path; without the flag the first clash would throw.
        fs::copy(Fixture("game/play"), d->path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        fs::create_directories(fs::path(d->path()) / "Scenes");
        return d;
    }();
    return *dir;
}

}  // namespace

Json LevelScene(const Json& objects, const Json& rules) {
    Json winConditions = {{"type", "WinConditions"}};
    for (auto& [k, v] : rules.items()) winConditions[k] = v;
    // Json::array forces a list, because a plain braced list becomes an object when each element
    // is a pair that starts with a string.
    Json all = Json::array({
        {{"name", "GameController"}, {"components", Json::array({{{"type", "GameController"}}})}},
        {{"name", "WinConditions"}, {"components", Json::array({winConditions})}},
        {{"template", "Prefabs/PortalHolder.json"}},
    });
    for (auto& o : objects) all.push_back(o);
    return Json{{"objects", all}};
}

Json Place(const std::string& templatePath, const std::string& name, Vector3 at, const Json& extra) {
    Json o = {{"template", templatePath}, {"name", name}, {"position", {at.x, at.y, at.z}}};
    // Applied last, so a "position" or "name" in extra replaces the one built above.
    for (auto& [k, v] : extra.items()) o[k] = v;
    return o;
}

Level::Level(const Json& scene, uint64_t seed) {
    RegisterPlayTypes();
    // Gives each Level its own file, Play0.json, then Play1.json, so scenes in the shared
    // directory do not overwrite one another.
    static std::atomic<int> counter{0};
    const std::string path = "Scenes/Play" + std::to_string(counter.fetch_add(1)) + ".json";
    Assets().Write(path, scene.dump(2));
    world_ = std::make_unique<TestWorld>(Assets().path(), seed);
    loaded_ = world_->Load(path);
}

Level::~Level() = default;

Portal* Level::portalA() const { return PortalHolderInstance::instance ? PortalHolderInstance::instance->portal1.get() : nullptr; }
Portal* Level::portalB() const { return PortalHolderInstance::instance ? PortalHolderInstance::instance->portal2.get() : nullptr; }

void Level::PlacePortals(Pose a, Pose b) {
    Portal* pa = portalA();
    Portal* pb = portalB();
    // Both portals must exist here. They are posed while still hidden, so waking and linking
    // already happen at the final places.
    pa->transform()->SetPositionAndRotation(a.position, Quaternion::Euler(a.euler));
    pb->transform()->SetPositionAndRotation(b.position, Quaternion::Euler(b.euler));
    pa->gameObject()->SetActive(true);
    pb->gameObject()->SetActive(true);
}

void Level::Play() { gc()->ExecuteGame(); }

GameObject* Level::Find(const std::string& name) const {
    GameObject* found = nullptr;
    Runtime::current().world().ForEachObject(
        [&](GameObject* go) {
            if (!found && go->name == name) found = go;
        },
        true);
    return found;
}

double Level::time() const { return Runtime::current().clock().time; }

// Rounded, not truncated: a fixedTime of 0.5799999 must count as 29 steps, not 28.
int Level::fixedSteps() const { return static_cast<int>(std::lround(Runtime::current().clock().fixedTime / 0.02)); }

bool Level::RunUntil(const std::function<bool()>& done, double maxSeconds) {
    const double end = time() + maxSeconds;
    // At least one frame runs even if the condition already holds, unless maxSeconds is zero or
    // less, which returns false at once.
    while (time() < end) {
        world_->Frames(1);
        if (done()) return true;
    }
    return false;
}

float AngleBetween(Vector3 a, Vector3 b) { return Vector3::Angle(a, b); }

}  // namespace zorvan::test::play
