// The plane fits of a batch, decomposed kVecLanes at a time in vector lanes,
// compiled once per vector level. Every lane performs exactly the operations
// of the scalar decomposition (svd3x3.cpp) on its own matrix, in
// the same order: IEEE addition, multiplication, division and square root
// round the same in a lane as in a scalar register, and nothing here fuses a
// multiply with an add. Where the scalar code branches on data, both sides
// are computed and each lane keeps the one its own data chose; a side a lane
// did not choose may compute garbage (division by zero, NaN), which is
// thrown away.
//
// Everything here lives in the level's namespace or has internal linkage,
// and the rest of the library is reached only through out-of-line functions
// and always-inlined ones, so no code built with this level's instructions
// can stand in for baseline code elsewhere.
#include <cstdint>

#include "platform/vector.h"
#include "estimators/fit/fit_kernels.h"
#include "estimators/fit/plane_at_centre.h"
#include "estimators/fit/pseudo_inverse_solve.h"
#include "estimators/fit/svd3x3.h"

namespace lisselmark::LISSELMARK_LEVEL {
namespace {

// A value per fit lane. Each value spans kRegisters vector registers; the
// registers hold unrelated fits, so their chains of divisions and square
// roots overlap in the processor instead of waiting on each other. Two
// registers at least; eight lanes at least (measured: more gains nothing on
// AVX2, two eight-lane registers beat one on AVX-512).
constexpr int kRegisters = kLanes >= 4 ? 2 : 8 / kLanes;
constexpr int kVecLanes = kLanes * kRegisters;
constexpr int kMaxSweeps = 30;
constexpr int kChunk = 128;  // fits whose working state is kept at a time

// Every helper taking a Vec is forced inline: a Vec handed to a real call
// would travel through memory.
#define LM_LANEWISE [[gnu::always_inline]] inline

struct Vec {
    Doubles r[kRegisters];

    LM_LANEWISE double operator[](int lane) const { return laneOf(r[lane / kLanes], lane % kLanes); }
    LM_LANEWISE void set(int lane, double x) { setLane(r[lane / kLanes], lane % kLanes, x); }
};

// One flag per fit lane.
struct Flags {
    Mask r[kRegisters];
};

// The lanes of a whole group of fits move through arrays, one vector load or
// store per register; set() and operator[] serve single lanes.
LM_LANEWISE Vec fromLanes(const double (&lanes)[kVecLanes]) {
    Vec z;
    for (int n = 0; n < kRegisters; ++n) z.r[n] = load(lanes + kLanes * n);
    return z;
}
LM_LANEWISE void toLanes(Vec x, double (&lanes)[kVecLanes]) {
    for (int n = 0; n < kRegisters; ++n) store(lanes + kLanes * n, x.r[n]);
}

template <class Result, class Op, class... Args>
LM_LANEWISE Result each(Op op, Args... args) {
    Result z;
    for (int n = 0; n < kRegisters; ++n) z.r[n] = op(args.r[n]...);
    return z;
}

LM_LANEWISE Vec splatAll(double x) {
    Vec z;
    for (Doubles& r : z.r) r = splat(x);
    return z;
}
LM_LANEWISE Vec zeroes() { return splatAll(0.0); }

LM_LANEWISE Vec operator+(Vec x, Vec y) {
    return each<Vec>([](Doubles a, Doubles b) { return a + b; }, x, y);
}
LM_LANEWISE Vec operator-(Vec x, Vec y) {
    return each<Vec>([](Doubles a, Doubles b) { return a - b; }, x, y);
}
LM_LANEWISE Vec operator*(Vec x, Vec y) {
    return each<Vec>([](Doubles a, Doubles b) { return a * b; }, x, y);
}
LM_LANEWISE Vec operator/(Vec x, Vec y) {
    return each<Vec>([](Doubles a, Doubles b) { return a / b; }, x, y);
}
LM_LANEWISE Vec operator-(Vec x) {
    return each<Vec>([](Doubles a) { return -a; }, x);
}
LM_LANEWISE Vec squareRoot(Vec x) {
    return each<Vec>([](Doubles a) { return squareRoot(a); }, x);
}
LM_LANEWISE Vec magnitude(Vec x) {
    return each<Vec>([](Doubles a) { return magnitude(a); }, x);
}
// |x| carrying the sign bit of y.
LM_LANEWISE Vec signedLike(Vec x, Vec y) {
    return each<Vec>([](Doubles a, Doubles b) { return signedLike(a, b); }, x, y);
}

LM_LANEWISE Flags both(Flags x, Flags y) {
    return each<Flags>([](Mask a, Mask b) { return both(a, b); }, x, y);
}
LM_LANEWISE Flags either(Flags x, Flags y) {
    return each<Flags>([](Mask a, Mask b) { return either(a, b); }, x, y);
}
// Lanes of x that are not lanes of y.
LM_LANEWISE Flags without(Flags x, Flags y) {
    return each<Flags>([](Mask a, Mask b) { return without(a, b); }, x, y);
}
LM_LANEWISE Vec select(Flags mask, Vec ifSet, Vec ifClear) {
    return each<Vec>([](Mask m, Doubles a, Doubles b) { return select(m, a, b); }, mask, ifSet, ifClear);
}
// x > y ? x : y, as the scalar code writes it (y when either is NaN).
LM_LANEWISE Vec greaterOf(Vec x, Vec y);

// Lane n is bit n.
LM_LANEWISE unsigned laneBits(Flags mask) {
    unsigned bits = 0;
    for (int n = 0; n < kRegisters; ++n) bits |= laneBits(mask.r[n]) << (kLanes * n);
    return bits;
}
LM_LANEWISE Flags maskOfLanes(unsigned bits) {
    Flags z;
    for (int n = 0; n < kRegisters; ++n)
        z.r[n] = LISSELMARK_LEVEL::maskOfLanes((bits >> (kLanes * n)) & ((1u << kLanes) - 1));
    return z;
}

// Comparisons as the scalar operators evaluate them: false on NaN, except
// for != which is true on NaN.
LM_LANEWISE Flags equal(Vec x, Vec y) {
    return each<Flags>([](Doubles a, Doubles b) { return equal(a, b); }, x, y);
}
LM_LANEWISE Flags notEqual(Vec x, Vec y) {
    return each<Flags>([](Doubles a, Doubles b) { return notEqual(a, b); }, x, y);
}
LM_LANEWISE Flags less(Vec x, Vec y) {
    return each<Flags>([](Doubles a, Doubles b) { return less(a, b); }, x, y);
}
LM_LANEWISE Flags lessEqual(Vec x, Vec y) {
    return each<Flags>([](Doubles a, Doubles b) { return lessEqual(a, b); }, x, y);
}
LM_LANEWISE Flags greater(Vec x, Vec y) {
    return each<Flags>([](Doubles a, Doubles b) { return greater(a, b); }, x, y);
}
LM_LANEWISE Flags isNaN(Vec x) {
    return each<Flags>([](Doubles a) { return isNaN(a); }, x);
}

LM_LANEWISE Vec greaterOf(Vec x, Vec y) { return select(greater(x, y), x, y); }

// sqrt(p^2 + q^2) without squaring the larger operand; 0 where |p| <= |q|
// and q = 0.
LM_LANEWISE Vec hypotenuse(Vec p, Vec q) {
    const Vec ap = magnitude(p);
    const Vec aq = magnitude(q);
    const Flags pLarger = greater(ap, aq);
    const Vec larger = select(pLarger, ap, aq);
    const Vec ratio = select(pLarger, aq, ap) / larger;
    const Vec h = larger * squareRoot(splatAll(1.0) + ratio * ratio);
    return select(both(lessEqual(ap, aq), equal(q, zeroes())), zeroes(), h);
}

// m[index] per lane, for an index vector holding 0, 1 or 2.
LM_LANEWISE Vec pick(Vec index, const Vec (&m)[3]) {
    return select(equal(index, zeroes()), m[0], select(equal(index, splatAll(1.0)), m[1], m[2]));
}

// m[index] = x in the lanes of `mask`.
LM_LANEWISE void putAt(Vec index, Vec (&m)[3], Vec x, Flags mask) {
    for (int c = 0; c < 3; ++c) m[c] = select(both(mask, equal(index, splatAll(c))), x, m[c]);
}

// (m[r][p], m[r][q]) <- (m[r][p]*c + m[r][q]*s, m[r][q]*c - m[r][p]*s) in the
// lanes of `mask`.
LM_LANEWISE void rotateColumns(Vec (&m)[3][3], int p, int q, Vec c, Vec s, Flags mask) {
    for (auto& row : m) {
        const Vec x = row[p];
        const Vec z = row[q];
        row[p] = select(mask, x * c + z * s, x);
        row[q] = select(mask, z * c - x * s, z);
    }
}

// Householder reduction to bidiagonal form (d, e), as bidiagonalise() in
// svd3x3.cpp; returns the norm bound. The row reflector is kept in `ev`
// rather than in e[l..2]: those entries of e are overwritten before they are
// read again.
Vec bidiagonalise(Vec (&a)[3][3], Vec (&d)[3], Vec (&e)[3]) {
    Vec g = zeroes();
    Vec scale = zeroes();
    Vec norm = zeroes();
    for (int i = 0; i < 3; ++i) {
        const int l = i + 1;
        e[i] = scale * g;
        g = zeroes();
        scale = zeroes();

        for (int k = i; k < 3; ++k) scale = scale + magnitude(a[k][i]);
        {
            const Flags use = notEqual(scale, zeroes());
            Vec col[3];
            Vec s = zeroes();
            for (int k = i; k < 3; ++k) {
                col[k] = a[k][i] / scale;
                s = s + col[k] * col[k];
            }
            const Vec f = col[i];
            const Vec gi = -signedLike(squareRoot(s), f);
            const Vec h = f * gi - s;
            col[i] = f - gi;
            for (int c = l; c < 3; ++c) {
                Vec t = zeroes();
                for (int k = i; k < 3; ++k) t = t + col[k] * a[k][c];
                const Vec fc = t / h;
                for (int k = i; k < 3; ++k) a[k][c] = select(use, a[k][c] + fc * col[k], a[k][c]);
            }
            for (int k = i; k < 3; ++k) a[k][i] = select(use, col[k] * scale, a[k][i]);
            g = select(use, gi, g);
        }

        d[i] = scale * g;
        g = zeroes();
        scale = zeroes();

        if (i < 2) {
            for (int k = l; k < 3; ++k) scale = scale + magnitude(a[i][k]);
            const Flags use = notEqual(scale, zeroes());
            Vec row[3];
            Vec s = zeroes();
            for (int k = l; k < 3; ++k) {
                row[k] = a[i][k] / scale;
                s = s + row[k] * row[k];
            }
            const Vec f = row[l];
            const Vec gi = -signedLike(squareRoot(s), f);
            const Vec h = f * gi - s;
            row[l] = f - gi;
            Vec ev[3];
            for (int k = l; k < 3; ++k) ev[k] = row[k] / h;
            for (int r = l; r < 3; ++r) {
                Vec t = zeroes();
                for (int k = l; k < 3; ++k) t = t + a[r][k] * row[k];
                for (int k = l; k < 3; ++k) a[r][k] = select(use, a[r][k] + t * ev[k], a[r][k]);
            }
            for (int k = l; k < 3; ++k) a[i][k] = select(use, row[k] * scale, a[i][k]);
            g = select(use, gi, g);
        }

        norm = greaterOf(norm, magnitude(d[i]) + magnitude(e[i]));
    }
    return norm;
}

// V from the row reflectors in a, as accumulateRight() in svd3x3.cpp.
void accumulateRight(const Vec (&a)[3][3], const Vec (&e)[3], Vec (&v)[3][3]) {
    Vec g = zeroes();
    int l = 3;
    for (int i = 2; i >= 0; --i) {
        if (i < 2) {
            const Flags use = notEqual(g, zeroes());
            for (int c = l; c < 3; ++c) v[c][i] = select(use, (a[i][c] / a[i][l]) / g, v[c][i]);
            for (int c = l; c < 3; ++c) {
                Vec t = zeroes();
                for (int k = l; k < 3; ++k) t = t + a[i][k] * v[k][c];
                for (int k = l; k < 3; ++k) v[k][c] = select(use, v[k][c] + t * v[k][i], v[k][c]);
            }
            for (int c = l; c < 3; ++c) {
                v[i][c] = zeroes();
                v[c][i] = zeroes();
            }
        }
        v[i][i] = splatAll(1.0);
        g = e[i];
        l = i;
    }
}

// U from the column reflectors in a, in place, as accumulateLeft() in
// svd3x3.cpp.
void accumulateLeft(Vec (&a)[3][3], const Vec (&d)[3]) {
    for (int i = 2; i >= 0; --i) {
        const int l = i + 1;
        const Flags use = notEqual(d[i], zeroes());
        const Vec g = splatAll(1.0) / d[i];
        for (int c = l; c < 3; ++c) a[i][c] = zeroes();
        for (int c = l; c < 3; ++c) {
            Vec t = zeroes();
            for (int k = l; k < 3; ++k) t = t + a[k][i] * a[k][c];
            const Vec f = (t / a[i][i]) * g;
            for (int k = i; k < 3; ++k) a[k][c] = select(use, a[k][c] + f * a[k][i], a[k][c]);
        }
        for (int k = i; k < 3; ++k) a[k][i] = select(use, a[k][i] * g, zeroes());
        a[i][i] = a[i][i] + splatAll(1.0);
    }
}

// The working state of one fit between the stages of its decomposition.
struct FitState {
    double a[3][3];  // the normal matrix, then U
    double v[3][3];
    double d[3];
    double e[3];
    double norm;
};

// Bidiagonalisation and the accumulation of U and V (stages 3a to 3c) for
// kVecLanes fits at a time, on the matrices in states[n].a.
void reduceAll(FitState* states, int count) {
    for (int first = 0; first < count; first += kVecLanes) {
        const int lanes = count - first < kVecLanes ? count - first : kVecLanes;
        double in[3][3][kVecLanes] = {};  // lanes past `count` work on a zero matrix
        for (int lane = 0; lane < lanes; ++lane)
            for (int p = 0; p < 3; ++p)
                for (int q = 0; q < 3; ++q) in[p][q][lane] = states[first + lane].a[p][q];
        Vec a[3][3];
        for (int p = 0; p < 3; ++p)
            for (int q = 0; q < 3; ++q) a[p][q] = fromLanes(in[p][q]);
        Vec d[3], e[3];
        Vec v[3][3];
        for (auto& row : v)
            for (Vec& x : row) x = zeroes();
        const Vec norm = bidiagonalise(a, d, e);
        accumulateRight(a, e, v);
        accumulateLeft(a, d);
        double outA[3][3][kVecLanes], outV[3][3][kVecLanes], outD[3][kVecLanes], outE[3][kVecLanes], outNorm[kVecLanes];
        for (int p = 0; p < 3; ++p) {
            for (int q = 0; q < 3; ++q) {
                toLanes(a[p][q], outA[p][q]);
                toLanes(v[p][q], outV[p][q]);
            }
            toLanes(d[p], outD[p]);
            toLanes(e[p], outE[p]);
        }
        toLanes(norm, outNorm);
        for (int lane = 0; lane < lanes; ++lane) {
            FitState& st = states[first + lane];
            for (int p = 0; p < 3; ++p) {
                for (int q = 0; q < 3; ++q) {
                    st.a[p][q] = outA[p][q][lane];
                    st.v[p][q] = outV[p][q][lane];
                }
                st.d[p] = outD[p][lane];
                st.e[p] = outE[p][lane];
            }
            st.norm = outNorm[lane];
        }
    }
}

// The diagonalisation (stage 3d) of a stream of fits in kVecLanes lanes. Each lane
// runs its own fit's sequence of split tests and sweeps, with its own k and
// sweep count; a lane whose fit is done takes the next fit of the stream.
// One pass gives every lane that needs one exactly one sweep: before it, the
// lanes whose split test finds k converged move on to their next k (or to a
// new fit) and are tested again, until every busy lane needs a sweep.
class DiagonalisationLanes {
public:
    DiagonalisationLanes(FitState* states, int count) : states_(states), count_(count) {
        for (int& fit : fit_) fit = -1;
        for (auto& row : a_)
            for (Vec& x : row) x = zeroes();
        for (auto& row : v_)
            for (Vec& x : row) x = zeroes();
        for (int c = 0; c < 3; ++c) d_[c] = e_[c] = zeroes();
        norm_ = sweeps_ = top_ = zeroes();
        k_ = splatAll(-1.0);
    }

    void run() {
        int toTest = 0;
        for (int lane = 0; lane < kVecLanes; ++lane)
            if (takeNextFit(lane)) toTest |= 1 << lane;
        while (toTest != 0) {
            const int toSweep = settle(toTest);
            if (toSweep == 0) break;
            const Flags sweeping = maskOfLanes(toSweep);
            sweep(sweeping);
            sweeps_ = select(sweeping, sweeps_ + splatAll(1.0), sweeps_);
            // The last allowed sweep: k keeps its value and sign, untested.
            const Flags exhausted = both(sweeping, equal(sweeps_, splatAll(kMaxSweeps)));
            k_ = select(exhausted, k_ - splatAll(1.0), k_);
            sweeps_ = select(exhausted, zeroes(), sweeps_);
            toTest = toSweep;
        }
    }

private:
    // Adding |t| to the norm bound leaves it unchanged.
    Flags negligible(Vec t) const { return equal(magnitude(t) + norm_, norm_); }

    // Split tests and convergence for the lanes in `toTest`, repeated for the
    // lanes that move on, until every busy lane needs a sweep. Returns those
    // lanes; top_ holds each one's l.
    int settle(int toTest) {
        int toSweep = 0;
        while (toTest != 0) {
            const Flags testing = maskOfLanes(toTest);

            // For l = k down to 0: stop at l = 0 or a negligible e[l];
            // stop with cancellation at a negligible d[l-1].
            const Flags k2 = equal(k_, splatAll(2.0));
            const Flags k1 = equal(k_, splatAll(1.0));
            const Flags e1Small = negligible(e_[1]);
            const Flags e2Small = negligible(e_[2]);
            const Flags d0Small = negligible(d_[0]);
            const Flags d1Small = negligible(d_[1]);
            const Flags stopAt2 = both(k2, either(e2Small, d1Small));
            const Flags stopAt1 = both(either(k1, without(k2, stopAt2)), either(e1Small, d0Small));
            const Vec top = select(stopAt2, splatAll(2.0), select(stopAt1, splatAll(1.0), zeroes()));
            const Flags cancel =
                either(both(stopAt2, without(d1Small, e2Small)), both(stopAt1, without(d0Small, e1Small)));
            top_ = select(testing, top, top_);

            // Rare (a singular bidiagonal): done one lane at a time.
            for (int bits = laneBits(both(testing, cancel)); bits != 0; bits &= bits - 1)
                cancelInLane(__builtin_ctz(static_cast<unsigned>(bits)));

            // Converged: make d[k] non-negative and move on to k - 1.
            const Flags converged = both(testing, equal(top_, k_));
            const Vec z = pick(k_, d_);
            const Flags flip = both(converged, less(z, zeroes()));
            for (int c = 0; c < 3; ++c) {
                const Flags flipHere = both(flip, equal(k_, splatAll(c)));
                d_[c] = select(flipHere, -d_[c], d_[c]);
                for (auto& row : v_) row[c] = select(flipHere, -row[c], row[c]);
            }
            k_ = select(converged, k_ - splatAll(1.0), k_);
            sweeps_ = select(converged, zeroes(), sweeps_);

            toSweep |= toTest & ~laneBits(converged);
            toTest = laneBits(both(converged, greater(k_, splatAll(-1.0))));
            for (int bits = laneBits(both(converged, less(k_, zeroes()))); bits != 0; bits &= bits - 1) {
                const int lane = __builtin_ctz(static_cast<unsigned>(bits));
                storeFit(lane);
                if (takeNextFit(lane)) toTest |= 1 << lane;
            }
        }
        return toSweep;
    }

    // The shift and one QR sweep from l = top_ down to k in the lanes of
    // `sweeping` (where l < k), as in diagonalise() in svd3x3.cpp.
    void sweep(Flags sweeping) {
        const Vec k = k_;
        const Vec l = top_;
        const Vec km1 = k - splatAll(1.0);
        const Vec z = pick(k, d_);
        Vec x = pick(l, d_);
        Vec y = pick(km1, d_);
        Vec g = pick(km1, e_);
        Vec h = pick(k, e_);
        Vec f = ((y - z) * (y + z) + (g - h) * (g + h)) / (splatAll(2.0) * h * y);
        g = hypotenuse(f, splatAll(1.0));
        f = ((x - z) * (x + z) + h * ((y / (f + signedLike(g, f))) - h)) / x;

        Vec c = splatAll(1.0);
        Vec s = splatAll(1.0);
        for (int j = 0; j < 2; ++j) {
            // j runs from l to k - 1, and k is at most 2.
            const Flags on = both(sweeping, j == 0 ? equal(l, zeroes()) : equal(k, splatAll(2.0)));
            if (laneBits(on) == 0) continue;
            const int i = j + 1;
            g = e_[i];
            y = d_[i];
            h = s * g;
            g = c * g;

            Vec t = hypotenuse(f, h);
            e_[j] = select(on, t, e_[j]);
            Vec cj = f / t;
            Vec sj = h / t;

            const Vec fj = x * cj + g * sj;
            g = g * cj - x * sj;
            h = y * sj;
            y = y * cj;
            rotateColumns(v_, j, i, cj, sj, on);

            t = hypotenuse(fj, h);
            d_[j] = select(on, t, d_[j]);
            const Flags nonZero = notEqual(t, zeroes());
            const Vec inv = splatAll(1.0) / t;
            cj = select(nonZero, fj * inv, cj);
            sj = select(nonZero, h * inv, sj);
            f = select(on, cj * g + sj * y, f);
            x = select(on, cj * y - sj * g, x);
            rotateColumns(a_, j, i, cj, sj, on);
            c = select(on, cj, c);
            s = select(on, sj, s);
        }
        putAt(l, e_, zeroes(), sweeping);
        putAt(k, e_, f, sweeping);
        putAt(k, d_, x, sweeping);
    }

    void cancelInLane(int lane) {
        double a[3][3], d[3], e[3];
        for (int p = 0; p < 3; ++p) {
            for (int q = 0; q < 3; ++q) a[p][q] = a_[p][q][lane];
            d[p] = d_[p][lane];
            e[p] = e_[p][lane];
        }
        cancelAgainstNegligibleDiagonal(a, d, e, static_cast<int>(top_[lane]), static_cast<int>(k_[lane]), norm_[lane]);
        for (int p = 0; p < 3; ++p) {
            for (int q = 0; q < 3; ++q) a_[p][q].set(lane, a[p][q]);
            d_[p].set(lane, d[p]);
        }
    }

    // Loads the stream's next fit into `lane`, or leaves it idle (k = -1).
    bool takeNextFit(int lane) {
        if (next_ == count_) {
            fit_[lane] = -1;
            k_.set(lane, -1.0);
            return false;
        }
        const FitState& st = states_[next_];
        fit_[lane] = next_++;
        for (int p = 0; p < 3; ++p) {
            for (int q = 0; q < 3; ++q) {
                a_[p][q].set(lane, st.a[p][q]);
                v_[p][q].set(lane, st.v[p][q]);
            }
            d_[p].set(lane, st.d[p]);
            e_[p].set(lane, st.e[p]);
        }
        norm_.set(lane, st.norm);
        k_.set(lane, 2.0);
        sweeps_.set(lane, 0.0);
        return true;
    }

    void storeFit(int lane) {
        FitState& st = states_[fit_[lane]];
        for (int p = 0; p < 3; ++p) {
            for (int q = 0; q < 3; ++q) {
                st.a[p][q] = a_[p][q][lane];
                st.v[p][q] = v_[p][q][lane];
            }
            st.d[p] = d_[p][lane];
        }
    }

    FitState* states_;
    int count_;
    int next_ = 0;
    int fit_[kVecLanes];
    Vec a_[3][3];
    Vec v_[3][3];
    Vec d_[3];
    Vec e_[3];
    Vec norm_;
    Vec k_;       // the singular value being worked on; -1 when idle
    Vec sweeps_;  // sweeps spent on it
    Vec top_;     // l of the last split test
};

// The pseudo-inverse solve (as solveByPseudoInverse) kVecLanes fits at a time,
// then the plane's value at each centre.
void solveAll(const FitRequest* requests, const FitState* states, int count, double* fitted) {
    for (int first = 0; first < count; first += kVecLanes) {
        const int lanes = count - first < kVecLanes ? count - first : kVecLanes;
        double inU[3][3][kVecLanes] = {}, inV[3][3][kVecLanes] = {}, inD[3][kVecLanes] = {}, inR[3][kVecLanes] = {};
        for (int lane = 0; lane < lanes; ++lane)
            for (int p = 0; p < 3; ++p) {
                for (int q = 0; q < 3; ++q) {
                    inU[p][q][lane] = states[first + lane].a[p][q];
                    inV[p][q][lane] = states[first + lane].v[p][q];
                }
                inD[p][lane] = states[first + lane].d[p];
                inR[p][lane] = requests[first + lane].eq.r[p];
            }
        Vec u[3][3], v[3][3], d[3], r[3];
        for (int p = 0; p < 3; ++p) {
            for (int q = 0; q < 3; ++q) {
                u[p][q] = fromLanes(inU[p][q]);
                v[p][q] = fromLanes(inV[p][q]);
            }
            d[p] = fromLanes(inD[p]);
            r[p] = fromLanes(inR[p]);
        }
        Vec inv[3];
        for (int j = 0; j < 3; ++j) {
            const Flags kept = either(greater(magnitude(d[j]), splatAll(kSingularValueFloor)), isNaN(d[j]));
            inv[j] = select(kept, splatAll(1.0) / d[j], zeroes());
        }
        Vec b[3];
        for (int p = 0; p < 3; ++p) {
            Vec pinv[3];
            for (int q = 0; q < 3; ++q) {
                Vec sum = zeroes();
                for (int j = 0; j < 3; ++j) sum = sum + v[p][j] * (u[q][j] * inv[j]);
                pinv[q] = sum;
            }
            Vec sum = zeroes();
            for (int q = 0; q < 3; ++q) sum = sum + pinv[q] * r[q];
            b[p] = sum;
        }
        double outB[3][kVecLanes];
        for (int p = 0; p < 3; ++p) toLanes(b[p], outB[p]);
        for (int lane = 0; lane < lanes; ++lane) {
            const FitRequest& req = requests[first + lane];
            const double coefficients[3] = {outB[0][lane], outB[1][lane], outB[2][lane]};
            fitted[first + lane] = fittedValueAtCentre(coefficients, req.centreRow, req.centreCol);
        }
    }
}

// The decomposition of states[0..count) from their matrices in a.
void decomposeAll(FitState* states, int count) {
    reduceAll(states, count);
    DiagonalisationLanes(states, count).run();
}

#undef LM_LANEWISE

}  // namespace


// The fits and decompositions of a batch, kVecLanes at a time.
void fitValuesInLanes(const FitRequest* requests, int count, double* fitted) {
    FitState states[kChunk];
    for (int first = 0; first < count; first += kChunk) {
        const int n = count - first < kChunk ? count - first : kChunk;
        for (int m = 0; m < n; ++m)
            for (int p = 0; p < 3; ++p)
                for (int q = 0; q < 3; ++q) states[m].a[p][q] = requests[first + m].eq.a[p][q];
        decomposeAll(states, n);
        solveAll(requests + first, states, n, fitted + first);
    }
}

void decomposeInLanes(Matrix3x3* a, double (*d)[3], Matrix3x3* v, int count) {
    FitState states[kChunk];
    for (int first = 0; first < count; first += kChunk) {
        const int n = count - first < kChunk ? count - first : kChunk;
        for (int m = 0; m < n; ++m)
            for (int p = 0; p < 3; ++p)
                for (int q = 0; q < 3; ++q) states[m].a[p][q] = a[first + m][p][q];
        decomposeAll(states, n);
        for (int m = 0; m < n; ++m)
            for (int p = 0; p < 3; ++p) {
                for (int q = 0; q < 3; ++q) {
                    a[first + m][p][q] = states[m].a[p][q];
                    v[first + m][p][q] = states[m].v[p][q];
                }
                d[first + m][p] = states[m].d[p];
            }
    }
}

}  // namespace lisselmark::LISSELMARK_LEVEL
