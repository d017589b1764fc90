// The Monte Carlo walk of VEXOL over group spectra, without any file: the
// generator RANDM, the quadratic form of chi-square with CHIQF, the move
// MCSTEP, the resynchronisation MCSYNC and the statistics of the recorded
// states and loops.
//
// Chi-square of a group spectrum PHI against the measured activities a with
// the weight matrix Wt (the inverse of the activity covariance enlarged by
// the cross-section part) is written as a quadratic form in PHI,
//   Q = C0 - B.PHI + 1/2 PHI'A PHI = 1/2 (a - S PHI)' Wt (a - S PHI),
// with S(I,K) the group cross sections, A = S'Wt S, B = S'Wt a and
// C0 = 1/2 a'Wt a: half the chi-square.  A move changes three group values,
// so the change of Q needs only a few elements of A and the product
// AP = A PHI, which the move keeps up to date.
//
// A move (MCSTEP) draws group K1, a transfer t = DELT*x/D(K1) from K1 to a
// group K2, and a shift s = (1 - 2x)*DELT/D(K3) of a group K3, with the step
// scales D(K) = SQRT(A(K,K)).  A move that lowers Q is taken; one that
// raises it by dQ is taken with probability EXP(-TEMPE1*dQ), that is
// EXP(-TEMPE1*dchi2/2).  The transfer proposal is not symmetric when the
// D(K) of the groups differ, so the walk samples EXP(-TEMPE1*chi2/2) only
// approximately then.
//
// A group that no activity reaction responds to has A(K,K) = 0 and no step
// scale: a move that draws it as K1, K2 or K3 is refused at once, so such a
// group keeps its start value.
//
// Matrices are stored column by column (first index fastest): A with leading
// dimension NG.  Indices in the names of the routines' formulas are 1-based;
// the vectors here are 0-based.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <vector>

namespace vorn::montecarlo {

// The generator and the change of the form run in the 8087's extended
// format: 64-bit mantissas.
static_assert(LDBL_MANT_DIG == 64, "the walk needs an extended real with a 64-bit mantissa");

inline constexpr double kRandmStart = 0.2;         // the state at the start of every run
inline constexpr double kRandmShift = 3.14159265;  // the decimal number, not pi
inline constexpr int kSyncInterval = 200;          // recorded states between two MCSYNC
inline constexpr double kArgMax = 100.0;           // above: the acceptance probability is 0

// XRAN(n+1) = fractional part of (XRAN(n) + 3.14159265)**5 in extended
// precision: a = XRAN + 3.14159265; XRAN = a rounded to 64 bits;
// p = a*a*a*a*XRAN; XRAN = p - floor(p), rounded to 64 bits.  Every step
// multiplies rounding differences by several hundred, so only exactly this
// order of operations gives this sequence.
inline void RANDM(double& xran) {
  const long double a = static_cast<long double>(xran) + static_cast<long double>(kRandmShift);
  xran = static_cast<double>(a);
  const long double p = a * a * a * a * static_cast<long double>(xran);
  xran = static_cast<double>(p - std::floor(p));
}

// The walk's stream of random numbers: RANDM from 0.2.  Any type with
// `double next()` can stand in for it (the tests pass chosen numbers).
//
// The generator is a chain of dependent extended-precision products whose
// every step waits for the last.  The stream makes its numbers a few at a
// time, in a loop of its own: the chain then runs without the moves'
// branches in between, and the processor goes on with the moves while the
// last links of a block are still being worked out.  The sequence is the
// same.
class Randm {
 public:
  static constexpr int kBlock = 4;  // numbers made at a time
  double next() {
    if (pos_ == kBlock) refill();
    return block_[pos_++];
  }

 private:
  void refill() {
    double x = last_;
    for (int i = 0; i < kBlock; ++i) {
      RANDM(x);
      block_[i] = x;
    }
    last_ = x;
    pos_ = 0;
  }
  double last_ = kRandmStart;  // the last number made
  int pos_ = kBlock;           // the next number of the block to hand out
  double block_[kBlock] = {};
};

// The quadratic form of half the chi-square, fixed during the walk.
struct QuadForm {
  int ng = 0;
  std::vector<double> A;  // ng x ng, column by column, symmetric
  std::vector<double> B;  // ng
  std::vector<double> D;  // ng step scales SQRT(A(K,K)); 0 for a group nobody sees
  double C0 = 0.0;
  double a(int k, int l) const {
    return A[static_cast<size_t>(k - 1) + static_cast<size_t>(l - 1) * static_cast<size_t>(ng)];
  }
  const double* column(int k) const { return A.data() + static_cast<size_t>(k - 1) * ng; }
};

// Builds the form from the weight matrix wt (na x na 32-bit reals, leading
// dimension ldw), the group cross sections sigma (na x ng, leading dimension
// lds) and the measured activities act (na):
//   B(K)   = sum_I sum_J sigma(J,K) Wt(I,J) a(I)          (a 32-bit sum)
//   A(K,L) = sum_I sum_J sigma(J,L) sigma(I,K) Wt(I,J)    (a 32-bit sum, L >= K,
//            copied to A(L,K))
//   D(K)   = SQRT(A(K,K))
//   C0     = 1/2 sum_I sum_J Wt(I,J) a(J) a(I)            (a 64-bit sum)
QuadForm build_quadform(int na, int ng, const float* wt, int ldw, const float* sigma, int lds,
                        const float* act);

// Q = C0 - sum_I (B(I) - 0.5 AP(I)) PHI(I), summed in 64-bit from I = 1 up,
// C0 added last.  With AP = A PHI it is the form's value.  n = 0 gives C0.
double CHIQF(double c0, const double* ap, const double* b, const double* phi, int n);

// AP(K) = sum_L A(L,K) PHI(L), a 64-bit sum from 0.
void form_product(const QuadForm& f, const double* phi, double* ap);

// The dose reactions: their group cross sections (responses), stored group
// by group so that a move reads the ND values of one group together:
// dcs[(K-1)*nd + (I-1)] is the response of dose reaction I in group K.
struct DoseResponses {
  int nd = 0;
  int ng = 0;
  std::vector<float> dcs;
  float at(int i, int k) const {
    return dcs[static_cast<size_t>(k - 1) * static_cast<size_t>(nd) + static_cast<size_t>(i - 1)];
  }
};

// The dose values of a spectrum: DCUR(I) = sum_K DCS(I,K) PHI(K),
// accumulated in a 32-bit real from 0.
template <class Phi>
void dose_values(const DoseResponses& r, const Phi* phi, float* dcur) {
  for (int i = 1; i <= r.nd; ++i) {
    float s = 0.0f;
    for (int k = 1; k <= r.ng; ++k) {
      s = static_cast<float>(static_cast<double>(s) +
                             static_cast<double>(phi[k - 1]) * static_cast<double>(r.at(i, k)));
    }
    dcur[i - 1] = s;
  }
}

// The state of the walk.
struct WalkState {
  std::vector<double> phi8;   // current group spectrum (group values)
  std::vector<double> ap;     // A PHI8
  double q = 0.0;             // half the chi-square of PHI8
  std::vector<float> dcur;    // dose values of PHI8
  std::vector<int64_t> izog;  // accepted moves that changed each group
  int64_t yes = 0;            // accepted moves that did not raise Q
  int64_t yes1 = 0;           // accepted moves that raised Q
};

// The fixed parameters of the moves.
struct MoveParams {
  double delt = 0.0;    // shift value
  double tempe1 = 0.0;  // temperature parameter
};

// How a move ended.
enum class Move {
  Yes,          // accepted, Q not raised (5 numbers drawn)
  Yes1,         // accepted, Q raised (6 numbers)
  Chance,       // refused by the acceptance draw (6 numbers)
  DrainK1,      // refused: the transfer would make group K1 negative (2 numbers)
  NegativeK3,   // refused: group K3 would become negative (5 numbers)
  UncoveredK1,  // refused: K1 is a group nobody sees (1 number)
  UncoveredK2,  // refused: K2 is such a group (3 numbers)
  UncoveredK3,  // refused: K3 is such a group (4 numbers)
};

// The group of a random number: INT(NG*XRAN) + 1, at most NG.
inline int draw_group(double x, int ng) {
  const int k = static_cast<int>(static_cast<double>(ng) * x) + 1;
  return k > ng ? ng : k;
}

namespace detail {
// AP(J) += A(J,K) d for J = 1..NG, element by element (the column K of
// the symmetric A is its row K).
void ap_add1(double* ap, const double* ak, double d, int ng);
void ap_add3(double* ap, const double* a1, double d1, const double* a2, double d2, const double* a3,
             double d3, int ng);
// y(J) += x(J)*a for J = 1..n, element by element.
void axpy(double* y, const double* x, double a, int n);
// DCUR(I) += r(I)*d for I = 1..ND, each addition rounded to a 32-bit real.
void dose_add1(float* dcur, const float* r, double d, int nd);
void dose_add3(float* dcur, const float* r1, double d1, const float* r2, double d2, const float* r3,
               double d3, int nd);
}  // namespace detail

// One move of the walk (draws from the stream as the outcome says).
template <class Stream>
Move MCSTEP(Stream& rng, const MoveParams& p, const QuadForm& f, const DoseResponses& r,
            WalkState& w) {
  const int ng = f.ng;
  const int k1 = draw_group(rng.next(), ng);
  const double dk1 = f.D[static_cast<size_t>(k1 - 1)];
  if (dk1 == 0.0) return Move::UncoveredK1;
  const double t = p.delt * rng.next() / dk1;
  double* phi = w.phi8.data();
  if (phi[k1 - 1] - t < 0.0) return Move::DrainK1;
  const int k2 = draw_group(rng.next(), ng);
  if (f.D[static_cast<size_t>(k2 - 1)] == 0.0) return Move::UncoveredK2;
  const int k3 = draw_group(rng.next(), ng);
  const double dk3 = f.D[static_cast<size_t>(k3 - 1)];
  if (dk3 == 0.0) return Move::UncoveredK3;
  const double s = (1.0 - 2.0 * rng.next()) * p.delt / dk3;

  using X = long double;
  const double* ap = w.ap.data();
  const double* b = f.B.data();
  double qnew = 0.0;
  const bool pure_shift = k1 == k2;
  double d1 = 0.0;
  double d2 = 0.0;
  if (pure_shift) {
    if (phi[k3 - 1] + s < 0.0) return Move::NegativeK3;
    const X a33 = f.a(k3, k3);
    qnew =
        static_cast<double>(X(w.q) + X(s) * ((X(ap[k3 - 1]) - X(b[k3 - 1])) + X(0.5) * a33 * X(s)));
  } else {
    d1 = -t;
    d2 = t;
    // The new value of K3: its value plus every change that falls on it.
    double c3 = s;
    if (k3 == k1) c3 = d1 + s;
    if (k3 == k2) c3 = d2 + s;
    if (phi[k3 - 1] + c3 < 0.0) return Move::NegativeK3;
    const int ks[3] = {k1, k2, k3};
    const double ds[3] = {d1, d2, s};
    X sum = X(w.q);
    for (int i = 0; i < 3; ++i) {
      const int k = ks[i];
      const X di = ds[i];
      sum += di * ((X(ap[k - 1]) - X(b[k - 1])) + X(0.5) * X(f.a(k, k)) * di);
    }
    sum += X(d1) * X(d2) * X(f.a(k1, k2));
    sum += X(d1) * X(s) * X(f.a(k1, k3));
    sum += X(d2) * X(s) * X(f.a(k2, k3));
    qnew = static_cast<double>(sum);
  }

  Move outcome = Move::Yes;
  if (!(qnew <= w.q)) {
    const double arg = (qnew - w.q) * p.tempe1;
    const double prob = arg > kArgMax ? 0.0 : std::exp(-arg);
    if (!(rng.next() <= prob)) return Move::Chance;
    outcome = Move::Yes1;
  }

  const int nd = r.nd;
  float* dcur = w.dcur.data();
  if (pure_shift) {
    phi[k3 - 1] += s;
    detail::dose_add1(dcur, r.dcs.data() + static_cast<size_t>(k3 - 1) * nd, s, nd);
    ++w.izog[static_cast<size_t>(k3 - 1)];
    detail::ap_add1(w.ap.data(), f.column(k3), s, ng);
  } else {
    // Each group receives the sum of the changes that fall on it.
    double c1 = d1;
    double c2 = d2;
    double c3 = s;
    if (k3 == k1) c1 = d1 + s;
    if (k3 == k2) c2 = d2 + s;
    phi[k1 - 1] += c1;
    phi[k2 - 1] += c2;
    if (k3 != k1 && k3 != k2) phi[k3 - 1] += c3;
    const float* r1 = r.dcs.data() + static_cast<size_t>(k1 - 1) * nd;
    const float* r2 = r.dcs.data() + static_cast<size_t>(k2 - 1) * nd;
    const float* r3 = r.dcs.data() + static_cast<size_t>(k3 - 1) * nd;
    detail::dose_add3(dcur, r1, d1, r2, d2, r3, s, nd);
    ++w.izog[static_cast<size_t>(k1 - 1)];
    ++w.izog[static_cast<size_t>(k2 - 1)];
    ++w.izog[static_cast<size_t>(k3 - 1)];
    detail::ap_add3(w.ap.data(), f.column(k1), d1, f.column(k2), d2, f.column(k3), s, ng);
  }
  w.q = qnew;
  if (outcome == Move::Yes)
    ++w.yes;
  else
    ++w.yes1;
  return outcome;
}

// Recomputes AP, Q and the dose values from PHI8, bounding the rounding
// errors that the step-by-step updates gather.
void MCSYNC(const QuadForm& f, const DoseResponses& r, WalkState& w);

// ---------------------------------------------------------------- statistics

// The loop parameters.
struct LoopParams {
  int32_t ml1 = 1;   // recorded states per loop
  int32_t ml2 = 1;   // loops
  int32_t mxmo = 1;  // moves between two recorded states
};

// What a loop end reports (every mean over the whole run so far).
struct LoopReport {
  int32_t l = 0;        // loop number
  int64_t mlauf = 0;    // recorded states so far
  int64_t moves = 0;    // moves made so far, (MLAUF - 1)*MXMO
  double yes = 0.0;     // per cent of the moves, NaN while no move was made
  double yes1 = 0.0;    // per cent
  double no = 0.0;      // per cent
  double chi2 = 0.0;    // mean chi-square of the recorded states
  double chi4 = 0.0;    // mean of its square
  double sigchi = 0.0;  // SQRT(|CHI4 - CHI2**2|)
  // Per dose reaction: mean, MC bias, standard deviation and spread of the
  // loop means, all in per cent of the mean but the mean (NaN for a mean 0).
  std::vector<double> dose_mean, dose_bias, dose_sd, dose_spread;
  std::vector<bool> dose_negative_variance;
  double norm = 0.0;     // mean sum of the group values
  std::vector<float> y;  // ng + 1: mean spectrum so far per MeV (entry ng is 0)
  std::vector<float> z;  // ng + 1: its scatter per MeV (entry ng is 0)
  double lambda = 0.0;   // the temperature that would fit the mean chi-square (NaN: none)
};

// The results of the whole walk.
struct WalkResults {
  std::vector<double> cov;     // ng x ng group covariance, column by column
  std::vector<double> mean;    // ng mean group values
  std::vector<float> per_mev;  // ng mean per MeV ("NEW")
  std::vector<float> total;    // ng total standard deviation per MeV
  std::vector<double> rel_sd;  // per cent, 0 for a mean not above 0
  std::vector<double> bias;    // per cent, 0 for a mean not above 0
  double norm = 0.0;           // sum of W(K)*NEW(K)
  double chi2 = 0.0;
  double chi4 = 0.0;
};

// The sums of the recorded states (every sum in 64-bit: variances are
// differences of such sums).
class WalkStatistics {
 public:
  WalkStatistics(int ng, int nd, const LoopParams& lp);

  // Records the current state; every 200 recorded states MCSYNC first.
  void record(const QuadForm& f, const DoseResponses& r, WalkState& w);
  bool loop_full() const { return in_loop_ == params_.ml1; }
  // The loop end: the statistics so far.  widths are the NG group widths
  // in MeV, na the number of activities (for LAMBDA).  AP is recomputed.
  LoopReport end_loop(const QuadForm& f, WalkState& w, const std::vector<double>& widths, int na,
                      double tempe1);
  // The end of the walk.  A group without a step scale never moved: its
  // variances and covariances are 0, not the rounding noise of the
  // differences of its sums.
  WalkResults finish(const QuadForm& f, const std::vector<double>& widths) const;

  int64_t mlauf() const { return mlauf_; }
  int32_t loops() const { return l_; }

 private:
  int ng_;
  int nd_;
  LoopParams params_;
  int64_t mlauf_ = 0;
  int32_t in_loop_ = 0;
  int32_t since_sync_ = 0;
  int32_t l_ = 0;
  double sum_chi_ = 0.0;
  double sum_chi_sq_ = 0.0;
  double sum_norm_ = 0.0;
  std::vector<double> dose_run_, dose_run_sq_, dose_loop_, dose_loop_means_sq_;
  std::vector<double> p_;  // P(K,L), L >= K, stored as p_[(K-1)*ng + (L-1)]
  std::vector<double> loop_phi_, loop_phi_sq_;
  std::vector<double> zb_, za_, zd_;
};

// The whole walk: records ML1*ML2 states with MXMO moves between two of
// them, calls on_loop after every loop end, and returns the results.
template <class Stream, class OnLoop>
WalkResults run_walk(Stream& rng, const MoveParams& mp, const LoopParams& lp, const QuadForm& f,
                     const DoseResponses& r, WalkState& w, const std::vector<double>& widths,
                     int na, OnLoop&& on_loop) {
  WalkStatistics st(f.ng, r.nd, lp);
  for (;;) {
    st.record(f, r, w);
    if (st.loop_full()) {
      const LoopReport rep = st.end_loop(f, w, widths, na, mp.tempe1);
      on_loop(rep);
      if (st.loops() >= lp.ml2) break;
    }
    for (int32_t m = 0; m < lp.mxmo; ++m) (void)MCSTEP(rng, mp, f, r, w);
  }
  return st.finish(f, widths);
}

}  // namespace vorn::montecarlo
