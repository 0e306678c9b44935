#pragma once
#include <vector>

#include "engine/core/ObjectId.h"

namespace engine {

class Object;

// Maps handles to live objects. Owned by the runtime; objects register on construction.
class ObjectTable {
public:
    ObjectId Add(Object* obj);
    void Remove(ObjectId id);

    Object* Find(ObjectId id) const {
        if (id.index >= slots_.size()) return nullptr;
        const Slot& s = slots_[id.index];
        return s.serial == id.serial ? s.object : nullptr;
    }

    size_t liveCount() const { return live_; }

private:
    struct Slot {
        Object* object = nullptr;
        uint32_t serial = 0;
    };
    std::vector<Slot> slots_{Slot{}};  // slot 0 stays empty so a zero id is never valid
    std::vector<uint32_t> free_;
    size_t live_ = 0;
};

namespace detail {
// The table of the runtime that is current on this thread; set by Runtime.
extern ObjectTable* g_objectTable;
inline Object* FindObject(ObjectId id) { return (id && g_objectTable) ? g_objectTable->Find(id) : nullptr; }
}  // namespace detail

}  // namespace engine
