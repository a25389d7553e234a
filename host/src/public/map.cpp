/*
 * Stores lists of values under string keys, each list of one type, and throws HostError where a
 * read or write does not fit. The setters and appenders of single values pass through putOrThrow,
 * the whole-list setters through putList, and the typed getters through listOf, with valueOf on
 * top for one index. Clips and frames go in as the node or frame behind their handle and come out
 * wrapped in a handle obtained from their core. The error message is kept in the same MapData, but
 * the getters here do not look at it.
 */
#include "lisselmark/host/map.h"

#include "internal/core_state.h"
#include "internal/frame_data.h"
#include "internal/handles.h"
#include "internal/map_data.h"
#include "internal/node.h"
#include "lisselmark/host/clip.h"
#include "lisselmark/host/errors.h"
#include "lisselmark/host/frame.h"

namespace lisselmark::host {

using detail::AppendMode;
using detail::FramePtr;
using detail::MapData;
using detail::NodePtr;

namespace {

// Unwraps a clip to the node that the map stores. The empty clip is refused before its handle is
// looked up, and before the map is touched, since setClip and appendClip call this while building
// the argument for putOrThrow.
NodePtr nodeOf(const Clip &clip) {
    if (!clip) throw HostError("an empty clip cannot be stored in a map");
    detail::NodeRefHandle *h = detail::liveNodeRef(clip.handle(), "Map::setClip");
    return h ? h->node : nullptr;
}

FramePtr frameOf(const Frame &frame) {
    if (!frame) throw HostError("an empty frame cannot be stored in a map");
    detail::FrameRefHandle *h = detail::liveFrameRef(frame.handle(), "Map::setFrame");
    return h ? h->frame : nullptr;
}

// The callers spell out T, so the list type follows the method called and not the argument. A
// false result from put is reported as a type clash.
template <class T>
void putOrThrow(MapData &d, std::string_view key, T value, AppendMode mode) {
    if (!d.put(key, std::move(value), mode))
        throw HostError("map entry '" + std::string(key) + "' holds values of another type");
}

// A missing key and a list of another type give different errors, and nothing is converted:
// getFloat on an entry of integers throws. The reference points into the map, so it must be used
// or copied before the map changes.
template <class T>
const std::vector<T> &listOf(const MapData &d, std::string_view key) {
    const detail::MapEntry *entry = d.find(key);
    if (!entry) throw HostError("map has no entry '" + std::string(key) + "'");
    const auto *list = std::get_if<std::vector<T>>(&entry->values);
    if (!list) throw HostError("map entry '" + std::string(key) + "' holds values of another type");
    return *list;
}

template <class T>
const T &valueOf(const MapData &d, std::string_view key, int index) {
    const std::vector<T> &list = listOf<T>(d, key);
    // With three values, indexes 0 to 2 pass and 3 throws. The test for a negative index comes
    // first because the cast would turn -1 into a huge unsigned number.
    if (index < 0 || static_cast<size_t>(index) >= list.size())
        throw HostError("map entry '" + std::string(key) + "' has no value " + std::to_string(index));
    return list[static_cast<size_t>(index)];
}

// Assigning the vector also picks the type of the entry, so an empty vector still makes an entry
// of type T. Unlike putOrThrow, this has no type clash to report.
template <class T>
void putList(MapData &d, std::string_view key, const std::vector<T> &values) {
    detail::MapEntry entry;
    entry.values = values;
    d.putAll(key, std::move(entry));
}

}  // namespace

Map::Map() : d_(std::make_unique<MapData>()) {}
Map::~Map() = default;
Map::Map(const Map &other) : d_(std::make_unique<MapData>(*other.d_)) {}
// The source is left with a null d_, so it may only be destroyed or assigned to afterwards.
Map::Map(Map &&other) noexcept : d_(std::move(other.d_)) { other.d_ = nullptr; }
Map &Map::operator=(const Map &other) {
    // The copy is complete before the old data is let go, so a copy that throws leaves this map as
    // it was.
    if (this != &other) d_ = std::make_unique<MapData>(*other.d_);
    return *this;
}
Map &Map::operator=(Map &&other) noexcept {
    // The other map receives the former contents of this one, and moving a map onto itself changes
    // nothing.
    d_.swap(other.d_);
    return *this;
}

Map &Map::setInt(std::string_view key, int64_t value) {
    putOrThrow<int64_t>(*d_, key, value, AppendMode::Replace);
    return *this;
}
Map &Map::setInts(std::string_view key, const std::vector<int64_t> &values) {
    putList(*d_, key, values);
    return *this;
}
Map &Map::appendInt(std::string_view key, int64_t value) {
    putOrThrow<int64_t>(*d_, key, value, AppendMode::Append);
    return *this;
}
Map &Map::setFloat(std::string_view key, double value) {
    putOrThrow<double>(*d_, key, value, AppendMode::Replace);
    return *this;
}
Map &Map::setFloats(std::string_view key, const std::vector<double> &values) {
    putList(*d_, key, values);
    return *this;
}
Map &Map::appendFloat(std::string_view key, double value) {
    putOrThrow<double>(*d_, key, value, AppendMode::Append);
    return *this;
}
Map &Map::setData(std::string_view key, std::string_view value) {
    putOrThrow<std::string>(*d_, key, std::string(value), AppendMode::Replace);
    return *this;
}
Map &Map::appendData(std::string_view key, std::string_view value) {
    putOrThrow<std::string>(*d_, key, std::string(value), AppendMode::Append);
    return *this;
}
Map &Map::setClip(std::string_view key, const Clip &clip) {
    putOrThrow<NodePtr>(*d_, key, nodeOf(clip), AppendMode::Replace);
    return *this;
}
Map &Map::appendClip(std::string_view key, const Clip &clip) {
    putOrThrow<NodePtr>(*d_, key, nodeOf(clip), AppendMode::Append);
    return *this;
}
Map &Map::setFrame(std::string_view key, const Frame &frame) {
    putOrThrow<FramePtr>(*d_, key, frameOf(frame), AppendMode::Replace);
    return *this;
}
Map &Map::appendFrame(std::string_view key, const Frame &frame) {
    putOrThrow<FramePtr>(*d_, key, frameOf(frame), AppendMode::Append);
    return *this;
}
bool Map::erase(std::string_view key) { return d_->erase(key); }
void Map::clear() { d_->clear(); }

int Map::numElements(std::string_view key) const { return d_->numElements(key); }

char Map::type(std::string_view key) const {
    const detail::MapEntry *entry = d_->find(key);
    if (!entry) return 'u';
    // The letters stand in the order of the alternatives of MapEntry::values, so index 1 gives
    // 'f'. A new or reordered alternative needs the same change here.
    static constexpr char kChars[] = {'i', 'f', 's', 'c', 'v'};
    return kChars[entry->values.index()];
}

std::vector<std::string> Map::keys() const {
    std::vector<std::string> out;
    for (const auto &entry : d_->entries()) out.push_back(entry.first);
    return out;
}

int64_t Map::getInt(std::string_view key, int index) const { return valueOf<int64_t>(*d_, key, index); }
std::vector<int64_t> Map::getInts(std::string_view key) const { return listOf<int64_t>(*d_, key); }
double Map::getFloat(std::string_view key, int index) const { return valueOf<double>(*d_, key, index); }
std::vector<double> Map::getFloats(std::string_view key) const { return listOf<double>(*d_, key); }
std::string Map::getData(std::string_view key, int index) const { return valueOf<std::string>(*d_, key, index); }
Clip Map::getClip(std::string_view key, int index) const {
    const NodePtr &node = valueOf<NodePtr>(*d_, key, index);
    return Clip::adopt(node->core().handles().newNodeRef(node));
}
Frame Map::getFrame(std::string_view key, int index) const {
    const FramePtr &frame = valueOf<FramePtr>(*d_, key, index);
    return Frame::adopt(frame->core().handles().newFrameRef(frame, false));
}

void Map::setError(std::string_view message) { d_->setError(std::string(message)); }
bool Map::hasError() const { return d_->error().has_value(); }
std::optional<std::string> Map::error() const { return d_->error(); }

}  // namespace lisselmark::host
