// Planes with padded strides and random content for estimator tests.
#ifndef LISSELMARK_TESTS_ESTIMATORS_TEST_PLANES_H
#define LISSELMARK_TESTS_ESTIMATORS_TEST_PLANES_H

#include <cstdint>
#include <random>
#include <vector>

#include "estimators/plane_job.h"
#include "weights/weight_tables.h"

namespace lisselmark::test {

// A plane whose rows are longer than its width, so code that mistakes the width for the stride
// reads or writes the wrong samples. Padding and fresh samples alike start as 0xAB.
template <class Sample>
class TestPlane {
public:
    TestPlane(int width, int height, int padding = 7)
        : width_(width), height_(height), stride_(width + padding),
          data_(static_cast<std::size_t>(stride_) * height, Sample{0xAB}) {}

    // Unchecked: an x from the width up to the stride lands in the row's padding.
    Sample& at(int x, int y) { return data_[static_cast<std::size_t>(y) * stride_ + x]; }
    Sample at(int x, int y) const { return data_[static_cast<std::size_t>(y) * stride_ + x]; }

    // The views point into data_, so the plane must outlive them.
    PlaneView<Sample> view() const { return {data_.data(), stride_, width_, height_}; }
    MutablePlaneView<Sample> mutableView() { return {data_.data(), stride_, width_, height_}; }

    // Uniform noise up to `maxValue`, optionally in flat patches so that
    // windows hold many equal values.
    void fillRandom(std::mt19937& rng, int maxValue, int patch = 1) {
        std::uniform_int_distribution<int> dist(0, maxValue);
        // Rows run down and columns rightwards, so a patch's top-left sample is drawn before the
        // others copy it: with patch 4, (6, 5) takes the value at (4, 4).
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                at(x, y) = (patch > 1 && (x % patch || y % patch)) ? at(x - x % patch, y - y % patch)
                                                                   : static_cast<Sample>(dist(rng));
    }

    void fill(Sample v) {
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) at(x, y) = v;
    }

    // Padding is left out of the comparison. The other plane must be at least as large as this
    // one.
    bool samePixels(const TestPlane& other) const {
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                if (at(x, y) != other.at(x, y)) return false;
        return true;
    }

    int width() const { return width_; }
    int height() const { return height_; }

private:
    int width_, height_;
    // Declared before data_, whose size is computed from it during construction.
    std::ptrdiff_t stride_;
    std::vector<Sample> data_;
};

// The tables of one plane, built by the production table builders.
struct TestTables {
    AlignedTable spatial;
    AlignedTable diff;
    int diameter;
    int peak;
    bool d2;

    TestTables(int kernS, int kernI, int diameter_, double sDev, double iDev, double cs, int peak_, bool d2_)
        : spatial(buildSpatialTable(kernS, diameter_, sDev, cs)), diff(buildDiffTable(kernI, peak_, d2_, iDev)),
          diameter(diameter_), peak(peak_), d2(d2_) {}

    // The centre entry depends on peak and d2, so these must be the values the diff table was
    // built with.
    PlaneWeights weights() const {
        return PlaneWeights({spatial.get(), diameter}, {diff.get(), diffTableCentre(peak, d2)});
    }
};

template <class Sample>
PlaneJob<Sample> makeJob(const TestPlane<Sample>& src, const TestPlane<Sample>& pp, TestPlane<Sample>& dst,
                         const TestTables& tables) {
    // Centres come from pp and neighbours from src; passing src twice means no separate clip. The
    // job does not carry d2, so the caller must give the walk the tables' own flag.
    PlaneJob<Sample> job;
    job.source = src.view();
    job.reference = pp.view();
    job.destination = dst.mutableView();
    job.weights = tables.weights();
    job.peak = tables.peak;
    return job;
}

}  // namespace lisselmark::test

#endif
