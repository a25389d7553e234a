// The map operations whose logic is the same in every face, over a face's
// traits: `Map` and `Node` (its map and node reference types), `TypeCode`
// with `typeCode(ValueType)` and `kUnsetType` (how it names a value type),
// and `appendMode(int, AppendMode *)` (false for a mode it does not know).
// Each face instantiates these in its own translation unit and passes its
// own operation names, which appear in every message.
#ifndef LISSELMARK_HOST_INTERNAL_FACE_MAPS_H
#define LISSELMARK_HOST_INTERNAL_FACE_MAPS_H

#include <cstdint>
#include <string>
#include <utility>

#include "internal/face_common.h"

namespace lisselmark::host::detail {

template <class Face>
struct MapOps {
    using Map = typename Face::Map;
    using NodeRef = typename Face::Node;
    using TypeCode = typename Face::TypeCode;

    static Map *toFace(MapData *m) { return reinterpret_cast<Map *>(m); }

    static Map *create(const char *op) {
        return guarded(op, [] { return toFace(newPluginMap()); });
    }

    static void free(Map *map, const char *op) {
        guarded(op, [&] { freePluginMap(map, op); });
    }

    static void clear(Map *map, const char *op) {
        guarded(op, [&] {
            if (MapData *m = liveMap(map, op)) m->clear();
        });
    }

    static void setError(Map *map, const char *errorMessage, const char *op) {
        guarded(op, [&] {
            if (MapData *m = liveMap(map, op)) m->setError(errorMessage ? errorMessage : "");
        });
    }

    static const char *getError(const Map *map, const char *op) {
        return guarded(op, [&]() -> const char * {
            MapData *m = liveMap(map, op);
            if (!m || !m->error()) return nullptr;
            return m->error()->c_str();
        });
    }

    static int numElements(const Map *map, const char *key, const char *op) {
        return guarded(op, [&] {
            MapData *m = liveMap(map, op);
            if (!m || !checkKey(key, op)) return -1;
            return m->numElements(key);
        });
    }

    static TypeCode getType(const Map *map, const char *key, const char *op) {
        return guarded(op, [&]() -> TypeCode {
            MapData *m = liveMap(map, op);
            if (!m || !checkKey(key, op)) return Face::kUnsetType;
            const MapEntry *entry = m->find(key);
            return entry ? Face::typeCode(entry->type()) : Face::kUnsetType;
        });
    }

    static int64_t getInt(const Map *map, const char *key, int index, int *error, const char *op) {
        return guarded(op, [&]() -> int64_t {
            const int64_t *v = lookup<int64_t>(map, key, index, error, op);
            return v ? *v : 0;
        });
    }

    static double getFloat(const Map *map, const char *key, int index, int *error, const char *op) {
        return guarded(op, [&] {
            const double *v = lookup<double>(map, key, index, error, op);
            return v ? *v : 0.0;
        });
    }

    static const char *getData(const Map *map, const char *key, int index, int *error, const char *op) {
        return guarded(op, [&]() -> const char * {
            const std::string *v = lookup<std::string>(map, key, index, error, op);
            return v ? v->c_str() : nullptr;
        });
    }

    static int getDataSize(const Map *map, const char *key, int index, int *error, const char *op) {
        return guarded(op, [&] {
            const std::string *v = lookup<std::string>(map, key, index, error, op);
            return v ? static_cast<int>(v->size()) : -1;
        });
    }

    static NodeRef *getNode(const Map *map, const char *key, int index, int *error, const char *op) {
        return guarded(op, [&]() -> NodeRef * {
            const NodePtr *v = lookup<NodePtr>(map, key, index, error, op);
            return v ? reinterpret_cast<NodeRef *>(newNodeRefTo(*v)) : nullptr;
        });
    }

    // Stores one value under the face's append mode; 0 on success, 1 when
    // refused or after reporting. Runs inside the caller's guarded call.
    template <class T>
    static int store(Map *map, const char *key, T value, int append, const char *op) {
        MapData *m = writableMap(map, key, op);
        if (!m) return 1;
        AppendMode mode;
        if (!Face::appendMode(append, &mode)) {
            reportOn(*m, std::string(op) + ": unknown append mode " + std::to_string(append));
            return 1;
        }
        return detail::store(*m, key, std::move(value), mode);
    }

    static int setInt(Map *map, const char *key, int64_t i, int append, const char *op) {
        return guarded(op, [&] { return store<int64_t>(map, key, i, append, op); });
    }

    static int setFloat(Map *map, const char *key, double d, int append, const char *op) {
        return guarded(op, [&] { return store<double>(map, key, d, append, op); });
    }
};

}  // namespace lisselmark::host::detail

#endif
