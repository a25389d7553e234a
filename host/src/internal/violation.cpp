/*
 * Reports a broken contract to the installed handler, or prints it and aborts when there is no
 * handler to take it. A handler that returns lets the process continue, so code that calls
 * report() must still deal with the failure itself. Calls to table members the host does not
 * provide skip the handler and abort directly.
 */
#include "internal/violation.h"

#include <cstdio>
#include <cstdlib>

namespace lisselmark::host::detail {

namespace {

[[noreturn]] void printAndAbort(const std::string &what) noexcept {
    std::fprintf(stderr, "%s\n", violationMessage(what).c_str());
    std::fflush(stderr);
    std::abort();
}

}  // namespace

std::string violationMessage(const std::string &what) { return "host contract violation: " + what; }

void ViolationReporter::report(const std::string &what) const noexcept {
    if (!handler_) printAndAbort(what);
    try {
        handler_(what);
    } catch (...) {
        // An exception cannot leave this noexcept function, so a throwing handler ends in the same
        // message and abort as having none.
        printAndAbort(what);
    }
}

void reportViolation(const ViolationReporter *reporter, const std::string &what) noexcept {
    if (reporter)
        reporter->report(what);
    else
        printAndAbort(what);
}

void abortOnUnusedMember(const char *table, const char *member) noexcept {
    std::fprintf(stderr, "built-in host: %s member %s was called; this host does not provide it\n", table, member);
    std::fflush(stderr);
    std::abort();
}

}  // namespace lisselmark::host::detail
