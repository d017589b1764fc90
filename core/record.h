// Records of unformatted files.
//
// A Record is the bytes of one unformatted WRITE: 32-bit integers, 32-bit
// and 64-bit reals (little-endian, IEEE) and texts, packed without gaps.
// A RecordReader takes items from the start of a record; taking more than the
// record holds is an error of input naming the unit, the file and the record,
// and so is a real that is not finite (NaN or an infinity): such bytes are
// no more a usable number than a text is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::core {

class Record {
 public:
  Record() = default;
  explicit Record(std::vector<std::byte> bytes) : bytes_(std::move(bytes)) {}

  Record& i32(int32_t v);
  Record& f32(float v);
  Record& f64(double v);
  // A text of exactly len bytes: cut or padded on the right with blanks.
  Record& text(std::string_view s, size_t len);
  // A text of its own length.
  Record& text(std::string_view s) { return text(s, s.size()); }
  Record& f32s(std::span<const float> a);
  Record& f64s(std::span<const double> a);
  Record& i32s(std::span<const int32_t> a);
  Record& raw(std::span<const std::byte> b);

  const std::vector<std::byte>& bytes() const { return bytes_; }
  size_t size() const { return bytes_.size(); }
  // The first real added that is not finite (NaN, an infinity, or a value
  // beyond the range of a 32-bit real narrowed into one): its number among
  // the items of the record, from 1, and its value.  0 when every real is
  // finite.  A data file never receives such a record.
  int non_finite_item() const { return bad_item_; }
  double non_finite_value() const { return bad_value_; }

 private:
  void real_item(double v);
  std::vector<std::byte> bytes_;
  int items_ = 0;
  int bad_item_ = 0;
  double bad_value_ = 0.0;
};

class RecordReader {
 public:
  // context: what to say in an error, e.g. "UNIT 15, FILE xs.bin, RECORD 4".
  RecordReader(Record r, std::string context);

  int32_t i32();
  float f32();
  double f64();
  std::string text(size_t len);
  void f32s(std::span<float> out);
  void f64s(std::span<double> out);
  void i32s(std::span<int32_t> out);
  void skip(size_t n);

  size_t remaining() const { return rec_.size() - pos_; }
  size_t size() const { return rec_.size(); }
  const Record& record() const { return rec_; }
  const std::string& context() const { return context_; }

 private:
  const std::byte* take(size_t n, const char* what);
  void finite(double v, size_t offset);
  Record rec_;
  size_t pos_ = 0;
  std::string context_;
};

}  // namespace vorn::core
