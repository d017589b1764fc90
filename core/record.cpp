/*
 * Builds a record by appending the raw bytes of each item, and takes items back through a read
 * position. Adding a NaN or an infinity does not fail: the bytes go in and the first such item is
 * noted for the caller to ask about, while the reader throws IoError on meeting one. Each reading
 * method goes through take, which checks the length and moves the position. The bytes carry no
 * type marks, so reads must follow the order and widths of the writes.
 */
#include "core/record.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "core/errors.h"

namespace vorn::core {

// Items are copied as the machine holds them: the files are little-endian,
// so the machine must be too.
static_assert(std::endian::native == std::endian::little,
              "records are written as the machine holds them: a little-endian machine is needed");

namespace {
// The width written is that of T, so the argument's type sets the layout: an int32_t adds 4 bytes,
// a double 8.
template <class T>
void put(std::vector<std::byte>& b, T v) {
  std::byte tmp[sizeof(T)];
  std::memcpy(tmp, &v, sizeof(T));
  b.insert(b.end(), tmp, tmp + sizeof(T));
}
// The items of a, as the machine holds them, in one copy.
template <class T>
void put_all(std::vector<std::byte>& b, std::span<const T> a) {
  const std::byte* p = reinterpret_cast<const std::byte*>(a.data());
  b.insert(b.end(), p, p + a.size_bytes());
}
}  // namespace

// Only the first bad real is kept. After an integer, a finite real, a NaN and an infinity, items_
// is 4 and bad_item_ stays 3.
void Record::real_item(double v) {
  ++items_;
  if (bad_item_ == 0 && !std::isfinite(v)) {
    bad_item_ = items_;
    bad_value_ = v;
  }
}

Record& Record::i32(int32_t v) {
  put(bytes_, v);
  ++items_;
  return *this;
}
Record& Record::f32(float v) {
  put(bytes_, v);
  real_item(v);
  return *this;
}
Record& Record::f64(double v) {
  put(bytes_, v);
  real_item(v);
  return *this;
}
Record& Record::text(std::string_view s, size_t len) {
  // "AB" with len 4 gives "AB" and two blanks, with len 1 just "A"; either way it counts as one
  // item.
  for (size_t i = 0; i < len; ++i)
    bytes_.push_back(static_cast<std::byte>(i < s.size() ? s[i] : ' '));
  ++items_;
  return *this;
}
Record& Record::f32s(std::span<const float> a) {
  put_all(bytes_, a);
  // Each element is an item of its own: after two earlier items, a bad third element is item 5.
  for (float v : a) real_item(v);
  return *this;
}
Record& Record::f64s(std::span<const double> a) {
  put_all(bytes_, a);
  for (double v : a) real_item(v);
  return *this;
}
Record& Record::i32s(std::span<const int32_t> a) {
  put_all(bytes_, a);
  items_ += static_cast<decltype(items_)>(a.size());
  return *this;
}
Record& Record::raw(std::span<const std::byte> b) {
  bytes_.insert(bytes_.end(), b.begin(), b.end());
  // Counts as one item whatever its length, and its content is not checked for reals.
  ++items_;
  return *this;
}

RecordReader::RecordReader(Record r, std::string context)
    : rec_(std::move(r)), context_(std::move(context)) {}

// The check comes before the move, so a failed take leaves pos_ where it was. The pointer returned
// points into rec_.
const std::byte* RecordReader::take(size_t n, const char* what) {
  if (n > remaining())
    throw IoError(context_ + ": record of " + std::to_string(rec_.size()) +
                  " bytes holds no further " + what + " (wanted " + std::to_string(n) +
                  " bytes at offset " + std::to_string(pos_) + ")");
  const std::byte* p = rec_.bytes().data() + pos_;
  pos_ += n;
  return p;
}

int32_t RecordReader::i32() {
  int32_t v;
  std::memcpy(&v, take(4, "integer"), 4);
  return v;
}
void RecordReader::finite(double v, size_t offset) {
  if (std::isfinite(v)) return;
  throw IoError(context_ + ": the real at byte offset " + std::to_string(offset) + " is " +
                (std::isnan(v) ? "NaN" : (v < 0 ? "-Inf" : "+Inf")) +
                ", not a finite number (unreadable value)");
}

float RecordReader::f32() {
  float v;
  std::memcpy(&v, take(4, "real"), 4);
  // take has already moved pos_ past the real, so its start is 4 bytes back.
  finite(v, pos_ - 4);
  return v;
}
double RecordReader::f64() {
  double v;
  std::memcpy(&v, take(8, "double-precision real"), 8);
  finite(v, pos_ - 8);
  return v;
}
std::string RecordReader::text(size_t len) {
  const std::byte* p = take(len, "text");
  return std::string(reinterpret_cast<const char*>(p), len);
}
void RecordReader::f32s(std::span<float> out) {
  const size_t at = pos_;
  const std::byte* p = take(4 * out.size(), "reals");
  // An empty span may hold a null pointer, which memcpy must not be given even for 0 bytes.
  if (!out.empty()) std::memcpy(out.data(), p, 4 * out.size());
  // The whole array is copied before the check, so out is already overwritten when this throws.
  // With at = 16, element 2 is reported at offset 24.
  for (size_t i = 0; i < out.size(); ++i) finite(out[i], at + 4 * i);
}
void RecordReader::f64s(std::span<double> out) {
  const size_t at = pos_;
  const std::byte* p = take(8 * out.size(), "double-precision reals");
  if (!out.empty()) std::memcpy(out.data(), p, 8 * out.size());
  for (size_t i = 0; i < out.size(); ++i) finite(out[i], at + 8 * i);
}
void RecordReader::i32s(std::span<int32_t> out) {
  const std::byte* p = take(4 * out.size(), "integers");
  if (!out.empty()) std::memcpy(out.data(), p, 4 * out.size());
}
void RecordReader::skip(size_t n) { take(n, "bytes"); }

}  // namespace vorn::core
