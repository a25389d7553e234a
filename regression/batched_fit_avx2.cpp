// The plane fits of a batch, decomposed eight at a time in the lanes of AVX2
// registers. Every lane performs exactly the operations of the scalar
// decomposition (regression/svd3x3.cpp) on its own matrix, in the same order:
// IEEE addition, multiplication, division and square root round the same in
// a lane as in a scalar register, and nothing here fuses a multiply with an
// add (the file is built with -mavx2 alone). Where the scalar code branches
// on data, both sides are computed and each lane keeps the one its own data
// chose; a side a lane did not choose may compute garbage (division by zero,
// NaN), which is thrown away.
//
// This file must not share inline functions with files built without AVX2:
// everything it defines stays in the anonymous namespace, and it calls the
// rest of the library only through out-of-line functions.
#include "regression/batched_fit_avx2.h"

#include <immintrin.h>

#include "regression/plane_at_centre.h"
#include "regression/pseudo_inverse_solve.h"
#include "regression/svd3x3.h"

namespace lisselmark {
namespace {

// A value per lane. Each value spans kRegisters AVX2 registers of four
// lanes; the registers hold unrelated fits, so their chains of divisions and
// square roots overlap in the processor instead of waiting on each other.
constexpr int kRegisters = 2;
constexpr int kLanes = 4 * kRegisters;
constexpr int kMaxSweeps = 30;
constexpr int kChunk = 128;  // fits whose working state is kept at a time

// Every helper taking a Vec is forced inline: a Vec handed to a real call
// would travel through memory.
#define LM_LANEWISE [[gnu::always_inline]] inline

struct Vec {
    __m256d r[kRegisters];

    LM_LANEWISE double operator[](int lane) const { return r[lane / 4][lane % 4]; }
    LM_LANEWISE void set(int lane, double x) { r[lane / 4][lane % 4] = x; }
};

template <class Op>
LM_LANEWISE Vec each(Op op, Vec x) {
    Vec z;
    for (int n = 0; n < kRegisters; ++n) z.r[n] = op(x.r[n]);
    return z;
}
template <class Op>
LM_LANEWISE Vec each(Op op, Vec x, Vec y) {
    Vec z;
    for (int n = 0; n < kRegisters; ++n) z.r[n] = op(x.r[n], y.r[n]);
    return z;
}

LM_LANEWISE Vec splat(double x) {
    Vec z;
    for (__m256d& r : z.r) r = _mm256_set1_pd(x);
    return z;
}
LM_LANEWISE Vec zeros() { return splat(0.0); }

LM_LANEWISE Vec operator+(Vec x, Vec y) { return each([](__m256d a, __m256d b) { return _mm256_add_pd(a, b); }, x, y); }
LM_LANEWISE Vec operator-(Vec x, Vec y) { return each([](__m256d a, __m256d b) { return _mm256_sub_pd(a, b); }, x, y); }
LM_LANEWISE Vec operator*(Vec x, Vec y) { return each([](__m256d a, __m256d b) { return _mm256_mul_pd(a, b); }, x, y); }
LM_LANEWISE Vec operator/(Vec x, Vec y) { return each([](__m256d a, __m256d b) { return _mm256_div_pd(a, b); }, x, y); }
LM_LANEWISE Vec operator-(Vec x) { return each([](__m256d a) { return _mm256_xor_pd(a, _mm256_set1_pd(-0.0)); }, x); }
LM_LANEWISE Vec squareRoot(Vec x) { return each([](__m256d a) { return _mm256_sqrt_pd(a); }, x); }
LM_LANEWISE Vec magnitude(Vec x) {
    return each([](__m256d a) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), a); }, x);
}
// x > y ? x : y, as the scalar code writes it (y when either is NaN).
LM_LANEWISE Vec greaterOf(Vec x, Vec y) {
    return each([](__m256d a, __m256d b) { return _mm256_max_pd(a, b); }, x, y);
}

// Masks: all bits set in a chosen lane, clear elsewhere.
LM_LANEWISE Vec both(Vec x, Vec y) { return each([](__m256d a, __m256d b) { return _mm256_and_pd(a, b); }, x, y); }
LM_LANEWISE Vec either(Vec x, Vec y) { return each([](__m256d a, __m256d b) { return _mm256_or_pd(a, b); }, x, y); }
// x where mask is clear, zero elsewhere.
LM_LANEWISE Vec andNot(Vec mask, Vec x) {
    return each([](__m256d m, __m256d a) { return _mm256_andnot_pd(m, a); }, mask, x);
}
LM_LANEWISE Vec select(Vec mask, Vec ifSet, Vec ifClear) {
    Vec z;
    for (int n = 0; n < kRegisters; ++n) z.r[n] = _mm256_blendv_pd(ifClear.r[n], ifSet.r[n], mask.r[n]);
    return z;
}

// Lane n is bit n.
LM_LANEWISE int laneBits(Vec mask) {
    int bits = 0;
    for (int n = 0; n < kRegisters; ++n) bits |= _mm256_movemask_pd(mask.r[n]) << (4 * n);
    return bits;
}
LM_LANEWISE Vec maskOfLanes(int bits) {
    const __m256i laneBit = _mm256_set_epi64x(8, 4, 2, 1);
    Vec z;
    for (int n = 0; n < kRegisters; ++n) {
        const __m256i chosen = _mm256_and_si256(_mm256_set1_epi64x((bits >> (4 * n)) & 0xF), laneBit);
        z.r[n] = _mm256_castsi256_pd(_mm256_cmpeq_epi64(chosen, laneBit));
    }
    return z;
}

// Comparisons as the scalar operators evaluate them: false on NaN, except
// for != which is true on NaN.
template <int Predicate>
LM_LANEWISE Vec compare(Vec x, Vec y) {
    return each([](__m256d a, __m256d b) { return _mm256_cmp_pd(a, b, Predicate); }, x, y);
}
LM_LANEWISE Vec equal(Vec x, Vec y) { return compare<_CMP_EQ_OQ>(x, y); }
LM_LANEWISE Vec notEqual(Vec x, Vec y) { return compare<_CMP_NEQ_UQ>(x, y); }
LM_LANEWISE Vec less(Vec x, Vec y) { return compare<_CMP_LT_OQ>(x, y); }
LM_LANEWISE Vec lessEqual(Vec x, Vec y) { return compare<_CMP_LE_OQ>(x, y); }
LM_LANEWISE Vec greater(Vec x, Vec y) { return compare<_CMP_GT_OQ>(x, y); }
LM_LANEWISE Vec isNaN(Vec x) { return compare<_CMP_UNORD_Q>(x, x); }

// |x| carrying the sign bit of y.
LM_LANEWISE Vec signedLike(Vec x, Vec y) { return either(magnitude(x), both(y, splat(-0.0))); }

// sqrt(p^2 + q^2) without squaring the larger operand; 0 where |p| <= |q|
// and q = 0.
[[gnu::always_inline]] inline Vec hypotenuse(Vec p, Vec q) {
    const Vec ap = magnitude(p);
    const Vec aq = magnitude(q);
    const Vec pLarger = greater(ap, aq);
    const Vec larger = select(pLarger, ap, aq);
    const Vec ratio = select(pLarger, aq, ap) / larger;
    const Vec h = larger * squareRoot(splat(1.0) + ratio * ratio);
    return andNot(both(lessEqual(ap, aq), equal(q, zeros())), h);
}

// m[index] per lane, for an index vector holding 0, 1 or 2.
[[gnu::always_inline]] inline Vec pick(Vec index, const Vec (&m)[3]) {
    return select(equal(index, zeros()), m[0], select(equal(index, splat(1.0)), m[1], m[2]));
}

// m[index] = x in the lanes of `mask`.
[[gnu::always_inline]] inline void putAt(Vec index, Vec (&m)[3], Vec x, Vec mask) {
    for (int c = 0; c < 3; ++c) m[c] = select(both(mask, equal(index, splat(c))), x, m[c]);
}

// (m[r][p], m[r][q]) <- (m[r][p]*c + m[r][q]*s, m[r][q]*c - m[r][p]*s) in the
// lanes of `mask`.
[[gnu::always_inline]] inline void rotateColumns(Vec (&m)[3][3], int p, int q, Vec c, Vec s, Vec mask) {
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
    Vec g = zeros();
    Vec scale = zeros();
    Vec norm = zeros();
    for (int i = 0; i < 3; ++i) {
        const int l = i + 1;
        e[i] = scale * g;
        g = zeros();
        scale = zeros();

        for (int k = i; k < 3; ++k) scale = scale + magnitude(a[k][i]);
        {
            const Vec use = notEqual(scale, zeros());
            Vec col[3];
            Vec s = zeros();
            for (int k = i; k < 3; ++k) {
                col[k] = a[k][i] / scale;
                s = s + col[k] * col[k];
            }
            const Vec f = col[i];
            const Vec gi = -signedLike(squareRoot(s), f);
            const Vec h = f * gi - s;
            col[i] = f - gi;
            for (int c = l; c < 3; ++c) {
                Vec t = zeros();
                for (int k = i; k < 3; ++k) t = t + col[k] * a[k][c];
                const Vec fc = t / h;
                for (int k = i; k < 3; ++k) a[k][c] = select(use, a[k][c] + fc * col[k], a[k][c]);
            }
            for (int k = i; k < 3; ++k) a[k][i] = select(use, col[k] * scale, a[k][i]);
            g = select(use, gi, g);
        }

        d[i] = scale * g;
        g = zeros();
        scale = zeros();

        if (i < 2) {
            for (int k = l; k < 3; ++k) scale = scale + magnitude(a[i][k]);
            const Vec use = notEqual(scale, zeros());
            Vec row[3];
            Vec s = zeros();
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
                Vec t = zeros();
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
    Vec g = zeros();
    int l = 3;
    for (int i = 2; i >= 0; --i) {
        if (i < 2) {
            const Vec use = notEqual(g, zeros());
            for (int c = l; c < 3; ++c) v[c][i] = select(use, (a[i][c] / a[i][l]) / g, v[c][i]);
            for (int c = l; c < 3; ++c) {
                Vec t = zeros();
                for (int k = l; k < 3; ++k) t = t + a[i][k] * v[k][c];
                for (int k = l; k < 3; ++k) v[k][c] = select(use, v[k][c] + t * v[k][i], v[k][c]);
            }
            for (int c = l; c < 3; ++c) {
                v[i][c] = zeros();
                v[c][i] = zeros();
            }
        }
        v[i][i] = splat(1.0);
        g = e[i];
        l = i;
    }
}

// U from the column reflectors in a, in place, as accumulateLeft() in
// svd3x3.cpp.
void accumulateLeft(Vec (&a)[3][3], const Vec (&d)[3]) {
    for (int i = 2; i >= 0; --i) {
        const int l = i + 1;
        const Vec use = notEqual(d[i], zeros());
        const Vec g = splat(1.0) / d[i];
        for (int c = l; c < 3; ++c) a[i][c] = zeros();
        for (int c = l; c < 3; ++c) {
            Vec t = zeros();
            for (int k = l; k < 3; ++k) t = t + a[k][i] * a[k][c];
            const Vec f = (t / a[i][i]) * g;
            for (int k = i; k < 3; ++k) a[k][c] = select(use, a[k][c] + f * a[k][i], a[k][c]);
        }
        for (int k = i; k < 3; ++k) a[k][i] = select(use, a[k][i] * g, zeros());
        a[i][i] = a[i][i] + splat(1.0);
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
// eight fits at a time, on the matrices in states[n].a.
void reduceAll(FitState* states, int count) {
    for (int first = 0; first < count; first += kLanes) {
        const int lanes = count - first < kLanes ? count - first : kLanes;
        Vec a[3][3];  // lanes past `count` work on a zero matrix
        for (int p = 0; p < 3; ++p)
            for (int q = 0; q < 3; ++q) {
                a[p][q] = zeros();
                for (int lane = 0; lane < lanes; ++lane) a[p][q].set(lane, states[first + lane].a[p][q]);
            }
        Vec d[3], e[3];
        Vec v[3][3];
        for (auto& row : v)
            for (Vec& x : row) x = zeros();
        const Vec norm = bidiagonalise(a, d, e);
        accumulateRight(a, e, v);
        accumulateLeft(a, d);
        for (int lane = 0; lane < lanes; ++lane) {
            FitState& st = states[first + lane];
            for (int p = 0; p < 3; ++p) {
                for (int q = 0; q < 3; ++q) {
                    st.a[p][q] = a[p][q][lane];
                    st.v[p][q] = v[p][q][lane];
                }
                st.d[p] = d[p][lane];
                st.e[p] = e[p][lane];
            }
            st.norm = norm[lane];
        }
    }
}

// The diagonalisation (stage 3d) of a stream of fits in eight lanes. Each lane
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
            for (Vec& x : row) x = zeros();
        for (auto& row : v_)
            for (Vec& x : row) x = zeros();
        for (int c = 0; c < 3; ++c) d_[c] = e_[c] = zeros();
        norm_ = sweeps_ = top_ = zeros();
        k_ = splat(-1.0);
    }

    void run() {
        int toTest = 0;
        for (int lane = 0; lane < kLanes; ++lane)
            if (takeNextFit(lane)) toTest |= 1 << lane;
        while (toTest != 0) {
            const int toSweep = settle(toTest);
            if (toSweep == 0) break;
            const Vec sweeping = maskOfLanes(toSweep);
            sweep(sweeping);
            sweeps_ = select(sweeping, sweeps_ + splat(1.0), sweeps_);
            // The last allowed sweep: k keeps its value and sign, untested.
            const Vec exhausted = both(sweeping, equal(sweeps_, splat(kMaxSweeps)));
            k_ = select(exhausted, k_ - splat(1.0), k_);
            sweeps_ = select(exhausted, zeros(), sweeps_);
            toTest = toSweep;
        }
    }

private:
    // Adding |t| to the norm bound leaves it unchanged.
    Vec negligible(Vec t) const { return equal(magnitude(t) + norm_, norm_); }

    // Split tests and convergence for the lanes in `toTest`, repeated for the
    // lanes that move on, until every busy lane needs a sweep. Returns those
    // lanes; top_ holds each one's l.
    int settle(int toTest) {
        int toSweep = 0;
        while (toTest != 0) {
            const Vec testing = maskOfLanes(toTest);

            // For l = k down to 0: stop at l = 0 or a negligible e[l];
            // stop with cancellation at a negligible d[l-1].
            const Vec k2 = equal(k_, splat(2.0));
            const Vec k1 = equal(k_, splat(1.0));
            const Vec e1Small = negligible(e_[1]);
            const Vec e2Small = negligible(e_[2]);
            const Vec d0Small = negligible(d_[0]);
            const Vec d1Small = negligible(d_[1]);
            const Vec stopAt2 = both(k2, either(e2Small, d1Small));
            const Vec stopAt1 = both(either(k1, andNot(stopAt2, k2)), either(e1Small, d0Small));
            const Vec top = select(stopAt2, splat(2.0), select(stopAt1, splat(1.0), zeros()));
            const Vec cancel = either(both(stopAt2, andNot(e2Small, d1Small)), both(stopAt1, andNot(e1Small, d0Small)));
            top_ = select(testing, top, top_);

            // Rare (a singular bidiagonal): done one lane at a time.
            for (int bits = laneBits(both(testing, cancel)); bits != 0; bits &= bits - 1)
                cancelInLane(__builtin_ctz(static_cast<unsigned>(bits)));

            // Converged: make d[k] non-negative and move on to k - 1.
            const Vec converged = both(testing, equal(top_, k_));
            const Vec z = pick(k_, d_);
            const Vec flip = both(converged, less(z, zeros()));
            for (int c = 0; c < 3; ++c) {
                const Vec flipHere = both(flip, equal(k_, splat(c)));
                d_[c] = select(flipHere, -d_[c], d_[c]);
                for (auto& row : v_) row[c] = select(flipHere, -row[c], row[c]);
            }
            k_ = select(converged, k_ - splat(1.0), k_);
            sweeps_ = select(converged, zeros(), sweeps_);

            toSweep |= toTest & ~laneBits(converged);
            toTest = laneBits(both(converged, greater(k_, splat(-1.0))));
            for (int bits = laneBits(both(converged, less(k_, zeros()))); bits != 0; bits &= bits - 1) {
                const int lane = __builtin_ctz(static_cast<unsigned>(bits));
                storeFit(lane);
                if (takeNextFit(lane)) toTest |= 1 << lane;
            }
        }
        return toSweep;
    }

    // The shift and one QR sweep from l = top_ down to k in the lanes of
    // `sweeping` (where l < k), as in diagonalise() in svd3x3.cpp.
    void sweep(Vec sweeping) {
        const Vec k = k_;
        const Vec l = top_;
        const Vec km1 = k - splat(1.0);
        const Vec z = pick(k, d_);
        Vec x = pick(l, d_);
        Vec y = pick(km1, d_);
        Vec g = pick(km1, e_);
        Vec h = pick(k, e_);
        Vec f = ((y - z) * (y + z) + (g - h) * (g + h)) / (splat(2.0) * h * y);
        g = hypotenuse(f, splat(1.0));
        f = ((x - z) * (x + z) + h * ((y / (f + signedLike(g, f))) - h)) / x;

        Vec c = splat(1.0);
        Vec s = splat(1.0);
        for (int j = 0; j < 2; ++j) {
            // j runs from l to k - 1, and k is at most 2.
            const Vec on = both(sweeping, j == 0 ? equal(l, zeros()) : equal(k, splat(2.0)));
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
            const Vec nonZero = notEqual(t, zeros());
            const Vec inv = splat(1.0) / t;
            cj = select(nonZero, fj * inv, cj);
            sj = select(nonZero, h * inv, sj);
            f = select(on, cj * g + sj * y, f);
            x = select(on, cj * y - sj * g, x);
            rotateColumns(a_, j, i, cj, sj, on);
            c = select(on, cj, c);
            s = select(on, sj, s);
        }
        putAt(l, e_, zeros(), sweeping);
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
        cancelAgainstNegligibleDiagonal(a, d, e, static_cast<int>(top_[lane]), static_cast<int>(k_[lane]),
                                        norm_[lane]);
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
    int fit_[kLanes];
    Vec a_[3][3];
    Vec v_[3][3];
    Vec d_[3];
    Vec e_[3];
    Vec norm_;
    Vec k_;       // the singular value being worked on; -1 when idle
    Vec sweeps_;  // sweeps spent on it
    Vec top_;     // l of the last split test
};

// The pseudo-inverse solve (as solveByPseudoInverse) eight fits at a time,
// then the plane's value at each centre.
void solveAll(const FitRequest* requests, const FitState* states, int count, double* fitted) {
    for (int first = 0; first < count; first += kLanes) {
        const int lanes = count - first < kLanes ? count - first : kLanes;
        Vec u[3][3], v[3][3], d[3], r[3];
        for (int p = 0; p < 3; ++p) {
            for (int q = 0; q < 3; ++q) {
                u[p][q] = v[p][q] = zeros();
                for (int lane = 0; lane < lanes; ++lane) {
                    u[p][q].set(lane, states[first + lane].a[p][q]);
                    v[p][q].set(lane, states[first + lane].v[p][q]);
                }
            }
            d[p] = r[p] = zeros();
            for (int lane = 0; lane < lanes; ++lane) {
                d[p].set(lane, states[first + lane].d[p]);
                r[p].set(lane, requests[first + lane].eq.r[p]);
            }
        }
        Vec inv[3];
        for (int j = 0; j < 3; ++j) {
            const Vec kept = either(greater(magnitude(d[j]), splat(kSingularValueFloor)), isNaN(d[j]));
            inv[j] = select(kept, splat(1.0) / d[j], zeros());
        }
        Vec b[3];
        for (int p = 0; p < 3; ++p) {
            Vec pinv[3];
            for (int q = 0; q < 3; ++q) {
                Vec sum = zeros();
                for (int j = 0; j < 3; ++j) sum = sum + v[p][j] * (u[q][j] * inv[j]);
                pinv[q] = sum;
            }
            Vec sum = zeros();
            for (int q = 0; q < 3; ++q) sum = sum + pinv[q] * r[q];
            b[p] = sum;
        }
        for (int lane = 0; lane < lanes; ++lane) {
            const FitRequest& req = requests[first + lane];
            const double coefficients[3] = {b[0][lane], b[1][lane], b[2][lane]};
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

void fitBatchValuesAvx2(const FitRequest* requests, int count, double* fitted) {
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

void decomposeSvd3x3BatchAvx2(Matrix3x3* a, double (*d)[3], Matrix3x3* v, int count) {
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

}  // namespace lisselmark
