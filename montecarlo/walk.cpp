/*
 * Builds the quadratic form of half the chi-square and gathers the statistics of the walk over it.
 * build_quadform comes first and its form then stays fixed; run_walk alternates moves with
 * WalkStatistics::record, calls end_loop when a loop is full and finish once at the end. In the
 * shared WalkState the spectrum phi8 is the primary quantity: ap, q and dcur follow from it, are
 * updated move by move through the detail routines, and are rebuilt by MCSYNC. Rounding order
 * matters throughout, because a changed last bit can turn an acceptance and so alter the rest of
 * the walk.
 */
#include "montecarlo/walk.h"

#include <immintrin.h>

#include <cmath>
#include <limits>

namespace vorn::montecarlo {

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A zero denominator gives NaN, which marks a percentage as undefined, for instance the move rates
// before a move was made.
double quotient(double num, double den) { return den != 0.0 ? num / den : kNaN; }
}  // namespace

QuadForm build_quadform(int na, int ng, const float* wt, int ldw, const float* sigma, int lds,
                        const float* act) {
  auto W = [&](int i, int j) {
    return static_cast<double>(wt[static_cast<size_t>(i - 1) + static_cast<size_t>(j - 1) * ldw]);
  };
  auto S = [&](int i, int k) {
    return static_cast<double>(
        sigma[static_cast<size_t>(i - 1) + static_cast<size_t>(k - 1) * lds]);
  };
  QuadForm f;
  f.ng = ng;
  f.A.assign(static_cast<size_t>(ng) * static_cast<size_t>(ng), 0.0);
  f.B.assign(static_cast<size_t>(ng), 0.0);
  f.D.assign(static_cast<size_t>(ng), 0.0);
  for (int k = 1; k <= ng; ++k) {
    // The sum is rounded to 32 bits after every addition although the terms are 64-bit; a double
    // accumulator would give other values of B and another walk.
    float s = 0.0f;
    for (int i = 1; i <= na; ++i) {
      for (int j = 1; j <= na; ++j) {
        s = static_cast<float>(static_cast<double>(s) +
                               S(j, k) * W(i, j) * static_cast<double>(act[i - 1]));
      }
    }
    f.B[static_cast<size_t>(k - 1)] = s;
  }
  for (int k = 1; k <= ng; ++k) {
    // Only L >= K is summed and then mirrored, so A is symmetric to the last bit. form_product and
    // the AP updates rely on this when they read a column as a row.
    for (int l = k; l <= ng; ++l) {
      float s = 0.0f;
      for (int i = 1; i <= na; ++i) {
        for (int j = 1; j <= na; ++j) {
          s = static_cast<float>(static_cast<double>(s) + S(j, l) * S(i, k) * W(i, j));
        }
      }
      f.A[static_cast<size_t>(k - 1) + static_cast<size_t>(l - 1) * ng] = s;
      f.A[static_cast<size_t>(l - 1) + static_cast<size_t>(k - 1) * ng] = s;
    }
  }
  // A group whose cross sections are zero for all activities has a diagonal of exactly 0, so D is
  // exactly 0 and the equality tests in MCSTEP and finish recognise it.
  for (int k = 1; k <= ng; ++k) f.D[static_cast<size_t>(k - 1)] = std::sqrt(f.a(k, k));
  double c0 = 0.0;
  for (int i = 1; i <= na; ++i) {
    for (int j = 1; j <= na; ++j) {
      c0 += W(i, j) * static_cast<double>(act[j - 1]) * static_cast<double>(act[i - 1]);
    }
  }
  f.C0 = 0.5 * c0;
  return f;
}

// Needs ap = A PHI for the same phi. With one activity a = 2, weight 1 and cross section 2, C0 =
// 2, B = 4 and A = 4; phi = 1 gives ap = 4 and Q = -(4 - 2)*1 + 2 = 0, the perfect fit.
double CHIQF(double c0, const double* ap, const double* b, const double* phi, int n) {
  double s = 0.0;
  for (int i = 0; i < n; ++i) s -= (b[i] - 0.5 * ap[i]) * phi[i];
  return s + c0;
}

// ap must not overlap phi, since the whole of phi is read again for each element written.
void form_product(const QuadForm& f, const double* phi, double* ap) {
  for (int k = 1; k <= f.ng; ++k) {
    const double* col = f.column(k);
    double s = 0.0;
    for (int l = 0; l < f.ng; ++l) s += col[l] * phi[l];
    ap[k - 1] = s;
  }
}

namespace detail {

// The updates run element by element over contiguous columns, four
// elements at a time where the processor has AVX, else two (SSE2): each
// element is rounded exactly as the scalar expression, in the same order,
// with no fused multiply-add.
namespace {

bool have_avx() {
  // The processor is asked once, at the first call; later calls reuse the answer.
  static const bool avx = __builtin_cpu_supports("avx");
  return avx;
}

// The target attribute enables AVX for this function alone, so it may be called only after
// have_avx() has returned true.
__attribute__((target("avx"))) void ap_add3_avx(double* ap, const double* a1, double d1,
                                                const double* a2, double d2, const double* a3,
                                                double d3, int ng) {
  const __m256d v1 = _mm256_set1_pd(d1);
  const __m256d v2 = _mm256_set1_pd(d2);
  const __m256d v3 = _mm256_set1_pd(d3);
  int j = 0;
  // With ng = 10 the blocks start at 0 and 4, and elements 8 and 9 fall to the scalar loop below.
  for (; j + 4 <= ng; j += 4) {
    __m256d p = _mm256_loadu_pd(ap + j);
    p = _mm256_add_pd(p, _mm256_mul_pd(_mm256_loadu_pd(a1 + j), v1));
    p = _mm256_add_pd(p, _mm256_mul_pd(_mm256_loadu_pd(a2 + j), v2));
    p = _mm256_add_pd(p, _mm256_mul_pd(_mm256_loadu_pd(a3 + j), v3));
    _mm256_storeu_pd(ap + j, p);
  }
  // The parentheses repeat the order of the vector additions, so an element's result does not
  // depend on whether it lies in a block or in the tail.
  for (; j < ng; ++j) ap[j] = ((ap[j] + a1[j] * d1) + a2[j] * d2) + a3[j] * d3;
}

__attribute__((target("avx"))) void axpy_avx(double* y, const double* x, double a, int n) {
  const __m256d va = _mm256_set1_pd(a);
  int j = 0;
  for (; j + 4 <= n; j += 4)
    _mm256_storeu_pd(
        y + j, _mm256_add_pd(_mm256_loadu_pd(y + j), _mm256_mul_pd(_mm256_loadu_pd(x + j), va)));
  for (; j < n; ++j) y[j] = y[j] + x[j] * a;
}

}  // namespace

// Serves both the AP update of a pure shift and the product sums in record, which passes pointers
// into the middle of a row; hence the unaligned loads.
void axpy(double* y, const double* x, double a, int n) {
  if (have_avx()) {
    axpy_avx(y, x, a, n);
    return;
  }
  const __m128d va = _mm_set1_pd(a);
  int j = 0;
  for (; j + 2 <= n; j += 2)
    _mm_storeu_pd(y + j, _mm_add_pd(_mm_loadu_pd(y + j), _mm_mul_pd(_mm_loadu_pd(x + j), va)));
  for (; j < n; ++j) y[j] = y[j] + x[j] * a;
}

void ap_add1(double* ap, const double* ak, double d, int ng) { axpy(ap, ak, d, ng); }

// The three columns may coincide, as when K3 equals K1: the column is then added twice with its
// two separate changes, which needs no special case.
void ap_add3(double* ap, const double* a1, double d1, const double* a2, double d2, const double* a3,
             double d3, int ng) {
  if (have_avx()) {
    ap_add3_avx(ap, a1, d1, a2, d2, a3, d3, ng);
    return;
  }
  const __m128d v1 = _mm_set1_pd(d1);
  const __m128d v2 = _mm_set1_pd(d2);
  const __m128d v3 = _mm_set1_pd(d3);
  int j = 0;
  for (; j + 2 <= ng; j += 2) {
    __m128d p = _mm_loadu_pd(ap + j);
    p = _mm_add_pd(p, _mm_mul_pd(_mm_loadu_pd(a1 + j), v1));
    p = _mm_add_pd(p, _mm_mul_pd(_mm_loadu_pd(a2 + j), v2));
    p = _mm_add_pd(p, _mm_mul_pd(_mm_loadu_pd(a3 + j), v3));
    _mm_storeu_pd(ap + j, p);
  }
  for (; j < ng; ++j) ap[j] = ((ap[j] + a1[j] * d1) + a2[j] * d2) + a3[j] * d3;
}

// Two 32-bit reals widened to 64 bits, and back (the loads and stores of
// 8 bytes carry no alignment).
inline __m128d load2(const float* p) {
  // Reads exactly 8 bytes; a full 16-byte load would run past the end of the array at the last
  // pair.
  return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
}
inline void store2(float* p, __m128d v) {
  _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_castps_si128(_mm_cvtpd_ps(v)));
}
// The trip through 32 bits reproduces the scalar cast to float between two additions.
inline __m128d round2(__m128d v) { return _mm_cvtps_pd(_mm_cvtpd_ps(v)); }

// DCUR(I) + r(I)*d, rounded to a 32-bit real after each addition.
void dose_add1(float* dcur, const float* r, double d, int nd) {
  const __m128d vd = _mm_set1_pd(d);
  int i = 0;
  for (; i + 2 <= nd; i += 2)
    store2(dcur + i, _mm_add_pd(load2(dcur + i), _mm_mul_pd(load2(r + i), vd)));
  for (; i < nd; ++i)
    dcur[i] = static_cast<float>(static_cast<double>(dcur[i]) + static_cast<double>(r[i]) * d);
}

namespace {
__attribute__((target("avx"))) void dose_add3_avx(float* dcur, const float* r1, double d1,
                                                  const float* r2, double d2, const float* r3,
                                                  double d3, int nd) {
  const __m256d v1 = _mm256_set1_pd(d1);
  const __m256d v2 = _mm256_set1_pd(d2);
  const __m256d v3 = _mm256_set1_pd(d3);
  int i = 0;
  for (; i + 4 <= nd; i += 4) {
    __m256d c = _mm256_cvtps_pd(_mm_loadu_ps(dcur + i));
    c = _mm256_add_pd(c, _mm256_mul_pd(_mm256_cvtps_pd(_mm_loadu_ps(r1 + i)), v1));
    // Rounding between the additions is part of the result: from 16777216, adding 1 twice stays at
    // 16777216 in 32-bit steps, while one 64-bit sum would give 16777218.
    c = _mm256_cvtps_pd(_mm256_cvtpd_ps(c));
    c = _mm256_add_pd(c, _mm256_mul_pd(_mm256_cvtps_pd(_mm_loadu_ps(r2 + i)), v2));
    c = _mm256_cvtps_pd(_mm256_cvtpd_ps(c));
    c = _mm256_add_pd(c, _mm256_mul_pd(_mm256_cvtps_pd(_mm_loadu_ps(r3 + i)), v3));
    _mm_storeu_ps(dcur + i, _mm256_cvtpd_ps(c));
  }
  for (; i < nd; ++i) {
    float v = static_cast<float>(static_cast<double>(dcur[i]) + static_cast<double>(r1[i]) * d1);
    v = static_cast<float>(static_cast<double>(v) + static_cast<double>(r2[i]) * d2);
    dcur[i] = static_cast<float>(static_cast<double>(v) + static_cast<double>(r3[i]) * d3);
  }
}
}  // namespace

void dose_add3(float* dcur, const float* r1, double d1, const float* r2, double d2, const float* r3,
               double d3, int nd) {
  if (have_avx()) {
    dose_add3_avx(dcur, r1, d1, r2, d2, r3, d3, nd);
    return;
  }
  const __m128d v1 = _mm_set1_pd(d1);
  const __m128d v2 = _mm_set1_pd(d2);
  const __m128d v3 = _mm_set1_pd(d3);
  int i = 0;
  for (; i + 2 <= nd; i += 2) {
    __m128d c = load2(dcur + i);
    c = round2(_mm_add_pd(c, _mm_mul_pd(load2(r1 + i), v1)));
    c = round2(_mm_add_pd(c, _mm_mul_pd(load2(r2 + i), v2)));
    // No round2 after the last addition, because store2 itself rounds to 32 bits.
    store2(dcur + i, _mm_add_pd(c, _mm_mul_pd(load2(r3 + i), v3)));
  }
  for (; i < nd; ++i) {
    float v = static_cast<float>(static_cast<double>(dcur[i]) + static_cast<double>(r1[i]) * d1);
    v = static_cast<float>(static_cast<double>(v) + static_cast<double>(r2[i]) * d2);
    dcur[i] = static_cast<float>(static_cast<double>(v) + static_cast<double>(r3[i]) * d3);
  }
}

}  // namespace detail

void MCSYNC(const QuadForm& f, const DoseResponses& r, WalkState& w) {
  // AP comes first because CHIQF reads it. phi8 and the move counters are untouched, so the walk
  // keeps its position.
  form_product(f, w.phi8.data(), w.ap.data());
  w.q = CHIQF(f.C0, w.ap.data(), f.B.data(), w.phi8.data(), f.ng);
  dose_values(r, w.phi8.data(), w.dcur.data());
}

// ---------------------------------------------------------------- statistics

WalkStatistics::WalkStatistics(int ng, int nd, const LoopParams& lp)
    : ng_(ng), nd_(nd), params_(lp) {
  const size_t g = static_cast<size_t>(ng);
  const size_t d = static_cast<size_t>(nd);
  dose_run_.assign(d, 0.0);
  dose_run_sq_.assign(d, 0.0);
  dose_loop_.assign(d, 0.0);
  dose_loop_means_sq_.assign(d, 0.0);
  p_.assign(g * g, 0.0);
  loop_phi_.assign(g, 0.0);
  loop_phi_sq_.assign(g, 0.0);
  zb_.assign(g, 0.0);
  za_.assign(g, 0.0);
  zd_.assign(g, 0.0);
}

// A state is counted again even if every move since the last record was refused; those repeats
// carry its weight in the means.
void WalkStatistics::record(const QuadForm& f, const DoseResponses& r, WalkState& w) {
  ++mlauf_;
  ++in_loop_;
  // The refresh precedes the sums, so the 200th state already enters with rebuilt values. The
  // counter runs on across loop ends.
  if (++since_sync_ == kSyncInterval) {
    since_sync_ = 0;
    MCSYNC(f, r, w);
  }
  // Chi-square is 2Q, hence the factors 2 and 4: q = 3 adds 6 and 36. Only the squared sum takes q
  // rounded to 32 bits.
  const float qs = static_cast<float>(w.q);
  sum_chi_ += 2.0 * w.q;
  sum_chi_sq_ += 4.0 * (static_cast<double>(qs) * static_cast<double>(qs));

  const double* phi = w.phi8.data();
  double norm = 0.0;
  for (int k = 0; k < ng_; ++k) {
    const double pk = phi[k];
    norm += pk;
    loop_phi_[static_cast<size_t>(k)] += pk;
    loop_phi_sq_[static_cast<size_t>(k)] += pk * pk;
    double* row = p_.data() + static_cast<size_t>(k) * static_cast<size_t>(ng_);
    // Adds PHI(K)*PHI(L) for L >= K only. With ng = 3 and k = 1 this touches p_[4] and p_[5];
    // finish reads no element below the diagonal.
    detail::axpy(row + k, phi + k, pk, ng_ - k);
  }
  for (int i = 0; i < nd_; ++i) {
    const double v = w.dcur[static_cast<size_t>(i)];
    dose_loop_[static_cast<size_t>(i)] += v;
    dose_run_[static_cast<size_t>(i)] += v;
    dose_run_sq_[static_cast<size_t>(i)] += v * v;
  }
  sum_norm_ += norm;
}

// To be called when loop_full() holds: the loop sums are divided by the loop length here and then
// cleared for the next loop, while the run sums go on.
LoopReport WalkStatistics::end_loop(const QuadForm& f, WalkState& w,
                                    const std::vector<double>& widths, int na, double tempe1) {
  LoopReport rep;
  ++l_;
  rep.l = l_;
  rep.mlauf = mlauf_;
  // The first recorded state is the start spectrum, before any move. With ML1 = 10 and MXMO = 5
  // the first loop end counts 9*5 = 45 moves.
  rep.moves = (mlauf_ - 1) * static_cast<int64_t>(params_.mxmo);
  const double t = static_cast<double>(rep.moves);
  rep.yes = quotient(100.0 * static_cast<double>(w.yes), t);
  rep.yes1 = quotient(100.0 * static_cast<double>(w.yes1), t);
  rep.no = quotient(100.0 * static_cast<double>(rep.moves - w.yes - w.yes1), t);

  // Q is taken from the AP the moves have carried along, and AP is rebuilt only further down.
  // Swapping the two could change the last bits of Q, which the next move compares with.
  w.q = CHIQF(f.C0, w.ap.data(), f.B.data(), w.phi8.data(), ng_);
  const double n = static_cast<double>(mlauf_);
  rep.chi2 = sum_chi_ / n;
  rep.chi4 = sum_chi_sq_ / n;
  // Rounding can push a vanishing variance slightly below 0, so the absolute value keeps the root
  // real.
  rep.sigchi = std::sqrt(std::fabs(rep.chi4 - rep.chi2 * rep.chi2));

  const double lcount = static_cast<double>(l_);
  for (int i = 0; i < nd_; ++i) {
    const size_t s = static_cast<size_t>(i);
    const double mean = dose_run_[s] / n;
    const double lm = dose_loop_[s] / static_cast<double>(in_loop_);
    dose_loop_means_sq_[s] += lm * lm;
    dose_loop_[s] = 0.0;
    const double var = dose_run_sq_[s] / n - mean * mean;
    // Scatter of the loop means about the run mean: means 9 and 11 give 202/2 - 100 = 1, so b = 1,
    // or 10 per cent of the mean 10.
    const double b = std::sqrt(std::fabs(dose_loop_means_sq_[s] / lcount - mean * mean));
    rep.dose_mean.push_back(mean);
    rep.dose_negative_variance.push_back(var < 0.0);
    rep.dose_sd.push_back(quotient(100.0 * std::sqrt(std::fabs(var)), mean));
    // The bias is the spread divided by SQRT(L - 1), halved for instance after 5 loops. The first
    // loop is kept apart because that divisor would be 0.
    rep.dose_bias.push_back(l_ == 1 ? quotient(100.0 * b, mean)
                                    : quotient(100.0 * b, mean * std::sqrt(lcount - 1.0)));
    rep.dose_spread.push_back(quotient(100.0 * b, mean));
  }
  rep.norm = sum_norm_ / n;

  form_product(f, w.phi8.data(), w.ap.data());

  rep.y.assign(static_cast<size_t>(ng_) + 1, 0.0f);
  rep.z.assign(static_cast<size_t>(ng_) + 1, 0.0f);
  const double ml1 = static_cast<double>(params_.ml1);
  for (int k = 0; k < ng_; ++k) {
    const size_t s = static_cast<size_t>(k);
    // ML1 equals the number of states in a full loop, so this is the loop's mean group value.
    const double lm = loop_phi_[s] / ml1;
    loop_phi_[s] = 0.0;
    zb_[s] += lm;
    const double m = zb_[s] / lcount;
    rep.y[s] = static_cast<float>(m / widths[s]);
    za_[s] += lm * lm;
    // zd_ gathers the loops' mean squares and za_ the squares of their means; finish needs both to
    // separate the scatter inside loops from that between them.
    zd_[s] += loop_phi_sq_[s] / ml1;
    loop_phi_sq_[s] = 0.0;
    rep.z[s] = static_cast<float>(std::sqrt(std::fabs(zd_[s] / lcount - m * m)) / widths[s]);
  }

  // The temperature for which the mean chi-square would be NA: undefined
  // when chi-square does not scatter or its mean is not above 0.
  const double spread = (rep.chi4 - rep.chi2 * rep.chi2) / rep.chi2;
  // A mean above NA normally raises the parameter: NA = 10, mean 20 and variance 40 give spread 2
  // and an increase of 2*ln(2)/2 = 0.69.
  rep.lambda = (rep.chi2 > 0.0 && na > 0 && spread != 0.0 && std::isfinite(spread))
                   ? tempe1 + 2.0 * std::log(rep.chi2 / na) / spread
                   : kNaN;
  in_loop_ = 0;
  return rep;
}

// Divides the loop sums by ML2, not by the loops counted, so it is valid only after all ML2 loops
// have ended.
WalkResults WalkStatistics::finish(const QuadForm& f, const std::vector<double>& widths) const {
  WalkResults res;
  const size_t g = static_cast<size_t>(ng_);
  const double ml2 = static_cast<double>(params_.ml2);
  const double n = static_cast<double>(mlauf_);
  res.mean.assign(g, 0.0);
  for (size_t k = 0; k < g; ++k) res.mean[k] = zb_[k] / ml2;
  res.cov.assign(g * g, 0.0);
  for (size_t k = 0; k < g; ++k) {
    for (size_t l = k; l < g; ++l) {
      const bool fixed = f.D[k] == 0.0 || f.D[l] == 0.0;
      // Mean product less product of the means. p_ is indexed row by row, while cov is filled on
      // both sides of the diagonal.
      const double c = fixed ? 0.0 : p_[k * g + l] / n - res.mean[k] * res.mean[l];
      res.cov[k + l * g] = c;
      res.cov[l + k * g] = c;
    }
  }
  res.chi2 = sum_chi_ / n;
  res.chi4 = sum_chi_sq_ / n;
  res.per_mev.assign(g, 0.0f);
  res.total.assign(g, 0.0f);
  res.rel_sd.assign(g, 0.0);
  res.bias.assign(g, 0.0);
  double norm = 0.0;
  for (size_t k = 0; k < g; ++k) {
    const double m = res.mean[k];
    const bool fixed = f.D[k] == 0.0;
    // w is the scatter inside the loops, b that between them. Loop means 9 and 11 with mean
    // squares 85 and 125 give w = SQRT((210 - 202)/2) = 2 and b = 1; together SQRT(5), the scatter
    // of the states as a whole.
    const double w = fixed ? 0.0 : std::sqrt(std::fabs(zd_[k] - za_[k]) / ml2);
    const double b = fixed ? 0.0 : std::sqrt(std::fabs(za_[k] / ml2 - m * m));
    if (m > 0.0) {
      res.rel_sd[k] = 100.0 * w / m;
      res.bias[k] = 100.0 * b / m;
    }
    res.total[k] = static_cast<float>(std::sqrt(w * w + b * b) / widths[k]);
    res.per_mev[k] = static_cast<float>(m / widths[k]);
    // Summed from the 32-bit values per MeV, so it matches the reported spectrum and can differ
    // from the sum of the means in the last digits.
    norm += widths[k] * static_cast<double>(res.per_mev[k]);
  }
  res.norm = norm;
  return res;
}

}  // namespace vorn::montecarlo
