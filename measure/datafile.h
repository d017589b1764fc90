// The measurement data file of one irradiation, the input of GESTOL.
//
// A formatted text file of 27 items, each beginning on a new line:
//    1 headline (20A4)                     15 first line of the fluence covariance
//    2 NA (free form)                         part; characters 5-8: the end key
//    3 NA pairs activity, code             16 headline of the fluence covariance
//      3(E10.3,1X,2A4,2X)                  17 NGC (free form)
//    4 a line (not used)                   18 NGC+1 boundaries, MeV (1P,8E10.3)
//    5 headline of the activity covariance 19 NGC deviations, per cent (1P,8E10.3)
//    6 NA again (free form)                20 NGC(NGC+1)/2 correlations (16I5)
//    7 NA deviations, per cent (8E10.3)    21 comment lines up to the end key
//    8 NA(NA+1)/2 correlations (16I5)      22 headline of the weighting spectrum
//    9 a line (not used)                   23 a line, 24 a line
//   10 headline of the fluence             25 NGW+1 boundaries, MeV (7E11.3)
//   11 description of the fluence data     26 description of the weighting data
//   12 NG (free form)                      27 NGW values (7E11.3)
//   13 NG+1 boundaries, MeV (8E10.3)
//   14 NG values (8E10.3)
// NGW is not in the file: it is asked on the console after item 24, and so
// is the MODE of items 14 and 27 (1 per unit energy, 2 group values, 3 per
// unit lethargy) after items 11 and 26.  Under the scale mark of items 18
// and 19 a value written without an exponent is read as a tenth of its
// digits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/units.h"
#include "measure/covfile.h"

namespace vorn::measure {

// The stores of the converter (GESTOL).
inline constexpr int kGestolMaxActivities = 40;
inline constexpr int kGestolMaxGroups = 100;        // NG and NGC
inline constexpr int kGestolMaxWeightGroups = 640;  // NGW

struct MeasurementData {
  std::string headline;               // item 1, 80 characters
  int32_t na = 0;                     // items 2 and 6
  std::vector<float> activity;        // item 3
  std::vector<std::string> codes;     // item 3, 8 characters each
  std::string act_cov_headline;       // item 5
  std::vector<float> act_sd;          // item 7
  Triangle act_corr;                  // item 8
  std::string fluence_headline;       // item 10
  std::string fluence_description;    // item 11
  int fluence_mode = 0;               // asked after item 11
  int32_t ng = 0;                     // item 12
  std::vector<float> eg;              // item 13
  std::vector<float> fluence;         // item 14, as read
  std::string end_key;                // item 15, characters 5-8
  std::string flu_cov_headline;       // item 16
  int32_t ngc = 0;                    // item 17
  std::vector<float> ec;              // item 18
  std::vector<float> sc;              // item 19
  Triangle corr;                      // item 20
  std::vector<std::string> comments;  // item 21, the end key's line last
  std::string weight_headline;        // item 22
  std::string weight_line23, weight_line24;
  int32_t ngw = 0;                 // asked after item 24
  std::vector<float> ew;           // item 25
  std::string weight_description;  // item 26
  int weight_mode = 0;             // asked after item 26
  std::vector<float> weight;       // item 27, as read
};

// The answers the reading needs, asked when it reaches them (the items read
// so far are in d).
class MeasurementQuestions {
 public:
  virtual ~MeasurementQuestions() = default;
  virtual int fluence_mode(const MeasurementData& d) = 0;          // after item 11
  virtual int32_t weighting_groups(const MeasurementData& d) = 0;  // after item 24
  virtual int weighting_mode(const MeasurementData& d) = 0;        // after item 26
};

// Reads the whole file from unit.  A missing or unreadable item is an
// IoError naming the unit, the file, the line and the item; NA, NG, NGC
// outside the stores (and NGW, naming the console) are too.  Stops after a
// message on the console and the listing (exit 1): NA of item 6 unlike item
// 2, boundaries of items 13, 18 or 25 that do not ascend strictly, MODE 3
// with a lowest boundary that is not positive.
MeasurementData read_measurement_data(core::Runtime& rt, int unit, MeasurementQuestions& q);

}  // namespace vorn::measure
