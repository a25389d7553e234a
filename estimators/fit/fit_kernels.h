#ifndef LISSELMARK_REGRESSION_FIT_KERNELS_H
#define LISSELMARK_REGRESSION_FIT_KERNELS_H

#include <cstddef>

#include "platform/isa_level.h"
#include "estimators/fit/batched_fit.h"
#include "weights/index_form.h"
#include "weights/output_group.h"

namespace lisselmark {

using Matrix3x3 = double[3][3];

// How many neighbouring windows a lane sum kernel sums at once.
inline constexpr int kSumGroup = kOutputGroup;
// Doubles readable past the last weight and the last value of a group.
inline constexpr int kSumPadding = 8;

// The weights and values of kSumGroup windows of the same shape (rows x
// columns, every column inside the plane), for a lane sum kernel. Window l's
// weight at block row k, column c is weights[(k * columns + c) * kSumGroup + l],
// its value values[k * valueStride + c + l]. Plain data only: the level
// sources that read it share no code.
struct LaneSumGroup {
    const double* weights = nullptr;
    const double* values = nullptr;
    int valueStride = 0;
    int rows = 0;
    int columns = 0;
};

// How many neighbouring windows a wide float lane sum kernel sums at once.
inline constexpr int kFloatSumGroupWide = 2 * kSumGroup;

// The windows of kSumGroup (or kFloatSumGroupWide) neighbouring outputs (x,
// y), (x + 1, y), ... of a float plane whose columns all lie inside the
// plane, for a float lane sum kernel. Plain data only, like LaneSumGroup.
struct FloatLaneSumGroup {
    const float* window = nullptr;  // plane row firstY, column x - r
    const float* mirror = nullptr;  // Mirrored: plane row 2y - firstY, column x + r
    std::ptrdiff_t stride = 0;
    int firstRow = 0;  // the window row of plane row firstY
    int rows = 0;      // window rows inside the plane
    int diameter = 0;
    const double* spatial = nullptr;
    const double* diffCentre = nullptr;  // symmetric about its centre entry
    double halfRange = 0.0;              // the table's entries on either side of its centre
    float centres[kFloatSumGroupWide] = {};
    bool allFinite = false;  // every sample the group reads, its centres included, is finite
};

using FloatLaneSumKernel = void (*)(const FloatLaneSumGroup& group, NormalEquations* equations);

// The batched fit's kernels of one level (platform/level_tables.h): its
// properties, then its slots. Every level gives the same results, bit for
// bit; none of its functions allocates.
struct FitKernels {
    // --- properties of the level ----------------------------------------
    IsaLevel level = IsaLevel::Scalar;
    // Whether integer planes sum their windows' equations four at a time in
    // lanes (else one output at a time on the walk, faster without vectors).
    bool sumsIntegerLanes = false;
    // Whether float planes sum two groups at once where both fit
    // (sumFloatLanesWide).
    bool sumsWideFloatGroups = false;

    // --- slots ------------------------------------------------------------
    // fitted[n] = fitPlaneValueAtCentre(requests[n].eq, requests[n].centreRow,
    // requests[n].centreCol) for n < count.
    void (*fitValues)(const FitRequest* requests, int count, double* fitted) = nullptr;
    // For each n < count, what decomposeSvd3x3(a[n], d[n], v[n]) gives.
    void (*decompose)(Matrix3x3* a, double (*d)[3], Matrix3x3* v, int count) = nullptr;
    // equations[l] = the normal equations NormalEquationSums gives for
    // window l of the group, its samples added in block order; each window
    // in a vector lane of its own.
    void (*sumLanes)(const LaneSumGroup& group, NormalEquations* equations) = nullptr;
    // The same for float windows whose weights are formed on the way, each
    // as the float walk forms it: the difference in double in the form's
    // order, |difference| * 65535 limited to halfRange and rounded to
    // nearest with ties away from zero as a distance from the table's centre,
    // the spatial entry times that intensity entry. A sample that is not
    // finite (or whose partner is not, or whose centre is not) adds +0.0 to
    // every sum, which leaves it as the walk's skipping it does. So
    // equations[l].a[0][0] is lane l's weight sum.
    FloatLaneSumKernel sumFloatLanes[3] = {};  // [IndexForm]
    // The same for kFloatSumGroupWide windows.
    FloatLaneSumKernel sumFloatLanesWide[3] = {};

    template <class Visit>
    static void forEachSlot(Visit&& visit) {
        visit(&FitKernels::fitValues, "fitValues");
        visit(&FitKernels::decompose, "decompose");
        visit(&FitKernels::sumLanes, "sumLanes");
        visit(&FitKernels::sumFloatLanes, "sumFloatLanes");
        visit(&FitKernels::sumFloatLanesWide, "sumFloatLanesWide");
    }
};

// The resolved kernels of `level` (no slot null; the scalar ones fit one
// request after the other), and the table of what it has of its own (null
// where the build compiles no kernels for it). Meant to be asked once, at
// filter creation.
const FitKernels& fitKernelsFor(IsaLevel level);
const FitKernels* ownFitKernels(IsaLevel level);

}  // namespace lisselmark

#endif
