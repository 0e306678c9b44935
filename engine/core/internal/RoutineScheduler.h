#pragma once
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/ObjectId.h"
#include "engine/core/Routine.h"

namespace engine {

class Component;
class Clock;

// Runs timed routines in start order. A routine belongs to its component and stops when the
// component's object is deactivated or destroyed, or the component is destroyed.
class RoutineScheduler {
public:
    explicit RoutineScheduler(const Clock& clock) : clock_(clock) {}
    ~RoutineScheduler();

    Coroutine Start(Component* owner, Routine routine);
    void Stop(Coroutine c);
    void StopAll(const Component* owner);
    bool IsRunning(Coroutine c) const;

    void ResumeFrame();       // NextFrame, Seconds, Until
    void ResumeFixedStep();   // WaitForFixedUpdate
    void ResumeEndOfFrame();  // WaitForEndOfFrame
    void Clear();

    size_t count() const { return entries_.size(); }

    // Called by the awaiters; records what the running routine waits for.
    void Suspend(Routine::Handle h, RoutineWait wait);

private:
    struct Entry {
        uint64_t id = 0;
        ObjectId owner;
        Routine::Handle handle;
        bool killed = false;
        bool running = false;
    };
    template <class Ready>
    void ResumeWhere(Ready ready);
    void Advance(Entry& e);
    void Finish(Entry& e);
    void Compact();

    const Clock& clock_;
    std::vector<std::unique_ptr<Entry>> entries_;
    std::unordered_map<uint64_t, Entry*> byId_;
    std::unordered_map<ObjectId, int, ObjectIdHash> perOwner_;
    uint64_t nextId_ = 1;
    bool dirty_ = false;
};

}  // namespace engine
