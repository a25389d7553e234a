// The host's map: named entries, each a list of values of one type, plus an
// optional error message.
#ifndef LISSELMARK_HOST_INTERNAL_MAP_DATA_H
#define LISSELMARK_HOST_INTERNAL_MAP_DATA_H

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "internal/pointers.h"
#include "internal/violation.h"

namespace lisselmark::host::detail {

// The order matches the alternatives of MapEntry::values.
enum class ValueType { Int = 0, Float = 1, Data = 2, Node = 3, Frame = 4 };

enum class AppendMode { Replace, Append, Touch };

struct MapEntry {
    std::variant<std::vector<int64_t>, std::vector<double>, std::vector<std::string>, std::vector<NodePtr>,
                 std::vector<FramePtr>>
        values;

    ValueType type() const { return static_cast<ValueType>(values.index()); }
    int size() const;
};

template <class T>
struct ValueTypeOf;
template <>
struct ValueTypeOf<int64_t> {
    static constexpr ValueType value = ValueType::Int;
};
template <>
struct ValueTypeOf<double> {
    static constexpr ValueType value = ValueType::Float;
};
template <>
struct ValueTypeOf<std::string> {
    static constexpr ValueType value = ValueType::Data;
};
template <>
struct ValueTypeOf<NodePtr> {
    static constexpr ValueType value = ValueType::Node;
};
template <>
struct ValueTypeOf<FramePtr> {
    static constexpr ValueType value = ValueType::Frame;
};

// Not synchronised: a map belongs to one user at a time (frame properties of
// a finished frame are only read).
class MapData {
public:
    static constexpr uint64_t kMagic = 0x4c4d2d4d41502d31ull;

    MapData() = default;
    // A copy takes the entries, the error and the reporter, never the
    // ownership; assignment takes only the entries and the error.
    MapData(const MapData &other);
    MapData &operator=(const MapData &other);
    ~MapData() { magic = 0; }

    // Entry `key`, or null when absent.
    const MapEntry *find(std::string_view key) const;
    // -1 when absent.
    int numElements(std::string_view key) const;

    // Stores one value; false when Append or Touch meets an entry of another
    // type (the map is then unchanged). Touch creates an empty entry.
    template <class T>
    bool put(std::string_view key, T value, AppendMode mode);
    void putAll(std::string_view key, MapEntry entry);
    bool erase(std::string_view key);
    void clear();

    const std::map<std::string, MapEntry, std::less<>> &entries() const { return entries_; }

    // Setting an error drops every entry.
    void setError(std::string message);
    const std::optional<std::string> &error() const { return error_; }

    // Where violations found through this map are reported (null: default).
    std::shared_ptr<const ViolationReporter> reporter;
    // Set on maps made for a plugin with createMap: only those it may free.
    bool pluginOwned = false;
    // The frame whose properties these are (null for other maps).
    const FrameData *owner = nullptr;
    uint64_t magic = kMagic;

private:
    std::map<std::string, MapEntry, std::less<>> entries_;
    std::optional<std::string> error_;
};

template <class T>
bool MapData::put(std::string_view key, T value, AppendMode mode) {
    constexpr ValueType type = ValueTypeOf<T>::value;
    auto it = entries_.find(key);
    if (it != entries_.end() && it->second.type() != type) {
        if (mode != AppendMode::Replace) return false;
        entries_.erase(it);
        it = entries_.end();
    }
    if (it == entries_.end()) {
        MapEntry entry;
        entry.values.template emplace<static_cast<size_t>(type)>();
        it = entries_.emplace(std::string(key), std::move(entry)).first;
    }
    auto &list = std::get<static_cast<size_t>(type)>(it->second.values);
    if (mode == AppendMode::Touch) return true;
    if (mode == AppendMode::Replace) list.clear();
    list.push_back(std::move(value));
    return true;
}

}  // namespace lisselmark::host::detail

#endif
