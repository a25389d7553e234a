// Map operations of the API 4 table.
#include <cstring>
#include <string>

#include "api4/api4_functions.h"
#include "api4/api4_support.h"

namespace lisselmark::host::api4 {

namespace {

using detail::AppendMode;
using detail::checkKey;
using detail::lookup;
using detail::MapEntry;
using detail::ValueType;

int typeConstant(ValueType type) {
    switch (type) {
    case ValueType::Int: return ptInt;
    case ValueType::Float: return ptFloat;
    case ValueType::Data: return ptData;
    case ValueType::Node: return ptVideoNode;
    case ValueType::Frame: return ptVideoFrame;
    }
    return ptUnset;
}

// The map to write and the mode, or null after reporting.
MapData *writableMap(VSMap *map, const char *key, int append, AppendMode *mode, const char *op) {
    MapData *m = detail::writableMap(map, key, op);
    if (!m)
        return nullptr;
    switch (append) {
    case maReplace: *mode = AppendMode::Replace; break;
    case maAppend: *mode = AppendMode::Append; break;
    default:
        reportOn(*m, std::string(op) + ": unknown append mode " + std::to_string(append));
        return nullptr;
    }
    return m;
}

template <class T>
int store(VSMap *map, const char *key, T value, int append, const char *op) {
    AppendMode mode;
    MapData *m = writableMap(map, key, append, &mode, op);
    return m ? detail::store(*m, key, std::move(value), mode) : 1;
}

}  // namespace

VSMap *VS_CC createMap() noexcept {
    return guarded("createMap", [] { return toVS(detail::newPluginMap()); });
}

void VS_CC freeMap(VSMap *map) noexcept {
    guarded("freeMap", [&] { detail::freePluginMap(map, "freeMap"); });
}

void VS_CC clearMap(VSMap *map) noexcept {
    guarded("clearMap", [&] {
        if (MapData *m = liveMap(map, "clearMap"))
            m->clear();
    });
}

void VS_CC mapSetError(VSMap *map, const char *errorMessage) noexcept {
    guarded("mapSetError", [&] {
        if (MapData *m = liveMap(map, "mapSetError"))
            m->setError(errorMessage ? errorMessage : "");
    });
}

const char *VS_CC mapGetError(const VSMap *map) noexcept {
    return guarded("mapGetError", [&]() -> const char * {
        MapData *m = liveMap(map, "mapGetError");
        if (!m || !m->error())
            return nullptr;
        return m->error()->c_str();
    });
}

int VS_CC mapNumElements(const VSMap *map, const char *key) noexcept {
    return guarded("mapNumElements", [&] {
        MapData *m = liveMap(map, "mapNumElements");
        if (!m || !checkKey(key, "mapNumElements"))
            return -1;
        return m->numElements(key);
    });
}

int VS_CC mapGetType(const VSMap *map, const char *key) noexcept {
    return guarded("mapGetType", [&] {
        MapData *m = liveMap(map, "mapGetType");
        if (!m || !checkKey(key, "mapGetType"))
            return static_cast<int>(ptUnset);
        const MapEntry *entry = m->find(key);
        return entry ? typeConstant(entry->type()) : static_cast<int>(ptUnset);
    });
}

int64_t VS_CC mapGetInt(const VSMap *map, const char *key, int index, int *error) noexcept {
    return guarded("mapGetInt", [&]() -> int64_t {
        const int64_t *v = lookup<int64_t>(map, key, index, error, "mapGetInt");
        return v ? *v : 0;
    });
}

double VS_CC mapGetFloat(const VSMap *map, const char *key, int index, int *error) noexcept {
    return guarded("mapGetFloat", [&] {
        const double *v = lookup<double>(map, key, index, error, "mapGetFloat");
        return v ? *v : 0.0;
    });
}

const char *VS_CC mapGetData(const VSMap *map, const char *key, int index, int *error) noexcept {
    return guarded("mapGetData", [&]() -> const char * {
        const std::string *v = lookup<std::string>(map, key, index, error, "mapGetData");
        return v ? v->c_str() : nullptr;
    });
}

int VS_CC mapGetDataSize(const VSMap *map, const char *key, int index, int *error) noexcept {
    return guarded("mapGetDataSize", [&] {
        const std::string *v = lookup<std::string>(map, key, index, error, "mapGetDataSize");
        return v ? static_cast<int>(v->size()) : -1;
    });
}

VSNode *VS_CC mapGetNode(const VSMap *map, const char *key, int index, int *error) noexcept {
    return guarded("mapGetNode", [&]() -> VSNode * {
        const NodePtr *v = lookup<NodePtr>(map, key, index, error, "mapGetNode");
        return v ? toVS(detail::newNodeRefTo(*v)) : nullptr;
    });
}

int VS_CC mapSetInt(VSMap *map, const char *key, int64_t i, int append) noexcept {
    return guarded("mapSetInt", [&] { return store<int64_t>(map, key, i, append, "mapSetInt"); });
}

int VS_CC mapSetFloat(VSMap *map, const char *key, double d, int append) noexcept {
    return guarded("mapSetFloat", [&] { return store<double>(map, key, d, append, "mapSetFloat"); });
}

int VS_CC mapSetData(VSMap *map, const char *key, const char *data, int size, int type, int append) noexcept {
    return guarded("mapSetData", [&] {
        MapData *m = liveMap(map, "mapSetData");
        if (!m)
            return 1;
        if (!data) {
            reportOn(*m, "mapSetData: null data");
            return 1;
        }
        if (type != dtUnknown && type != dtBinary && type != dtUtf8) {
            reportOn(*m, "mapSetData: unknown data type hint " + std::to_string(type));
            return 1;
        }
        std::string value(data, size < 0 ? std::strlen(data) : static_cast<size_t>(size));
        return store<std::string>(map, key, std::move(value), append, "mapSetData");
    });
}

int VS_CC mapSetNode(VSMap *map, const char *key, VSNode *node, int append) noexcept {
    return guarded("mapSetNode", [&] {
        NodeRefHandle *h = detail::liveNodeRef(node, "mapSetNode");
        if (!h)
            return 1;
        return store<NodePtr>(map, key, h->node, append, "mapSetNode");
    });
}

}  // namespace lisselmark::host::api4
