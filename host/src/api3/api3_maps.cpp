// Map operations of the API 3 table.
#include <cstring>

#include "api3/api3_functions.h"
#include "api3/api3_support.h"

namespace lisselmark::host::api3 {

namespace {

using detail::AppendMode;
using detail::checkKey;
using detail::lookup;
using detail::MapEntry;
using detail::ValueType;

char typeChar(ValueType type) {
    switch (type) {
    case ValueType::Int: return 'i';
    case ValueType::Float: return 'f';
    case ValueType::Data: return 's';
    case ValueType::Node: return 'c';
    case ValueType::Frame: return 'v';
    }
    return 'u';
}

// The map to write and the mode, or null after reporting.
MapData *writableMap(VSMap *map, const char *key, int append, AppendMode *mode, const char *op) {
    MapData *m = detail::writableMap(map, key, op);
    if (!m)
        return nullptr;
    switch (append) {
    case paReplace: *mode = AppendMode::Replace; break;
    case paAppend: *mode = AppendMode::Append; break;
    case paTouch: *mode = AppendMode::Touch; break;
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

void VS_CC setError(VSMap *map, const char *errorMessage) noexcept {
    guarded("setError", [&] {
        if (MapData *m = liveMap(map, "setError"))
            m->setError(errorMessage ? errorMessage : "");
    });
}

const char *VS_CC getError(const VSMap *map) noexcept {
    return guarded("getError", [&]() -> const char * {
        MapData *m = liveMap(map, "getError");
        if (!m || !m->error())
            return nullptr;
        return m->error()->c_str();
    });
}

int VS_CC propNumElements(const VSMap *map, const char *key) noexcept {
    return guarded("propNumElements", [&] {
        MapData *m = liveMap(map, "propNumElements");
        if (!m || !checkKey(key, "propNumElements"))
            return -1;
        return m->numElements(key);
    });
}

char VS_CC propGetType(const VSMap *map, const char *key) noexcept {
    return guarded("propGetType", [&] {
        MapData *m = liveMap(map, "propGetType");
        if (!m || !checkKey(key, "propGetType"))
            return 'u';
        const MapEntry *entry = m->find(key);
        return entry ? typeChar(entry->type()) : 'u';
    });
}

int64_t VS_CC propGetInt(const VSMap *map, const char *key, int index, int *error) noexcept {
    return guarded("propGetInt", [&]() -> int64_t {
        const int64_t *v = lookup<int64_t>(map, key, index, error, "propGetInt");
        return v ? *v : 0;
    });
}

double VS_CC propGetFloat(const VSMap *map, const char *key, int index, int *error) noexcept {
    return guarded("propGetFloat", [&] {
        const double *v = lookup<double>(map, key, index, error, "propGetFloat");
        return v ? *v : 0.0;
    });
}

const char *VS_CC propGetData(const VSMap *map, const char *key, int index, int *error) noexcept {
    return guarded("propGetData", [&]() -> const char * {
        const std::string *v = lookup<std::string>(map, key, index, error, "propGetData");
        return v ? v->c_str() : nullptr;
    });
}

int VS_CC propGetDataSize(const VSMap *map, const char *key, int index, int *error) noexcept {
    return guarded("propGetDataSize", [&] {
        const std::string *v = lookup<std::string>(map, key, index, error, "propGetDataSize");
        return v ? static_cast<int>(v->size()) : -1;
    });
}

VSNodeRef *VS_CC propGetNode(const VSMap *map, const char *key, int index, int *error) noexcept {
    return guarded("propGetNode", [&]() -> VSNodeRef * {
        const detail::NodePtr *v = lookup<detail::NodePtr>(map, key, index, error, "propGetNode");
        if (!v)
            return nullptr;
        return toVS(detail::newNodeRefTo(*v));
    });
}

int VS_CC propSetInt(VSMap *map, const char *key, int64_t i, int append) noexcept {
    return guarded("propSetInt", [&] { return store<int64_t>(map, key, i, append, "propSetInt"); });
}

int VS_CC propSetFloat(VSMap *map, const char *key, double d, int append) noexcept {
    return guarded("propSetFloat", [&] { return store<double>(map, key, d, append, "propSetFloat"); });
}

int VS_CC propSetData(VSMap *map, const char *key, const char *data, int size, int append) noexcept {
    return guarded("propSetData", [&] {
        std::string value;
        if (append != paTouch) {
            if (!data) {
                detail::reportViolation(nullptr, "propSetData: null data");
                return 1;
            }
            value.assign(data, size < 0 ? std::strlen(data) : static_cast<size_t>(size));
        }
        return store<std::string>(map, key, std::move(value), append, "propSetData");
    });
}

int VS_CC propSetNode(VSMap *map, const char *key, VSNodeRef *node, int append) noexcept {
    return guarded("propSetNode", [&] {
        detail::NodePtr value;
        if (append != paTouch) {
            NodeRefHandle *h = detail::liveNodeRef(node, "propSetNode");
            if (!h)
                return 1;
            value = h->node;
        }
        return store<detail::NodePtr>(map, key, std::move(value), append, "propSetNode");
    });
}

}  // namespace lisselmark::host::api3
