/*
 * Keeps the pause and quit state of the current runtime and passes changes on to its components.
 * NotifyPause and NotifyQuit record the new state first, then call the handlers through SendToAll.
 * Quit adds the exit code and the request to stop, which it only sets as flags on the runtime. The
 * data path comes from the preferences store when there is one, otherwise from the environment.
 */
#include "engine/platform/Application.h"

#include <cstdlib>

#include "engine/core/internal/CallbackGuard.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/platform/PrefsStore.h"

namespace engine {

namespace {
// Per runtime: a fresh runtime starts unpaused.
AppState& State() {
    Runtime& rt = Runtime::current();
    if (auto* s = rt.module<AppState>()) return *s;
    return rt.AddModule(std::make_unique<AppState>());
}

template <class F>
void SendToAll(const char* name, F&& f) {
    // Targets are collected before the first call, so handlers that create or destroy objects do
    // not disturb the walk over the world.
    std::vector<Component*> targets;
    Runtime::current().world().ForEachObject(
        [&](GameObject* go) {
            for (auto& c : go->components())
                if (c->isEnabledForCallbacks() && c->awoken()) targets.push_back(c.get());
        },
        false);
    for (Component* c : targets) {
        ObjectId id = c->GetInstanceID();
        if (detail::FindObject(id)) CallGuarded(c, name, [&] { f(c); });
    }
}
}  // namespace

int Application::targetFrameRate() { return Runtime::current().clock().targetFrameRate; }
void Application::set_targetFrameRate(int fps) { Runtime::current().clock().targetFrameRate = fps; }
bool Application::isPaused() { return State().paused; }

std::string Application::DefaultDataDirectory() {
    // A variable that is set but empty counts as unset, here and in the next two lookups.
    if (const char* d = std::getenv("ZORVAN_DATA_DIR"); d && *d) return d;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/zorvan";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/zorvan";
    return ".zorvan";
}

std::string Application::persistentDataPath() {
    if (auto* s = Runtime::current().module<PrefsStore>()) {
        auto p = s->path();
        auto slash = p.find_last_of('/');
        // The store's folder: "/a/b/prefs.db" gives "/a/b", and a bare file name gives ".".
        return slash == std::string::npos ? std::string(".") : p.substr(0, slash);
    }
    return DefaultDataDirectory();
}

void Application::NotifyPause(bool paused) {
    AppState& s = State();
    // Only a real change is announced, so reporting the same state twice calls no handler.
    if (s.paused == paused) return;
    s.paused = paused;
    SendToAll("OnApplicationPause", [paused](Component* c) { c->OnApplicationPause(paused); });
}

void Application::NotifyQuit() {
    AppState& s = State();
    if (s.quitDelivered) return;
    // Set before delivery, so a handler that calls Quit does not start a second round.
    s.quitDelivered = true;
    SendToAll("OnApplicationQuit", [](Component* c) { c->OnApplicationQuit(); });
    // Saved after the handlers have run, so values they set on quitting are written as well.
    if (auto* store = Runtime::current().module<PrefsStore>()) store->Save();
}

void Application::Quit(int exitCode) {
    Runtime& rt = Runtime::current();
    NotifyQuit();
    // Assigned after the handlers, so this call's code replaces one set by a Quit nested in a
    // handler.
    rt.exitCode = exitCode;
    rt.quitRequested = true;
}

}  // namespace engine
