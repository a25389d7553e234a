// Map operations of the API 4 table.
#include <cstring>
#include <string>

#include "api4/api4_functions.h"
#include "api4/api4_support.h"
#include "internal/face_maps.h"

namespace lisselmark::host::api4 {

namespace {

using detail::ValueType;

// Supplies detail::MapOps with this face's types, type codes and append modes. Most functions
// below only add their name for messages; mapSetData does work of its own first.
struct MapFace {
    using Map = VSMap;
    using Node = VSNode;
    using TypeCode = int;
    static constexpr int kUnsetType = ptUnset;

    // With no default case, a compiler can warn when a ValueType is added without a code here.
    // Until it gets one, such a value would come out as ptUnset.
    static int typeCode(ValueType type) {
        switch (type) {
        case ValueType::Int: return ptInt;
        case ValueType::Float: return ptFloat;
        case ValueType::Data: return ptData;
        case ValueType::Node: return ptVideoNode;
        case ValueType::Frame: return ptVideoFrame;
        }
        return kUnsetType;
    }

    // Writes *mode only when it returns true. For any other append value *mode keeps what it held,
    // so the result must be checked before mode is read.
    static bool appendMode(int append, detail::AppendMode *mode) {
        switch (append) {
        case maReplace: *mode = detail::AppendMode::Replace; return true;
        case maAppend: *mode = detail::AppendMode::Append; return true;
        default: return false;
        }
    }
};

using Ops = detail::MapOps<MapFace>;

}  // namespace

VSMap *VS_CC createMap() noexcept { return Ops::create("createMap"); }

void VS_CC freeMap(VSMap *map) noexcept { Ops::free(map, "freeMap"); }

void VS_CC clearMap(VSMap *map) noexcept { Ops::clear(map, "clearMap"); }

void VS_CC mapSetError(VSMap *map, const char *errorMessage) noexcept {
    Ops::setError(map, errorMessage, "mapSetError");
}

const char *VS_CC mapGetError(const VSMap *map) noexcept { return Ops::getError(map, "mapGetError"); }

int VS_CC mapNumElements(const VSMap *map, const char *key) noexcept {
    return Ops::numElements(map, key, "mapNumElements");
}

int VS_CC mapGetType(const VSMap *map, const char *key) noexcept { return Ops::getType(map, key, "mapGetType"); }

int64_t VS_CC mapGetInt(const VSMap *map, const char *key, int index, int *error) noexcept {
    return Ops::getInt(map, key, index, error, "mapGetInt");
}

double VS_CC mapGetFloat(const VSMap *map, const char *key, int index, int *error) noexcept {
    return Ops::getFloat(map, key, index, error, "mapGetFloat");
}

const char *VS_CC mapGetData(const VSMap *map, const char *key, int index, int *error) noexcept {
    return Ops::getData(map, key, index, error, "mapGetData");
}

int VS_CC mapGetDataSize(const VSMap *map, const char *key, int index, int *error) noexcept {
    return Ops::getDataSize(map, key, index, error, "mapGetDataSize");
}

VSNode *VS_CC mapGetNode(const VSMap *map, const char *key, int index, int *error) noexcept {
    return Ops::getNode(map, key, index, error, "mapGetNode");
}

int VS_CC mapSetInt(VSMap *map, const char *key, int64_t i, int append) noexcept {
    return Ops::setInt(map, key, i, append, "mapSetInt");
}

int VS_CC mapSetFloat(VSMap *map, const char *key, double d, int append) noexcept {
    return Ops::setFloat(map, key, d, append, "mapSetFloat");
}

// Checks the map, the data and the hint in that order, and only then builds the value and stores
// it. Each failed check returns 1 before Ops::store is reached, so the key keeps the values it
// had.
int VS_CC mapSetData(VSMap *map, const char *key, const char *data, int size, int type, int append) noexcept {
    return guarded("mapSetData", [&] {
        MapData *m = liveMap(map, "mapSetData");
        // There is no map to report on in this case, unlike in the two checks below.
        if (!m) return 1;
        if (!data) {
            reportOn(*m, "mapSetData: null data");
            return 1;
        }
        // The hint is checked but goes no further: Ops::store receives only the bytes, so binary
        // and UTF-8 data are kept alike.
        if (type != dtUnknown && type != dtBinary && type != dtUtf8) {
            reportOn(*m, "mapSetData: unknown data type hint " + std::to_string(type));
            return 1;
        }
        // The string is built with an explicit length, so zero bytes survive. With "abc", size -1
        // takes strlen and gives 3 bytes, size 2 gives "ab" and size 0 gives an empty value.
        std::string value(data, size < 0 ? std::strlen(data) : static_cast<size_t>(size));
        return Ops::store<std::string>(map, key, std::move(value), append, "mapSetData");
    });
}

}  // namespace lisselmark::host::api4
