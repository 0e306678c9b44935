#pragma once
#include <cstdint>
#include <functional>

namespace engine {

// Generational handle: the slot index can be reused, the serial never is (it is process-wide),
// so a handle to a destroyed object can never reach its successor in the slot.
struct ObjectId {
    uint32_t index = 0;
    uint32_t serial = 0;

    constexpr explicit operator bool() const { return serial != 0; }
    constexpr bool operator==(const ObjectId&) const = default;
    constexpr bool operator<(const ObjectId& o) const { return serial < o.serial; }
};

struct ObjectIdHash {
    size_t operator()(const ObjectId& id) const noexcept { return std::hash<uint64_t>{}((uint64_t(id.index) << 32) | id.serial); }
};

}  // namespace engine
