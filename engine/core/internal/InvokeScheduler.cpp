/*
 * Keeps delayed calls in a list with absolute due times, plus a count of live calls per owner that
 * answers most questions without a scan. Cancelling just flags an entry, and Run erases flagged
 * ones after its loop. Entries therefore keep their positions while the operations that Run calls
 * schedule or cancel others.
 */
#include "engine/core/internal/InvokeScheduler.h"

#include <algorithm>

#include "engine/core/internal/CallbackGuard.h"
#include "engine/core/Clock.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/internal/ObjectTable.h"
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
    InvokeRepeating(owner, std::move(name), delay, -1.0f);
}

void InvokeScheduler::InvokeRepeating(Component* owner, std::string name, float delay, float rate) {
    if (!owner) return;
    // Checked when scheduling, so a wrong name is logged at once and adds no entry.
    if (!HasOperation(owner, name)) {
        Debug::LogError("Trying to Invoke method: " + TypeNameOf(owner) + "." + name + " couldn't be called.");
        return;
    }
    // A zero rate would never move the due time forward, so it becomes a single call.
    if (rate == 0.0f) rate = -1.0f;
    // A negative delay counts as zero.
    entries_.push_back(Entry{owner->GetInstanceID(), std::move(name), clock_.time + std::max(0.0f, delay), rate, false});
    ++live_[owner->GetInstanceID()];
}

void InvokeScheduler::Drop(Entry& e) {
    // Lets each entry lower the count just once, however often it is cancelled.
    if (e.cancelled) return;
    e.cancelled = true;
    auto it = live_.find(e.owner);
    // Erased at zero because IsInvoking and Cancel test for the key's presence. The key may
    // already be missing after Forget.
    if (it != live_.end() && --it->second <= 0) live_.erase(it);
}

void InvokeScheduler::Cancel(const Component* owner) {
    if (!live_.count(owner->GetInstanceID())) return;
    for (auto& e : entries_)
        if (e.owner == owner->GetInstanceID()) Drop(e);
}

void InvokeScheduler::Cancel(const Component* owner, std::string_view name) {
    if (!live_.count(owner->GetInstanceID())) return;
    for (auto& e : entries_)
        if (e.owner == owner->GetInstanceID() && e.name == name) Drop(e);
}

void InvokeScheduler::Forget(const Component* owner) { live_.erase(owner->GetInstanceID()); }

bool InvokeScheduler::IsInvoking(const Component* owner) const { return live_.count(owner->GetInstanceID()) != 0; }

bool InvokeScheduler::IsInvoking(const Component* owner, std::string_view name) const {
    if (!live_.count(owner->GetInstanceID())) return false;
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return !e.cancelled && e.owner == owner->GetInstanceID() && e.name == name;
    });
}

void InvokeScheduler::Run() {
    // A nanosecond of slack, so a due time that differs from the clock by rounding alone counts as
    // reached.
    const double now = clock_.time + 1e-9;
    const size_t n = entries_.size();  // calls scheduled by these calls wait for the next frame
    for (size_t i = 0; i < n; ++i) {
        // Entries are reached by index throughout, since an operation that schedules a call may
        // make the vector reallocate.
        if (entries_[i].cancelled || entries_[i].due > now) continue;
        Component* owner = static_cast<Component*>(detail::FindObject(entries_[i].owner));
        // The owner is looked up only when the call is due, so an entry of a freed component can
        // linger until then.
        if (!owner) {
            Drop(entries_[i]);
            continue;
        }
        std::string name = entries_[i].name;
        if (entries_[i].rate > 0.0f) {
            // Advances from the due time, not from now, so the rhythm does not drift. With due
            // 2.0, rate 0.5 and a frame at 2.6, the next due time is 2.5: the missed call follows
            // on the next Run, one per Run.
            entries_[i].due += entries_[i].rate;
        } else {
            // Dropped before the call, so the operation already sees itself as not pending and may
            // schedule itself again.
            Drop(entries_[i]);
        }
        const TypeInfo* type = TypeRegistry::Get().Of(owner);
        const OpInfo* op = type ? type->FindOp(name) : nullptr;
        if (op) CallGuarded(owner, "delayed call", [&] { op->call(owner, {}); });
    }
    std::erase_if(entries_, [](const Entry& e) { return e.cancelled; });
}

}  // namespace engine
