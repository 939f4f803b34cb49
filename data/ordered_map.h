#pragma once
// A map that iterates in insertion order. The game's records are small (at most a few dozen
// entries) and several rules walk them in the order the asset or a table filled them, so a
// vector of pairs with linear lookup is both the simplest and the fastest choice.

#include <algorithm>
#include <utility>
#include <vector>

namespace chess {

template <typename K, typename V>
class OrderedMap {
  public:
    using value_type = std::pair<K, V>;
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    OrderedMap() = default;
    OrderedMap(std::initializer_list<value_type> init) {
        for (const auto& [k, v] : init)
            (*this)[k] = v;
    }

    iterator find(const K& key) {
        return std::find_if(entries_.begin(), entries_.end(),
                            [&](const value_type& e) { return e.first == key; });
    }
    const_iterator find(const K& key) const {
        return std::find_if(entries_.begin(), entries_.end(),
                            [&](const value_type& e) { return e.first == key; });
    }
    bool contains(const K& key) const { return find(key) != entries_.end(); }

    // Inserts a default value at the end when the key is new.
    V& operator[](const K& key) {
        auto it = find(key);
        if (it != entries_.end())
            return it->second;
        entries_.emplace_back(key, V{});
        return entries_.back().second;
    }
    V* get(const K& key) {
        auto it = find(key);
        return it == entries_.end() ? nullptr : &it->second;
    }
    const V* get(const K& key) const {
        auto it = find(key);
        return it == entries_.end() ? nullptr : &it->second;
    }
    // Adds the pair unless the key is present; answers whether it was added.
    bool insert(const K& key, V value) {
        if (contains(key))
            return false;
        entries_.emplace_back(key, std::move(value));
        return true;
    }
    bool erase(const K& key) {
        auto it = find(key);
        if (it == entries_.end())
            return false;
        entries_.erase(it);
        return true;
    }
    void clear() { entries_.clear(); }
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }

    bool operator==(const OrderedMap&) const = default;

  private:
    std::vector<value_type> entries_;
};

}  // namespace chess
