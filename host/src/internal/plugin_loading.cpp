/*
 * Validates what a plugin registers while its entry point runs and writes it into the PluginRecord
 * being built. The opaque plugin handle is turned back into a PluginLoading, configureRecord must
 * succeed first, and addFunction then appends functions. A refused call is reported through the
 * core and returns false with the record unchanged. After the entry point returns, checkConfigured
 * decides whether the record can be used.
 */
#include "internal/plugin_loading.h"

#include <cctype>
#include <optional>
#include <string_view>

#include "lisselmark/host/errors.h"

namespace lisselmark::host::detail {

namespace {

bool isIdentifier(const char *s) {
    // The casts to unsigned char are needed because the cctype functions are undefined for
    // negative char values, which non-ASCII bytes can be.
    if (!s || !*s || !(std::isalpha(static_cast<unsigned char>(*s)) || *s == '_')) return false;
    for (; *s; ++s)
        if (!(std::isalnum(static_cast<unsigned char>(*s)) || *s == '_')) return false;
    return true;
}

}  // namespace

PluginLoading *loadingOf(const void *plugin, const char *op) {
    // Without a handle there is no core whose handler could be asked, so the null reporter makes
    // this print and abort. The cast below relies on loadThrough having passed the address of a
    // PluginLoading as the handle.
    if (!plugin) reportViolation(nullptr, std::string(op) + ": null plugin");
    return static_cast<PluginLoading *>(const_cast<void *>(plugin));
}

bool configureRecord(PluginLoading &l, const char *identifier, const char *ns, const char *name) {
    if (l.record.configured) {
        l.core.report("configPlugin: called twice");
        return false;
    }
    if (!identifier || !*identifier || !name) {
        l.core.report("configPlugin: missing identifier or name");
        return false;
    }
    if (!isIdentifier(ns)) {
        l.core.report(std::string("configPlugin: namespace '") + (ns ? ns : "") + "' is not an identifier");
        return false;
    }
    // Nothing is written before the checks have passed, so a refused first call leaves
    // `configured` false and checkConfigured later throws for it.
    PluginInfo &info = l.record.info;
    info.identifier = identifier;
    info.ns = ns;
    info.name = name;
    l.record.configured = true;
    return true;
}

bool addFunction(PluginLoading &l, const char *name, const char *args, const char *returnType, bool hasCallback,
                 ArgDialect dialect, std::function<void(const MapData &in, MapData &out)> call) {
    if (!l.record.configured) {
        l.core.report("registerFunction: called before configPlugin");
        return false;
    }
    if (!isIdentifier(name)) {
        l.core.report(std::string("registerFunction: function name '") + (name ? name : "") + "' is not an identifier");
        return false;
    }
    if (!args || !hasCallback) {
        l.core.report(std::string("registerFunction: ") + name + " has no argument list or callback");
        return false;
    }
    if (l.record.findFunction(name)) {
        l.core.report(std::string("registerFunction: ") + name + " is registered twice");
        return false;
    }
    std::string error;
    std::optional<Signature> signature = parseSignature(args, &error, dialect);
    if (!signature) {
        l.core.report(std::string("registerFunction: argument list of ") + name + ": " + error);
        return false;
    }
    if (dialect == ArgDialect::Api4) {
        if (!returnType) {
            l.core.report(std::string("registerFunction: ") + name + " has no return type");
            return false;
        }
        // "any" is accepted by itself because it is not parsed as an argument list; other return
        // types must parse like one.
        if (std::string_view(returnType) != "any" && !parseSignature(returnType, &error, dialect)) {
            l.core.report(std::string("registerFunction: return type of ") + name + ": " + error);
            return false;
        }
    }
    FunctionRecord f;
    f.name = name;
    f.arguments = args;
    f.returnType = returnType ? returnType : "";
    f.signature = std::move(*signature);
    f.call = std::move(call);
    // The public info gets copies before `f` is moved into the record; swapping these two lines
    // would publish emptied strings.
    l.record.info.functions.push_back({f.name, f.arguments, f.returnType});
    l.record.functions.push_back(std::move(f));
    return true;
}

void checkConfigured(const PluginRecord &record, const std::string &path, int major, int minor) {
    if (!record.configured) throw HostError(path + ": the plugin did not call configPlugin");
    // The version packs the major number above the low 16 bits: 0x40001 is 4.1. The major must
    // match exactly and the minor may not exceed the host's, so a host offering 4.1 accepts 4.0
    // but one offering 4.0 refuses 4.1.
    const int wantMajor = record.info.apiVersion >> 16;
    const int wantMinor = record.info.apiVersion & 0xffff;
    if (wantMajor != major || wantMinor > minor)
        throw HostError(path + ": the plugin needs API " + std::to_string(wantMajor) + "." + std::to_string(wantMinor) +
                        ", this host offers " + std::to_string(major) + "." + std::to_string(minor));
}

}  // namespace lisselmark::host::detail
