/*
 * Implements the parts of the map that do not depend on a value type: copying, lookup, whole-entry
 * storage and removal. Lookups take a string_view directly, and a key string is built only when an
 * entry is added.
 */
#include "internal/map_data.h"

namespace lisselmark::host::detail {

int MapEntry::size() const {
    return std::visit([](const auto &list) { return static_cast<int>(list.size()); }, values);
}

MapData::MapData(const MapData &other) : reporter(other.reporter), entries_(other.entries_), error_(other.error_) {}

MapData &MapData::operator=(const MapData &other) {
    if (this != &other) {
        entries_ = other.entries_;
        error_ = other.error_;
    }
    return *this;
}

const MapEntry *MapData::find(std::string_view key) const {
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second;
}

int MapData::numElements(std::string_view key) const {
    const MapEntry *entry = find(key);
    // An entry made by Touch gives 0, which keeps it distinct from an absent key.
    return entry ? entry->size() : -1;
}

void MapData::putAll(std::string_view key, MapEntry entry) {
    // emplace would leave an existing entry as it was, so that case is assigned instead.
    auto it = entries_.find(key);
    if (it != entries_.end())
        it->second = std::move(entry);
    else
        entries_.emplace(std::string(key), std::move(entry));
}

bool MapData::erase(std::string_view key) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return false;
    entries_.erase(it);
    return true;
}

void MapData::clear() {
    entries_.clear();
    error_.reset();
}

void MapData::setError(std::string message) {
    entries_.clear();
    error_ = std::move(message);
}

}  // namespace lisselmark::host::detail
