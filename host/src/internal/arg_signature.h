// A function's registered argument list ("name:type[]:opt;...") and the check
// of a call's arguments against it.
#ifndef LISSELMARK_HOST_INTERNAL_ARG_SIGNATURE_H
#define LISSELMARK_HOST_INTERNAL_ARG_SIGNATURE_H

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/map_data.h"

namespace lisselmark::host::detail {

enum class ArgType { Clip, Int, Float, Data, Frame, Func };

struct ArgumentDecl {
    std::string name;
    ArgType type = ArgType::Int;
    bool array = false;     // "[]": any number of values
    bool optional = false;  // "opt"
    bool empty = false;     // "empty": an array may have no values
};

using Signature = std::vector<ArgumentDecl>;

// How the API spells the types: version 3 writes clips and frames "clip" and
// "frame", version 4 "vnode" and "vframe".
enum class ArgDialect { Api3, Api4 };

// The parsed list, or nullopt with *error saying what is malformed.
std::optional<Signature> parseSignature(std::string_view text, std::string *error,
                                        ArgDialect dialect = ArgDialect::Api3);

// Null when `args` fits; otherwise the refusal, prefixed with `function`.
std::optional<std::string> checkArguments(const Signature &signature, const MapData &args, std::string_view function);

}  // namespace lisselmark::host::detail

#endif
