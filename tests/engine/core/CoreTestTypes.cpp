/*
 * Gives the core tests a shared journal of text entries and the component that fills it from its
 * lifecycle hooks. Tests run frames, then ask for the position, count or prefix of entries to
 * prove the order of events. Entries stay until a fixture clears them, so leftovers from an
 * earlier test would upset counts.
 */
#include "tests/engine/core/CoreTestTypes.h"

#include <algorithm>

#include "engine/core/Clock.h"
#include "engine/core/reflection/TypeBuilder.h"

namespace zorvan::test {

using namespace engine;

std::vector<std::string>& Journal() {
    // One list for the whole process, built on first use, so it outlives the individual test
    // worlds and can still be read after an object is destroyed.
    static std::vector<std::string> journal;
    return journal;
}

void Note(std::string entry) { Journal().push_back(std::move(entry)); }

int IndexOf(const std::string& entry) {
    auto& j = Journal();
    auto it = std::find(j.begin(), j.end(), entry);
    return it == j.end() ? -1 : static_cast<int>(it - j.begin());
}

size_t CountOf(const std::string& entry) {
    auto& j = Journal();
    return static_cast<size_t>(std::count(j.begin(), j.end(), entry));
}

std::vector<std::string> EntriesStartingWith(const std::string& prefix) {
    std::vector<std::string> out;
    for (auto& e : Journal())
        if (e.rfind(prefix, 0) == 0) out.push_back(e);
    return out;
}

void Recorder::Say(const std::string& what) { Note(gameObject()->name + "." + what); }

void Recorder::Update() {
    if (perFrame) Say("Update@" + std::to_string(Time::frameCount()));
}
void Recorder::FixedUpdate() {
    if (perFrame) Say("FixedUpdate@" + std::to_string(Time::frameCount()));
}
void Recorder::LateUpdate() {
    if (perFrame) Say("LateUpdate@" + std::to_string(Time::frameCount()));
}

void Recorder::Register() {
    RegisterType<Recorder, Behaviour>("CoreTestRecorder", [](TypeBuilder<Recorder>& t) {
        t.field("perFrame", &Recorder::perFrame).op("Ping", &Recorder::Ping);
    });
}

void Hook::Register() { RegisterType<Hook, Behaviour>("CoreTestHook"); }

void RegisterCoreTestTypes() {
    Recorder::Register();
    Hook::Register();
}

}  // namespace zorvan::test
