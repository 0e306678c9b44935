/*
 * Runs component hooks in order: Awake, OnEnable, Start, the update passes, OnDisable and
 * OnDestroy. Flags on each component record how far it has come and keep hooks from repeating.
 * Enabling a behaviour appends it to updatables_ and queues its Start; disabling leaves a null
 * hole there. Compact closes the holes and shifts positions, so it must not run inside an update
 * pass.
 */
#include "engine/core/internal/Lifecycle.h"

#include <algorithm>

#include "engine/core/internal/CallbackGuard.h"
#include "engine/core/GameObject.h"
#include "engine/core/internal/ObjectTable.h"
#include "engine/core/internal/InvokeScheduler.h"
#include "engine/core/internal/RoutineScheduler.h"

namespace engine {

void Lifecycle::ObjectActivated(GameObject* go) {
    // Index loop: Awake may add components to the object.
    for (size_t i = 0; i < go->components_.size(); ++i) {
        if (!go->activeInHierarchy_) return;  // a hook deactivated the object
        Component* c = go->components_[i].get();
        if (c->destroyPending_) continue;
        if (!c->awoken_) {
            // Set before the call, so an Awake that switches the object off and on again is not
            // run twice.
            c->awoken_ = true;
            CallGuarded(c, "Awake", [c] { c->Awake(); });
            if (!go->activeInHierarchy_) return;
        }
        if (c->isEnabledForCallbacks() && !c->enabledCalled_) EnableComponent(c);
    }
}

// Stops routines as well as disabling; a component disabled on its own through DisableComponent
// keeps its routines. Delayed calls are not cancelled in either case.
void Lifecycle::ObjectDeactivated(GameObject* go) {
    for (size_t i = 0; i < go->components_.size(); ++i) {
        Component* c = go->components_[i].get();
        DisableComponent(c);
        routines_.StopAll(c);
    }
}

void Lifecycle::ComponentAdded(Component* c) {
    GameObject* go = c->gameObject_;
    // On an inactive object Awake waits until ObjectActivated reaches the component.
    if (!go->activeInHierarchy_) return;
    c->awoken_ = true;
    CallGuarded(c, "Awake", [c] { c->Awake(); });
    if (go->activeInHierarchy_ && c->isEnabledForCallbacks() && !c->destroyPending_) EnableComponent(c);
}

void Lifecycle::EnableComponent(Component* c) {
    if (c->enabledCalled_ || c->destroyPending_) return;
    c->enabledCalled_ = true;
    if (dynamic_cast<Behaviour*>(c)) {
        // Remembering the position lets DisableComponent clear the entry without a search.
        c->updateSlot_ = static_cast<int>(updatables_.size());
        updatables_.push_back(c);
        // Queued by id, so a component freed before its turn is simply not found. Enabling twice
        // before Start may queue it twice; the started_ test in RunStarts drops the repeat.
        if (!c->started_) startQueue_.push_back(c->GetInstanceID());
    }
    CallGuarded(c, "OnEnable", [c] { c->OnEnable(); });
}

void Lifecycle::DisableComponent(Component* c) {
    if (!c->enabledCalled_) return;
    c->enabledCalled_ = false;
    if (c->updateSlot_ >= 0) {
        // Nulled rather than erased: erasing would shift the entries behind it, spoiling their
        // slots and making a running pass skip one.
        updatables_[static_cast<size_t>(c->updateSlot_)] = nullptr;
        c->updateSlot_ = -1;
        ++holes_;
    }
    CallGuarded(c, "OnDisable", [c] { c->OnDisable(); });
}

void Lifecycle::ComponentDestroying(Component* c) {
    DisableComponent(c);
    routines_.StopAll(c);
    invokes_.Forget(c);
    // A component that never had Awake gets no OnDestroy.
    if (c->awoken_) CallGuarded(c, "OnDestroy", [c] { c->OnDestroy(); });
    c->destroyPending_ = true;
}

void Lifecycle::RunStarts() {
    // Objects created by a Start also start before this frame's updates; the bound stops a
    // Start that creates an object every time from stalling the frame.
    for (int round = 0; round < 16 && !startQueue_.empty(); ++round) {
        // Taking the queue over leaves an empty one to collect components enabled by these Starts
        // for the next round. Whatever remains after 16 rounds waits for the next call.
        auto queue = std::move(startQueue_);
        startQueue_.clear();
        for (ObjectId id : queue) {
            auto* c = static_cast<Component*>(detail::FindObject(id));
            // A component disabled before its Start is dropped here; EnableComponent queues it
            // again later.
            if (!c || c->started_ || !c->enabledCalled_ || c->destroyPending_) continue;
            c->started_ = true;
            CallGuarded(c, "Start", [c] { c->Start(); });
        }
    }
}

namespace {
// Requiring started() keeps a component enabled in mid-frame from updating before its Start.
inline bool Runnable(const Component* c) { return c && c->started() && !c->destroyed(); }
}  // namespace

void Lifecycle::RunFixedUpdate() {
    // The size is fixed up front, so components enabled during the pass are not visited by it.
    // Each slot is read at its turn because an earlier callback may have nulled it.
    const size_t n = updatables_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = updatables_[i];
        if (Runnable(c)) CallGuarded(c, "FixedUpdate", [c] { c->FixedUpdate(); });
    }
}

void Lifecycle::RunUpdate() {
    const size_t n = updatables_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = updatables_[i];
        if (Runnable(c)) CallGuarded(c, "Update", [c] { c->Update(); });
    }
}

void Lifecycle::RunLateUpdate() {
    const size_t n = updatables_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = updatables_[i];
        if (Runnable(c)) CallGuarded(c, "LateUpdate", [c] { c->LateUpdate(); });
    }
}

// Slides live entries down in order and renumbers their slots: [A, null, B, C] becomes [A, B, C],
// with B moving from 2 to 1 and C from 3 to 2.
void Lifecycle::Compact() {
    if (holes_ == 0) return;
    size_t w = 0;
    for (size_t r = 0; r < updatables_.size(); ++r) {
        if (!updatables_[r]) continue;
        updatables_[w] = updatables_[r];
        updatables_[w]->updateSlot_ = static_cast<int>(w);
        ++w;
    }
    updatables_.resize(w);
    holes_ = 0;
}

}  // namespace engine
