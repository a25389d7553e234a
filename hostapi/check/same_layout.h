// Compile-time comparisons between the host's declaration (global namespace)
// and ours (namespace `ours`), for the layout checks.
#ifndef LISSELMARK_HOSTAPI_CHECK_SAME_LAYOUT_H
#define LISSELMARK_HOSTAPI_CHECK_SAME_LAYOUT_H

#include <stddef.h>

// Offset and size are both compared, since a member can start at the same place yet have another
// width.
#define LM_SAME_PLACE(type, member)                                           \
    static_assert(offsetof(::type, member) == offsetof(ours::type, member) && \
                      sizeof(::type::member) == sizeof(ours::type::member),   \
                  #type "::" #member " differs from the host's")
// Catches what member checks miss, such as an extra field at the end.
#define LM_SAME_SIZE(type) static_assert(sizeof(::type) == sizeof(ours::type), #type " differs in size from the host's")
// Casting to long lets enumerators of two distinct enum types be compared.
#define LM_SAME_VALUE(constant)                                                       \
    static_assert(static_cast<long>(::constant) == static_cast<long>(ours::constant), \
                  #constant " differs from the host's")

#endif
