// The regression estimator's sums, several outputs at a time.
//
// One output's sums form chains of dependent additions as long as its
// window; interleaving the chains of kLanes neighbouring outputs lets them
// overlap. Each output still adds its own samples in block order.

#include "estimators/regression_plane.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "estimators/lane_walk.h"
#include "estimators/plane_walk.h"
#include "regression/normal_equation_sums.h"

namespace lisselmark {

namespace {

template <class Sample, bool D2>
class RegressionRows {
public:
    RegressionRows(const PlaneJob<Sample>& job, RegressionEstimator& estimator)
        : job_(job), estimator_(estimator), d_(job.weights.diameter), r_(d_ / 2),
          weights_(static_cast<std::size_t>(d_) * d_ * kLanes) {}

    void run() {
        estimator_.beginPlane(job_.weights, job_.peak);
        walkLaneGroups(job_.source.width, job_.source.height, r_, *this);
    }

    // The lane walk's calls.
    void beginRow(const RowSpan&) {}
    void endRow(const RowSpan&) { estimator_.flush(); }

    template <bool Interior, int Lanes>
    void outputs(int x, const RowSpan& span) {
        const int y = span.y;
        const int peak = job_.peak;
        int centres[Lanes];
        for (int l = 0; l < Lanes; ++l) centres[l] = readSample(job_.reference.row(y)[x + l], peak);
        double weightSums[Lanes];
        windowWeights<Sample, D2, Interior, Lanes>(job_, x, y, centres, weights_.data(), weightSums);

        // With several lanes no window column leaves the plane, so every lane
        // has the same block.
        const int x0 = std::max(0, x - r_);
        const int columns = std::min(job_.source.width - 1, x + r_) - x0 + 1;
        const int firstCol = x0 - (x - r_);
        NormalEquationSums sums[Lanes];
        for (int k = 0; k < span.rows; ++k) {
            const Sample* row = job_.source.row(span.firstY + k) + x0;
            const double* rowWeights =
                weights_.data() + static_cast<std::ptrdiff_t>((span.firstRow + k) * d_ + firstCol) * Lanes;
            const double blockRow = static_cast<double>(k);
            for (int c = 0; c < columns; ++c) {
                const double* w = rowWeights + static_cast<std::ptrdiff_t>(c) * Lanes;
                const double blockCol = static_cast<double>(c);
                for (int l = 0; l < Lanes; ++l)
                    sums[l].add(blockRow, blockCol, w[l], static_cast<double>(readSample(row[c + l], peak)));
            }
        }
        for (int l = 0; l < Lanes; ++l) {
            Sample* out = &job_.destination.row(y)[x + l];
            const Sample source = job_.source.row(y)[x + l];
            if (weightSums[l] >= kWeightSumFloor)
                estimator_.deferFit(sums[l].equations(), span.firstRow, firstCol, out, source);
            else
                *out = source;
        }
    }

private:
    const PlaneJob<Sample>& job_;
    RegressionEstimator& estimator_;
    const int d_;
    const int r_;
    std::vector<double> weights_;  // lane l of window position p at p * kLanes + l
};

}  // namespace

template <class Sample, bool D2>
void RegressionPlanes::filterPlane(const PlaneJob<Sample>& job) {
    RegressionRows<Sample, D2>(job, estimator_).run();
}

template void RegressionPlanes::filterPlane<std::uint8_t, false>(const PlaneJob<std::uint8_t>&);
template void RegressionPlanes::filterPlane<std::uint8_t, true>(const PlaneJob<std::uint8_t>&);
template void RegressionPlanes::filterPlane<std::uint16_t, false>(const PlaneJob<std::uint16_t>&);
template void RegressionPlanes::filterPlane<std::uint16_t, true>(const PlaneJob<std::uint16_t>&);

}  // namespace lisselmark
