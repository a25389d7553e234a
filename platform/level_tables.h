#ifndef LISSELMARK_PLATFORM_LEVEL_TABLES_H
#define LISSELMARK_PLATFORM_LEVEL_TABLES_H

// Kernel tables, one per family (the mean's, the medians', the fit's) and
// level. A table is a struct of slots, each a function pointer or an array
// of them, and of fields that state properties of its level (how it uses the
// slots). Each level's table holds what that level has of its own and
// leaves the other slots null; resolving it fills every null slot from the
// resolved table of the level it falls through to (fallThroughLevel), so
// that a resolved table has no null slot. The scalar level's own table is
// whole. Properties are the level's own and never fall through.
//
// A table type lists its slots in a static member
//   template <class Visit> static void forEachSlot(Visit&& visit)
// that calls visit(&Table::slot, "slot") for each of them.

#include <cstddef>
#include <type_traits>

#include "platform/isa_level.h"

namespace lisselmark {

namespace level_tables {

template <class Slot>
void fillNull(Slot& slot, const Slot& below) {
    if constexpr (std::is_array_v<Slot>) {
        for (std::size_t i = 0; i < std::extent_v<Slot>; ++i) fillNull(slot[i], below[i]);
    } else {
        if (slot == nullptr) slot = below;
    }
}

template <class Slot, class F>
void forEachPointer(const Slot& slot, const Slot& other, F& f) {
    if constexpr (std::is_array_v<Slot>) {
        for (std::size_t i = 0; i < std::extent_v<Slot>; ++i) forEachPointer(slot[i], other[i], f);
    } else {
        f(reinterpret_cast<const void*>(slot), reinterpret_cast<const void*>(other));
    }
}

}  // namespace level_tables

// `own` with its null slots taken from `below`, the resolved table of the
// level it falls through to (null for the scalar level).
template <class Table>
Table resolveTable(const Table& own, const Table* below) {
    Table table = own;
    if (below)
        Table::forEachSlot([&](auto slot, const char*) { level_tables::fillNull(table.*slot, below->*slot); });
    return table;
}

// Calls f(name, pointerInA, pointerInB) for every function pointer of every
// slot of two tables of one family, side by side (array elements under their
// slot's name).
template <class Table, class F>
void forEachSlotPair(const Table& a, const Table& b, F&& f) {
    Table::forEachSlot([&](auto slot, const char* name) {
        auto named = [&](const void* inA, const void* inB) { f(name, inA, inB); };
        level_tables::forEachPointer(a.*slot, b.*slot, named);
    });
}

// The resolved tables of a family, one per level, made once: `own(level)`
// gives a level's own table, or null where the build compiles no kernels
// for it (its slots then are those of the level it falls through to).
template <class Table>
class ResolvedTables {
public:
    explicit ResolvedTables(const Table* (*own)(IsaLevel)) {
        // The scalar level first: every other level falls through to one
        // resolved before it.
        for (IsaLevel level : {IsaLevel::Scalar, IsaLevel::Avx2, IsaLevel::Avx512, IsaLevel::Neon}) {
            const Table* mine = own(level);
            const Table& below = tables_[index(fallThroughLevel(level))];
            if (level == IsaLevel::Scalar)
                tables_[index(level)] = *mine;
            else
                tables_[index(level)] = mine ? resolveTable(*mine, &below) : below;
        }
    }
    const Table& operator[](IsaLevel level) const { return tables_[index(level)]; }

private:
    static std::size_t index(IsaLevel level) { return static_cast<std::size_t>(level); }
    Table tables_[4];
};

}  // namespace lisselmark

// The own tables of a family named `name` (a const Table in each level's
// namespace): LISSELMARK_DECLARE_OWN_TABLES declares them,
// LISSELMARK_OWN_TABLE_OF(name, level) gives the one of a level, or null where the build
// compiles no kernels for that level.
#define LISSELMARK_DECLARE_OWN_TABLES(Table, name)  \
    namespace lisselmark::scalar {                  \
    extern const Table name;                        \
    }                                               \
    namespace lisselmark::avx2 {                    \
    extern const Table name;                        \
    }                                               \
    namespace lisselmark::avx512 {                  \
    extern const Table name;                        \
    }                                               \
    namespace lisselmark::neon {                    \
    extern const Table name;                        \
    }

#if LISSELMARK_KERNELS_AVX2
#define LISSELMARK_OWN_TABLE_AVX2(name) &::lisselmark::avx2::name
#else
#define LISSELMARK_OWN_TABLE_AVX2(name) nullptr
#endif
#if LISSELMARK_KERNELS_AVX512
#define LISSELMARK_OWN_TABLE_AVX512(name) &::lisselmark::avx512::name
#else
#define LISSELMARK_OWN_TABLE_AVX512(name) nullptr
#endif
#if LISSELMARK_KERNELS_NEON
#define LISSELMARK_OWN_TABLE_NEON(name) &::lisselmark::neon::name
#else
#define LISSELMARK_OWN_TABLE_NEON(name) nullptr
#endif
#define LISSELMARK_OWN_TABLE_OF(name, level)                                                 \
    ((level) == ::lisselmark::IsaLevel::Scalar   ? &::lisselmark::scalar::name            \
     : (level) == ::lisselmark::IsaLevel::Avx2   ? LISSELMARK_OWN_TABLE_AVX2(name)        \
     : (level) == ::lisselmark::IsaLevel::Avx512 ? LISSELMARK_OWN_TABLE_AVX512(name)      \
                                                 : LISSELMARK_OWN_TABLE_NEON(name))

// Defines `ownFor(level)`, the own table of a level (null where not
// compiled), and `resolvedFor(level)`, the family's resolved table, made once.
#define LISSELMARK_LEVEL_TABLES(Table, name, ownFor, resolvedFor)                              \
    LISSELMARK_DECLARE_OWN_TABLES(Table, name)                                                  \
    namespace lisselmark {                                                                      \
    const Table* ownFor(IsaLevel level) { return LISSELMARK_OWN_TABLE_OF(name, level); }        \
    const Table& resolvedFor(IsaLevel level) {                                                  \
        static const ResolvedTables<Table> tables(&ownFor);                                     \
        return tables[level];                                                                   \
    }                                                                                           \
    }

#endif
