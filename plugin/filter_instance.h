#ifndef LISSELMARK_PLUGIN_FILTER_INSTANCE_H
#define LISSELMARK_PLUGIN_FILTER_INSTANCE_H

#include <cstdint>

#include <VapourSynth.h>

#include "estimators/plane_job.h"
#include "weights/aligned_table.h"
#include "weights/weight_tables.h"

namespace lisselmark {

struct FilterInstance;

// One of the twelve frame routines: filters every selected plane of `dst`
// from `src` (neighbours) and `pp` (window centres). May throw
// std::bad_alloc when its scratch memory cannot be obtained.
using ProcessFrameFn = void (*)(const VSFrameRef* src, const VSFrameRef* pp, VSFrameRef* dst,
                                const FilterInstance* instance, const VSAPI* vsapi);

// The record a created filter carries. Written only during creation and
// read-only afterwards, so frame calls on several threads share it freely.
struct FilterInstance {
    VSNodeRef* node = nullptr;    // source clip, owned
    VSNodeRef* ppNode = nullptr;  // pre-processed clip (or a second reference to the source), owned
    const VSVideoInfo* vi = nullptr;  // the source's video info, valid while `node` is held
    std::int32_t process[3] = {};
    std::int32_t diameter[3] = {};
    double sDev[3] = {};
    double iDev[3] = {};  // already scaled by peak / 255
    double cs[3] = {};
    bool d2 = false;
    std::int32_t kernS = 0;
    std::int32_t kernI = 0;
    std::int32_t resType = 0;
    std::int32_t peak = 0;
    AlignedTable spatialWeights[3];  // null for planes without tables
    AlignedTable diffWeights[3];
    ProcessFrameFn processFrame = nullptr;

    int numPlanes() const { return vi->format->numPlanes; }

    PlaneWeights planeWeights(int plane) const {
        return {spatialWeights[plane].get(), diffWeights[plane].get() + diffTableCentre(peak, d2),
                diameter[plane]};
    }
};

// Allocates and fills the spatial and intensity tables of every plane below
// the format's plane count whose `process` flag is set.
void buildWeightTables(FilterInstance& instance);

}  // namespace lisselmark

#endif
