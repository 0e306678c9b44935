/*
 * Opens one level in a runtime with an in-memory store, describes what stands in it, and plays a
 * trial by stepping the runtime until the level is decided or a limit is hit. Open must succeed
 * before Info or Run, since both use the runtime it creates and trial time counts from the moment
 * it notes. Run feeds a parsed script to the input player; from Play on, an Observer looks at the
 * scene after each step and writes events and tracks straight into the result that Run returns.
 */
#include "app/solver/LevelSession.h"

#include <cmath>
#include <functional>
#include <unordered_map>

#include "Scripts/GameTypes.h"
#include "Scripts/Zorvan/DestroyOnTouch.h"
#include "Scripts/Zorvan/GameController.h"
#include "Scripts/Zorvan/GetAwayCar.h"
#include "Scripts/Zorvan/Obstacle Types/Zorvan_Obstacle.h"
#include "Scripts/Zorvan/Obstacle Types/Zorvan_Obstacle_Particles.h"
#include "Scripts/Zorvan/Obstacle Types/Zorvan_Obstacle_Physical.h"
#include "Scripts/Zorvan/Obstacle Types/Zorvan_Obstacle_Projectile.h"
#include "Scripts/Zorvan/Obstacle Types/Zorvan_Obstacle_Spike.h"
#include "Scripts/Zorvan/Portal.h"
#include "Scripts/Zorvan/PortalHolderInstance.h"
#include "Scripts/Zorvan/SaveGame.h"
#include "Scripts/Zorvan/WinConditions.h"
#include "Scripts/Zorvan/Zorvan_Character.h"
#include "Scripts/Zorvan/Zorvan_Enemy.h"
#include "Scripts/Zorvan/Zorvan_Hostage.h"
#include "Scripts/Zorvan/Zorvan_Player.h"
#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Runtime.h"
#include "engine/core/math/Mathf.h"
#include "engine/host/Host.h"
#include "engine/input/InputScript.h"
#include "engine/input/InputState.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Application.h"
#include "engine/platform/PrefsStore.h"
#include "engine/scene/SceneManager.h"
#include "engine/view/Camera.h"

namespace zorvan::solver {

using namespace engine;

namespace {

constexpr double kOpenTimeoutSeconds = 60.0;
constexpr double kPlayTimeoutSeconds = 120.0;
// Tracks are sampled on every third frame, about 20 points a second at 60 Hz, counted from Play.
constexpr int kTrackEveryFrames = 3;
constexpr int kRefreshHazardsEveryFrames = 6;
// World units, checked on x and y separately, both for the taps of a plan and for the end of its
// drag.
constexpr float kPlacedTolerance = 0.02f;

// Cuts the name at the suffix, so "Shot (Clone)" first becomes "Shot " and then "Shot". A spawned
// copy thus reports its events under the same name as its original.
std::string CleanName(std::string n) {
    for (const char* suffix : {"(Clone)", " (Clone)"}) {
        const size_t at = n.find(suffix);
        if (at != std::string::npos) n.erase(at);
    }
    while (!n.empty() && n.back() == ' ') n.pop_back();
    return n;
}

// Null when the level has no portal holder. A portal may exist and still be inactive, so callers
// that need a placed one also test activeInHierarchy.
Portal* PortalAt(int i) {
    PortalHolderInstance* h = PortalHolderInstance::instance.get();
    if (!h) return nullptr;
    return i == 0 ? h->portal1.get() : h->portal2.get();
}

// The exit direction is the angle of the portal's forward vector in the x-y plane: forward (0, 1)
// gives 90 degrees. Without a portal the default pose comes back.
PortalPose PoseOf(Portal* p) {
    PortalPose pose;
    if (!p) return pose;
    Vector3 at = p->transform()->position();
    Vector3 f = p->transform()->forward();
    pose.x = at.x;
    pose.y = at.y;
    pose.exitDeg = NormalizeDegrees(std::atan2(f.y, f.x) * Mathf::Rad2Deg);
    return pose;
}

// The rotation that a turning drag gives a portal whose exit points at exitDeg.
Quaternion TurnedRotation(double exitDeg) { return Quaternion::Euler(static_cast<float>(-exitDeg), 90.0f, 0.0f); }

// Meets the screen ray with the plane z = 0. With the origin at z = -10 and a direction z of 0.5,
// the distance is 20. A ray parallel to the plane, or one that would meet it behind the origin,
// gives nothing.
std::optional<Vector3> OnPlayPlane(const Camera& cam, Vector2 screen) {
    Ray ray = cam.ScreenPointToRay(Vector3(screen.x, screen.y, 0));
    if (std::fabs(ray.direction.z) < 1e-6f) return std::nullopt;
    const float d = -ray.origin.z / ray.direction.z;
    if (d <= 0) return std::nullopt;
    return ray.origin + ray.direction * d;
}

// Who is alive, present and where, so that a trial can tell what happened to each of them.
struct Watched {
    // A Ref, because the character can be destroyed during the run; Frame then gets null here and
    // still has the name to report.
    Ref<Zorvan_Character> who;
    std::string name;
    bool enemy = false;
    bool alive = true;
    bool present = true;
    Vector3 last;
};

// Needs Begin at Play, then Frame after each step, with Decided in between once the outcome is
// known. It keeps a reference to the result, which therefore has to outlive it.
class Observer {
public:
    Observer(TrialResult& result, bool record) : result_(result), record_(record) {}

    // Fixes who is watched: characters that appear later are not added. The state is copied as it
    // stands now, so someone already dead at Play produces no "down" event.
    void Begin(double playAt) {
        playAt_ = playAt;
        for (Zorvan_Character* c : Object::FindObjectsOfType<Zorvan_Character>()) {
            Watched w;
            w.who = c;
            w.name = CleanName(c->gameObject()->name);
            w.enemy = dynamic_cast<Zorvan_Enemy*>(c) != nullptr;
            w.alive = c->isAlive;
            w.last = c->transform()->position();
            people_.push_back(w);
        }
    }

    // Compares the scene with what the last call saw and reports the changes. Deaths are handled
    // before presence, so a character that dies and is switched off in the same frame is reported
    // as down and not also as gone.
    void Frame(double t) {
        Portal* portals[2] = {PortalAt(0), PortalAt(1)};
        for (Watched& w : people_) {
            Zorvan_Character* c = w.who.get();
            if (!c) {
                // Destroyed while last seen alive and present counts as gone; the removal of a
                // dead body is no event.
                if (w.present && w.alive) Event("gone " + w.name);
                w.present = false;
                continue;
            }
            if (w.alive && !c->isAlive) {
                w.alive = false;
                Event("down " + w.name);
                if (w.enemy) {
                    ++result_.enemiesDown;
                    // A negative value means that no enemy has fallen yet, so later deaths leave
                    // the first time in place.
                    if (result_.firstDownAfterPlay < 0) result_.firstDownAfterPlay = t - playAt_;
                }
            }
            const bool present = c->gameObject()->activeInHierarchy();
            if (w.present && !present && c->isAlive) Event("gone " + w.name);
            w.present = present;
            const Vector3 p = c->transform()->position();
            // A jump is taken as a portal passage when it covers more than 0.5 units in one frame
            // and ends within 0.05 of a portal's centre. Walking at 6 units a second covers only
            // 0.1 in a frame at 60 Hz. Lowering the first limit would let a character who walks
            // across a portal count as having gone through.
            if ((p - w.last).magnitude() > 0.5f) {
                for (Portal* portal : portals)
                    if (portal && portal->gameObject()->activeInHierarchy() && (portal->transform()->position() - p).magnitude() < 0.05f)
                        Event("through " + w.name);
            }
            w.last = p;
        }
        // Finding every hazard walks the whole scene: refresh the list now and then, and look at
        // the known ones every frame, as a fast shot is inside a portal for a frame or two only.
        if (frame_ % kRefreshHazardsEveryFrames == 0) {
            // Shots wait as inactive children from the start; spawned copies join here.
            for (Zorvan_Obstacle* o : Object::FindObjectsOfType<Zorvan_Obstacle>(frame_ == 0)) {
                Ref<Zorvan_Obstacle> ref(o);
                // emplace reports true only for an id it has not seen, so a hazard found again at
                // a later refresh is not listed twice. Starting at false lets a hazard that has
                // already crossed when it is first found still raise its event below.
                if (crossed_.emplace(ref.id(), false).second) hazards_.push_back(ref);
            }
        }
        for (auto& ref : hazards_) {
            Zorvan_Obstacle* o = ref.get();
            if (!o) continue;
            // The event belongs to the change from no last portal to some portal. The reference
            // writes the new state back into the map for the next frame.
            const bool crossed = o->lastPortalForTests() != nullptr;
            bool& before = crossed_.at(ref.id());
            if (crossed && !before) Event("through " + CleanName(o->gameObject()->name));
            before = crossed;
        }
        // Times in the tracks are relative to Play, and the first sample falls on the first
        // observed frame because frame_ starts at 0.
        if (record_ && frame_ % kTrackEveryFrames == 0) Record(t - playAt_);
        ++frame_;
    }

    // After the decision, what happens goes to its own list.
    void Decided() { late_ = true; }

private:
    // Keeps one entry per text and list, in order of first appearance: two copies of Shot1
    // crossing give a single "through Shot1". The same text may still stand once in each list.
    // Signatures are built from this, so a change here changes how wins are grouped.
    void Event(const std::string& e) {
        auto& list = late_ ? result_.lateEvents : result_.events;
        for (auto& seen : list)
            if (seen == e) return;
        list.push_back(e);
    }

    // Adds one point per live object to its own track, opening the track when the object is first
    // met. Objects that appear later simply have tracks that start later.
    void Record(double t) {
        auto add = [&](Component* c, const char* kind) {
            const ObjectId id = Ref<Component>(c).id();
            // The map holds an index and not a pointer, because the vector of tracks may move its
            // elements as it grows.
            auto it = trackOf_.find(id);
            if (it == trackOf_.end()) {
                it = trackOf_.emplace(id, result_.tracks.size()).first;
                result_.tracks.push_back(Track{CleanName(c->gameObject()->name), kind, {}, {}, {}});
            }
            Track& tr = result_.tracks[it->second];
            const Vector3 p = c->transform()->position();
            tr.t.push_back(t);
            tr.x.push_back(p.x);
            tr.y.push_back(p.y);
        };
        for (Zorvan_Obstacle_Projectile* o : Object::FindObjectsOfType<Zorvan_Obstacle_Projectile>()) add(o, "shot");
        for (Zorvan_Obstacle_Physical* o : Object::FindObjectsOfType<Zorvan_Obstacle_Physical>()) add(o, "object");
        for (Watched& w : people_)
            if (Zorvan_Character* c = w.who.get(); c && c->isAlive) add(c, "character");
    }

    TrialResult& result_;
    bool record_;
    bool late_ = false;
    double playAt_ = 0;
    uint64_t frame_ = 0;
    std::vector<Watched> people_;
    std::vector<Ref<Zorvan_Obstacle>> hazards_;
    std::unordered_map<ObjectId, bool, ObjectIdHash> crossed_;
    std::unordered_map<ObjectId, size_t, ObjectIdHash> trackOf_;
};

// The portals of a plan trial must stand where it tapped; then they are turned as a drag would.
bool PlaceAndTurn(const Plan& plan, std::string& why) {
    // All the portals are checked before one is turned, so a failed placement leaves every
    // rotation as it was.
    for (int i = 0; i < plan.portals; ++i) {
        Portal* p = PortalAt(i);
        const PortalPose& want = plan.pose(i);
        if (!p || !p->gameObject()->activeInHierarchy()) {
            why = std::string("the tap for portal ") + (i == 0 ? "A" : "B") + " placed nothing";
            return false;
        }
        const Vector3 at = p->transform()->position();
        if (std::fabs(at.x - want.x) > kPlacedTolerance || std::fabs(at.y - want.y) > kPlacedTolerance) {
            why = std::string("portal ") + (i == 0 ? "A" : "B") + " is not where it was tapped";
            return false;
        }
    }
    // An exit of exactly 0 means an untouched portal, the same rule that TurnedPortals uses, so
    // its rotation is left as the tap made it.
    for (int i = 0; i < plan.portals; ++i)
        if (plan.pose(i).exitDeg != 0.0) PortalAt(i)->transform()->set_rotation(TurnedRotation(plan.pose(i).exitDeg));
    return true;
}

}  // namespace

LevelSession::LevelSession() = default;
LevelSession::~LevelSession() = default;

// Each failure returns false with a message in error. The order matters: the runtime has to exist
// before its loader can look up the level, and the store has to name the level before the loading
// scene runs.
bool LevelSession::Open(const std::string& assetsDir, const std::string& level, std::string& error) {
    RegisterGameTypes();
    HostOptions ho;
    ho.assetsDir = assetsDir;
    ho.inMemoryStore = true;
    ContentErrors errors;
    rt_ = CreateRuntime(ho, errors);
    if (!rt_) {
        error = FormatErrors(errors);
        return false;
    }
    auto& loader = *rt_->module<SceneLoader>();
    buildIndex_ = loader.BuildIndexOf(level);
    // Index 0 is the loading scene that is started below, so it does not count as a level.
    if (buildIndex_ < 1) {
        error = "no level named '" + level + "' in the build list";
        return false;
    }
    // As the playthrough does for one level: a store that names it, then the loading scene.
    PlayerPrefs::SetInt(SaveGame::kSceneIndexKey, buildIndex_);
    PlayerPrefs::SetInt(SaveGame::kLevelCounterKey, buildIndex_);
    opened_ = false;
    // Subscribed before the loading scene starts, so that the switch to the level cannot be
    // missed. Other scene changes on the way leave opened_ false.
    loader.activeSceneChanged.Subscribe(nullptr, std::function<void(Scene, Scene)>([this](Scene, Scene next) {
                                            if (next.buildIndex == buildIndex_) opened_ = true;
                                        }));
    if (!loader.LoadNow(0, &errors)) {
        error = FormatErrors(errors);
        return false;
    }
    while (!opened_ && rt_->clock().unscaledTime < kOpenTimeoutSeconds && !rt_->quitRequested) rt_->Step();
    if (!opened_) {
        error = "level '" + level + "' did not open from the loading scene";
        return false;
    }
    // The zero of trial time: Run subtracts it from the clock, so a script's times count from the
    // level's opening.
    openedAt_ = rt_->clock().unscaledTime;
    return true;
}

// Reads the scene as it stands and changes nothing in it. Without a main camera, or with one that
// does not see the play plane, it returns early with ok false and the reason.
LevelInfo LevelSession::Info() const {
    LevelInfo info;
    info.ok = true;
    info.buildIndex = buildIndex_;
    Camera* cam = Camera::main();
    if (!cam) {
        info.ok = false;
        info.error = "the level has no main camera";
        return info;
    }
    const Vector2 screen = rt_->module<InputState>()->screenSize;
    // Two opposite screen corners projected on the plane give the visible rectangle; min and max
    // below make it independent of which way the camera's axes run.
    auto lo = OnPlayPlane(*cam, Vector2(0, 0));
    auto hi = OnPlayPlane(*cam, screen);
    if (!lo || !hi) {
        info.ok = false;
        info.error = "the main camera does not see the play plane";
        return info;
    }
    info.minX = std::min(lo->x, hi->x);
    info.maxX = std::max(lo->x, hi->x);
    info.minY = std::min(lo->y, hi->y);
    info.maxY = std::max(lo->y, hi->y);

    // A press turns a portal where the handle is hit above its local height 0.9: find how far
    // above a fresh portal's centre that zone runs, and press in its middle.
    info.turnPressY = 0.85;
    if (Portal* p = PortalAt(0)) {
        const int handleLayer = LayerMask::NameToLayer("PortalControlTrigger");
        // Tells whether a press h above the portal's centre hits the turning zone. The point is
        // taken into the handle's own space by undoing position, rotation and scale: with a handle
        // at height 0.5, scale 0.5 and no rotation, h = 1.0 becomes 1.0 and passes the 0.9 limit.
        // The box is then tested in y and z.
        auto turnsAt = [&](float h) {
            Transform* root = p->transform();
            for (int i = 0; i < root->childCount(); ++i) {
                Transform* child = root->GetChild(i);
                if (child->gameObject()->layer() != handleLayer) continue;
                Vector3 local = Quaternion::Inverse(child->localRotation()) * (Vector3(0, h, 0) - child->localPosition());
                const Vector3 s = child->localScale();
                local = Vector3(local.x / s.x, local.y / s.y, local.z / s.z);
                if (local.y <= 0.9f) continue;
                for (BoxCollider* box : child->gameObject()->GetComponents<BoxCollider>()) {
                    const Vector3 c = box->center(), size = box->size();
                    if (std::fabs(local.y - c.y) <= size.y * 0.5f && std::fabs(local.z - c.z) <= size.z * 0.5f) return true;
                }
            }
            return false;
        };
        float lo = -1, hi = -1;
        // Walks upward in steps of 0.01 and stops at the first gap, so lo and hi bound the lowest
        // unbroken zone.
        for (float h = 0.3f; h <= 2.5f; h += 0.01f) {
            if (turnsAt(h)) {
                if (lo < 0) lo = h;
                hi = h;
            } else if (lo >= 0) {
                break;
            }
        }
        // The middle, rounded to two decimals: 0.80 and 1.10 give 1.9 * 50 = 95, hence 0.95. If
        // nothing was hit, the 0.85 set above stays.
        if (lo >= 0) info.turnPressY = std::round((lo + hi) * 50.0f) / 100.0f;
    }

    // An object can enter the list more than once, for instance as a spike and again through a
    // collider on the deadly layer. A character that is neither enemy nor hostage is listed as the
    // player.
    for (Zorvan_Character* c : Object::FindObjectsOfType<Zorvan_Character>()) {
        const char* role = dynamic_cast<Zorvan_Enemy*>(c) ? "enemy" : dynamic_cast<Zorvan_Hostage*>(c) ? "hostage" : "player";
        Vector3 at = c->transform()->position();
        info.actors.push_back({CleanName(c->gameObject()->name), role, at.x, at.y});
    }
    for (GetAwayCar* car : Object::FindObjectsOfType<GetAwayCar>()) {
        Vector3 at = car->transform()->position();
        info.actors.push_back({CleanName(car->gameObject()->name), "car", at.x, at.y});
    }
    for (Zorvan_Obstacle_Spike* s : Object::FindObjectsOfType<Zorvan_Obstacle_Spike>()) {
        Vector3 at = s->transform()->position();
        info.actors.push_back({CleanName(s->gameObject()->name), "spike", at.x, at.y});
    }
    for (DestroyOnTouch* d : Object::FindObjectsOfType<DestroyOnTouch>()) {
        Vector3 at = d->transform()->position();
        info.actors.push_back({CleanName(d->gameObject()->name), "switch", at.x, at.y});
    }
    for (Collider* c : Object::FindObjectsOfType<Collider>()) {
        if (c->gameObject()->layer() != Zorvan_Character::kDeadlyLayer) continue;
        Vector3 at = c->transform()->position();
        info.actors.push_back({CleanName(c->gameObject()->name), "deadly", at.x, at.y});
    }
    for (Zorvan_Obstacle_Particles* s : Object::FindObjectsOfType<Zorvan_Obstacle_Particles>()) {
        Vector3 a = s->transform()->position();
        // A stream is kept as the straight segment its raycast covers, from the emitter along its
        // forward direction.
        Vector3 b = a + s->transform()->forward() * s->raycastDistance;
        info.streams.push_back({CleanName(s->gameObject()->name), a.x, a.y, b.x, b.y});
    }
    if (WinConditions* w = WinConditions::Instance.get()) {
        info.playerSurvive = w->playerSurvive;
        info.hostageSurvive = w->hostageSurvive;
        info.hostageEscape = w->hostageEscape;
        info.playerEscape = w->playerEscape;
        info.eliminateEnemies = w->eliminateEnemies;
        info.preventEnemyEscape = w->preventEnemyEscape;
    }
    return info;
}

// Plays one trial to its end. A plan trial places its portals by script and has them turned
// directly by PlaceAndTurn; a script trial makes its turns by gestures. The checks after each step
// run in a fixed order, and the first that applies sets the outcome.
TrialResult LevelSession::Run(const TrialRequest& request) {
    TrialResult res;
    auto& player = *rt_->module<InputScriptPlayer>();
    const bool planTrial = request.kind == TrialRequest::Kind::Plan;
    InputScript script;
    std::string error;
    if (!ParseInputScript(planTrial ? TrialScript(request.plan) : request.script, "trial", script, error)) {
        res.outcome = Outcome::Infeasible;
        res.reason = error;
        return res;
    }
    std::string scriptError;
    // Keeps the first message only; the loop sees it after the step in which it was raised and
    // ends the trial as infeasible.
    player.onError = [&](const std::string& e) {
        if (scriptError.empty()) scriptError = e;
    };
    player.onApplicationEvent = [](const ScriptEvent& e) {
        if (e.kind == ScriptEvent::Kind::Pause) Application::NotifyPause(true);
        if (e.kind == ScriptEvent::Kind::Resume) Application::NotifyPause(false);
    };
    player.Play(std::move(script));

    Observer observer(res, request.record);
    // Both flags start as true when there is nothing to do: script trials are not turned here, and
    // only a plan with a move and at least one portal has a drag to check.
    bool turned = !planTrial;
    bool moveChecked = !(planTrial && request.plan.hasMove && request.plan.portals >= 1);
    for (;;) {
        rt_->Step();
        ++res.frames;
        const double t = rt_->clock().unscaledTime - openedAt_;
        if (!scriptError.empty()) {
            res.outcome = Outcome::Infeasible;
            res.reason = scriptError;
            break;
        }
        // The small allowance keeps rounding in the clock from delaying the turn by a frame.
        if (!turned && t + 1e-9 >= kTrialTurnAt) {
            if (!PlaceAndTurn(request.plan, res.reason)) {
                res.outcome = Outcome::Infeasible;
                break;
            }
            turned = true;
        }
        GameController* gc = GameController::inst.get();
        // A missing controller counts as planning. Hence gc is set whenever the state is won or
        // lost, which the read of loseDescription below relies on.
        const GameState state = gc ? gc->state : GameState::planning;
        // The first frame out of planning is taken as Play. The poses are noted here, before the
        // stop, because turn probes end at this point and read the reached exit from them.
        if (res.playAt < 0 && state != GameState::planning) {
            res.playAt = t;
            Portal* a = PortalAt(0);
            Portal* b = PortalAt(1);
            res.placedA = a && a->gameObject()->activeInHierarchy();
            res.placedB = b && b->gameObject()->activeInHierarchy();
            res.poseA = PoseOf(a);
            res.poseB = PoseOf(b);
            if (request.stopAtPlay) {
                res.outcome = Outcome::Undecided;
                res.reason = "stopped at Play";
                break;
            }
            observer.Begin(t);
        }
        if (res.playAt >= 0) observer.Frame(t);
        if (state == GameState::won || state == GameState::lost) {
            res.outcome = state == GameState::won ? Outcome::Won : Outcome::Lost;
            if (state == GameState::lost) res.reason = gc->loseDescription;
            res.decidedAt = t;
            observer.Decided();
            // Plays on after the decision without changing the outcome; what happens now lands in
            // lateEvents. With afterDecision at 0 the loop does not run.
            while (rt_->clock().unscaledTime - openedAt_ < t + request.afterDecision - 1e-9 && !rt_->quitRequested) {
                rt_->Step();
                ++res.frames;
                observer.Frame(rt_->clock().unscaledTime - openedAt_);
            }
            break;
        }
        // Waits until the drag has ended plus 0.1 s before looking at the portal. A level decided
        // earlier has already left the loop, so its drag is not checked.
        if (!moveChecked && res.playAt >= 0 && t >= res.playAt + request.plan.move.afterPlay + kMoveDragSeconds + 0.1) {
            moveChecked = true;
            Portal* moved = PortalAt(std::min(request.plan.move.portal, request.plan.portals - 1));
            const Vector3 at = moved ? moved->transform()->position() : Vector3();
            if (!moved || std::fabs(at.x - request.plan.move.x) > kPlacedTolerance || std::fabs(at.y - request.plan.move.y) > kPlacedTolerance) {
                res.outcome = Outcome::Infeasible;
                res.reason = "the drag did not take the portal to its new place";
                break;
            }
        }
        // The horizon counts from Play, while the wait for Play has its own limit below, counted
        // from the level's opening.
        if (res.playAt >= 0 && t - res.playAt > request.horizon) {
            res.outcome = Outcome::Undecided;
            res.reason = "undecided";
            break;
        }
        if (res.playAt < 0 && t > kPlayTimeoutSeconds) {
            res.outcome = Outcome::Undecided;
            res.reason = "Play was never pressed";
            break;
        }
        if (rt_->quitRequested) {
            res.outcome = Outcome::Crashed;
            res.reason = "the game quit";
            break;
        }
    }
    return res;
}

}  // namespace zorvan::solver
