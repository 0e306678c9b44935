/*
 * A process-wide table from property names to functions that find the float on an object; lookups
 * scan it in registration order.
 */
#include "engine/animation/internal/ComponentProperties.h"

#include <utility>

namespace engine {

namespace {
struct Entry {
    std::string name;
    ComponentFloat field;
};
std::vector<Entry>& Entries() {
    static std::vector<Entry> list;
    return list;
}
}  // namespace

void RegisterComponentProperty(std::string name, ComponentFloat field) {
    for (Entry& e : Entries())
        if (e.name == name) {
            // Re-registering a name swaps its function but keeps its place.
            e.field = std::move(field);
            return;
        }
    Entries().push_back({std::move(name), std::move(field)});
}

// The pointer refers into the table and may dangle once a new name is registered.
const ComponentFloat* FindComponentProperty(std::string_view name) {
    for (const Entry& e : Entries())
        if (e.name == name) return &e.field;
    return nullptr;
}

std::vector<std::string> ComponentPropertyNames() {
    std::vector<std::string> out;
    for (const Entry& e : Entries()) out.push_back(e.name);
    return out;
}

}  // namespace engine
