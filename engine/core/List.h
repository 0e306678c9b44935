#pragma once
#include <algorithm>
#include <memory>
#include <vector>

namespace engine {

// A list with reference semantics: copies share one underlying vector, so two components can
// hold "the very same list" and see each other's removals.
template <class T>
class List {
public:
    List() : items_(std::make_shared<std::vector<T>>()) {}
    explicit List(std::vector<T> items) : items_(std::make_shared<std::vector<T>>(std::move(items))) {}

    size_t size() const { return items_->size(); }
    bool empty() const { return items_->empty(); }
    T& operator[](size_t i) { return (*items_)[i]; }
    const T& operator[](size_t i) const { return (*items_)[i]; }
    void Add(T item) { items_->push_back(std::move(item)); }
    // Removes the first equal element; false when there was none.
    bool Remove(const T& item) {
        auto it = std::find(items_->begin(), items_->end(), item);
        if (it == items_->end()) return false;
        items_->erase(it);
        return true;
    }
    void Clear() { items_->clear(); }
    auto begin() { return items_->begin(); }
    auto end() { return items_->end(); }
    auto begin() const { return items_->cbegin(); }
    auto end() const { return items_->cend(); }
    bool SameListAs(const List& o) const { return items_ == o.items_; }
    const std::vector<T>& items() const { return *items_; }

private:
    std::shared_ptr<std::vector<T>> items_;
};

}  // namespace engine
