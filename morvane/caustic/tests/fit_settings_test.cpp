// The fit's registry settings: "Sigma" and "weighted" under the program key,
// missing, present and too long; and their effect on a fit.
#include "morvane/caustic/fit_settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "morvane/caustic/caustic_fit.h"
#include "morvane/caustic/tests/caustic_fixture.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/kernel/registry.h"

namespace {

// The program key of this test's own registry home.
class ProgramKey {
 public:
  ProgramKey() {
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Quorveld\\ZevM2", 0, nullptr, REG_OPTION_NON_VOLATILE,
                             KEY_ALL_ACCESS, nullptr, &key_, nullptr),
              ERROR_SUCCESS);
  }
  ~ProgramKey() { RegCloseKey(key_); }
  // A text value of exactly these bytes (with or without a terminator).
  void SetBytes(const char* name, const std::string& bytes) {
    EXPECT_EQ(RegSetValueEx(key_, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(bytes.data()),
                            static_cast<DWORD>(bytes.size())),
              ERROR_SUCCESS);
  }
  void SetNumber(const char* name, DWORD value) {
    EXPECT_EQ(RegSetValueEx(key_, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value),
              ERROR_SUCCESS);
  }

 private:
  HKEY key_ = nullptr;
};

TEST(FitSettings, AMissingKeyOrValueLeavesTheSetting) {
  double sigma = 0.17;
  bool weighted = true;
  morvane::RefreshFitSettings(sigma, weighted);  // no key at all
  EXPECT_EQ(sigma, 0.17);
  EXPECT_TRUE(weighted);
  ProgramKey key;
  morvane::RefreshFitSettings(sigma, weighted);  // a key without the values
  EXPECT_EQ(sigma, 0.17);
  EXPECT_TRUE(weighted);
}

TEST(FitSettings, ValuesAreRead) {
  const struct {
    const char* what;
    std::string sigma_bytes;
    double sigma;  // expected, from 0.17
  } kCases[] = {
      {"short text with its terminator", std::string("0.5", 4), 0.5},
      {"short text without one", "0.25", 0.25},
      {"eight bytes with the terminator", std::string("0.12345", 8), 0.12345},
      // Eight bytes and no terminator, or more than eight: too long, missing.
      {"eight bytes without the terminator", "0.123456", 0.17},
      {"nine bytes", std::string("0.123456", 9), 0.17},
      // What the standard conversion makes of text that is no number.
      {"not a number", std::string("abc", 4), 0.0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    ProgramKey key;
    key.SetBytes("Sigma", c.sigma_bytes);
    double sigma = 0.17;
    bool weighted = false;
    morvane::RefreshFitSettings(sigma, weighted);
    EXPECT_DOUBLE_EQ(sigma, c.sigma);
  }
  ProgramKey key;
  double sigma = 0.17;
  bool weighted = false;
  key.SetNumber("weighted", 3);
  morvane::RefreshFitSettings(sigma, weighted);
  EXPECT_TRUE(weighted);
  key.SetNumber("weighted", 0);
  morvane::RefreshFitSettings(sigma, weighted);
  EXPECT_FALSE(weighted);
}

// Every M2Process rereads them: "weighted" switches to relative residuals, and
// a high "Sigma" keeps a frame that the default threshold removes.
TEST(FitSettings, EveryFitRereadsThem) {
  testing_m2::TestRun run;
  const std::vector<double> z = testing_m2::IsoPositions(testing_m2::kBeamX, 12);
  for (int i = 0; i < 12; ++i) {
    run.Add(z[i], testing_m2::kBeamX.At(z[i]) * (1.0 + 0.05 * ((i * 7) % 5 - 2) / 2.0), testing_m2::kBeamY.At(z[i]));
  }
  run.headers[5].Quant.BeamWidth.x *= 1.8;
  const testing_m2::TestRun original = run;

  morvane::CausticFit fit;
  M2ResultsStruct r{};
  morvane::CausticRun fit_run = run.Run();
  ASSERT_TRUE(fit.M2Process(fit_run, run.count(), false, r));
  EXPECT_FALSE(fit.FWeightedM2Fit);
  const double unweighted = fit.kx[1];

  ProgramKey key;
  key.SetNumber("weighted", 1);
  ASSERT_TRUE(fit.M2Process(fit_run, run.count(), false, r));
  EXPECT_TRUE(fit.FWeightedM2Fit);
  EXPECT_NE(fit.kx[1], unweighted);

  key.SetNumber("weighted", 0);
  ASSERT_TRUE(fit.M2Process(fit_run, run.count(), true, r));
  EXPECT_TRUE(run.headers[5].Exclude);

  run.headers = original.headers;
  key.SetBytes("Sigma", std::string("0.99", 5));
  ASSERT_TRUE(fit.M2Process(fit_run, run.count(), true, r));
  EXPECT_EQ(fit.SigmaChange, 0.99);
  for (const ZEVHeader& h : run.headers) EXPECT_FALSE(h.Exclude);
}

}  // namespace
