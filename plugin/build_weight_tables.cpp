/*
 * Builds the spatial and difference weight tables for the selected planes and skips the others.
 * The record's peak and scaled iDev must be set beforehand.
 */
#include "plugin/filter_instance.h"

namespace lisselmark {

void buildWeightTables(FilterInstance& instance) {
    for (int p = 0; p < instance.numPlanes(); ++p) {
        if (!instance.process[p]) continue;
        instance.spatialWeights[p] =
            buildSpatialTable(instance.kernS, instance.diameter[p], instance.sDev[p], instance.cs[p]);
        instance.diffWeights[p] = buildDiffTable(instance.kernI, instance.peak, instance.d2, instance.iDev[p]);
    }
}

}  // namespace lisselmark
