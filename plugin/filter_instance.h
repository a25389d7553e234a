#ifndef LISSELMARK_PLUGIN_FILTER_INSTANCE_H
#define LISSELMARK_PLUGIN_FILTER_INSTANCE_H

#include <cstdint>

#include "estimators/mean/mean_plane.h"
#include "estimators/median/median_kernels.h"
#include "estimators/plane_job.h"
#include "estimators/fit/fit_kernels.h"
#include "weights/aligned_table.h"
#include "weights/weight_tables.h"

namespace lisselmark {

// The record a created filter carries, for one host interface `Face` (see
// plugin/api3/face.h and plugin/api4/face.h). Written only during creation
// and read-only afterwards, so frame calls on several threads share it.
template <class Face>
struct FilterInstance;

// One of the twelve frame routines: filters every selected plane of `dst`
// from `src` (neighbours) and `pp` (window centres). May throw
// std::bad_alloc when its scratch memory cannot be obtained.
template <class Face>
using ProcessFrameFn = void (*)(const typename Face::Frame* src, const typename Face::Frame* pp,
                                typename Face::Frame* dst, const FilterInstance<Face>* instance,
                                const typename Face::Api* vsapi);

template <class Face>
struct FilterInstance {
    typename Face::Node* node = nullptr;           // source clip, owned
    typename Face::Node* ppNode = nullptr;         // pre-processed clip (or a second reference to the source), owned
    const typename Face::VideoInfo* vi = nullptr;  // the source's video info, valid while `node` is held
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
    ProcessFrameFn<Face> processFrame = nullptr;
    const MeanKernels* meanKernels = nullptr;      // the kernels of the level chosen at creation, for restype 0
    const FitKernels* fitKernels = nullptr;        // and for restype 3
    const MedianKernels* medianKernels = nullptr;  // and for restypes 1 and 2

    int numPlanes() const { return Face::numPlanes(*vi); }

    PlaneWeights planeWeights(int plane) const {
        return PlaneWeights({spatialWeights[plane].get(), diameter[plane]},
                            {diffWeights[plane].get(), diffTableCentre(peak, d2)});
    }
};

// Allocates and fills the spatial and intensity tables of every plane below
// the format's plane count whose `process` flag is set.
template <class Instance>
void buildWeightTables(Instance& instance) {
    for (int p = 0; p < instance.numPlanes(); ++p) {
        if (!instance.process[p]) continue;
        instance.spatialWeights[p] =
            buildSpatialTable(instance.kernS, instance.diameter[p], instance.sDev[p], instance.cs[p]);
        instance.diffWeights[p] = buildDiffTable(instance.kernI, instance.peak, instance.d2, instance.iDev[p]);
    }
}

}  // namespace lisselmark

#endif
