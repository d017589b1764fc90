// The numerical core of the adjustment against references worked out here
// independently: the textbook generalised least-squares update with its own
// small linear solver, and cases whose answer follows from the physics.
#include "adjust/adjust.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "adjust/covafl.h"
#include "adjust/effsig.h"
#include "adjust/kledon_data.h"
#include "adjust/results.h"
#include "adjust/scratch.h"
#include "adjust/tests/gls_reference.h"
#include "core/errors.h"
#include "core/testkit/testkit.h"
#include "core/units.h"

namespace fs = std::filesystem;
using namespace vorn;
using adjust::AdjustWork;
using adjust::KledonData;

namespace {

using namespace vorn::adjust::reference;

Problem three_by_four() {
  Problem p;
  p.kg = 4;
  p.ka = 3;
  p.e = {1.0e-3f, 0.1f, 1.0f, 5.0f, 20.0f};
  p.cross = {{0.0f, 0.02f, 0.30f, 0.45f}, {0.5f, 0.05f, 0.01f, 0.0f}, {0.0f, 0.0f, 0.08f, 0.35f}};
  p.f0 = {0.2, 0.3, 0.35, 0.15};
  p.rflu = zeros(4, 4);
  const double sd[4] = {0.30, 0.20, 0.15, 0.25};
  for (int k = 0; k < 4; ++k)
    for (int l = 0; l < 4; ++l)
      p.rflu[k][l] = sd[k] * sd[l] * (k == l ? 1.0 : 0.4 / (1 + std::abs(k - l)));
  p.act = {0.19, 0.115, 0.082};
  p.rcova = {{0.0025, 0.0006, 0.0}, {0.0006, 0.0016, 0.0}, {0.0, 0.0, 0.0036}};
  return p;
}

void add_xs_covariance(Problem& p) {
  p.rxs.assign(static_cast<size_t>(p.ka), zeros(p.kg, p.kg));
  for (int i = 0; i < p.ka; ++i)
    for (int k = 0; k < p.kg; ++k)
      for (int l = 0; l < p.kg; ++l)
        p.rxs[i][k][l] =
            (k == l ? 0.01 * (i + 1) : 0.003) * (p.cross[i][k] != 0 && p.cross[i][l] != 0);
}

// A run of the adjustment's stages on a problem, in a scratch folder (the
// plot data file goes to the working directory).
class Case {
 public:
  explicit Case(const Problem& p) : dir_("adjust"), old_(fs::current_path()) {
    fs::current_path(dir_.path());
    rt.open(6, (dir_.path() / "listing").string(), core::Status::Unknown);
    d.KG = p.kg;
    d.KA = p.ka;
    for (int k = 1; k <= p.kg + 1; ++k) d.e(k) = p.e[k - 1];
    for (int i = 1; i <= p.ka; ++i) {
      d.rxname(i) = "REACT" + std::to_string(i) + "  ";
      d.act(i) = p.act[i - 1];
      d.sact(i) = std::sqrt(p.rcova[i - 1][i - 1]);
      for (int j = 1; j <= p.ka; ++j) d.cova(i, j) = p.rcova[i - 1][j - 1];
      for (int k = 1; k <= p.kg; ++k) d.cross(i, k) = p.cross[i - 1][k - 1];
    }
    for (int k = 1; k <= p.kg; ++k) d.f0(k) = p.f0[k - 1];
    d.FNORM = 1.0f;
    d.ND = 0;
    rt.open(adjust::kUnitFlurows, "", core::Status::Scratch, core::Form::Unformatted);
    adjust::write_rows_head(rt, p.kg);
    for (int k = 0; k < p.kg; ++k) adjust::write_row(rt, adjust::kUnitFlurows, p.rflu[k]);
    if (!p.rxs.empty()) {
      d.ICOVC = 1;
      rt.open(adjust::kUnitXsblocks, "", core::Status::Scratch, core::Form::Unformatted);
      for (int i = 0; i < p.ka; ++i) {
        adjust::write_block_header(rt, {p.kg, 1, p.kg});
        for (int k = 0; k < p.kg; ++k) {
          std::vector<double> row(static_cast<size_t>(p.kg));
          for (int l = 0; l < p.kg; ++l)
            row[l] = double(p.cross[i][k]) * double(p.cross[i][l]) * p.rxs[i][k][l];
          adjust::write_row(rt, adjust::kUnitXsblocks, row);
        }
      }
    }
  }
  ~Case() {
    rt.close_all(false);
    fs::current_path(old_);
  }

  // Start, normalisation, passes and the output covariance.
  void adjust(int ngrim, int niter = 1) {
    adjust::adjust_start(rt, d, w);
    adjust::adjust_normalisation(d, w, ngrim);
    adjust::adjust_set_iterations(rt, w, niter);
    adjust::adjust_passes(rt, d, w);
    adjust::adjust_output_covariance(d, w);
  }
  std::vector<std::string> listing() {
    rt.flush_all();
    return testkit::read_lines(dir_.path() / "listing");
  }

  testkit::ScratchDir dir_;
  fs::path old_;
  core::Runtime rt;
  KledonData d;
  AdjustWork w;
};

void expect_rel(double got, double want, double tol, const std::string& what) {
  EXPECT_NEAR(got, want, tol * std::fabs(want) + 1e-300) << what;
}

bool contains(const std::vector<std::string>& lines, const std::string& s) {
  for (const auto& l : lines)
    if (l.find(s) != std::string::npos) return true;
  return false;
}

// With cross-section covariances the weighting matrix carries their part
// as a 32-bit sum, so the agreement is then that of 32-bit reals.
void compare_with_textbook(const Case& r, const Problem& p, double c) {
  const double tol = p.rxs.empty() ? 1e-9 : 1e-6;
  Mat phi, cov;
  textbook(p, c, phi, cov);
  for (int k = 0; k < p.kg; ++k) {
    expect_rel(r.w.G[k], phi[k][0], tol, "G group " + std::to_string(k + 1));
    expect_rel(r.w.PHIOUT[k], c * phi[k][0], tol, "PHIOUT group " + std::to_string(k + 1));
    for (int l = 0; l < p.kg; ++l)
      EXPECT_NEAR(r.w.covout(k + 1, l + 1), c * c * cov[k][l], tol * c * c * std::fabs(cov[k][k]))
          << "COVOUT " << k + 1 << "," << l + 1;
  }
}

}  // namespace

TEST(AdjustTextbook, FactorOneIsTheLinearLeastSquaresUpdate) {
  for (bool xs : {false, true}) {
    Problem p = three_by_four();
    if (xs) add_xs_covariance(p);
    Case r(p);
    r.adjust(1);
    EXPECT_EQ(r.w.C, 1.0);
    ASSERT_EQ(r.w.passes.size(), 1u);
    compare_with_textbook(r, p, 1.0);
  }
}

TEST(AdjustTextbook, FactorComputedOnceIsHeldThroughTheUpdate) {
  for (bool xs : {false, true}) {
    Problem p = three_by_four();
    if (xs) add_xs_covariance(p);
    Case r(p);
    r.adjust(2);
    const double c = prior_factor(p);
    expect_rel(r.w.COUT1, c, 1e-12, "COUT1");
    EXPECT_EQ(r.w.C, r.w.COUT1);
    ASSERT_EQ(r.w.passes.size(), 1u);
    compare_with_textbook(r, p, c);
  }
}

TEST(AdjustTextbook, ModeOutsideTheTableBehavesLikeTwo) {
  Problem p = three_by_four();
  Case r2(p);
  r2.adjust(2);
  Case r7(p);
  r7.adjust(7);
  EXPECT_EQ(r7.w.C, r2.w.C);
  for (int k = 0; k < p.kg; ++k) EXPECT_EQ(r7.w.PHIOUT[k], r2.w.PHIOUT[k]);
  // No run-type text for an unknown mode.
  EXPECT_TRUE(contains(r2.listing(), "GRIM-DA RUN, C CALCULATED ONCE"));
  const auto l7 = r7.listing();
  EXPECT_FALSE(contains(l7, "GRIM-DA RUN"));
  EXPECT_FALSE(contains(l7, "NON-LINEAR"));
}

TEST(AdjustPhysics, OneGroupOneReactionGivesActivityOverCrossSection) {
  Problem p;
  p.kg = 1;
  p.ka = 1;
  p.e = {1.0f, 2.0f};
  p.cross = {{0.25f}};
  p.f0 = {1.0};
  p.rflu = {{0.09}};
  p.act = {3.0e4};
  p.rcova = {{0.0004}};
  Case r(p);
  r.adjust(0, 4);
  expect_rel(r.w.PHIOUT[0], 3.0e4 / 0.25, 1e-12, "fluence");
  expect_rel(r.w.SDPHI[0] / r.w.PHIOUT[0], 0.02, 1e-9, "relative uncertainty");
  // Zero degrees of freedom when the factor is fitted to one activity: the
  // chi-square per degree of freedom prints as asterisks, in every pass and
  // in the output chi-square, whose divisor field shows the 0.
  r.rt.open(adjust::kUnitFluout, (r.dir_.path() / "out.flu").string(), core::Status::New);
  r.rt.open(adjust::kUnitCovout, (r.dir_.path() / "out.cov").string(), core::Status::New,
            core::Form::Unformatted);
  adjust::final_results(r.rt, r.d, r.w);
  const auto l = r.listing();
  EXPECT_TRUE(contains(l, " CHI=************ PER DEGREE OF FREEDOM"));
  EXPECT_TRUE(contains(l, " CHI**2=************ PER DEGREE OF FREEDOM (   0)"));
}

TEST(AdjustPhysics, ActivitiesThePriorFitsLeaveThePriorUnchanged) {
  Problem p = three_by_four();
  add_xs_covariance(p);
  const double k = 2.5e6;
  const Mat b0 = mul(p.S(), column(p.f0));
  for (int i = 0; i < p.ka; ++i) p.act[i] = k * b0[i][0];
  for (int ngrim : {2, 0}) {
    Case r(p);
    r.adjust(ngrim, 6);
    expect_rel(r.w.C, k, 1e-9, "C");
    for (int g = 0; g < p.kg; ++g) expect_rel(r.w.G[g], p.f0[g], 1e-9, "G");
    EXPECT_NEAR(r.w.CHI, 0.0, 1e-20);
  }
}

TEST(AdjustIteration, ConvergenceTest) {
  struct Row {
    double chi, chiold;
    bool converged;
  };
  const Row rows[] = {
      {1.0, 1.0, true},  {1.00009, 1.0, true}, {1.00011, 1.0, false}, {0.99991, 1.0, true},
      {0.5, 1.0, false}, {0.0, 0.0, true},     {1.0e-30, 0.0, false}, {0.0, 1.0e-30, false},
  };
  for (const Row& r : rows)
    EXPECT_EQ(adjust::chi_converged(r.chi, r.chiold), r.converged) << r.chi << " " << r.chiold;
}

TEST(AdjustPhysics, NoPriorCovarianceLeavesTheFluenceUnmoved) {
  Problem p = three_by_four();
  p.rflu = zeros(p.kg, p.kg);
  Case r(p);
  r.adjust(0, 3);
  for (int k = 0; k < p.kg; ++k) EXPECT_EQ(r.w.G[k], p.f0[k]);
  // What is left is the uncertainty of the normalisation alone.
  for (int k = 1; k <= p.kg; ++k)
    for (int l = 1; l <= p.kg; ++l)
      expect_rel(r.w.covout(k, l), r.w.G[k - 1] * r.w.G[l - 1] / r.w.SBQ, 1e-12, "COVOUT");
}

TEST(AdjustPhysics, ScalingTheActivitiesScalesFactorFluenceAndCovariance) {
  const double k = 37.0;
  for (int ngrim : {0, 2}) {
    Problem p = three_by_four();
    add_xs_covariance(p);
    Problem q = p;
    for (double& a : q.act) a *= k;
    Case rp(p), rq(q);
    rp.adjust(ngrim, 8);
    rq.adjust(ngrim, 8);
    expect_rel(rq.w.C, k * rp.w.C, 1e-9, "C");
    ASSERT_EQ(rq.w.passes.size(), rp.w.passes.size());
    for (int g = 0; g < p.kg; ++g) {
      expect_rel(rq.w.PHIOUT[g], k * rp.w.PHIOUT[g], 1e-9, "PHIOUT");
      for (int l = 1; l <= p.kg; ++l)
        EXPECT_NEAR(rq.w.covout(g + 1, l), k * k * rp.w.covout(g + 1, l),
                    1e-9 * k * k * std::fabs(rp.w.covout(g + 1, g + 1)));
    }
  }
}

TEST(AdjustIteration, PassesStopOnePassAfterChiSquareSettles) {
  Problem p = three_by_four();
  add_xs_covariance(p);
  Case r(p);
  r.adjust(0, 30);
  const auto& ps = r.w.passes;
  ASSERT_GE(ps.size(), 3u);
  ASSERT_LT(ps.size(), 30u);
  // Passes 1..n-1 are numbered in order, the change of chi-square between
  // the last two of them is below 1.0E-4 and not before; then pass NITER.
  const size_t n = ps.size();
  for (size_t i = 0; i + 1 < n; ++i) EXPECT_EQ(ps[i].iter, static_cast<int>(i + 1));
  EXPECT_EQ(ps[n - 1].iter, 30);
  EXPECT_LT(std::fabs(ps[n - 2].chi / ps[n - 3].chi - 1.0), 1.0e-4);
  for (size_t i = 1; i + 2 < n; ++i)
    EXPECT_GE(std::fabs(ps[i].chi / ps[i - 1].chi - 1.0), 1.0e-4) << "pass " << i + 1;
  const auto l = r.listing();
  EXPECT_TRUE(contains(l, " RESULTS FOR THE LAST ITERATION:"));
  EXPECT_TRUE(contains(l, " ITERATION NO.:    1"));
  EXPECT_FALSE(contains(l, " ITERATION NO.:   30"));
}

TEST(AdjustIteration, IterationCountBelowOneIsTakenAsOne) {
  Problem p = three_by_four();
  Case r(p);
  r.adjust(0, 0);
  EXPECT_EQ(r.w.NITER, 1);
  ASSERT_EQ(r.w.passes.size(), 1u);
  const auto l = r.listing();
  EXPECT_TRUE(contains(l, " NUMBER OF ITERATIONS    0 IS LESS THAN 1: TAKEN AS 1"));
  // The single pass is the last one.
  EXPECT_TRUE(contains(l, " RESULTS FOR THE LAST ITERATION:"));
  EXPECT_FALSE(contains(l, " ITERATION NO.:"));
}

TEST(AdjustChecks, ZeroActivityOrZeroPriorResponseStops) {
  Problem p = three_by_four();
  {
    Case r(p);
    r.d.act(2) = 0.0;
    EXPECT_THROW(adjust::check_adjustment_inputs(r.rt, r.d), core::DataStop);
    EXPECT_TRUE(contains(r.listing(), "MEASURED ACTIVITY OF REACTION REACT2   IS ZERO"));
  }
  {
    Case r(p);
    for (int k = 1; k <= p.kg; ++k) r.d.cross(3, k) = 0.0f;
    EXPECT_THROW(adjust::check_adjustment_inputs(r.rt, r.d), core::DataStop);
    EXPECT_TRUE(contains(r.listing(), "ACTIVITY OF REACTION REACT3   CALCULATED FROM THE INPUT"));
  }
  {
    Case r(p);
    EXPECT_NO_THROW(adjust::check_adjustment_inputs(r.rt, r.d));
  }
}

TEST(AdjustChecks, ZeroSbqStops) {
  // Calculated activities that carry no weight leave the normalisation
  // factor and its variance undefined: a message and a stop, in every mode.
  for (int ngrim : {0, 1, 2}) {
    Case r(three_by_four());
    adjust::adjust_start(r.rt, r.d, r.w);
    adjust::adjust_normalisation(r.d, r.w, ngrim);
    adjust::adjust_set_iterations(r.rt, r.w, 3);
    r.w.BF.fill(0.0);
    try {
      adjust::adjust_passes(r.rt, r.d, r.w);
      ADD_FAILURE() << "no stop, NGRIM " << ngrim;
    } catch (const core::DataStop& e) {
      EXPECT_EQ(e.code(), core::kExitData);
    }
    EXPECT_TRUE(r.w.passes.empty());
    EXPECT_TRUE(contains(r.listing(), " SBQ = 0.0: THE CALCULATED ACTIVITIES HAVE NO WEIGHT"));
  }
}

TEST(AdjustDegreesOfFreedom, FittedFactorTakesOne) {
  Problem p = three_by_four();
  for (int ngrim : {0, 1, 2}) {
    Case r(p);
    r.adjust(ngrim, 1);
    EXPECT_EQ(adjust::degrees_of_freedom(r.d, ngrim), ngrim == 0 ? 2 : 3);
    // The per-pass line divides by the degrees of freedom.
    const auto l = r.listing();
    bool found = false;
    for (const auto& line : l)
      if (line.rfind(" CHI=", 0) == 0 && line.find("PER DEGREE OF FREEDOM") != std::string::npos) {
        const double v = std::stod(line.substr(5, 12));
        EXPECT_NEAR(v, r.w.CHI / (ngrim == 0 ? 2 : 3), 1e-4 * std::fabs(v) + 1e-30);
        found = true;
      }
    EXPECT_TRUE(found);
  }
}

namespace {

// Results of an adjustment set by hand for FINRES: three groups whose
// fluences 1 and 2 are perfectly anticorrelated and 1 and 3 correlated by
// 0.996; four activity reactions (one per group and one over all groups)
// and ten dose reactions, so that the correlation block of the responses
// has 14 rows.
struct Finres {
  testkit::ScratchDir dir{"finres"};
  core::Runtime rt;
  KledonData d;
  AdjustWork w;
  double rho[3][3] = {{1.0, -1.0, 0.996}, {-1.0, 1.0, -0.996}, {0.996, -0.996, 1.0}};
  double phi[3] = {2.0, 3.0, 5.0};
  double sd[3] = {0.2, 0.3, 0.5};

  Finres() {
    rt.open(6, (dir / "listing").string(), core::Status::Unknown);
    d.KG = 3;
    d.KA = 4;
    d.ND = 10;
    const float cross[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
    const double act[4] = {2.1, 2.9, 5.2, 9.8}, sact[4] = {0.05, 0.04, 0.03, 0.02};
    for (int i = 1; i <= 4; ++i) {
      d.rxname(i) = "ACT" + std::to_string(i) + "    ";
      d.act(i) = act[i - 1];
      d.sact(i) = sact[i - 1];
      for (int k = 1; k <= 3; ++k) d.cross(i, k) = cross[i - 1][k - 1];
    }
    for (int i = 1; i <= 4; ++i)
      for (int j = 1; j <= 4; ++j)
        d.cova(i, j) = act[i - 1] * act[j - 1] * sact[i - 1] * sact[j - 1] * (i == j ? 1.0 : 0.3);
    // WWRED = 0.4 COVA^-1: the adjusted activities keep 60 % of the
    // measured covariance.
    Mat cv = zeros(4, 4), one = zeros(4, 4);
    for (int i = 0; i < 4; ++i) {
      one[i][i] = 1.0;
      for (int j = 0; j < 4; ++j) cv[i][j] = d.cova(i + 1, j + 1);
    }
    const Mat inv = solve(cv, one);
    for (int i = 1; i <= 4; ++i)
      for (int j = 1; j <= 4; ++j) w.wwred(i, j) = 0.4 * inv[i - 1][j - 1];
    for (int j = 1; j <= 10; ++j) {
      d.list(j) = std::string("DOSE") + (j < 10 ? "0" : "") + std::to_string(j) + "  ";
      for (int k = 1; k <= 3; ++k) d.crossd(j, k) = static_cast<float>(0.5 * j + k * (j % 3));
    }
    for (int k = 1; k <= 3; ++k) {
      w.PHIOUT[k - 1] = phi[k - 1];
      for (int l = 1; l <= 3; ++l) w.covout(k, l) = rho[k - 1][l - 1] * sd[k - 1] * sd[l - 1];
    }
    for (int i = 1; i <= 4; ++i) {
      double s = 0;
      for (int k = 1; k <= 3; ++k) s += d.cross(i, k) * phi[k - 1];
      w.BOUT[i - 1] = s;
    }
  }
  double x(int i, int k) const { return i <= 4 ? d.cross(i, k) : d.crossd(i - 4, k); }
};

// A number of a Dw.d field.
double dfield(const std::string& row, size_t pos, size_t w) {
  std::string f = row.substr(pos, w);
  for (char& ch : f)
    if (ch == 'D') ch = 'E';
  return std::stod(f);
}

int line_of(const std::vector<std::string>& l, const std::string& s, int from = 0) {
  for (size_t i = static_cast<size_t>(from); i < l.size(); ++i)
    if (l[i] == s) return static_cast<int>(i);
  return -1;
}

}  // namespace

// One FINRES listing of the set above for the tests below, each on one of
// its tables.
class FinresTables : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    f_ = new Finres;
    adjust::FINRES(f_->rt, f_->d, f_->w);
    f_->rt.flush_all();
    l_ = new std::vector<std::string>(testkit::read_lines(f_->dir / "listing"));
  }
  static void TearDownTestSuite() {
    delete l_;
    delete f_;
    l_ = nullptr;
    f_ = nullptr;
  }
  void SetUp() override {
    Finres& f = *f_;
    const int nt = 14;
    std::vector<double> resp(nt + 1), sdr(nt + 1);
    std::vector<std::vector<double>> cov(nt + 1, std::vector<double>(nt + 1, 0.0));
    for (int i = 1; i <= nt; ++i) {
      for (int k = 1; k <= 3; ++k) resp[i] += f.x(i, k) * f.phi[k - 1];
      for (int j = 1; j <= nt; ++j)
        for (int k = 1; k <= 3; ++k)
          for (int m = 1; m <= 3; ++m) cov[i][j] += f.x(i, k) * f.w.covout(k, m) * f.x(j, m);
    }
    for (int i = 1; i <= nt; ++i) sdr[i] = std::sqrt(std::fabs(cov[i][i]));
    resp_ = resp;
    sdr_ = sdr;
    cov_ = cov;
  }
  // Where the tables stand in the listing.
  int fluence_rows() const { return line_of(l, "  1  10.00 %    100", fluence_heading()); }
  int fluence_heading() const { return line_of(l, " OUTPUT COVARIANCE OF FLUENCE:"); }
  int activities() const { return line_of(l, kHeading); }
  int responses() const { return line_of(l, kHeading, activities() + 1); }

  static constexpr const char* kHeading =
      "     I              MEASURED   SIGMA(%)  CALCULATED  SIGMA(%)  DIFF-ACT (%)";
  static constexpr int nt = 14;
  static Finres* f_;
  static std::vector<std::string>* l_;
  Finres& f = *f_;
  const std::vector<std::string>& l = *l_;
  // The responses of the 4 activity and 10 dose reactions to the output
  // fluence, their standard deviations and covariances (1-based).
  std::vector<double> resp_, sdr_;
  std::vector<std::vector<double>> cov_;
};
Finres* FinresTables::f_ = nullptr;
std::vector<std::string>* FinresTables::l_ = nullptr;

TEST_F(FinresTables, CorrelationOfTheOutputFluence) {
  // The fluence correlation, offset 0.04: 99.6 lists as 99, -100 as -99.
  const int fc = line_of(l, " OUTPUT COVARIANCE OF FLUENCE:");
  ASSERT_GE(fc, 0);
  const int rows = line_of(l, "  1  10.00 %    100", fc);
  ASSERT_GT(rows, fc);
  EXPECT_EQ(l[rows + 1], "  2  10.00 %    -99 100");
  EXPECT_EQ(l[rows + 2], "  3  10.00 %     99 -99 100");
}

TEST_F(FinresTables, AdjustedActivities) {
  const int rows = fluence_rows();
  // The adjusted activities: COVA - COVA*WWRED*COVA.
  const std::string heading =
      "     I              MEASURED   SIGMA(%)  CALCULATED  SIGMA(%)  DIFF-ACT (%)";
  const int a = line_of(l, heading);
  ASSERT_GT(a, rows);
  EXPECT_EQ(l[a - 4], "  FINAL RESULTS OF ADJUSTED ACTIVITIES:");
  for (int i = 1; i <= 4; ++i) {
    double v = f.d.cova(i, i);
    for (int p = 1; p <= 4; ++p)
      for (int q = 1; q <= 4; ++q) v -= f.d.cova(i, p) * f.w.wwred(p, q) * f.d.cova(q, i);
    EXPECT_NEAR(v, 0.6 * f.d.cova(i, i), 1e-9 * f.d.cova(i, i));
    const std::string& row = l[a + 1 + i];
    ASSERT_EQ(row.size(), 69u) << row;
    EXPECT_EQ(row.substr(8, 8), f.d.rxname(i));
    EXPECT_EQ(row[24], 'D') << row;
    EXPECT_EQ(row[45], 'D') << row;
    EXPECT_NEAR(dfield(row, 16, 12), f.d.act(i), 1e-4 * f.d.act(i));
    EXPECT_NEAR(std::stod(row.substr(30, 7)), 100.0 * f.d.sact(i), 0.0006);
    EXPECT_NEAR(dfield(row, 37, 12), f.w.BOUT[i - 1], 1e-4 * f.w.BOUT[i - 1]);
    EXPECT_NEAR(std::stod(row.substr(51, 9)), 100.0 * std::sqrt(v) / f.w.BOUT[i - 1], 0.0006);
    EXPECT_NEAR(std::stod(row.substr(60, 9)), 100.0 * (f.d.act(i) - f.w.BOUT[i - 1]) / f.d.act(i),
                0.0006);
  }
}

TEST_F(FinresTables, ResponsesToTheOutputFluence) {
  const std::string heading = kHeading;
  const int a = activities();
  const std::vector<double>& resp = resp_;
  const std::vector<double>& sdr = sdr_;
  // The responses of activity and dose reactions to the output fluence.
  const int r = line_of(l, heading, a + 1);
  ASSERT_GT(r, a);
  EXPECT_EQ(l[r - 10], " FINAL RESULTS OF ACTIVITIES:");
  for (int i = 1; i <= nt; ++i) {
    const std::string& row = l[r + 1 + i];
    const double pct = 100.0 * sdr[i] / resp[i];
    if (i <= 4) {
      ASSERT_EQ(row.size(), 69u) << row;
      EXPECT_NEAR(dfield(row, 37, 12), resp[i], 1e-4 * resp[i]);
      EXPECT_NEAR(std::stod(row.substr(51, 9)), pct, 0.0006) << row;
    } else {
      // A dose line: 21 blanks where an activity line has the measurement.
      ASSERT_EQ(row.size(), 60u) << row;
      EXPECT_EQ(row.substr(8, 8), f.d.list(i - 4));
      EXPECT_EQ(row.substr(16, 21), std::string(21, ' '));
      EXPECT_NEAR(dfield(row, 37, 12), resp[i], 1e-4 * resp[i]) << row;
      EXPECT_NEAR(std::stod(row.substr(51, 9)), pct, 0.0006) << row;
    }
  }
}

TEST_F(FinresTables, CorrelationOfTheResponses) {
  const int r = responses();
  const std::vector<double>& sdr = sdr_;
  const std::vector<std::vector<double>>& cov = cov_;
  // Their correlation block, offset 0.5: 99.6 lists as 100, -100 as -99;
  // 13 coefficients to a line, the 14th after 24 columns on a second line.
  const int c = line_of(l, "  I           UNCERTAINTY (%)      CORRELATION MATRIX*100", r);
  ASSERT_GT(c, r);
  EXPECT_EQ(l[c + 2], "   1  ACT1       10.00   100");
  EXPECT_EQ(l[c + 3], "   2  ACT2       10.00   -99 100");
  EXPECT_EQ(l[c + 4], "   3  ACT3       10.00   100 -99 100");
  int at = c + 2;
  for (int i = 1; i <= nt; ++i) {
    const std::string& row = l[at];
    ASSERT_EQ(row.substr(0, 4), (i < 10 ? "   " : "  ") + std::to_string(i)) << row;
    for (int j = 1; j <= std::min(i, 13); ++j) {
      const double cc = 100.0 * cov[i][j] / (sdr[i] * sdr[j]) + 0.5;
      EXPECT_EQ(std::stoi(row.substr(24 + 4 * (j - 1), 4)), static_cast<int>(std::trunc(cc)))
          << "row " << i << " column " << j;
    }
    ++at;
    // A row of 13 leaves the layout at its next line, which holds the
    // blank before the continuation; a row of 14 carries its last value.
    if (i == 13) {
      EXPECT_EQ(l[at], " ");
      ++at;
    }
    if (i == 14) {
      EXPECT_EQ(l[at].substr(0, 24), std::string(24, ' '));
      EXPECT_EQ(l[at].size(), 28u);
      ++at;
    }
  }
  EXPECT_EQ(at, static_cast<int>(l.size()));
}

// The cross-section blocks are read once and summed for all reactions
// together; blocks over different groups, a block without rows and a
// reaction whose block shares its groups with a later one must each give
// the sum of that block alone, in its own order.
TEST(AdjustXsBlocks, BlocksOfDifferentGroupsSumAsAlone) {
  testkit::ScratchDir dir("xsblocks");
  core::Runtime rt;
  KledonData d;
  AdjustWork w;
  d.KG = 5;
  d.KA = 4;
  for (int k = 1; k <= d.KG; ++k) {
    w.F[k - 1] = 0.1 * k + 1.0 / (3.0 + k);
    d.f0(k) = 0.3 / k;
  }
  const adjust::XsBlockHeader heads[4] = {{5, 1, 5}, {2, 2, 3}, {0, 6, 5}, {5, 1, 5}};
  rt.open(adjust::kUnitXsblocks, "", core::Status::Scratch, core::Form::Unformatted);
  auto value = [](int i, int k, int l) {
    return 1.0e-3 * (i + 1) / (1.0 + k + 2.0 * l) + 1.0e-9 * k;
  };
  for (int i = 0; i < 4; ++i) {
    const adjust::XsBlockHeader& h = heads[i];
    adjust::write_block_header(rt, h);
    for (int k = h.K0; k <= h.ILG; ++k) {
      std::vector<double> row;
      for (int l = h.K0; l <= h.ILG; ++l) row.push_back(value(i, k, l));
      adjust::write_row(rt, adjust::kUnitXsblocks, row);
    }
  }
  adjust::load_xs_blocks(rt, d, w);
  const std::vector<float> xs = adjust::ww_xs_part(d, w);
  const std::vector<double> sums = adjust::effsig_xs_sums(d, w);
  for (int i = 0; i < 4; ++i) {
    const adjust::XsBlockHeader& h = heads[i];
    float s32 = 0.0f;
    double s64 = 0.0;
    for (int k = h.K0; k <= h.ILG; ++k)
      for (int l = h.K0; l <= h.ILG; ++l) {
        s32 = static_cast<float>(double(s32) + value(i, k, l) * w.F[l - 1] * w.F[k - 1]);
        s64 += d.f0(k) * d.f0(l) * value(i, k, l);
      }
    EXPECT_EQ(xs[i + 1], s32) << "reaction " << i + 1;
    EXPECT_EQ(sums[i + 1], s64) << "reaction " << i + 1;
  }
  EXPECT_EQ(xs[3], 0.0f);
  rt.close_all(false);
}
