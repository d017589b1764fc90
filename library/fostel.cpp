// FOSTEL: the library converter.  See fostel.h.
//
// The whole formatted library is read (and listed) before the binary file
// is written, so that a formatted file that ends early or holds a bad field
// leaves no half-written binary file behind.
#include "library/fostel.h"

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include "core/errors.h"
#include "core/stop.h"
#include "core/text.h"
#include "core/units.h"
#include "library/xslib.h"

namespace vorn::library {

namespace {

using core::kConsoleUnit;  // the further answers (the console or a file of answers)
using core::kListingUnit;
constexpr int kBinary = 15;   // binary cross-section file
constexpr int kLibrary = 25;  // formatted library

constexpr int kNameLen = 14;      // input and printer names
constexpr int kFileNameLen = 12;  // names of units 25 and 15

// Messages before a stop about the data go to the listing.
constexpr core::StopTo kStopTo = core::StopTo::Listing;

// Multiplies one block of group values, each product formed in extended
// precision and stored as a 32-bit real.  A product that a 32-bit real
// cannot hold would put an infinity into the binary file, so the run stops
// before the file is written.
void multiply(core::Runtime& rt, std::vector<float>& values, float factor,
              const std::string& owner) {
  for (size_t k = 0; k < values.size(); ++k) {
    const long double p = static_cast<long double>(factor) * values[k];
    if (!std::isfinite(p) || std::fabs(p) > std::numeric_limits<float>::max()) {
      std::ostringstream msg;
      msg << " " << owner << ", GROUP " << (k + 1)
          << ": VALUE TIMES FACTOR IS OUT OF THE RANGE OF 32-BIT REALS";
      core::data_stop(rt, kStopTo, msg.str());
    }
    values[k] = static_cast<float>(p);
  }
}

// The dialogue: the unit of the answers, the listing, the factor and the
// two libraries (each unit opened as it is named).  Returns the factor.
float dialogue(core::Runtime& rt) {
  using core::kStar;
  rt.write(kStar, R"x(" GIVE NAME OF INPUT FILE OR TERMINAL IDENTIFICATION (CON):",/)x");
  const std::string input = rt.read_text(kStar, kNameLen);
  rt.open(kConsoleUnit, input, core::Status::Old);

  rt.write(kStar, R"x(" GIVE NAME OF PRINTER FILE OR PRINTER IDENTIFICATION (LPT1):",/)x");
  const std::string printer = rt.read_text(kConsoleUnit, kNameLen);
  rt.open(kListingUnit, printer, core::Status::Unknown);

  rt.write(kListingUnit, R"x("  ",/," TRANSFORMATION OF LIBRARY (CS640)",/,)x"
                         R"x(" INTO BINARY FILE  ************* PROGRAM FOSTEL****",/,)x"
                         R"x(" (OLD PROGRAM WOBRIX, MODIFIED",/," VERSION 87-11")x");

  rt.write(kStar, R"x("  give factor for multiplication with all",/," cross sections",/)x");
  float factor = 0.0f;
  rt.read_free(kConsoleUnit, {&factor});
  rt.write(kListingUnit, R"x(" ",/," all cross sections are multiplied by  ",E12.5,/)x", {factor});

  rt.write(kStar, R"x(" NAME OF FILE 25, INPUT FORMATTED CROSS SECTION FILE ?",/,)x"
                  R"x(" E.G. THE RESPONSE OUTPUT FILE OF A DOLMIR-RUN",/)x");
  const std::string in_name = rt.read_text(kConsoleUnit, kFileNameLen);
  rt.open(kLibrary, in_name, core::Status::Old, core::Form::Formatted);
  rt.write(kListingUnit, R"x(" INPUT FORMATTED CROSS SECTION  FILE: ",A14)x",
           {core::fixed(in_name, kNameLen)});

  rt.write(kStar, R"x(" NAME OF FILE 15, OUTPUT BINARY CROSS SECTION FILE ?",/)x");
  const std::string out_name = rt.read_text(kConsoleUnit, kFileNameLen);
  rt.open(kBinary, out_name, core::Status::New, core::Form::Unformatted);
  rt.write(kListingUnit, R"x(" OUTPUT CROSS SECTION BINARY FILE: ",A14)x",
           {core::fixed(out_name, kNameLen)});
  return factor;
}

// The formatted library, item by item, with its listing; every group value
// of covers and reactions times factor.
Library read_library(core::Runtime& rt, float factor) {
  Library lib;
  const int32_t mpl1 = read_f_mpl1(rt, kLibrary);
  const int32_t m = mpl1 - 1;
  rt.write(kListingUnit, R"x(" ",/,/," MPL1 =",I10,/," M =",I13)x", {mpl1, m});

  lib.boundaries = read_f_values(rt, kLibrary, mpl1);
  rt.write(kListingUnit, R"x("0E =")x");
  {
    core::Values list;
    list.add(lib.boundaries);
    rt.write(kListingUnit, "1P,10E12.3", list);
  }
  if (const int k = non_ascending_group(lib.boundaries); k != 0) {
    std::ostringstream msg;
    msg << " GROUP " << k << ": BOUNDARIES DO NOT ASCEND";
    rt.write_line(kListingUnit, msg.str());
    throw core::DataStop(core::kExitData, "FOSTEL: " + rt.describe(kLibrary) + "," + msg.str());
  }

  const int32_t nc = read_f_nc(rt, kLibrary);
  rt.write(kListingUnit, R"x("0NC =",I10)x", {nc});
  for (int32_t i = 0; i < nc; ++i) {
    Cover c;
    c.code = read_f_cover_code(rt, kLibrary);
    rt.write(kListingUnit, "13X,A2", {c.code});
    c.values = read_f_values(rt, kLibrary, m);
    multiply(rt, c.values, factor, "COVER " + c.code);
    lib.covers.push_back(std::move(c));
  }

  const int32_t nl = read_f_nl(rt, kLibrary);
  rt.write(kListingUnit, R"x("0NL =",I10)x", {nl});
  for (int32_t ir = 1; ir <= nl; ++ir) {
    Reaction r;
    read_f_names(rt, kLibrary, r.short_name, r.long_name);
    {
      core::Values list{ir};
      core::add_words(list, r.short_name, 2);
      core::add_words(list, r.long_name, 4);
      rt.write(kListingUnit, "I5,5X,2A4,2X,4A4", list);
    }
    read_f_reaction_header(rt, kLibrary, r.lam, r.unit_text, r.mat, r.mt);
    {
      core::Values list{r.lam};
      core::add_words(list, r.unit_text, 2);
      list.add(r.mat).add(r.mt);
      rt.write(kListingUnit,
               R"x(" ",19X,"LAM=",1P,E10.3,"   (",2A4,")",/," ",19X,"MAT=",I6,"  MT=",I6)x", list);
    }
    r.values = read_f_values(rt, kLibrary, m);
    multiply(rt, r.values, factor, "REACTION " + r.short_name);
    lib.reactions.push_back(std::move(r));
  }
  return lib;
}

}  // namespace

void FOSTEL(core::Runtime& rt) {
  const float factor = dialogue(rt);
  const Library lib = read_library(rt, factor);
  // The binary file, record by record; the end-of-file mark writes nothing,
  // the file ends after its last record.
  write_xslibb(rt, kBinary, lib, kCoverCodeBytesConverter);
  rt.endfile(kBinary);
}

}  // namespace vorn::library
