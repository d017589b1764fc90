// The record routines, the search and the matrix reader of XSC1 (see
// xsc1.h for the layout).
#include "covariance/xsc1.h"

#include <cmath>
#include <string>

#include "core/errors.h"
#include "core/record.h"
#include "core/text.h"

namespace vorn::covariance {

namespace {

// The unit's description and the record number go along with the bytes, which hold neither.
core::RecordReader reader(core::Runtime& rt, int unit, int recno) {
  return core::RecordReader(rt.read_direct(unit, recno),
                            rt.describe(unit) + ", RECORD " + std::to_string(recno));
}

// A count of the file checked where it is read: the unit, the file, the
// record, what is counted and the limits.
void check_record_count(core::Runtime& rt, int unit, int recno, const std::string& what,
                        int32_t count, int32_t min, int32_t max) {
  core::check_count(unit, rt.file_name(unit), "RECORD " + std::to_string(recno) + ": " + what,
                    count, min, max);
}

}  // namespace

// Writing and reading must use the same record length, since record k starts at byte (k - 1) *
// 2564.
core::OpenSpec xsc1_open_spec(core::Status status) {
  return core::OpenSpec{status, core::Form::Unformatted, core::Access::Direct, kXsc1RecordLength};
}

// Starts from a fresh record, so rewriting a record number keeps none of its former items.
void WRDIRI(core::Runtime& rt, int unit, int recno, std::span<const int32_t> a) {
  core::Record r;
  r.i32s(a);
  rt.write_direct(unit, recno, r);
}

void WRDIRA(core::Runtime& rt, int unit, int recno, std::span<const int32_t> a) {
  WRDIRI(rt, unit, recno, a);
}

void WRDIRR(core::Runtime& rt, int unit, int recno, std::span<const float> a) {
  core::Record r;
  r.f32s(a);
  rt.write_direct(unit, recno, r);
}

void WRNAME(core::Runtime& rt, int unit, int recno, std::string_view name) {
  core::Record r;
  r.text(name, kXsc1NameLength);
  rt.write_direct(unit, recno, r);
}

// The name comes back with its trailing blanks ("FE54NP  "), so compare it only with a name padded
// to the same length.
std::string RDNAME(core::Runtime& rt, int unit, int recno) {
  return reader(rt, unit, recno).text(kXsc1NameLength);
}

// n must not be negative: the cast would turn it into a huge size.
std::vector<int32_t> RDDIRI(core::Runtime& rt, int unit, int recno, int n) {
  std::vector<int32_t> a(static_cast<size_t>(n));
  RDDIR(rt, unit, recno, std::span<int32_t>(a));
  return a;
}

std::vector<float> RDDIRR(core::Runtime& rt, int unit, int recno, int n) {
  std::vector<float> a(static_cast<size_t>(n));
  RDDIR(rt, unit, recno, std::span<float>(a));
  return a;
}

// The span's size decides how many items are read. The record stores neither a count nor a type,
// so the caller must know both.
void RDDIR(core::Runtime& rt, int unit, int recno, std::span<int32_t> a) {
  reader(rt, unit, recno).i32s(a);
}

void RDDIR(core::Runtime& rt, int unit, int recno, std::span<float> a) {
  reader(rt, unit, recno).f32s(a);
  for (size_t i = 0; i < a.size(); ++i) {
    // Only the items asked for are checked: a record holding 1.0 and infinity reads well with one
    // item and fails with two.
    if (!std::isfinite(a[i]))
      rt.fail(unit, "RECORD " + std::to_string(recno) + ", ITEM " + std::to_string(i + 1) +
                        ": the value is not a finite number");
  }
}

void write_xsc1_title(core::Runtime& rt, int unit, std::string_view title) {
  core::Record r;
  r.text(title, kXsc1TitleLength);
  rt.write_direct(unit, 1, r);
}

std::string read_xsc1_title(core::Runtime& rt, int unit) {
  return reader(rt, unit, 1).text(kXsc1TitleLength);
}

// The file has no index, so the search walks it from the front, using each count to find the next
// record. The first match in file order wins; without one, the result still carries the title.
Xsc1Search find_xsc1_reaction(core::Runtime& rt, int unit, int32_t mat, std::string_view name) {
  Xsc1Search s;
  s.title = read_xsc1_title(rt, unit);
  const std::string key = core::fixed(name, kXsc1NameLength);
  int32_t nmat = 0;
  RDDIR(rt, unit, 2, std::span<int32_t>(&nmat, 1));
  check_record_count(rt, unit, 2, "NUMBER OF MATERIALS (NMAT)", nmat, 0, kXsc1MaxCount);
  // recno is the last record consumed, hence the increment before each read.
  int recno = 2;
  for (int32_t m = 0; m < nmat; ++m) {
    int32_t file_mat = 0, irei = 0;
    RDDIR(rt, unit, ++recno, std::span<int32_t>(&file_mat, 1));
    RDDIR(rt, unit, ++recno, std::span<int32_t>(&irei, 1));
    check_record_count(rt, unit, recno,
                       "NUMBER OF REACTIONS (IREI) OF MAT " + std::to_string(file_mat), irei, 0,
                       kXsc1MaxCount);
    for (int32_t k = 0; k < irei; ++k) {
      const std::string file_name = RDNAME(rt, unit, ++recno);
      int32_t n = 0;
      RDDIR(rt, unit, ++recno, std::span<int32_t>(&n, 1));
      // n must be checked before it moves recno. The upper limit follows from the boundaries: 640
      // groups need 641 values of 4 bytes, exactly 2564.
      check_record_count(rt, unit, recno, "NUMBER OF GROUPS (LENIJ) OF " + file_name, n, 1,
                         kXsc1MaxGroups);
      ++recno;  // the boundaries record
      if (file_mat == mat && file_name == key) {
        s.found = true;
        s.nrc = recno;
        s.n = n;
        return s;
      }
      // Rows are skipped unread, so damage in them goes unnoticed here. With the name in record 5
      // and n = 3, the boundaries are record 7, the last row is 10 and the next name is 11.
      recno += n;  // the last row of the reaction
    }
  }
  return s;
}

// The heading is listed before the search, so it is already written if a damaged file stops the
// run.
Xsc1Search SECRP(core::Runtime& rt, int unit, int32_t mat, std::string_view name) {
  constexpr int listing = core::kListingUnit;
  const std::string key = core::fixed(name, kXsc1NameLength);
  rt.write(listing, R"x(/,/,/,/,"   SEARCH FOR COVARIANCE DATA OF:",I13,6X,A8)x", {mat, key});
  const Xsc1Search s = find_xsc1_reaction(rt, unit, mat, key);
  rt.write(listing, R"x(" COVARIANCE-FILE: ",A80)x", {s.title});
  if (s.found) {
    rt.write(listing, R"x("0SEARCH COMPLETED, NRC=",I5,/," ",50("-")," SUBR. SECRP ",8("-"))x",
             {s.nrc});
  } else {
    rt.write(listing,
             R"x(" COVARIANCE DATA DERIVED FROM RESONANCE PARAMETERS",/,)x"
             R"x("   FOR: MAT=",I5,", NAME= ",A8,/," ARE NOT AVAILABLE ON THE FILE NO. 16",/)x",
             {mat, key});
  }
  return s;
}

// nrc is the boundaries record that the search returns, and n its group count, not checked again
// here. For nrc = 13 and n = 3, record 13 gives four boundaries and records 14 to 16 the rows,
// stored one after another in v.
Xsc1Matrix read_xsc1_matrix(core::Runtime& rt, int unit, int32_t nrc, int32_t n) {
  Xsc1Matrix m;
  m.n = n;
  m.x = RDDIRR(rt, unit, nrc, n + 1);
  m.v.reserve(static_cast<size_t>(n) * static_cast<size_t>(n));
  for (int32_t j = 1; j <= n; ++j) {
    const std::vector<float> row = RDDIRR(rt, unit, nrc + j, n);
    m.v.insert(m.v.end(), row.begin(), row.end());
  }
  return m;
}

}  // namespace vorn::covariance
