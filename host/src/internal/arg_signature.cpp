/*
 * Parses the argument string of a plugin function and checks the arguments of a call against it.
 * parseSignature cuts the text at ';' into arguments and each argument at ':' into name, type and
 * flags, and stops at the first fault with a message in *error. checkArguments holds a map of
 * values against the resulting Signature and returns the first complaint, or nullopt when the call
 * fits. The dialect matters only while parsing; messages about a call use one set of type names
 * for both.
 */
#include "internal/arg_signature.h"

#include <algorithm>
#include <cctype>

namespace lisselmark::host::detail {

namespace {

// Keeps empty parts: "a;" gives "a" and "", and empty text gives one empty part, so the result is
// never empty. The parts are views into text and must not outlive it.
std::vector<std::string_view> split(std::string_view text, char sep) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        size_t pos = text.find(sep, start);
        parts.push_back(text.substr(start, pos == std::string_view::npos ? pos : pos - start));
        if (pos == std::string_view::npos) return parts;
        start = pos + 1;
    }
}

// The casts to unsigned char are needed because the character tests are undefined for negative
// values, which a plain char can hold.
bool isIdentifier(std::string_view s) {
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// Only the clip and frame names depend on the dialect. Under Api4 "vnode" is a clip and "clip" is
// unknown; otherwise it is the other way round.
std::optional<ArgType> typeNamed(std::string_view name, ArgDialect dialect) {
    const bool api4 = dialect == ArgDialect::Api4;
    if (name == (api4 ? "vnode" : "clip")) return ArgType::Clip;
    if (name == "int") return ArgType::Int;
    if (name == "float") return ArgType::Float;
    if (name == "data") return ArgType::Data;
    if (name == (api4 ? "vframe" : "frame")) return ArgType::Frame;
    if (name == "func") return ArgType::Func;
    return std::nullopt;
}

const char *typeName(ArgType type) {
    switch (type) {
    case ArgType::Clip: return "clip";
    case ArgType::Int: return "int";
    case ArgType::Float: return "float";
    case ArgType::Data: return "data";
    case ArgType::Frame: return "frame";
    case ArgType::Func: return "func";
    }
    return "?";
}

const char *valueTypeName(ValueType type) {
    switch (type) {
    case ValueType::Int: return "int";
    case ValueType::Float: return "float";
    case ValueType::Data: return "data";
    case ValueType::Node: return "clip";
    case ValueType::Frame: return "frame";
    }
    return "?";
}

// Matches exactly, with no conversion between numbers: an int value is refused for a float
// argument.
bool accepts(ArgType arg, ValueType value) {
    switch (arg) {
    case ArgType::Clip: return value == ValueType::Node;
    case ArgType::Int: return value == ValueType::Int;
    case ArgType::Float: return value == ValueType::Float;
    case ArgType::Data: return value == ValueType::Data;
    case ArgType::Frame: return value == ValueType::Frame;
    case ArgType::Func: return false;  // maps hold no functions here
    }
    return false;
}

}  // namespace

// With Api4, "src:vnode;radius:int[]:opt:empty;" gives a required clip and an optional int array
// that may be empty. error must not be null, as each failure writes to it unchecked.
std::optional<Signature> parseSignature(std::string_view text, std::string *error, ArgDialect dialect) {
    Signature signature;
    for (std::string_view item : split(text, ';')) {
        // Allows the usual closing ';', which leaves an empty last part.
        if (item.empty()) continue;
        std::vector<std::string_view> fields = split(item, ':');
        if (fields.size() < 2) {
            *error = "argument '" + std::string(item) + "' has no type";
            return std::nullopt;
        }
        ArgumentDecl decl;
        decl.name = std::string(fields[0]);
        if (!isIdentifier(decl.name)) {
            *error = "argument name '" + decl.name + "' is not an identifier";
            return std::nullopt;
        }
        std::string_view type = fields[1];
        // A bare "[]" is too short to be stripped, so it fails below as an unknown type.
        if (type.size() > 2 && type.substr(type.size() - 2) == "[]") {
            decl.array = true;
            type.remove_suffix(2);
        }
        std::optional<ArgType> t = typeNamed(type, dialect);
        if (!t) {
            *error = "argument '" + decl.name + "' has unknown type '" + std::string(fields[1]) + "'";
            return std::nullopt;
        }
        decl.type = *t;
        // Flags may come in any order. "empty" is accepted on a plain argument too, but
        // checkArguments heeds it only for arrays.
        for (size_t i = 2; i < fields.size(); ++i) {
            if (fields[i] == "opt")
                decl.optional = true;
            else if (fields[i] == "empty")
                decl.empty = true;
            else {
                *error = "argument '" + decl.name + "' has unknown flag '" + std::string(fields[i]) + "'";
                return std::nullopt;
            }
        }
        auto same = [&](const ArgumentDecl &a) { return a.name == decl.name; };
        if (std::any_of(signature.begin(), signature.end(), same)) {
            *error = "argument '" + decl.name + "' is listed twice";
            return std::nullopt;
        }
        signature.push_back(std::move(decl));
    }
    return signature;
}

// Goes through the given values first and looks for missing arguments last, so a misspelt name is
// reported as unknown rather than as a required argument that is absent.
std::optional<std::string> checkArguments(const Signature &signature, const MapData &args, std::string_view function) {
    const std::string prefix = std::string(function) + ": ";
    for (const auto &item : args.entries()) {
        const std::string &key = item.first;
        const MapEntry &entry = item.second;
        auto decl =
            std::find_if(signature.begin(), signature.end(), [&](const ArgumentDecl &a) { return a.name == key; });
        if (decl == signature.end()) return prefix + "no argument named '" + key + "'";
        if (!accepts(decl->type, entry.type()))
            return prefix + "argument '" + key + "' must be " + typeName(decl->type) + ", not " +
                   valueTypeName(entry.type());
        if (!decl->array && entry.size() > 1)
            return prefix + "argument '" + key + "' takes one value, not " + std::to_string(entry.size());
        // A key can be present with no values; that passes only for an array declared "empty",
        // even if the argument is optional.
        if (entry.size() == 0 && !(decl->array && decl->empty)) return prefix + "argument '" + key + "' has no value";
    }
    // Presence is enough here, since entries without values were dealt with above.
    for (const ArgumentDecl &decl : signature)
        if (!decl.optional && !args.find(decl.name)) return prefix + "argument '" + decl.name + "' is required";
    return std::nullopt;
}

}  // namespace lisselmark::host::detail
