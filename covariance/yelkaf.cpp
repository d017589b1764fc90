// YELKAF: the library NEPT.COV into the direct-access file XSC1, in three
// passes over XSC1:
//   1. the copy: title, NMAT = 1, MAT, IREI, and per reaction its name, N,
//      boundaries and the rows of the lower triangle as the library holds
//      them (row K with K values);
//   2. the completion: every row of every reaction made the full symmetric
//      row (row I takes M(J,I) from row J for J > I), so that the reader
//      never meets an upper triangle of zeros;
//   3. the listing of the structure: title, MAT, reactions, boundaries, the
//      first and the last column of each matrix and the relative standard
//      deviations (fractions, the square roots of the diagonal).
//
// XSC1 is opened as a new file before anything is read, so that an existing
// one is never touched; a run that fails after that leaves no XSC1 behind,
// so that neither a rerun nor the covariance program meets a partial file.
#include "covariance/yelkaf.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/stop.h"
#include "core/text.h"
#include "covariance/neptcov.h"
#include "covariance/xsc1.h"
#include "library/xslib.h"

namespace vorn::covariance {

namespace {

constexpr int kList = core::kListingUnit;  // the listing, on the console
constexpr int kLib = kNeptUnit;
constexpr int kOut = kXsc1Unit;

// The layout of the boundaries, columns and standard deviations of pass 3:
// ten to a line, every line starting again with the wide field.
constexpr std::string_view kTableLayout = "1P,E17.3,9E12.3";

void list_values(core::Runtime& rt, const std::vector<float>& v) {
  core::Values list;
  list.add(v);
  rt.write(kList, kTableLayout, list);
}

void copy_library(core::Runtime& rt) {
  const std::string title = read_nept_title(rt, kLib);
  write_xsc1_title(rt, kOut, title);
  const int32_t nmat = 1;
  WRDIRI(rt, kOut, 2, {&nmat, 1});
  rt.write(kList, R"x(" ",A80)x", {title});

  const int32_t mat = read_nept_count(rt, kLib, "MAT");
  int32_t nwr = 3;
  WRDIRI(rt, kOut, nwr, {&mat, 1});
  rt.write(kList, R"x(" NWR,MAT:",2I6)x", {nwr, mat});

  const int32_t irei = read_nept_count(rt, kLib, "THE NUMBER OF REACTIONS (IREI)");
  core::check_count(kLib, rt.file_name(kLib), "NUMBER OF REACTIONS (IREI)", irei, 0, kXsc1MaxCount);
  nwr = 4;
  WRDIRI(rt, kOut, nwr, {&irei, 1});
  rt.write(kList, R"x(" NWR,IREI",2I6)x", {nwr, irei});

  for (int32_t r = 0; r < irei; ++r) {
    std::string name;
    int32_t n = 0;
    read_nept_reaction_head(rt, kLib, name, n);
    core::check_count(kLib, rt.file_name(kLib), "NUMBER OF GROUPS (LENIJ) OF " + name, n, 1,
                      kXsc1MaxGroups);
    rt.write(kList, R"x(" ",A8," N=",I10)x", {name, n});

    WRNAME(rt, kOut, ++nwr, name);
    rt.write(kList, R"x(" NWR=",I5,"  ",A8," LENIJ=",I5)x", {nwr, name, n});
    WRDIRI(rt, kOut, ++nwr, {&n, 1});
    rt.write(kList, R"x(" NWR=",I6,"  LENIJ=",I6)x", {nwr, n});

    ++nwr;
    const std::vector<float> x =
        read_nept_values(rt, kLib, n + 1, "THE GROUP BOUNDARIES OF " + name);
    rt.write(kList, R"x(" NWR,LENIP1  :",2I6,"  (NWR: RECORD FOR ENERGY")x", {nwr, n + 1});
    if (const int k = library::non_ascending_group(x); k != 0) {
      core::data_stop(rt, core::StopTo::Listing,
                      " NEPT.COV, REACTION " + name + ", GROUP " + std::to_string(k) +
                          ": BOUNDARIES DO NOT ASCEND");
    }
    WRDIRR(rt, kOut, nwr, x);

    for (int32_t k = 1; k <= n; ++k) {
      const std::vector<float> row =
          read_nept_values(rt, kLib, k, "ROW " + std::to_string(k) + " OF THE MATRIX OF " + name);
      WRDIRR(rt, kOut, ++nwr, row);
    }
    rt.write(kList, R"x(" LAST RECORD IN THIS LOOP: ",I6)x", {nwr});
  }
}

// Every reaction of the (one) material, its name record being record a:
// the next one begins at record a + 3 + N.
void complete_rows(core::Runtime& rt) {
  const int32_t irei = RDDIRI(rt, kOut, 4, 1)[0];
  int32_t a = kXsc1FirstReaction;
  for (int32_t r = 0; r < irei; ++r) {
    const std::string name = RDNAME(rt, kOut, a);
    const int32_t n = RDDIRI(rt, kOut, a + 1, 1)[0];
    rt.write(kList, R"x(" RECORD FOR LENIJ: ",I6," NAME: ",A8,"  LENIJ=",I10)x", {a + 1, name, n});
    const int32_t b = a + 2;  // the boundaries record
    std::vector<std::vector<float>> lower(static_cast<size_t>(n) + 1);
    for (int32_t k = 1; k <= n; ++k) lower[static_cast<size_t>(k)] = RDDIRR(rt, kOut, b + k, k);
    // Row N already holds its N values.
    for (int32_t i = 1; i < n; ++i) {
      std::vector<float> row = lower[static_cast<size_t>(i)];
      for (int32_t j = i + 1; j <= n; ++j) row.push_back(lower[static_cast<size_t>(j)][i - 1]);
      WRDIRR(rt, kOut, b + i, row);
    }
    a += 3 + n;
  }
}

void list_structure(core::Runtime& rt) {
  rt.write(kList, R"x("1   THE STRUCTURE OF THE LIBRARY GENERATED")x");
  rt.write(kList, "/,/,5X,A80", {read_xsc1_title(rt, kOut)});
  const int32_t nmat = RDDIRI(rt, kOut, 2, 1)[0];
  rt.write(kList, R"x(/,/,5X,"NUMBER OF 'MAT' NUMBERS PRESENT IN LIBRARY =",I5)x", {nmat});
  int32_t rec = 2;
  for (int32_t m = 0; m < nmat; ++m) {
    const int32_t mat = RDDIRI(rt, kOut, ++rec, 1)[0];
    rt.write(kList, R"x(/,/,5X,"'MAT' =",I5)x", {mat});
    const int32_t irei = RDDIRI(rt, kOut, ++rec, 1)[0];
    rt.write(kList, R"x(/,5X,"NUMBER OF REACTIONS TO THIS 'MAT' =",I5)x", {irei});
    for (int32_t r = 0; r < irei; ++r) {
      const std::string name = RDNAME(rt, kOut, ++rec);
      const int32_t n = RDDIRI(rt, kOut, ++rec, 1)[0];
      rt.write(kList,
               R"x(/,5X,"REACTION CODE IN THE X-SECTION LIBRARY (FILE 42 ON THE REAL84 TAPE) =",)x"
               R"x(A8,/,5X,"NUMBER OF ENERGY GROUPS =",I5)x",
               {name, n});
      rt.write(kList, R"x(/,5X,"LOWER ENERGY BOUNDARIES IN EV")x");
      list_values(rt, RDDIRR(rt, kOut, ++rec, n + 1));
      std::vector<float> sd(static_cast<size_t>(n));
      for (int32_t k = 1; k <= n; ++k) {
        const std::vector<float> row = RDDIRR(rt, kOut, ++rec, n);
        // A negative variance has no standard deviation: the value stays
        // not finite and is listed as asterisks of its field.
        const float d = row[static_cast<size_t>(k - 1)];
        sd[static_cast<size_t>(k - 1)] = d >= 0.0f ? static_cast<float>(std::sqrt(double{d}))
                                                   : std::numeric_limits<float>::quiet_NaN();
        if (k == 1 || k == n) {
          rt.write(kList, R"x(I8,". COLUMN OF THE RELATIVE COVARIANCE MATRIX")x", {k});
          list_values(rt, row);
        }
      }
      rt.write(kList, R"x(5X,"RELATIVE STANDARD DEVIATIONS")x");
      list_values(rt, sd);
    }
  }
}

}  // namespace

void YELKAF(core::Runtime& rt) {
  rt.open(kLib, kNeptFileName, core::Status::Old);
  rt.open(kList, "CON", core::Status::Unknown);
  rt.open(kOut, kXsc1FileName, xsc1_open_spec(core::Status::New));
  try {
    copy_library(rt);
    complete_rows(rt);
    list_structure(rt);
    rt.close(kOut);
  } catch (...) {
    // The run created XSC1: whatever stopped it, no part of it remains.
    if (rt.is_open(kOut)) {
      rt.close(kOut, true);
    } else {
      std::error_code ec;
      std::filesystem::remove(std::filesystem::path(kXsc1FileName), ec);
    }
    throw;
  }
}

}  // namespace vorn::covariance
