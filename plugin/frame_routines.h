#ifndef LISSELMARK_PLUGIN_FRAME_ROUTINES_H
#define LISSELMARK_PLUGIN_FRAME_ROUTINES_H

#include "plugin/filter_instance.h"

namespace lisselmark {

// The frame routine for a sample width (8 bits, or 9 to 16), an estimator
// number and the d2 form; null for an estimator this build does not have.
ProcessFrameFn chooseFrameRoutine(int bitsPerSample, int resType, bool d2);

}  // namespace lisselmark

#endif
