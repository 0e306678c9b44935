#pragma once
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/ObjectId.h"

namespace engine {

class Component;
class Clock;

// Delayed and repeated calls of an operation by name. The name is resolved through the type
// registry when the call fires, so the most derived type's operation runs.
class InvokeScheduler {
public:
    explicit InvokeScheduler(const Clock& clock) : clock_(clock) {}

    void Invoke(Component* owner, std::string name, float delay);
    void InvokeRepeating(Component* owner, std::string name, float delay, float rate);
    void Cancel(const Component* owner);                         // every call of the owner
    void Cancel(const Component* owner, std::string_view name);  // calls of that name
    // For a component about to be freed: its calls can never fire (its id is never reused), so
    // they are dropped at the next Run instead of searched for now.
    void Forget(const Component* owner);
    bool IsInvoking(const Component* owner) const;
    bool IsInvoking(const Component* owner, std::string_view name) const;

    void Run();  // fires the calls that are due
    void Clear() {
        entries_.clear();
        live_.clear();
    }
    size_t count() const { return entries_.size(); }

private:
    struct Entry {
        ObjectId owner;
        std::string name;
        double due = 0.0;
        float rate = -1.0f;  // < 0: once
        bool cancelled = false;
    };
    void Drop(Entry& e);  // cancels one call and keeps the per-owner count

    const Clock& clock_;
    std::vector<Entry> entries_;
    // Calls not yet cancelled, per owner: destroying a component with none costs no scan.
    std::unordered_map<ObjectId, int, ObjectIdHash> live_;
};

}  // namespace engine
