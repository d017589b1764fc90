// The measurement data file, with the answers of the demo (MODE 2 for both
// spectra) and a weighting spectrum of 7 groups, then per lethargy.
#include "fuzz/target.h"
#include "measure/datafile.h"

using namespace vorn;

namespace {

struct Answers : measure::MeasurementQuestions {
  int mode = 2;
  int fluence_mode(const measure::MeasurementData&) override { return mode; }
  int32_t weighting_groups(const measure::MeasurementData&) override { return 7; }
  int weighting_mode(const measure::MeasurementData&) override { return mode; }
};

}  // namespace

VORN_FUZZ_TARGET(datafile) {
  for (int mode : {2, 3})
    fuzz::attempt([&] {
      core::Runtime& rt = in.fresh();
      in.open(7, "measured.dat", {core::Status::Old});
      Answers answers;
      answers.mode = mode;
      (void)measure::read_measurement_data(rt, 7, answers);
    });
}
