#pragma once
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <typeindex>
#include <vector>

#include "engine/core/internal/CallbackGuard.h"
#include "engine/core/Ref.h"

namespace engine {

// Ordered multicast event. Subscribers are identified by object and operation, so the same pair
// unsubscribes what it subscribed; raising iterates a snapshot, and a subscriber whose object has
// been destroyed is dropped instead of called.
template <class... Args>
class Event {
public:
    template <class C>
    void Subscribe(C* owner, void (C::*method)(Args...)) {
        subscribers_.push_back(Subscriber{owner->GetInstanceID(), KeyOf(method), typeid(C), owner, &CallMember<C>, nullptr});
    }
    template <class C>
    void Unsubscribe(C* owner, void (C::*method)(Args...)) {
        Key k = KeyOf(method);
        ObjectId id = owner ? owner->GetInstanceID() : ObjectId{};
        for (auto it = subscribers_.begin(); it != subscribers_.end(); ++it) {
            if (it->owner == id && it->key == k && it->type == std::type_index(typeid(C))) {
                subscribers_.erase(it);
                return;
            }
        }
    }
    // A listener without an operation identity; removed with RemoveOwner or Clear.
    void Subscribe(Object* owner, std::function<void(Args...)> fn) {
        subscribers_.push_back(Subscriber{owner ? owner->GetInstanceID() : ObjectId{}, Key{}, typeid(void), nullptr, nullptr,
                                          std::make_shared<std::function<void(Args...)>>(std::move(fn))});
    }
    void RemoveOwner(const Object* owner) {
        std::erase_if(subscribers_, [&](const Subscriber& s) { return s.owner == owner->GetInstanceID(); });
    }

    void Raise(Args... args) {
        if (subscribers_.empty()) return;
        // The copy holds no callables of its own (member subscriptions are a thunk and a pointer),
        // so a raise costs one allocation rather than one per subscriber.
        const std::vector<Subscriber> snapshot = subscribers_;
        bool pruned = false;
        for (const Subscriber& s : snapshot) {
            Object* target = nullptr;
            if (s.owner) {
                target = detail::FindObject(s.owner);
                if (!target) {
                    pruned = true;
                    continue;
                }
            }
            CallGuarded(target, "event", [&] {
                if (s.thunk) {
                    s.thunk(s.object, s.key, args...);
                } else {
                    (*s.fn)(args...);
                }
            });
        }
        if (pruned) std::erase_if(subscribers_, [](const Subscriber& s) { return s.owner && !detail::FindObject(s.owner); });
    }

    size_t subscriberCount() const { return subscribers_.size(); }
    bool empty() const { return subscribers_.empty(); }
    void Clear() { subscribers_.clear(); }

private:
    using Key = std::array<unsigned char, 16>;
    template <class M>
    static Key KeyOf(M method) {
        static_assert(sizeof(M) <= sizeof(Key), "member pointer too large");
        Key k{};
        std::memcpy(k.data(), &method, sizeof(M));
        return k;
    }
    template <class C>
    static void CallMember(void* object, const Key& key, Args... a) {
        void (C::*method)(Args...);
        std::memcpy(&method, key.data(), sizeof(method));
        (static_cast<C*>(object)->*method)(a...);
    }
    struct Subscriber {
        ObjectId owner;
        Key key;
        std::type_index type;
        void* object;                                      // member subscriptions: the owner, called through thunk
        void (*thunk)(void*, const Key&, Args...);
        std::shared_ptr<std::function<void(Args...)>> fn;  // code listeners
    };
    std::vector<Subscriber> subscribers_;
};

}  // namespace engine
