// The data of one BRANOK run, and its units and table limits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/stop.h"
#include "core/text.h"
#include "library/xslib.h"
#include "spectra/flufil.h"

namespace vorn::collapse {

// Units.
using core::kConsoleUnit;
using core::kListingUnit;
inline constexpr int kXsUnit = 15;         // binary cross-section file (input)
inline constexpr int kActivityUnit = 16;   // activity file with the cover fields
inline constexpr int kCoarseFluUnit = 17;  // coarse-group fluence file (output)
inline constexpr int kEnergiesUnit = 18;   // fluence file giving the coarse energies
inline constexpr int kLibfUnit = 25;       // formatted response matrix (output)
inline constexpr int kLibbUnit = 26;       // unformatted response matrix (output)
inline constexpr int kWeightingUnit = 51;  // fine-group weighting fluence

// Table limits.
inline constexpr int kMaxFineGroups = library::kMaxGroups;  // 640
inline constexpr int kMaxCoarseGroups = 100;
inline constexpr int kMaxReactionLines = 30;
inline constexpr int kMaxNames = 40;
inline constexpr int kMaxCovers = 4;

// A stop after a message about the data shows the message on the listing
// and on the console.
inline constexpr core::StopTo kStopTo = core::StopTo::Both;

// One entry of the name list: a reaction line of the activity file, or one
// of the further names of its tail (no cover, no thicknesses).
struct NameEntry {
  std::string name = std::string(core::kNameLength, ' ');
  std::string COVSYM = "  ";  // cover symbol, blank = no cover
  float COVTHK = 0.0f;        // cover atoms per barn
  float FOLTHK = 0.0f;        // foil atoms per barn
};

struct BranokData {
  // Dialogue.
  int32_t MFEIN = 0;  // 0: 1/E weighting; 1: fine fluence of file 51
  int32_t MMODE = 0;  // source of the coarse structure, 1..4
  std::string weighting_name = std::string(core::kNameLength, ' ');  // MMODE 3

  // Activity file.
  std::string headline = std::string(core::kHeadlineLength, ' ');
  int32_t IGEOM = 0;  // 1 beam incidence, otherwise isotropic
  std::vector<NameEntry> names;

  // Fine structure: the binary file's boundaries and covers, the weighting.
  std::vector<float> E;  // MPL1 boundaries, MeV
  std::vector<library::Cover> covers;
  int32_t NL = 0;
  int32_t NSKIP = 0;
  std::vector<float> phi;       // M values per MeV, the weighting spectrum
  spectra::FluenceFile file51;  // the weighting fluence as read (MFEIN != 0)

  // Coarse structure.
  int32_t KG = 0;
  std::vector<float> ESAIL;  // KG+1 boundaries, MeV
  std::vector<float> PHIC;   // KG coarse group fluences

  int32_t MPL1() const { return static_cast<int32_t>(E.size()); }
  int32_t M() const { return MPL1() - 1; }
};

}  // namespace vorn::collapse
