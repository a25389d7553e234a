// The argument map of one call of the filter.
#pragma once

#include "lisselmark/host/host.h"
#include "options.h"

namespace lisselmark::cli {

// `clip`, `ppclip` when given (a null clip is left out), and every filter
// option that was given; nothing else, so the filter's defaults apply.
host::Map filterArguments(const FilterArguments& given, const host::Clip& clip, const host::Clip& ppclip);

}  // namespace lisselmark::cli
