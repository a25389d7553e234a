// The weighted median read literally: a histogram of peak + 1 bins, every bin
// cleared before every output sample, searched from bin 0 upward. Offered
// both as an estimate for referencePlane and on the plane walk's estimator
// interface, so that a benchmark can run it through the production walk.
#ifndef LISSELMARK_TESTS_REFERENCE_MEDIAN_H
#define LISSELMARK_TESTS_REFERENCE_MEDIAN_H

#include <cmath>
#include <cstddef>
#include <optional>
#include <vector>

#include "estimators/plane_job.h"
#include "reference_walk.h"

namespace lisselmark::reference {

class LiteralMedianHistogram {
public:
    explicit LiteralMedianHistogram(int peak) : bins_(static_cast<std::size_t>(peak) + 1, 0.0) {}

    void clearAll() {
        for (double& bin : bins_) bin = 0.0;
    }

    void add(int value, double weight) { bins_[value] = bins_[value] + weight; }

    // `total` is the window's weight sum in visiting order. With
    // `centreWeighted` the bonus goes to bin `centre` and to the total first.
    // A total that is not finite keeps the source sample (nullopt), as does a
    // search that reaches past bin peak.
    std::optional<int> search(double total, bool centreWeighted, int centre, double bonus) {
        if (centreWeighted) {
            bins_[centre] = bins_[centre] + bonus;
            total = total + bonus;
        }
        if (!std::isfinite(total)) return std::nullopt;
        const double half = total * 0.5;
        double running = 0.0;
        for (std::size_t v = 0; v < bins_.size(); ++v) {
            const double before = running;
            running = running + bins_[v];
            if (running > half) {
                if (before == half) ++exactHalves;
                return static_cast<int>(v);
            }
        }
        return std::nullopt;
    }

    int exactHalves = 0;  // searches that passed a value where the sum was exactly half

private:
    std::vector<double> bins_;
};

// Centre bonus from the tables: spatial centre entry times the intensity
// table's entry 0 (offset peak, or 2 * peak with d2, below its centre), times
// d - 1.
inline double literalCentreBonus(const Tables& t) {
    const int d = t.diameter;
    const int r = d / 2;
    const double* first = t.diffCentre - (t.d2 ? 2 * t.peak : t.peak);
    return (t.spatial[r * d + r] * first[0]) * static_cast<double>(d - 1);
}

// estimate(window) for referencePlane. Pass it through std::ref to read
// exactHalves afterwards.
class ReferenceMedian {
public:
    ReferenceMedian(const Tables& t, int resType)
        : histogram(t.peak), centreWeighted_(resType == 2), bonus_(literalCentreBonus(t)) {}

    std::optional<int> operator()(const Window& win) {
        histogram.clearAll();
        for (const WindowSample& s : win.samples) histogram.add(s.n, s.w);
        double total = 0.0;
        for (const WindowSample& s : win.samples) total = total + s.w;
        return histogram.search(total, centreWeighted_, win.centre, bonus_);
    }

    LiteralMedianHistogram histogram;

private:
    bool centreWeighted_;
    double bonus_;
};

// The same procedure on the plane walk's estimator interface.
class LiteralMedianEstimator {
public:
    explicit LiteralMedianEstimator(const EstimatorSettings& s) : histogram_(s.peak), centreWeighted_(s.resType == 2) {}

    void beginPlane(const PlaneWeights& weights, int) {
        const int d = weights.diameter;
        const int r = d / 2;
        bonus_ = (weights.spatial[r * d + r] * weights.diffFirst[0]) * static_cast<double>(d - 1);
    }
    void beginSample(const WindowGeometry&, int centre) {
        histogram_.clearAll();
        centre_ = centre;
    }
    void add(int, int, int n, double w) { histogram_.add(n, w); }
    bool finish(double weightSum, int& result) {
        const std::optional<int> v = histogram_.search(weightSum, centreWeighted_, centre_, bonus_);
        if (v) result = *v;
        return v.has_value();
    }

private:
    LiteralMedianHistogram histogram_;
    bool centreWeighted_;
    double bonus_ = 0.0;
    int centre_ = 0;
};

}  // namespace lisselmark::reference

#endif
