/*
 * Keeps a list of named calls with due times and fires those that have come due. Scheduling checks
 * the name against the type registry and stores the owner's id, not a pointer; Run resolves both
 * again before calling. Cancelling only marks an entry, and Run removes marked entries at its end.
 */
#include "engine/core/InvokeScheduler.h"

#include <algorithm>

#include "engine/core/CallbackGuard.h"
#include "engine/core/Clock.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/ObjectTable.h"
#include "engine/core/Log.h"
#include "engine/core/reflection/TypeRegistry.h"

namespace engine {

namespace {
bool HasOperation(Component* owner, std::string_view name) {
    const TypeInfo* t = TypeRegistry::Get().Of(owner);
    return t && t->FindOp(name);
}
std::string TypeNameOf(const Component* c) {
    const TypeInfo* t = TypeRegistry::Get().Of(c);
    return t ? t->name : std::string("Component");
}
}  // namespace

void InvokeScheduler::Invoke(Component* owner, std::string name, float delay) {
    // A negative rate marks a call that fires once.
    InvokeRepeating(owner, std::move(name), delay, -1.0f);
}

void InvokeScheduler::InvokeRepeating(Component* owner, std::string name, float delay, float rate) {
    if (!owner) return;
    // Checked here so that a wrong name is reported when scheduled, not when due.
    if (!HasOperation(owner, name)) {
        Debug::LogError("Trying to Invoke method: " + TypeNameOf(owner) + "." + name + " couldn't be called.");
        return;
    }
    if (rate == 0.0f) rate = -1.0f;
    // Due times are in scaled time, so a timeScale of 0 holds calls back. A negative delay counts
    // as zero.
    entries_.push_back(Entry{owner->GetInstanceID(), std::move(name), clock_.time + std::max(0.0f, delay), rate, false});
}

void InvokeScheduler::Cancel(const Component* owner) {
    // Marked, not erased: a call fired by Run may cancel, and erasing would shift the entries Run
    // is indexing.
    for (auto& e : entries_)
        if (e.owner == owner->GetInstanceID()) e.cancelled = true;
}

void InvokeScheduler::Cancel(const Component* owner, std::string_view name) {
    for (auto& e : entries_)
        if (e.owner == owner->GetInstanceID() && e.name == name) e.cancelled = true;
}

bool InvokeScheduler::IsInvoking(const Component* owner) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return !e.cancelled && e.owner == owner->GetInstanceID(); });
}

bool InvokeScheduler::IsInvoking(const Component* owner, std::string_view name) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return !e.cancelled && e.owner == owner->GetInstanceID() && e.name == name;
    });
}

void InvokeScheduler::Run() {
    // The small margin absorbs rounding in summed frame times.
    const double now = clock_.time + 1e-9;
    const size_t n = entries_.size();  // calls scheduled by these calls wait for the next frame
    for (size_t i = 0; i < n; ++i) {
        // Entries are reached by index throughout, because a fired call may schedule another and
        // reallocate the vector.
        if (entries_[i].cancelled || entries_[i].due > now) continue;
        Component* owner = static_cast<Component*>(detail::FindObject(entries_[i].owner));
        if (!owner) {
            entries_[i].cancelled = true;
            continue;
        }
        // Copied for the same reason.
        std::string name = entries_[i].name;
        if (entries_[i].rate > 0.0f) {
            // Counts from the due time, not from now, so lateness does not add up. An entry fires
            // once per Run: due at 1.0 with rate 0.5, at time 2.2 it fires once and moves to 1.5.
            entries_[i].due += entries_[i].rate;
        } else {
            // Settled before the call, so IsInvoking no longer counts a one-shot while it runs.
            entries_[i].cancelled = true;
        }
        const OpInfo* op = TypeRegistry::Get().Of(owner) ? TypeRegistry::Get().Of(owner)->FindOp(name) : nullptr;
        if (op) CallGuarded(owner, "delayed call", [&] { op->call(owner, {}); });
    }
    std::erase_if(entries_, [](const Entry& e) { return e.cancelled; });
}

}  // namespace engine
