// Integration of tabulated functions: see intseg.h.
#include "response/intseg.h"

#include <cmath>
#include <stdexcept>

namespace vorn::response {

namespace {

// One interval of a table and the bounds of the integral, in 64 bits.
struct Segment {
  double x1, y1, x2, y2, a, b;
};

double histogram(const Segment& s) { return (s.b - s.a) * s.y1; }

double lin_lin(const Segment& s) {
  const double p = (s.y2 - s.y1) / (s.x2 - s.x1);
  const double q = s.y1 - p * s.x1;
  return (p * (s.a + s.b) / 2.0 + q) * (s.b - s.a);
}

// y = y1 + P LN(E/x1): the integral from a is (y1 + P LN(a/x1)) (b - a)
// plus P a ((LN T - 1) T + 1) with T = b/a; for T near 1 that bracket is
// R^2/2 (1 - R/3 + R^2/6 - R^3/10) with R = T - 1.
double lin_log(const Segment& s) {
  const double p = (s.y2 - s.y1) / std::log(s.x2 / s.x1);
  const double r = (s.b - s.a) / s.a;
  const double base = (s.y1 + p * std::log(s.a / s.x1)) * (s.b - s.a);
  if (std::fabs(r) > kLinLogSeriesBelow) {
    const double t = s.b / s.a;
    return p * s.a * ((std::log(t) - 1.0) * t + 1.0) + base;
  }
  return base + p * s.a * (r * r / 2.0) * (1.0 - kC3 * r + kC6 * r * r - kC10 * r * r * r);
}

// y = EXP(P E + Q): the integral is (EXP(R) - 1) EXP(P a + Q) / P with
// R = (b - a) P, for small R (1 + R/2 + R^2/6) EXP(P a + Q) (b - a).
double log_lin(const Segment& s) {
  const double p = std::log(s.y2 / s.y1) / (s.x2 - s.x1);
  const double q = std::log(s.y1) - p * s.x1;
  const double r = (s.b - s.a) * p;
  if (std::fabs(r) > kExpSeriesBelow) return (std::exp(r) - 1.0) * std::exp(p * s.a + q) / p;
  return (1.0 + r * (0.5 + kC6 * r)) * std::exp(p * s.a + q) * (s.b - s.a);
}

// y = y1 (E/x1)^P: the integral is ((b/a)^(P+1) - 1) (a/x1)^P y1 a / (P+1)
// with R = LN(b/a) (P+1), for small R (1 + R/2 + R^2/6) (a/x1)^P LN(b/a) y1 a.
double log_log(const Segment& s) {
  const double p = std::log(s.y2 / s.y1) / std::log(s.x2 / s.x1);
  const double lnba = std::log(s.b / s.a);
  const double r = lnba * (p + 1.0);
  const double scale = std::pow(s.a / s.x1, p) * s.y1 * s.a;
  if (std::fabs(r) > kExpSeriesBelow)
    return (std::pow(s.b / s.a, p + 1.0) - 1.0) * scale / (p + 1.0);
  return (1.0 + r * (0.5 + kC6 * r)) * lnba * scale;
}

}  // namespace

Law law_of(int number) {
  if (number <= 1) return Law::Histogram;
  if (number > 5) throw std::invalid_argument("interpolation law above 5");
  return static_cast<Law>(number);
}

Law effective_law(Law law, double x1, double y1, double x2, double y2, double a, double b) {
  const bool energies = x1 > 0.0 && x2 > 0.0 && a > 0.0 && b > 0.0;
  const bool values = y1 > 0.0 && y2 > 0.0;
  switch (law) {
    case Law::LogLog:
      if (!energies) return values ? Law::LogLin : Law::LinLin;
      return values ? Law::LogLog : Law::LinLog;
    case Law::LogLin:
      return values ? Law::LogLin : Law::LinLin;
    case Law::LinLog:
      return energies ? Law::LinLog : Law::LinLin;
    default:
      return law;
  }
}

float INTSEG(float x1, float y1, float x2, float y2, float a, float b, Law law) {
  const Segment s{x1, y1, x2, y2, a, b};
  if (s.x2 - s.x1 <= 0.0) return 0.0f;
  double v = 0.0;
  switch (effective_law(law, s.x1, s.y1, s.x2, s.y2, s.a, s.b)) {
    case Law::Histogram:
      v = histogram(s);
      break;
    case Law::LinLin:
      v = lin_lin(s);
      break;
    case Law::LinLog:
      v = lin_log(s);
      break;
    case Law::LogLin:
      v = log_lin(s);
      break;
    case Law::LogLog:
      v = log_log(s);
      break;
  }
  return static_cast<float>(v);
}

float INTTAB(float a, float b, std::span<const float> x, std::span<const float> y) {
  const size_t np = x.size();
  if (np < 2 || y.size() < np) throw std::invalid_argument("INTTAB: a table needs two points");
  // 0-based indices i1 < i2 of the points that bound the integration.
  size_t i1 = 0, i2 = 1;
  if (x[1] >= b) {
    i1 = 0;
    i2 = 1;
  } else if (x[np - 2] <= a) {
    i1 = np - 2;
    i2 = np - 1;
  } else {
    // The point before the first point (from the second on) above a, and
    // the first point from there on above b (the last point when none is).
    size_t k = 1;
    while (k < np && !(x[k] > a)) ++k;
    i1 = k - 1;
    i2 = i1;
    while (i2 < np && !(x[i2] > b)) ++i2;
    if (i2 == np) i2 = np - 1;
    if (i1 == i2) {  // only for a table that does not ascend
      if (i2 == np - 1)
        i1 = np - 2;
      else if (i1 == 0)
        i2 = 1;
      else
        i2 = i1 + 1;
    }
  }
  if (i2 == i1 + 1) return INTSEG(x[i1], y[i1], x[i2], y[i2], a, b, Law::LogLog);
  float s = 0.0f;
  float lo = a;
  for (size_t i = i1; i < i2; ++i) {
    const float hi = x[i + 1] < b ? x[i + 1] : b;
    s += INTSEG(x[i], y[i], x[i + 1], y[i + 1], lo, hi, Law::LogLog);
    lo = hi;
  }
  return s;
}

std::vector<float> GRPAVG(std::span<const float> x, std::span<const float> y,
                          std::span<const float> eb) {
  std::vector<float> avg(eb.size() > 1 ? eb.size() - 1 : 0, 0.0f);
  for (size_t k = 0; k < avg.size(); ++k) {
    const double width = static_cast<double>(eb[k + 1]) - static_cast<double>(eb[k]);
    avg[k] = static_cast<float>(static_cast<double>(INTTAB(eb[k], eb[k + 1], x, y)) / width);
  }
  return avg;
}

}  // namespace vorn::response
