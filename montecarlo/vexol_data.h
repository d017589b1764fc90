// The shared data of the Monte Carlo estimation program VEXOL.
//
// Every routine of the program works on one VexolData: the activities with
// their absolute standard deviations and covariance (replaced by the weight
// matrix once it is known), the group boundaries and cross sections of the
// activity reactions, the responses of the dose reactions, the spectrum and
// the options of the dialogue.  Arrays have the fixed sizes of the
// program's tables and are stored column by column (first index fastest)
// with the leading dimension named below; the accessors take 1-based
// indices as the formulas are written.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/text.h"

namespace vorn::montecarlo {

// ---- limits of the program's tables ----
inline constexpr int kMaxAct = 30;        // activity reactions NA (also KAC)
inline constexpr int kMaxDose = 16;       // dose reactions ND
inline constexpr int kMaxResponses = 40;  // NA + ND (the result tables share the 40 x 40 matrix)
inline constexpr int kMaxGroups = 100;    // groups NG
inline constexpr int kMaxBounds = kMaxGroups + 1;
inline constexpr int kVDim = 40;           // leading dimension of the covariance V
inline constexpr int kSigmaDim = kMaxAct;  // leading dimension of the cross sections
inline constexpr int kDcsDim = kMaxDose;   // leading dimension of the dose responses
inline constexpr int kCalcDim = 80;        // calculated activities and dose values

// ---- units of the program ----
inline constexpr int kUnitAct = 20;       // activity file, open to the end of the run
inline constexpr int kUnitCov = 38;       // activity covariance, then cross-section covariance
inline constexpr int kUnitXslib = 15;     // binary cross-section file
inline constexpr int kUnitXsblocks = 35;  // scratch: absolute cross-section covariance blocks
inline constexpr int kUnitSpectrum = 14;  // old spectrum, then the output spectrum
inline constexpr int kUnitFlucvb = 41;    // output spectrum covariance (unformatted)

// Scratch unit 35, one block per activity reaction in activity order:
//   header record: N, IFG, ILG (three 32-bit integers), N = ILG - IFG + 1
//   (0 for a block without rows, whose header is still written);
//   N row records for the groups J = IFG..ILG, each N 64-bit reals: the
//   absolute covariance R(J,K)*sigma(I,J)*sigma(I,K), K = IFG..ILG.
// A first diagonal value of 0 drops the group IFG (IFG + 1 is written).

struct VexolData {
  // ---- activities ----
  int32_t NA = 0;
  std::string HEADLINE = std::string(80, ' ');
  std::array<std::string, kMaxAct> RXNAME;
  std::array<float, kVDim> ACT{};        // measured activities, times the factor
  std::array<float, kVDim> SD{};         // absolute standard deviations
  std::array<float, kVDim * kVDim> V{};  // absolute covariance, later the weight matrix
  int32_t IVAR = 0;

  // ---- groups and cross sections ----
  int32_t NG = 0;
  std::array<float, kMaxBounds> E{};                  // boundaries in MeV, ascending
  std::array<float, kSigmaDim * kMaxGroups> SIGMA{};  // sigma(I,K)
  int32_t ICOVC = 0;

  // ---- dose reactions ----
  int32_t ND = 0;
  std::array<std::string, kMaxDose> DNAME;
  std::array<float, kDcsDim * kMaxGroups> DCS{};  // DCS(I,K)

  // ---- spectrum ----
  int32_t IFLUSS = 0;
  std::array<float, kMaxGroups> PHI{};  // group values
  std::array<float, kCalcDim> CALC{};   // calculated activities (then dose values)
  std::string spectrum_out_name;        // output spectrum file (unit 14)
  std::string covariance_out_name;      // output covariance file (unit 41)

  VexolData() {
    RXNAME.fill(std::string(8, ' '));
    DNAME.fill(std::string(8, ' '));
  }

  float& v(int i, int j) { return V[static_cast<size_t>((i - 1) + (j - 1) * kVDim)]; }
  float v(int i, int j) const { return V[static_cast<size_t>((i - 1) + (j - 1) * kVDim)]; }
  float& sigma(int i, int k) { return SIGMA[static_cast<size_t>((i - 1) + (k - 1) * kSigmaDim)]; }
  float sigma(int i, int k) const {
    return SIGMA[static_cast<size_t>((i - 1) + (k - 1) * kSigmaDim)];
  }
  float& dcs(int i, int k) { return DCS[static_cast<size_t>((i - 1) + (k - 1) * kDcsDim)]; }
  float dcs(int i, int k) const { return DCS[static_cast<size_t>((i - 1) + (k - 1) * kDcsDim)]; }
  float& e(int k) { return E[static_cast<size_t>(k - 1)]; }
  float e(int k) const { return E[static_cast<size_t>(k - 1)]; }
  float& phi(int k) { return PHI[static_cast<size_t>(k - 1)]; }
  float phi(int k) const { return PHI[static_cast<size_t>(k - 1)]; }
  float& act(int i) { return ACT[static_cast<size_t>(i - 1)]; }
  float act(int i) const { return ACT[static_cast<size_t>(i - 1)]; }
  float& sd(int i) { return SD[static_cast<size_t>(i - 1)]; }
  float sd(int i) const { return SD[static_cast<size_t>(i - 1)]; }
  float& calc(int i) { return CALC[static_cast<size_t>(i - 1)]; }
  float calc(int i) const { return CALC[static_cast<size_t>(i - 1)]; }
  // Width of group k in MeV: 32-bit boundaries, the difference in double.
  double width(int k) const { return static_cast<double>(e(k + 1)) - static_cast<double>(e(k)); }
};

}  // namespace vorn::montecarlo
