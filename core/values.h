// Items of formatted and free-form input/output lists.
//
// An output list is a Values: numbers and texts in the order of the
// layout's fields.  An input list is an InRefs: pointers to where the values
// go.  Arrays are added whole (as a Fortran implied loop would pass them).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vorn::core {

// One value of an output list.  Integers are written by I fields, reals by
// E, D and F fields, texts by A fields.  A real remembers whether it is a
// 32-bit float, which matters only for free-form writing (digits needed to
// read it back).
struct Value {
  enum class Kind { Int, Float, Double, Text };
  Kind kind;
  long long i = 0;
  double d = 0.0;
  std::string s;

  Value(int v) : kind(Kind::Int), i(v) {}
  Value(long v) : kind(Kind::Int), i(v) {}
  Value(long long v) : kind(Kind::Int), i(v) {}
  Value(unsigned v) : kind(Kind::Int), i(v) {}
  Value(float v) : kind(Kind::Float), d(v) {}
  Value(double v) : kind(Kind::Double), d(v) {}
  Value(long double v) : kind(Kind::Double), d(static_cast<double>(v)) {}
  Value(const char* v) : kind(Kind::Text), s(v) {}
  Value(std::string_view v) : kind(Kind::Text), s(v) {}
  Value(const std::string& v) : kind(Kind::Text), s(v) {}
};

class Values {
 public:
  Values() = default;
  Values(std::initializer_list<Value> v) : items_(v) {}

  Values& add(const Value& v) {
    items_.push_back(v);
    return *this;
  }
  template <class T>
  Values& add(std::span<const T> a) {
    for (const T& x : a) items_.emplace_back(x);
    return *this;
  }
  template <class T>
  Values& add(const std::vector<T>& a) {
    return add(std::span<const T>(a));
  }
  template <class T>
  Values& add(std::span<T> a) {
    return add(std::span<const T>(a));
  }

  const std::vector<Value>& items() const { return items_; }
  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }

 private:
  std::vector<Value> items_;
};

// A character variable of a fixed length: A fields read into it with the
// Fortran rules (a field wider than the variable gives its rightmost
// characters, a narrower one is padded on the right with blanks).
struct Text {
  std::string* s;
  int len;
};

using InRef = std::variant<int32_t*, float*, double*, Text>;

class InRefs {
 public:
  InRefs() = default;
  InRefs(std::initializer_list<InRef> r) : refs_(r) {}

  InRefs& add(InRef r) {
    refs_.push_back(r);
    return *this;
  }
  InRefs& add(std::span<int32_t> a) {
    for (auto& x : a) refs_.emplace_back(&x);
    return *this;
  }
  InRefs& add(std::span<float> a) {
    for (auto& x : a) refs_.emplace_back(&x);
    return *this;
  }
  InRefs& add(std::span<double> a) {
    for (auto& x : a) refs_.emplace_back(&x);
    return *this;
  }

  const std::vector<InRef>& refs() const { return refs_; }
  size_t size() const { return refs_.size(); }

 private:
  std::vector<InRef> refs_;
};

}  // namespace vorn::core
