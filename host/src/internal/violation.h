// Reporting broken contracts between the host and a plugin or caller.
#ifndef LISSELMARK_HOST_INTERNAL_VIOLATION_H
#define LISSELMARK_HOST_INTERNAL_VIOLATION_H

#include <string>

#include "lisselmark/host/errors.h"

namespace lisselmark::host::detail {

class ViolationReporter {
public:
    explicit ViolationReporter(ViolationHandler handler) : handler_(std::move(handler)) {}

    // Hands the description to the handler; without one (or when the handler
    // throws) prints "host contract violation: <what>" and aborts.
    void report(const std::string &what) const noexcept;

private:
    ViolationHandler handler_;
};

// Reports through `reporter`, or the default handler when it is null.
void reportViolation(const ViolationReporter *reporter, const std::string &what) noexcept;

// The text a failed frame carries when a violation handler returned.
std::string violationMessage(const std::string &what);

// Called through a table member that the built-in host does not provide
// (`table` names the table, `member` the member): prints that and aborts.
[[noreturn]] void abortOnUnusedMember(const char *table, const char *member) noexcept;

}  // namespace lisselmark::host::detail

#endif
