/*
 * Keeps suspended coroutines in a list and resumes those whose recorded wait is met. Start adds an
 * entry and runs it at once to its first wait; an awaiter then calls Suspend to store what it
 * waits for, and the Resume passes test that against the clock or the phase. Stopping, failure and
 * completion meet in Finish, which frees the coroutine but leaves the entry in the list until
 * Compact, so a pass can go on by index.
 */
#include "engine/core/internal/RoutineScheduler.h"

#include <algorithm>

#include "engine/core/internal/CallbackGuard.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace engine {

namespace detail {
void SuspendRoutine(Routine::Handle h, RoutineWait wait) { Runtime::current().routines().Suspend(h, std::move(wait)); }
double CurrentTime() { return Time::timeAsDouble(); }
double CurrentUnscaledTime() { return Runtime::current().clock().unscaledTime; }
bool RoutineRunning(Coroutine c) { return Runtime::current().routines().IsRunning(c); }
}  // namespace detail

RoutineScheduler::~RoutineScheduler() { Clear(); }

void RoutineScheduler::Suspend(Routine::Handle h, RoutineWait wait) {
    // The frame stamp keeps ResumeFrame from resuming the routine again in the frame it suspended
    // in.
    wait.frame = clock_.frameCount;
    h.promise().wait = std::move(wait);
}

Coroutine RoutineScheduler::Start(Component* owner, Routine routine) {
    // The scheduler owns the handle from here on, so the refusal below must destroy it.
    Routine::Handle h = routine.release();
    if (!h) return {};
    if (!owner || !owner->gameObject() || !owner->gameObject()->activeInHierarchy()) {
        Debug::LogError("Coroutine couldn't be started because the game object '" +
                        (owner && owner->gameObject() ? owner->gameObject()->name : std::string("?")) + "' is inactive!");
        h.destroy();
        return {};
    }
    auto e = std::make_unique<Entry>();
    e->id = nextId_++;
    e->owner = owner->GetInstanceID();
    e->handle = h;
    Entry* raw = e.get();
    entries_.push_back(std::move(e));
    // Both maps must be filled before Advance, since the routine can stop itself or finish during
    // its first run.
    byId_[raw->id] = raw;
    ++perOwner_[raw->owner];
    Coroutine c{raw->id};
    Advance(*raw);  // runs up to the first wait, inside the caller's frame step
    return IsRunning(c) ? c : Coroutine{c.id};
}

void RoutineScheduler::Advance(Entry& e) {
    if (e.killed) return;
    Object* owner = detail::FindObject(e.owner);
    if (!owner) {
        Finish(e);
        return;
    }
    // While running is set, a Stop from within the routine only marks it killed; the last line
    // here destroys it after resume returns.
    e.running = true;
    e.handle.resume();
    e.running = false;
    if (auto err = e.handle.promise().error) {
        e.handle.promise().error = nullptr;
        // The owner is looked up again because the routine may have destroyed it.
        detail::ReportCallbackFailure(detail::FindObject(e.owner), "routine", err);
        Finish(e);
        return;
    }
    if (e.killed || e.handle.done()) Finish(e);
}

void RoutineScheduler::Finish(Entry& e) {
    if (e.running) {  // stopped from inside itself: destroy once it has suspended
        e.killed = true;
        return;
    }
    // The empty handle marks the entry as already counted out, so a second Finish can't lower the
    // owner's count twice.
    if (e.handle) {
        e.handle.destroy();
        e.handle = {};
        auto it = perOwner_.find(e.owner);
        if (it != perOwner_.end() && --it->second <= 0) perOwner_.erase(it);
        byId_.erase(e.id);
    }
    e.killed = true;
    dirty_ = true;
}

void RoutineScheduler::Stop(Coroutine c) {
    auto it = byId_.find(c.id);
    if (it != byId_.end()) Finish(*it->second);
}

void RoutineScheduler::StopAll(const Component* owner) {
    if (!owner) return;
    auto it = perOwner_.find(owner->GetInstanceID());
    if (it == perOwner_.end()) return;
    ObjectId id = owner->GetInstanceID();
    for (auto& e : entries_)
        if (e->handle && e->owner == id) Finish(*e);
}

bool RoutineScheduler::IsRunning(Coroutine c) const {
    auto it = byId_.find(c.id);
    // A routine killed while running is still in byId_, so the flag is checked too.
    return it != byId_.end() && !it->second->killed;
}

template <class Ready>
void RoutineScheduler::ResumeWhere(Ready ready) {
    // Routines started or re-suspended during this pass wait for the next one.
    const size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        // The reference survives a push_back by a resumed routine because the vector holds
        // pointers.
        Entry& e = *entries_[i];
        if (e.killed || !e.handle) continue;
        if (ready(e.handle.promise().wait)) Advance(e);
    }
    Compact();
}

void RoutineScheduler::ResumeFrame() {
    const uint64_t frame = clock_.frameCount;
    const double now = clock_.time, unscaled = clock_.unscaledTime;
    ResumeWhere([&](const RoutineWait& w) {
        // A routine that waited in frame 10 is first looked at in frame 11, even if its time is
        // up.
        if (w.frame >= frame) return false;
        switch (w.kind) {
            case WaitKind::NextFrame: return true;
            // The small margin lets a wait until 2.0 end when summed frame times land just under
            // it, such as 1.9999999999.
            case WaitKind::Seconds: return now + 1e-9 >= w.until;
            case WaitKind::SecondsRealtime: return unscaled + 1e-9 >= w.until;
            case WaitKind::Until: {
                bool ok = false;
                CallGuarded(nullptr, "routine condition", [&] { ok = w.condition && w.condition(); });
                return ok;
            }
            default: return false;
        }
    });
}

void RoutineScheduler::ResumeFixedStep() {
    ResumeWhere([](const RoutineWait& w) { return w.kind == WaitKind::FixedUpdate; });
}

void RoutineScheduler::ResumeEndOfFrame() {
    ResumeWhere([](const RoutineWait& w) { return w.kind == WaitKind::EndOfFrame; });
}

void RoutineScheduler::Compact() {
    if (!dirty_) return;
    std::erase_if(entries_, [](const std::unique_ptr<Entry>& e) { return e->killed && !e->running && !e->handle; });
    dirty_ = false;
}

void RoutineScheduler::Clear() {
    for (auto& e : entries_)
        if (e->handle) e->handle.destroy();
    entries_.clear();
    byId_.clear();
    perOwner_.clear();
}

}  // namespace engine
