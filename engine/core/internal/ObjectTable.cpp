/*
 * Hands out an index and a serial for each object and frees the index for reuse on removal. A
 * reused slot gets a new serial, so an old handle no longer matches it.
 */
#include "engine/core/internal/ObjectTable.h"

#include <atomic>

namespace engine {

namespace detail {
ObjectTable* g_objectTable = nullptr;
}

namespace {
std::atomic<uint32_t> g_nextSerial{1};
}

ObjectId ObjectTable::Add(Object* obj) {
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.push_back({});
    }
    uint32_t serial = g_nextSerial.fetch_add(1, std::memory_order_relaxed);
    slots_[index] = Slot{obj, serial};
    ++live_;
    return ObjectId{index, serial};
}

void ObjectTable::Remove(ObjectId id) {
    // Stale or repeated removals stop here, so an index isn't freed twice.
    if (id.index == 0 || id.index >= slots_.size() || slots_[id.index].serial != id.serial) return;
    slots_[id.index] = Slot{};
    free_.push_back(id.index);
    --live_;
}

}  // namespace engine
