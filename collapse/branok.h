// BRANOK: collapse of the group cross sections of a binary cross-section
// file (normally the 640-group library) onto a coarse group structure.
//
// The reactions to collapse are named by an activity file whose reaction
// lines also carry a cover material and the cover and foil thicknesses.
// Each fine group of a reaction is weighted with the weighting spectrum
// (1/E, or the fine-group fluence of file 51) and corrected for the cover
// and for the self-shielding of the foil; the reaction density is then
// integrated over each coarse group and divided by the coarse group
// fluence:
//   S(K) = sum over the fine groups in K of dE sigma phi F  /  sum of dE phi.
// Results: the coarse-group fluence (unit 17), the coarse response matrix
// formatted (unit 25) and unformatted (unit 26) in the library layout, plot
// data sets and the listing.
//
// A run:
//   OPENCL      the file dialogue: listing, MFEIN, files 51, 15, 25, 26, 16,
//               17, MMODE and, for MMODE 1, file 18;
//               for MMODE 3 the name of the weighting function;
//   RDFLUF      the fine weighting fluence of file 51 (when asked);
//   RDACTB      the activity file: headline, NA and IGEOM, the reaction lines
//               with their cover fields, the tail of further names;
//   RDXSHD      the header of the binary file, with the 1/E weighting;
//   build_coarse_structure (coarse.h), the collapse of the fluence, the
//   listing of the coarse structure, then the reaction loop.
// Every stop comes before anything is written to units 17, 25, 26 or the
// plot data file: the records of those are held until the reaction loop is
// over and written after it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "collapse/branok_data.h"
#include "core/units.h"
#include "spectra/flufil.h"

namespace vorn::collapse {

// A fluence file read for BRANOK: N groups, the N+1 boundaries in MeV and
// the values per MeV, whatever the file's MODE (1, 2 or 3) and MEV.
struct FluenceRead {
  int32_t N = 0;
  std::vector<float> E;
  std::vector<float> V;
  std::string headline;
  spectra::FluenceFile file;  // the file as it stands
};

// Reads the fluence file open on unit, with its listing lines.  A file of
// point values (MODE 0) stops the run with " NO GROUP FLUENCE VALUES IN
// FILE ..."; so does a MODE outside 0..3 and energies that do not ascend.
// More than max_groups groups is an error of input.
FluenceRead RDFLUF(core::Runtime& rt, int unit, int max_groups);

void OPENCL(core::Runtime& rt, BranokData& d);
void RDACTB(core::Runtime& rt, BranokData& d);
void RDXSHD(core::Runtime& rt, BranokData& d);

// The whole run.
void BRANOK(core::Runtime& rt);

}  // namespace vorn::collapse
