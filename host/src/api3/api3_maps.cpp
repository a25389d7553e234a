// Map operations of the API 3 table.
#include <cstring>

#include "api3/api3_functions.h"
#include "api3/api3_support.h"
#include "internal/face_maps.h"

namespace lisselmark::host::api3 {

namespace {

using detail::ValueType;

// Binds the shared map operations to the API 3 types, type letters and append constants. MapOps
// does the work for both reading and writing, and the functions below add only their name for
// reports, except propSetData and propSetNode, which prepare the value first.
struct MapFace {
    using Map = VSMap;
    using Node = VSNodeRef;
    using TypeCode = char;
    static constexpr char kUnsetType = 'u';

    // The letters have to match the pt constants of VapourSynth.h, since plugins compare against
    // those. Data is 's', a node is 'c' and a frame is 'v'.
    static char typeCode(ValueType type) {
        switch (type) {
        case ValueType::Int: return 'i';
        case ValueType::Float: return 'f';
        case ValueType::Data: return 's';
        case ValueType::Node: return 'c';
        case ValueType::Frame: return 'v';
        }
        // Reached only for a value outside the enumerators. The switch has no default, so a
        // compiler can warn when a new ValueType is not handled.
        return kUnsetType;
    }

    // On an unknown constant the result is false and *mode stays unwritten, so the caller must not
    // read it.
    static bool appendMode(int append, detail::AppendMode *mode) {
        switch (append) {
        case paReplace: *mode = detail::AppendMode::Replace; return true;
        case paAppend: *mode = detail::AppendMode::Append; return true;
        case paTouch: *mode = detail::AppendMode::Touch; return true;
        default: return false;
        }
    }
};

using Ops = detail::MapOps<MapFace>;

}  // namespace

VSMap *VS_CC createMap() noexcept { return Ops::create("createMap"); }

void VS_CC freeMap(VSMap *map) noexcept { Ops::free(map, "freeMap"); }

void VS_CC clearMap(VSMap *map) noexcept { Ops::clear(map, "clearMap"); }

void VS_CC setError(VSMap *map, const char *errorMessage) noexcept { Ops::setError(map, errorMessage, "setError"); }

const char *VS_CC getError(const VSMap *map) noexcept { return Ops::getError(map, "getError"); }

int VS_CC propNumElements(const VSMap *map, const char *key) noexcept {
    return Ops::numElements(map, key, "propNumElements");
}

char VS_CC propGetType(const VSMap *map, const char *key) noexcept { return Ops::getType(map, key, "propGetType"); }

int64_t VS_CC propGetInt(const VSMap *map, const char *key, int index, int *error) noexcept {
    return Ops::getInt(map, key, index, error, "propGetInt");
}

double VS_CC propGetFloat(const VSMap *map, const char *key, int index, int *error) noexcept {
    return Ops::getFloat(map, key, index, error, "propGetFloat");
}

const char *VS_CC propGetData(const VSMap *map, const char *key, int index, int *error) noexcept {
    return Ops::getData(map, key, index, error, "propGetData");
}

int VS_CC propGetDataSize(const VSMap *map, const char *key, int index, int *error) noexcept {
    return Ops::getDataSize(map, key, index, error, "propGetDataSize");
}

VSNodeRef *VS_CC propGetNode(const VSMap *map, const char *key, int index, int *error) noexcept {
    return Ops::getNode(map, key, index, error, "propGetNode");
}

int VS_CC propSetInt(VSMap *map, const char *key, int64_t i, int append) noexcept {
    return Ops::setInt(map, key, i, append, "propSetInt");
}

int VS_CC propSetFloat(VSMap *map, const char *key, double d, int append) noexcept {
    return Ops::setFloat(map, key, d, append, "propSetFloat");
}

int VS_CC propSetData(VSMap *map, const char *key, const char *data, int size, int append) noexcept {
    return guarded("propSetData", [&] {
        std::string value;
        // A touch carries no value, so data is not looked at and an empty string goes to store. In
        // the other modes null data is reported and the call returns 1 without reaching the map.
        if (append != paTouch) {
            if (!data) {
                detail::reportViolation(nullptr, "propSetData: null data");
                return 1;
            }
            // A negative size makes strlen find the length, while any other size is taken
            // literally and may span zero bytes. For the bytes "ab", zero, "c", size -1 stores 2
            // bytes and size 4 stores all 4. Size 0 stores an empty value.
            value.assign(data, size < 0 ? std::strlen(data) : static_cast<size_t>(size));
        }
        return Ops::store<std::string>(map, key, std::move(value), append, "propSetData");
    });
}

int VS_CC propSetNode(VSMap *map, const char *key, VSNodeRef *node, int append) noexcept {
    return guarded("propSetNode", [&] {
        detail::NodePtr value;
        // As in propSetData, a touch ignores its value argument, so node may be null and value
        // stays an empty pointer. Otherwise a reference that is not live ends the call with 1.
        if (append != paTouch) {
            NodeRefHandle *h = detail::liveNodeRef(node, "propSetNode");
            if (!h) return 1;
            // Copying the pointer gives the map its own share of the node, so the node outlives a
            // later freeNode on the caller's reference.
            value = h->node;
        }
        return Ops::store<detail::NodePtr>(map, key, std::move(value), append, "propSetNode");
    });
}

}  // namespace lisselmark::host::api3
