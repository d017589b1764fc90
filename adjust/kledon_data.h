// The shared data of the least-squares adjustment program KLEDON.
//
// Every routine of the program works on one KledonData: the activity area
// (activities, their relative standard deviations and covariance), the group
// area (boundaries and cross sections of the activity reactions), the list
// area (cross sections of the dose reactions), the prior fluence, and the
// few variables the main program hands from routine to routine.
//
// Arrays have the fixed sizes of the program's tables.  Two-dimensional
// arrays are stored column by column (first index fastest) with the leading
// dimension named below, so that they can be handed to MATINV and PRCORR as
// they stand.  The accessors take 1-based indices as the formulas are
// written: cova(i, j), cross(i, k), crossd(j, k), e(k), f0(k), act(i).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/text.h"

namespace vorn::adjust {

// ---- limits of the program's tables ----
inline constexpr int kMaxAct = 30;      // activity reactions (KA, also KAC)
inline constexpr int kActDim = 40;      // size of ACT, SACT; leading dimension of COVA
inline constexpr int kMaxGroups = 100;  // groups (KG)
inline constexpr int kMaxBounds = 101;  // group boundaries (KG + 1)
inline constexpr int kMaxDose = 10;     // dose reactions with cross sections (ND)
inline constexpr int kMaxList = 19;     // names in the dose/reference list
inline constexpr int kMaxPairs =
    100;  // energy/percentage pairs of IVARF = 3, closing pair included
inline constexpr int kMaxInvert = 40;        // largest order MATINV inverts
inline constexpr int kCrossDim = kMaxAct;    // leading dimension of CROSS
inline constexpr int kCrossdDim = kMaxDose;  // leading dimension of CROSSD

// ---- units of the program ----
// the console (5) and the listing (6, a file or "LPT1"): core/text.h
inline constexpr int kUnitAct = 20;       // activity file, open to the end of the run
inline constexpr int kUnitActcov = 39;    // activity covariance file
inline constexpr int kUnitXslib = 15;     // binary cross-section file
inline constexpr int kUnitXsccov = 38;    // cross-section covariance file
inline constexpr int kUnitXsblocks = 35;  // scratch: absolute cross-section covariance blocks
inline constexpr int kUnitFlu = 14;       // prior fluence file
inline constexpr int kUnitFlucov = 28;    // fluence covariance file
inline constexpr int kUnitFlurows = 36;   // scratch: rows of the prior fluence covariance
inline constexpr int kUnitFluout = 33;    // output fluence file
inline constexpr int kUnitCovout = 34;    // output fluence covariance (unformatted)
inline constexpr int kUnitPlot = 29;      // plot data file PLOTOB

// Scratch unit 35, one block per activity reaction I = 1..KA in activity
// order:
//   header record: NRO, K0, ILG (three 32-bit integers), NRO = ILG - K0 + 1;
//   NRO row records for the groups J = K0..ILG, each NRO 64-bit reals:
//   the absolute covariance CROSS(I,J) * CROSS(I,L) * R(J,L), L = K0..ILG.
// A block without rows (its only group dropped, or a reaction without any
// response) is the header (0, ILG + 1, ILG) alone: every block has its
// header, so a reader takes exactly one header per reaction.
//
// Scratch unit 36, the relative covariance R of the prior fluence:
//   record 1: KG, 1, KG (three 32-bit integers);
//   records 2..KG+1: row K of R, KG 64-bit reals R(K,1..KG).
// Both are read through adjust/scratch.h.

// A reaction name of 8 characters (the two 4-character words of the files).
using RxName = std::string;

struct KledonData {
  // ---- activity area ----
  int32_t KA = 0;                      // number of activity reactions
  std::array<double, kActDim> ACT{};   // activities
  std::array<double, kActDim> SACT{};  // relative standard deviations (fractions)
  std::array<double, kActDim * kActDim>
      COVA{};  // relative covariance (absolute after ADJUST's start)

  // ---- group area ----
  int32_t KG = 0;                     // number of groups
  std::array<float, kMaxBounds> E{};  // boundaries in MeV, E(K) lower boundary of group K
  std::array<float, kCrossDim * kMaxGroups> CROSS{};  // CROSS(I,K): activity reaction I, group K

  // ---- list area ----
  int32_t ND = 0;                                       // number of dose reactions
  std::array<float, kCrossdDim * kMaxGroups> CROSSD{};  // CROSSD(J,K): dose reaction J, group K

  // ---- fluence area ----
  std::array<double, kMaxGroups> F0{};  // prior fluence, normalised to a sum of 1.0

  // ---- variables of the main program ----
  std::string HEADLINE = std::string(80, ' ');  // headline of the activity file
  // Activity reaction names, 8 characters each (entries 1..KA used).
  std::array<RxName, kMaxAct> RXNAME;
  // Dose/reference list: entries 1..ND the dose reactions, entry ND+1 the
  // reference reaction of the effective cross sections.
  std::array<RxName, kMaxList> LIST;
  int32_t ICOVC = 0;          // 0: no cross-section covariances; else unit 35 holds them
  float FNORM = 0.0f;         // sum of the prior fluence before normalisation
  int32_t IFLUX = 0;          // 1 when the prior fluence came from a fluence file
  std::string listing_name;   // listing file name (trailing blanks removed)
  std::string flux_out_name;  // output fluence file name (unit 33)
  std::string cov_out_name;   // output fluence covariance file name (unit 34)

  KledonData() {
    RXNAME.fill(std::string(8, ' '));
    LIST.fill(std::string(8, ' '));
  }

  // 1-based accessors.
  double& act(int i) { return ACT[i - 1]; }
  double act(int i) const { return ACT[i - 1]; }
  double& sact(int i) { return SACT[i - 1]; }
  double sact(int i) const { return SACT[i - 1]; }
  double& cova(int i, int j) { return COVA[(i - 1) + (j - 1) * kActDim]; }
  double cova(int i, int j) const { return COVA[(i - 1) + (j - 1) * kActDim]; }
  float& e(int k) { return E[k - 1]; }
  float e(int k) const { return E[k - 1]; }
  // Width of group k in MeV: the boundaries are 32-bit, the difference is
  // formed in double.
  double width(int k) const { return static_cast<double>(E[k]) - static_cast<double>(E[k - 1]); }
  float& cross(int i, int k) { return CROSS[(i - 1) + (k - 1) * kCrossDim]; }
  float cross(int i, int k) const { return CROSS[(i - 1) + (k - 1) * kCrossDim]; }
  float& crossd(int j, int k) { return CROSSD[(j - 1) + (k - 1) * kCrossdDim]; }
  float crossd(int j, int k) const { return CROSSD[(j - 1) + (k - 1) * kCrossdDim]; }
  double& f0(int k) { return F0[k - 1]; }
  double f0(int k) const { return F0[k - 1]; }
  RxName& rxname(int i) { return RXNAME[i - 1]; }
  const RxName& rxname(int i) const { return RXNAME[i - 1]; }
  RxName& list(int j) { return LIST[j - 1]; }
  const RxName& list(int j) const { return LIST[j - 1]; }
};

}  // namespace vorn::adjust
