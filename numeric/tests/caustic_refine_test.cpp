// The Levenberg-Marquardt refinement: the model and its derivatives, the
// curvature sums, one step's accept and reject, the stop rule with its 27-step
// limit, and the weighting.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "numeric/caustic.h"
#include "testing/m2_beams.h"

namespace {

using testing_m2::Hyperbola;

TEST(CausticRefine, ModelAndDerivatives) {
  const struct {
    double z;
    double a[4];
  } kCases[] = {
      {120.0, {0, 0.5, 0.004, 300.0}},
      {300.0, {0, 0.5, 0.004, 300.0}},   // at the waist
      {420.0, {0, -0.3, -0.01, 310.0}},  // negative parameters
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.z);
    double width = 0.0, dyda[4] = {};
    numeric::m2func(c.z, c.a, &width, dyda, 3);
    const Hyperbola h{c.a[1], c.a[2], c.a[3]};
    EXPECT_DOUBLE_EQ(width, h.At(c.z));
    // Central differences, step 1e-6 of the parameter's size.
    for (int j = 1; j <= 3; ++j) {
      double up[4], down[4];
      for (int k = 0; k < 4; ++k) up[k] = down[k] = c.a[k];
      const double h = 1e-6 * std::fabs(c.a[j]);
      up[j] += h;
      down[j] -= h;
      double w_up = 0.0, w_down = 0.0, unused[4];
      numeric::m2func(c.z, up, &w_up, unused, 3);
      numeric::m2func(c.z, down, &w_down, unused, 3);
      EXPECT_NEAR(dyda[j], (w_up - w_down) / (2 * h), 1e-6 * (std::fabs(dyda[j]) + 1e-3)) << "parameter " << j;
    }
  }
  // No width at all: width and derivatives 0.
  const double flat[4] = {0, 0.0, 0.0, 300.0};
  double width = 1.0, dyda[4] = {1, 1, 1, 1};
  numeric::m2func(250.0, flat, &width, dyda, 3);
  EXPECT_EQ(width, 0.0);
  EXPECT_EQ(dyda[1], 0.0);
  EXPECT_EQ(dyda[2], 0.0);
  EXPECT_EQ(dyda[3], 0.0);
}

// The sums against a direct computation; a zero sigma takes no part.
TEST(CausticRefine, CurvatureGradientAndChiSquare) {
  const double z[] = {0, 100, 250, 300, 420, 600};
  const double w[] = {0, 0.9, 0.6, 0.5, 0.7, 1.3};
  const double sig[] = {0, 1.0, 0.5, 2.0, 0.0, 1.0};
  const double a[] = {0, 0.5, 0.004, 300.0};
  const int ia[] = {0, 1, 1, 1};
  double alpha[4][4] = {}, beta[4] = {}, chisq = 0.0;
  numeric::mrqcof(z, w, sig, 5, a, ia, 3, alpha, beta, &chisq);
  double e_alpha[4][4] = {}, e_beta[4] = {}, e_chisq = 0.0;
  for (int i = 1; i <= 5; ++i) {
    if (sig[i] == 0.0) continue;
    double y = 0.0, d[4];
    numeric::m2func(z[i], a, &y, d, 3);
    const double weight = 1.0 / (sig[i] * sig[i]);
    for (int j = 1; j <= 3; ++j) {
      for (int k = 1; k <= 3; ++k) e_alpha[j][k] += weight * d[j] * d[k];
      e_beta[j] += weight * (w[i] - y) * d[j];
    }
    e_chisq += weight * (w[i] - y) * (w[i] - y);
  }
  for (int j = 1; j <= 3; ++j) {
    for (int k = 1; k <= 3; ++k) EXPECT_DOUBLE_EQ(alpha[j][k], e_alpha[j][k]) << j << "," << k;
    EXPECT_DOUBLE_EQ(beta[j], e_beta[j]) << j;
  }
  EXPECT_DOUBLE_EQ(chisq, e_chisq);
}

// Noisy widths of the standard beam at twelve positions.
struct Points {
  double z[13], w[13];
  int n = 12;
};
Points NoisyPoints(double scale, double noise, unsigned seed) {
  std::mt19937 gen(seed);
  std::normal_distribution<double> error(0.0, noise);
  Points p;
  const std::vector<double> z = testing_m2::IsoPositions(testing_m2::kBeamX, 12);
  for (int i = 1; i <= 12; ++i) {
    p.z[i] = z[i - 1];
    p.w[i] = scale * testing_m2::kBeamX.At(z[i - 1]) * (1.0 + error(gen));
  }
  return p;
}

// The linear start of the points (a real waist: either rule).
void Start(const Points& p, double* a) { numeric::quick_fit(p.w, p.z, p.n, a, numeric::WaistStart::kOneWhenNotReal); }

// One step from a poor start is taken (lambda / 10, chi-square falls); at the
// end of a fit a step that cannot improve is refused (lambda x 10, the
// parameters and chi-square stay).
TEST(CausticRefine, AStepIsAcceptedOrRefused) {
  const Points p = NoisyPoints(1.0, 0.02, 1);
  const double sig[13] = {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  const int ia[] = {0, 1, 1, 1};
  double a[4] = {0, 0.6, 0.003, 280.0};
  double covar[4][4], alpha[4][4], beta[4], chisq = 0.0, alamda = -1.0;
  numeric::MrqminState state;
  double start_chisq = 0.0, unused_alpha[4][4], unused_beta[4];
  numeric::mrqcof(p.z, p.w, sig, p.n, a, ia, 3, unused_alpha, unused_beta, &start_chisq);
  numeric::mrqmin(p.z, p.w, sig, p.n, a, ia, 3, covar, alpha, beta, &chisq, &alamda, state);
  EXPECT_EQ(state.mfit, 3);
  EXPECT_DOUBLE_EQ(alamda, 0.0001);
  EXPECT_LT(chisq, start_chisq);
  // Converge, then one more step cannot gain.
  for (int i = 0; i < 200; ++i)
    numeric::mrqmin(p.z, p.w, sig, p.n, a, ia, 3, covar, alpha, beta, &chisq, &alamda, state);
  const double best[4] = {a[0], a[1], a[2], a[3]};
  const double best_chisq = chisq, lambda = alamda;
  numeric::mrqmin(p.z, p.w, sig, p.n, a, ia, 3, covar, alpha, beta, &chisq, &alamda, state);
  if (alamda > lambda) {
    EXPECT_DOUBLE_EQ(alamda, lambda * 10.0);
    EXPECT_EQ(chisq, best_chisq);
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(a[j], best[j]);
  } else {
    EXPECT_LT(chisq, best_chisq);  // a last rounding-level gain
  }
}

// The fit stops at the first accepted step that gains less than 0.001 in
// chi-square, and after 27 steps at most. A trace of 27 single steps from the
// same start tells where that is.
TEST(CausticRefine, StopRuleAndStepLimit) {
  struct Case {
    const char* what;
    Points points;
    bool start_on_fit;  // start from the standard beam itself, not from the linear start
  };
  // Widths the model itself gives: at the standard beam every residual is 0.
  const double beam[4] = {0, testing_m2::kBeamX.w0, testing_m2::kBeamX.theta, testing_m2::kBeamX.z0};
  Points on_model = NoisyPoints(1.0, 0.0, 0);
  for (int i = 1; i <= on_model.n; ++i) {
    double unused[4];
    numeric::m2func(on_model.z[i], beam, &on_model.w[i], unused, 3);
  }
  Points one_position;
  for (int i = 1; i <= 12; ++i) {
    one_position.z[i] = 300.0;
    one_position.w[i] = 0.5;
  }
  const Case kCases[] = {
      {"exact widths (mm)", NoisyPoints(1.0, 0.0, 0), false},
      {"2 % noise (mm)", NoisyPoints(1.0, 0.02, 3), false},
      // In micrometres chi-square is a million times larger: steps gain more than 0.001.
      {"2 % noise (um)", NoisyPoints(1000.0, 0.02, 3), false},
      {"10 % noise (um)", NoisyPoints(1000.0, 0.10, 5), false},
      {"one position", one_position, false},
      // Chi-square is 0 and every correction 0: no step is accepted, the fit
      // takes all 27 and keeps its parameters.
      {"already on the fit", on_model, true},
  };
  bool saw_limit = false, saw_long_fit = false;  // the cases still reach both
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const Points& p = c.points;
    double start[4] = {beam[0], beam[1], beam[2], beam[3]};
    if (!c.start_on_fit) Start(p, start);

    double a[4] = {start[0], start[1], start[2], start[3]};
    const int steps = numeric::m2fit(a, p.w, p.z, p.n, numeric::FitWeighting::kAbsolute);

    // The trace: lambda and chi-square after each of 27 steps.
    const double sig[13] = {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    const int ia[] = {0, 1, 1, 1};
    double t[4] = {start[0], start[1], start[2], start[3]};
    double covar[4][4], alpha[4][4], beta[4], chisq = 0.0, alamda = -1.0;
    numeric::MrqminState state;
    std::vector<double> lambdas, chis;
    std::vector<std::vector<double>> params;
    for (int call = 1; call <= 27; ++call) {
      numeric::mrqmin(p.z, p.w, sig, p.n, t, ia, 3, covar, alpha, beta, &chisq, &alamda, state);
      lambdas.push_back(alamda);
      chis.push_back(chisq);
      params.push_back({t[1], t[2], t[3]});
    }
    int expected = 27;
    for (int k = 1; k < 27; ++k) {
      if (lambdas[k] < lambdas[k - 1] && chis[k - 1] - chis[k] < 0.001) {
        expected = k + 1;
        break;
      }
    }
    EXPECT_EQ(steps, expected);
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(a[j], params[expected - 1][j - 1]) << j;
    saw_limit = saw_limit || steps == 27;
    if (c.start_on_fit) {
      EXPECT_EQ(steps, 27);
      for (int j = 1; j <= 3; ++j) EXPECT_EQ(a[j], beam[j]);
    }
    saw_long_fit = saw_long_fit || (steps > 3 && steps < 27);
  }
  EXPECT_TRUE(saw_limit);
  EXPECT_TRUE(saw_long_fit);
}

// Relative weighting minimises relative residuals, absolute weighting absolute
// ones; a zero width (no weight in a relative fit) gives no NaN.
TEST(CausticRefine, Weighting) {
  Points p = NoisyPoints(1.0, 0.10, 11);
  double start[4];
  Start(p, start);
  double absolute[4] = {start[0], start[1], start[2], start[3]};
  double relative[4] = {start[0], start[1], start[2], start[3]};
  numeric::m2fit(absolute, p.w, p.z, p.n, numeric::FitWeighting::kAbsolute);
  numeric::m2fit(relative, p.w, p.z, p.n, numeric::FitWeighting::kRelative);
  const auto sums = [&p](const double* a, double& abs_sum, double& rel_sum) {
    abs_sum = rel_sum = 0.0;
    for (int i = 1; i <= p.n; ++i) {
      const Hyperbola h{a[1], a[2], a[3]};
      const double d = p.w[i] - h.At(p.z[i]);
      abs_sum += d * d;
      rel_sum += d * d / (p.w[i] * p.w[i]);
    }
  };
  double abs_a, rel_a, abs_r, rel_r;
  sums(absolute, abs_a, rel_a);
  sums(relative, abs_r, rel_r);
  EXPECT_LT(abs_a, abs_r);
  EXPECT_LT(rel_r, rel_a);

  p.w[4] = 0.0;
  double a[4];
  Start(p, a);
  numeric::m2fit(a, p.w, p.z, p.n, numeric::FitWeighting::kRelative);
  for (int j = 1; j <= 3; ++j) EXPECT_TRUE(std::isfinite(a[j])) << j;
}

}  // namespace
