// The weighted mean's rows with full windows on a plane that is its own
// reference, compiled once per vector level.
//
// The weight of sample q in the window of p is spatial(q - p) x
// intensity(p - q). The spatial table is symmetric under point reflection
// and the intensity table is symmetric, and on a plane that is its own
// reference p's centre value is p's sample value; so q's weight in p's
// window is the very same double as p's weight in q's window. Each such
// pair's weight is therefore looked up and multiplied once, kept, and read
// back by both outputs: for the taps after the centre (the later half of
// the window) at the output itself, for the taps before it at the output of
// the mirrored tap. The centre tap's weight is the same for every output.
// Each output then sums the same weights in the same visiting order with the
// same fused multiply-adds as the walk, so the result is bit-identical. For
// 8-bit samples a vector of columns whose pairs all differ little takes its
// intensity entries from copies held in registers (where the level has
// them: the first 32, or the first 64 in rows where many vectors differ
// more), any other vector all of its entries from the table: the same
// entries either way.
//
// Columns are taken in strips so that the kept weights of the last r + 1
// rows stay in a fast cache; each strip's source rows are converted to
// doubles once, so that the sums take them as memory operands, and the rows
// a strip reaches next are asked for ahead (platform/prefetch.h). The columns
// r to 2r - 1 and their mirror image at the right, whose pairs would reach
// beyond the plane, are left to the caller.

#include "estimators/mean/mean_shared_weights.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "estimators/mean/mean_lane_samples.h"
#include "estimators/mean/mean_middle_stretch.h"
#include "platform/aligned_memory.h"
#include "platform/prefetch.h"

namespace lisselmark::LISSELMARK_LEVEL {

namespace {

template <class Sample>
using Plane = mean_lanes::LanePlane<Sample>;

// The window of diameter D as pairs: the later half's offsets (di > 0, or
// di = 0 and dj > 0) in visiting order, the outputs summed at once and the
// strip's width.
template <int D>
struct PairLayout {
    static constexpr int r = D / 2;
    static constexpr int offsets = r * (2 * r + 2);
    // Each output's sum is one chain of dependent fused multiply-adds, so
    // several chains run side by side: as many vectors as measured fastest
    // with the samples read from memory (more at d 9, fewer with the four
    // lanes' sixteen registers).
    static constexpr int groupVectors = kLanes == 4 ? (D <= 5 ? 4 : 6) : (D <= 5 ? 6 : 8);
    static constexpr int groupLanes = groupVectors * kLanes;
    // Kept weights in the fastest cache, at d 9 in the next one: there a
    // strip that fits the first would be little wider than the 2r columns
    // its pairs reach beyond it, whose weights are formed twice.
    static constexpr int keptBytes = D <= 5 ? 32768 : 131072;
    static constexpr int stripWidth =
        std::max(groupLanes, (keptBytes / (8 * (r + 1) * offsets) - 2 * r) / groupLanes * groupLanes);
    // The sums' window rows in a loop rather than unrolled: at d 9 with
    // four lanes the unrolled sums outgrow the instruction caches (measured
    // about 10 % slower); with eight lanes they measured as fast unrolled.
    static constexpr bool rowByRow = kLanes == 4 && D >= 9;
    // Kept weights per row and offset: the strip and r columns either side.
    static constexpr int extent = (stripWidth + 2 * r + kLanes - 1) / kLanes * kLanes;

    static constexpr int index(int di, int dj) { return di == 0 ? dj - 1 : r + (di - 1) * (2 * r + 1) + dj + r; }
    static constexpr int rowOf(int k) { return k < r ? 0 : (k - r) / (2 * r + 1) + 1; }
    static constexpr int columnOf(int k) { return k < r ? k + 1 : (k - r) % (2 * r + 1) - r; }
};

// Calls group(vectors, x) over the outputs xBegin .. xEnd - 1 in groups of
// the layout's vectors, the last overlapping the one before it (no output
// depends on another); a stretch narrower than a group in smaller ones.
template <int D, class Group>
[[gnu::always_inline]] inline void coverStrip(int xBegin, int xEnd, Group&& group) {
    using Layout = PairLayout<D>;
    if (xEnd - xBegin < Layout::groupLanes) return coverMiddleStretch(xBegin, xEnd, group);
    for (int x = xBegin;; x = std::min(x + Layout::groupLanes, xEnd - Layout::groupLanes)) {
        group(std::integral_constant<int, Layout::groupVectors>{}, x);
        if (x == xEnd - Layout::groupLanes) break;
    }
}

// The kept weights of the last r + 1 rows, a ring indexed by row modulo
// r + 1: per row and offset, the pairs of the samples (first + c, y) and
// their neighbours at the offset, c = 0 .. extent - 1.
template <int D>
class PairWeightRing {
    using Layout = PairLayout<D>;
    static constexpr std::size_t kRowSize = static_cast<std::size_t>(Layout::offsets) * Layout::extent;

public:
    // The memory starts on a cache line, as the rows' alignment assumes.
    PairWeightRing()
        : storage_(kRowSize * (Layout::r + 1) * sizeof(double)), weights_(static_cast<double*>(storage_.data())) {}
    // Row y's weights, offset by offset; entry [k * extent + c] is column first + c.
    double* row(int y) { return weights_ + kRowSize * static_cast<std::size_t>(y % (Layout::r + 1)); }

private:
    ScratchMemory storage_;
    double* weights_;
};

// The source samples of the last D rows as doubles, a ring indexed by row
// modulo D, for the columns first to first + width + 2r - 1 of a strip:
// each sample is converted once, and the sums read it straight from memory.
template <class Sample, int D, bool Clamp>
class SampleRing {
    using Layout = PairLayout<D>;
    static constexpr std::size_t kRowSize = Layout::extent;

public:
    SampleRing() : storage_(kRowSize * D * sizeof(double)), samples_(static_cast<double*>(storage_.data())) {}
    const double* row(int y) const { return samples_ + kRowSize * static_cast<std::size_t>(y % D); }

    // Converts row y's columns first to first + width + 2r - 1, as the walk
    // reads them, the last vector overlapping the one before it.
    void convert(const Plane<Sample>& p, int y, int first, int width) {
        double* out = samples_ + kRowSize * static_cast<std::size_t>(y % D);
        const Sample* in = p.src + y * p.srcStride + first;
        const Ints peak = splatInt(p.peak);
        const int count = width + 2 * Layout::r;
        for (int c = 0;; c = std::min(c + kLanes, count - kLanes)) {
            store(out + c, toDoubles(readSamples<Clamp>(in + c, peak)));
            if (c == count - kLanes) break;
        }
    }

private:
    ScratchMemory storage_;
    double* samples_;
};

// Keeps the pairs of row y at every later-half offset for the columns
// first to first + width + 2r - 1, a vector of columns at a time and only
// as far as asked, so that the lookups of one stretch overlap with the sums
// of the one before.
template <class Sample, int D, bool Clamp>
class PairKeeper {
    using Layout = PairLayout<D>;
    static constexpr int r = Layout::r;

public:
    PairKeeper(const Plane<Sample>& p, int y, int first, int width, double* kept)
        : p_(p), centreRow_(p.ref + y * p.refStride), sourceRow_(p.src + y * p.srcStride), kept_(kept), first_(first),
          next_(first), last_(first + width + 2 * r - kLanes) {
        for (int k = 0; k < Layout::offsets; ++k)
            spatial_[k] = p.spatial[(r + Layout::rowOf(k)) * D + r + Layout::columnOf(k)];
        if constexpr (kNear) findFarColumns(width + 2 * r);
    }

    // Keeps the columns up to `column` (and a few more).
    [[gnu::always_inline]] void keepThrough(int column) {
        while (!done_ && keptEnd_ <= column) keepNextAsChosen();
    }
    void keepAll() {
        while (!done_) keepNextAsChosen();
    }

private:
    // Marks the columns whose pairs at some offset differ by more than the
    // entries held in registers, many columns at a time: a vector of columns
    // without such a pair takes every entry from registers untested, one
    // with such a pair every entry from the table, with one branch per
    // vector, decided long before it is reached (testing each offset's
    // lanes for the table measured slower, its branches mispredicting on
    // noisy content). Where many vectors would go to the table for pairs
    // beyond the 32 entries, the row holds 64, whose lookups cost twice the
    // permutes but spare most of those vectors the table.
    void findFarColumns(int count) {
        const std::ptrdiff_t stride = p_.srcStride;
        int farVectors = 0;
        for (int c = 0; c < count; c += kNearScanSamples) {
            const int n = std::min(kNearScanSamples, count - c);
            const NearScan centres = loadNearScan(centreRow_ + first_ + c, n);
            NearScan widest = noDistance();
            for (int k = 0; k < Layout::offsets; ++k)
                widest = widerDistance(
                    widest, centres,
                    loadNearScan(sourceRow_ + first_ + c + Layout::rowOf(k) * stride + Layout::columnOf(k), n));
            far_[c / kNearScanSamples] = beyondNear(widest);
            if constexpr (kWideRows) {
                wideFar_[c / kNearScanSamples] = beyondWideNear(widest);
                farVectors += markedVectors(far_[c / kNearScanSamples]);
            }
        }
        if constexpr (kWideRows) wide_ = farVectors * kWideShare > count / kLanes;
    }
    // How many of the word's groups of kLanes columns hold a mark.
    static int markedVectors(std::uint64_t marks) {
        for (int shift = 1; shift < kLanes; shift *= 2) marks |= marks >> shift;
        return __builtin_popcountll(marks & kFirstOfEachVector);
    }
    // Whether any of the columns first + c to first + c + kLanes - 1 is
    // marked in `far`.
    static bool anyFar(const std::uint64_t* far, int c) {
        const int word = c / kNearScanSamples, bit = c % kNearScanSamples;
        std::uint64_t marks = far[word] >> bit;
        if (bit > kNearScanSamples - kLanes) marks |= far[word + 1] << (kNearScanSamples - bit);
        return (marks & kVectorMarks) != 0;
    }

    // Calls keep(k, neighbours) for every later-half offset k, neighbours
    // pointing at the samples paired there with those at sourceRow. At d 9
    // the offsets' rows go in a loop: the forty offsets unrolled, besides
    // the unrolled sums, outgrow the instruction caches.
    template <class Keep>
    [[gnu::always_inline]] static void forEachOffset(const Sample* sourceRow, std::ptrdiff_t stride, Keep&& keep) {
        if constexpr (!kOffsetRows) {
#pragma GCC unroll 64
            for (int k = 0; k < Layout::offsets; ++k)
                keep(k, sourceRow + Layout::rowOf(k) * stride + Layout::columnOf(k));
        } else {
#pragma GCC unroll 16
            for (int dj = 1; dj <= r; ++dj) keep(Layout::index(0, dj), sourceRow + dj);
#pragma GCC unroll 1
            for (int di = 1; di <= r; ++di) {
                const Sample* row = sourceRow + di * stride;
                const int first = Layout::index(di, -r);
#pragma GCC unroll 16
                for (int dj = -r; dj <= r; ++dj) keep(first + dj + r, row + dj);
            }
        }
    }

    // The intensity entries of the pairs of the centres' vector with the
    // samples at `neighbours`, from the table; base as in keepNext.
    [[gnu::always_inline]] Doubles tableEntries(const Sample* neighbours, const double* const* base) const {
        unsigned index[kLanes];
        readLaneSamples<Clamp>(neighbours, static_cast<unsigned>(p_.peak), index);
        return lookupEach(base, index);
    }

    // A vector of columns whose differences are all known to be below the
    // entries of `near`: every entry from registers, no lane to test.
    template <class Table>
    [[gnu::always_inline]] void keepFromRegisters(const Table& near) {
        const int x = next_;
        const NearKeys centres = loadNearKeys(centreRow_ + x);
        // In locals, which the stores of weights cannot change.
        const Sample* const sourceRow = sourceRow_ + x;
        const std::ptrdiff_t stride = p_.srcStride;
        double* const kept = kept_ + (x - first_);
        const auto keepNear = [&](int k, const Sample* neighbours) {
            Mask unused;
            const Doubles entries = lookupNear(near, centres, loadNearKeys(neighbours), unused);
            store(kept + k * Layout::extent, splat(spatial_[k]) * entries);
        };
        if constexpr (kOffsetRows) {
            forEachOffset(sourceRow, stride, keepNear);
        } else {
#pragma GCC unroll 64
            for (int k = 0; k < Layout::offsets; ++k)
                keepNear(k, sourceRow + Layout::rowOf(k) * stride + Layout::columnOf(k));
        }
        keptEnd_ = x + kLanes;
        done_ = x == last_;
        next_ = std::min(x + kLanes, last_);
    }
    // Out of line, with the 64 entries loaded per vector rather than held
    // through the row: inline it measured no faster.
    [[gnu::noinline]] void keepFromWideRegisters() { keepFromRegisters(loadWideNearTable(p_.diffCentre)); }

    // Where the wide path is built, inline (as measured fastest); elsewhere
    // left to the compiler, as it was before that path.
    [[gnu::always_inline]] void keepNextAsChosen() {
        if constexpr (kWideRows) keepNext();
        else keepNextLeftToCompiler();
    }
    void keepNextLeftToCompiler() { keepNext(); }

    [[gnu::always_inline]] void keepNext() {
        const int x = next_;
        if constexpr (kNear) {
            if (!anyFar(far_, x - first_)) return keepFromRegisters(near_);
            if constexpr (kWideRows)
                if (wide_ && !anyFar(wideFar_, x - first_)) return keepFromWideRegisters();
        }
        const unsigned peak = static_cast<unsigned>(p_.peak);
        // Entry c - n of the symmetric intensity table is base[n], base =
        // centre entry - c, as in the walk's lookups.
        const double* base[kLanes];
        for (int l = 0; l < kLanes; ++l)
            base[l] = p_.diffCentre - static_cast<int>(readSample<true>(centreRow_ + x + l, peak));
        // In locals, which the stores of weights cannot change.
        const Sample* const sourceRow = sourceRow_ + x;
        const std::ptrdiff_t stride = p_.srcStride;
        double* const kept = kept_ + (x - first_);
        // The entries from a member function rather than a lambda, which
        // measured a few per cent slower here at d 5.
        if constexpr (kOffsetRows) {
            forEachOffset(sourceRow, stride, [&](int k, const Sample* neighbours) {
                store(kept + k * Layout::extent, splat(spatial_[k]) * tableEntries(neighbours, base));
            });
        } else {
#pragma GCC unroll 64
            for (int k = 0; k < Layout::offsets; ++k) {
                const Sample* neighbours = sourceRow + Layout::rowOf(k) * stride + Layout::columnOf(k);
                store(kept + k * Layout::extent, splat(spatial_[k]) * tableEntries(neighbours, base));
            }
        }
        keptEnd_ = x + kLanes;
        done_ = x == last_;
        next_ = std::min(x + kLanes, last_);
    }

    const Plane<Sample>& p_;
    const Sample* centreRow_;
    const Sample* sourceRow_;
    double* kept_;
    int first_;
    int next_;
    int last_;
    int keptEnd_ = 0;
    bool done_ = false;
    double spatial_[Layout::offsets];
    // 8-bit differences are mostly small; deeper samples' rarely are.
    static constexpr bool kNear = kNearEntries > 0 && sizeof(Sample) == 1;
    static constexpr bool kOffsetRows = D >= 9;
    // A row holds the wide entries where more than one vector in
    // kWideShare would otherwise go to the table.
    // At d 9 the wide rows measured slower on the less noisy content than
    // they gained on the noisier.
    static constexpr bool kWideRows = kNear && kWideNearEntries > 0 && D <= 5;
    static constexpr int kWideShare = 4;
    NearTable near_ = kNear ? loadNearTable(p_.diffCentre) : NearTable{};
    // Bit c % 64 of word c / 64: column first + c is far from the near
    // (wide) entries (findFarColumns), and whether the row takes the wide.
    static constexpr std::uint64_t kVectorMarks = (std::uint64_t{1} << kLanes) - 1;
    static constexpr std::uint64_t kFirstOfEachVector = [] {
        std::uint64_t bits = 0;
        for (int c = 0; c < 64; c += kLanes) bits |= std::uint64_t{1} << c;
        return bits;
    }();
    static constexpr int kFarWords = (Layout::extent + 2 * r) / kNearScanSamples + 2;
    std::uint64_t far_[kFarWords] = {};
    std::uint64_t wideFar_[kFarWords] = {};
    bool wide_ = false;
};

// One window row's taps of Vectors vectors of outputs: the sample at
// window column j is row[j], its pair's weight pairs[(j - r) * Step].
template <int Vectors, int D, int Step>
[[gnu::always_inline]] inline void addPairRow(const double* row, const double* pairs, Doubles* acc,
                                              Doubles* weightSum) {
#pragma GCC unroll 16
    for (int j = 0; j < D; ++j) {
        const double* pair = pairs + (j - D / 2) * Step;
        for (int v = 0; v < Vectors; ++v) {
            const Doubles w = load(pair + kLanes * v);
            acc[v] = mulAdd(w, load(row + j + kLanes * v), acc[v]);
            weightSum[v] = weightSum[v] + w;
        }
    }
}

// Outputs x to x + kLanes * Vectors - 1 of row y from the kept weights;
// kept[k] holds the ring's row y - k and samples[i] the source row
// y - r + i as doubles, both of whose first column is `first`.
template <class Sample, int Vectors, int D>
[[gnu::always_inline]] inline void sumKeptWeights(const Plane<Sample>& p, int x, int y, int first,
                                                  const double* const* kept, const double* const* samples,
                                                  Doubles centreWeight) {
    using Layout = PairLayout<D>;
    constexpr int r = Layout::r;
    Doubles acc[Vectors], weightSum[Vectors];
    for (int v = 0; v < Vectors; ++v) acc[v] = weightSum[v] = zeros();
    if constexpr (!Layout::rowByRow) {
#pragma GCC unroll 16
        for (int i = 0; i < D; ++i) {
            const double* windowRow = samples[i] + (x - r - first);
#pragma GCC unroll 16
            for (int j = 0; j < D; ++j) {
                const int di = i - r, dj = j - r;
                // Before the centre: the pair kept at the neighbour for the
                // mirrored offset; after it: the pair kept here.
                const bool before = di < 0 || (di == 0 && dj < 0);
                const double* pair = before ? kept[-di] + Layout::index(-di, -dj) * Layout::extent + (x - first + dj)
                                            : kept[0] + Layout::index(di, dj) * Layout::extent + (x - first);
                for (int v = 0; v < Vectors; ++v) {
                    const Doubles w = di == 0 && dj == 0 ? centreWeight : load(pair + kLanes * v);
                    acc[v] = mulAdd(w, load(windowRow + j + kLanes * v), acc[v]);
                    weightSum[v] = weightSum[v] + w;
                }
            }
        }
    } else {
        const int column = x - first;
        // Rows above the centre: each tap's pair was kept at the neighbour, for
        // the mirrored offset, at (column + dj) + index(-di, -dj) * extent, which
        // steps by 1 - extent along the row.
        const auto rowAbove = [&](int i) {
            const double* pairs = kept[r - i] + Layout::index(r - i, 0) * Layout::extent + column;
            addPairRow<Vectors, D, 1 - Layout::extent>(samples[i] + column - r, pairs, acc, weightSum);
        };
        // Rows below: the pairs kept here, at column + index(di, dj) * extent.
        const auto rowBelow = [&](int i) {
            const double* pairs = kept[0] + Layout::index(i - r, 0) * Layout::extent + column;
            addPairRow<Vectors, D, Layout::extent>(samples[i] + column - r, pairs, acc, weightSum);
        };
#pragma GCC unroll 1
        for (int i = 0; i < r; ++i) rowAbove(i);
        // The centre row: before the centre as above, after it the pairs kept
        // here.
        {
            const double* windowRow = samples[r] + column - r;
#pragma GCC unroll 16
            for (int j = 0; j < D; ++j) {
                const int dj = j - r;
                const double* pair = dj < 0 ? kept[0] + Layout::index(0, -dj) * Layout::extent + (column + dj)
                                            : kept[0] + Layout::index(0, dj) * Layout::extent + column;
                for (int v = 0; v < Vectors; ++v) {
                    const Doubles w = dj == 0 ? centreWeight : load(pair + kLanes * v);
                    acc[v] = mulAdd(w, load(windowRow + j + kLanes * v), acc[v]);
                    weightSum[v] = weightSum[v] + w;
                }
            }
        }
#pragma GCC unroll 1
        for (int i = r + 1; i < D; ++i) rowBelow(i);
    }
    for (int v = 0; v < Vectors; ++v) storeMeans(p, x + kLanes * v, y, acc[v], weightSum[v]);
}

template <class Sample, int D, bool Clamp>
bool sharedWeightRows(const Plane<Sample>& p) {
    using Layout = PairLayout<D>;
    constexpr int r = Layout::r;
    const int xBegin = 2 * r;
    const int xEnd = p.width - 2 * r;
    const int yBegin = r;
    const int yEnd = p.height - r;
    if (xEnd - xBegin < 2 * kLanes || yEnd <= yBegin) return false;
    const int width = std::min(Layout::stripWidth, xEnd - xBegin);
    PairWeightRing<D> ring;
    SampleRing<Sample, D, Clamp> rows;
    const Doubles centreWeight = splat(p.spatial[r * D + r] * p.diffCentre[0]);
    for (int x0 = xBegin;; x0 = std::min(x0 + width, xEnd - width)) {
        const int first = x0 - r;
        for (int y = yBegin - r; y < yBegin; ++y)
            PairKeeper<Sample, D, Clamp>(p, y, first, width, ring.row(y)).keepAll();
        for (int y = yBegin - r; y < yBegin + r; ++y) rows.convert(p, y, first, width);
        for (int y = yBegin; y < yEnd; ++y) {
            PairKeeper<Sample, D, Clamp> keeper(p, y, first, width, ring.row(y));
            if (const int ahead = y + r + kStripRowsAhead; ahead < p.height) {
                const Sample* row = p.src + ahead * p.srcStride;
                prefetchSpan<false>(row + first, row + first + width + 2 * r);
            }
            if (const int ahead = y + kStripRowsAhead; ahead < yEnd) {
                Sample* row = p.dst + ahead * p.dstStride;
                prefetchSpan<true>(row + x0, row + x0 + width);
            }
            rows.convert(p, y + r, first, width);
            const double* kept[r + 1];
            for (int k = 0; k <= r; ++k) kept[k] = ring.row(y - k);
            const double* samples[D];
            for (int i = 0; i < D; ++i) samples[i] = rows.row(y - r + i);
            coverStrip<D>(x0, x0 + width, [&](auto vectors, int x) {
                constexpr int kVectors = decltype(vectors)::value;
                keeper.keepThrough(x + kVectors * kLanes - 1);
                sumKeptWeights<Sample, kVectors, D>(p, x, y, first, kept, samples, centreWeight);
            });
            keeper.keepAll();
        }
        if (x0 == xEnd - width) break;
    }
    return true;
}

}  // namespace

// Where the pairs paid off when measured on noisy natural content: d 3 and
// d 5 with four lanes or more, and d 9 with 8-bit samples (whose table
// lookups cost more there than the kept weights). With fewer lanes the few
// sums side by side cannot hide the latency of their chains, and at d 9 the
// kept weights of deeper samples outgrow the fastest cache; d 7 was not
// measured. Those windows keep their per-output lookups.
template <class Sample, bool Clamp>
bool meanSharedWeightRows(const Plane<Sample>& plane) {
    switch (plane.diameter) {
    case 3: return kLanes >= 4 && sharedWeightRows<Sample, 3, Clamp>(plane);
    case 5: return kLanes >= 4 && sharedWeightRows<Sample, 5, Clamp>(plane);
    case 9: return kLanes >= 4 && sizeof(Sample) == 1 && sharedWeightRows<Sample, 9, Clamp>(plane);
    default: return false;
    }
}

template bool meanSharedWeightRows<std::uint8_t, false>(const Plane<std::uint8_t>&);
template bool meanSharedWeightRows<std::uint16_t, false>(const Plane<std::uint16_t>&);
template bool meanSharedWeightRows<std::uint16_t, true>(const Plane<std::uint16_t>&);

}  // namespace lisselmark::LISSELMARK_LEVEL
