#ifndef LISSELMARK_WEIGHTS_OUTPUT_GROUP_H
#define LISSELMARK_WEIGHTS_OUTPUT_GROUP_H

namespace lisselmark {

// How many neighbouring outputs of a row the estimators work on side by
// side, one output per lane (not a vector width: a level's vectors may hold
// fewer or more lanes, and use several vectors, or half of one, per group).
inline constexpr int kOutputGroup = 4;

}  // namespace lisselmark

#endif
