// The unit table and the files behind it.
#include "core/units.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "core/errors.h"
#include "core/freeform.h"
#include "core/text.h"

namespace fs = std::filesystem;

namespace vorn::core {

namespace {

std::string trim_right(std::string_view s) {
  size_t e = s.size();
  while (e > 0 && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\0'))
    --e;
  return std::string(s.substr(0, e));
}

// The console: one input buffer and one output stream for every use.
struct Console {
  int read_count = 0;
  int write_count = 0;

  std::optional<std::string> read_line() {
    std::string l;
    if (!std::getline(std::cin, l)) return std::nullopt;
    if (!l.empty() && l.back() == '\r') l.pop_back();
    ++read_count;
    return l;
  }
  void write_line(std::string_view s) {
    std::cout << s << '\n';
    std::cout.flush();
    ++write_count;
  }
};

Console& console() {
  static Console c;
  return c;
}

}  // namespace

bool is_console_name(std::string_view name) {
  std::string t = trim_right(name);
  size_t b = 0;
  while (b < t.size() && t[b] == ' ') ++b;
  t = t.substr(b);
  if (t.size() != 3) return false;
  return std::toupper(static_cast<unsigned char>(t[0])) == 'C' &&
         std::toupper(static_cast<unsigned char>(t[1])) == 'O' &&
         std::toupper(static_cast<unsigned char>(t[2])) == 'N';
}

struct Runtime::Unit {
  int number = 0;
  std::string name;
  OpenSpec spec;
  bool console = false;
  bool created = false;
  bool dirty = false;
  fs::path path;
  // formatted sequential: the records, and the index of the next one
  std::vector<std::string> lines;
  // unformatted sequential
  std::vector<Record> records;
  std::string corrupt;  // why the file's framing could not be read
  size_t pos = 0;
  // direct access
  std::map<int, Record> direct;
  int direct_count = 0;  // records in the file
  int last = 0;          // number of the record last read or written

  bool empty() const {
    if (spec.access == Access::Direct) return direct_count == 0;
    if (spec.form == Form::Unformatted) return records.empty();
    return lines.empty();
  }
};

Runtime::Runtime() = default;

Runtime::~Runtime() {
  try {
    close_all(false);
  } catch (...) {
  }
}

const Runtime::Unit* Runtime::find(int unit) const {
  auto it = units_.find(unit);
  return it == units_.end() ? nullptr : it->second.get();
}

Runtime::Unit& Runtime::get(int unit, const char* op) {
  auto it = units_.find(unit);
  if (it == units_.end()) {
    if (unit == kStar) {
      auto u = std::make_unique<Unit>();
      u->number = kStar;
      u->name = "CON";
      u->console = true;
      auto& ref = *u;
      units_[kStar] = std::move(u);
      return ref;
    }
    throw IoError(unit, "", std::string(op) + " on a unit that is not open");
  }
  return *it->second;
}

bool Runtime::is_open(int unit) const { return find(unit) != nullptr && unit != kStar; }

std::string Runtime::file_name(int unit) const {
  const Unit* u = find(unit);
  return u ? u->name : std::string();
}

std::string Runtime::describe(int unit) const {
  const Unit* u = find(unit);
  std::string s = unit == kStar ? std::string("CONSOLE") : "UNIT " + std::to_string(unit);
  if (u && unit != kStar) s += ", FILE " + u->name;
  return s;
}

void Runtime::fail(int unit, const std::string& what) const {
  throw IoError(describe(unit) + ": " + what);
}

int Runtime::record_number(int unit) const {
  const Unit* u = find(unit);
  if (!u) return 0;
  if (u->console) return console().read_count;
  if (u->spec.access == Access::Direct) return u->last;
  return static_cast<int>(u->pos);
}

// ---------------------------------------------------------------- files

namespace {

void load_formatted(Runtime::Unit& u);
void load_unformatted(Runtime::Unit& u);
void load_direct(Runtime::Unit& u);

std::string read_all(const fs::path& p, int unit, const std::string& name) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw IoError(unit, name, "cannot be opened for reading");
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void load_formatted(Runtime::Unit& u) {
  std::string data = read_all(u.path, u.number, u.name);
  size_t start = 0;
  while (start < data.size()) {
    size_t nl = data.find('\n', start);
    if (nl == std::string::npos) nl = data.size();
    std::string l = data.substr(start, nl - start);
    if (!l.empty() && l.back() == '\r') l.pop_back();
    u.lines.push_back(std::move(l));
    start = nl + 1;
  }
}

void load_unformatted(Runtime::Unit& u) {
  std::string data = read_all(u.path, u.number, u.name);
  size_t p = 0;
  while (p < data.size()) {
    if (p + 4 > data.size()) {
      u.corrupt = "file ends inside the length of record " + std::to_string(u.records.size() + 1);
      return;
    }
    uint32_t n;
    std::memcpy(&n, data.data() + p, 4);
    if (p + 8 + n > data.size()) {
      u.corrupt = "record " + std::to_string(u.records.size() + 1) + " of " + std::to_string(n) +
                  " bytes is cut off by the end of the file";
      return;
    }
    uint32_t m;
    std::memcpy(&m, data.data() + p + 4 + n, 4);
    if (m != n) {
      u.corrupt = "record " + std::to_string(u.records.size() + 1) +
                  " has unequal leading and trailing lengths (not an unformatted file?)";
      return;
    }
    std::vector<std::byte> b(n);
    if (n) std::memcpy(b.data(), data.data() + p + 4, n);
    u.records.emplace_back(std::move(b));
    p += 8 + n;
  }
}

void load_direct(Runtime::Unit& u) {
  std::string data = read_all(u.path, u.number, u.name);
  size_t recl = static_cast<size_t>(u.spec.recl);
  int n = static_cast<int>((data.size() + recl - 1) / recl);
  for (int i = 0; i < n; ++i) {
    std::vector<std::byte> b(recl, std::byte{0});
    size_t off = static_cast<size_t>(i) * recl;
    size_t len = std::min(recl, data.size() - off);
    std::memcpy(b.data(), data.data() + off, len);
    u.direct[i + 1] = Record(std::move(b));
  }
  u.direct_count = n;
}

void store(const Runtime::Unit& u) {
  if (u.console || u.spec.status == Status::Scratch || !u.dirty) return;
  std::ofstream out(u.path, std::ios::binary | std::ios::trunc);
  if (!out) throw IoError(u.number, u.name, "cannot be written");
  if (u.spec.access == Access::Direct) {
    std::vector<char> zero(static_cast<size_t>(u.spec.recl), 0);
    for (int i = 1; i <= u.direct_count; ++i) {
      auto it = u.direct.find(i);
      if (it == u.direct.end())
        out.write(zero.data(), static_cast<std::streamsize>(zero.size()));
      else
        out.write(reinterpret_cast<const char*>(it->second.bytes().data()),
                  static_cast<std::streamsize>(it->second.size()));
    }
  } else if (u.spec.form == Form::Unformatted) {
    for (const Record& r : u.records) {
      uint32_t n = static_cast<uint32_t>(r.size());
      out.write(reinterpret_cast<const char*>(&n), 4);
      out.write(reinterpret_cast<const char*>(r.bytes().data()), static_cast<std::streamsize>(n));
      out.write(reinterpret_cast<const char*>(&n), 4);
    }
  } else {
    for (const std::string& l : u.lines) {
      out.write(l.data(), static_cast<std::streamsize>(l.size()));
      out.put('\n');
    }
  }
  out.flush();
  if (!out) throw IoError(u.number, u.name, "write to the file failed");
}

}  // namespace

void Runtime::open(int unit, std::string_view name_in, OpenSpec spec) {
  if (is_open(unit)) close(unit);
  auto u = std::make_unique<Unit>();
  u->number = unit;
  u->spec = spec;
  u->name = trim_right(name_in);
  if (spec.access == Access::Direct && spec.recl <= 0)
    throw IoError(unit, u->name, "direct-access file opened without a record length");
  if (spec.status == Status::Scratch) {
    u->name = "(scratch)";
    units_[unit] = std::move(u);
    return;
  }
  if (is_console_name(u->name)) {
    if (spec.form == Form::Unformatted || spec.access == Access::Direct)
      throw IoError(unit, u->name, "the console cannot be opened for unformatted or direct access");
    u->console = true;
    units_[unit] = std::move(u);
    return;
  }
  if (u->name.empty()) throw IoError(unit, "", "no file name given");
  u->path = fs::path(u->name);
  std::error_code ec;
  bool exists = fs::exists(u->path, ec);
  if (exists && fs::is_directory(u->path, ec))
    throw IoError(unit, u->name, "is a folder, not a file");
  switch (spec.status) {
    case Status::Old:
      if (!exists) throw IoError(unit, u->name, "file does not exist (opened as an old file)");
      break;
    case Status::New:
      if (exists) throw IoError(unit, u->name, "file exists already (opened as a new file)");
      break;
    default:
      break;
  }
  if (exists) {
    if (spec.access == Access::Direct)
      load_direct(*u);
    else if (spec.form == Form::Unformatted)
      load_unformatted(*u);
    else
      load_formatted(*u);
  } else {
    std::ofstream touch(u->path, std::ios::binary);
    if (!touch) throw IoError(unit, u->name, "file cannot be created");
    u->created = true;
  }
  units_[unit] = std::move(u);
}

void Runtime::close(int unit, bool delete_file) {
  auto it = units_.find(unit);
  if (it == units_.end()) return;
  std::unique_ptr<Unit> u = std::move(it->second);
  units_.erase(it);
  if (u->console || u->spec.status == Status::Scratch) return;
  if (delete_file) {
    std::error_code ec;
    fs::remove(u->path, ec);
    return;
  }
  store(*u);
}

void Runtime::flush_all() {
  for (auto& [n, u] : units_) {
    store(*u);
    u->dirty = false;
  }
  std::cout.flush();
}

void Runtime::close_all(bool failed) {
  std::string first_error;
  while (!units_.empty()) {
    auto it = units_.begin();
    std::unique_ptr<Unit> u = std::move(it->second);
    units_.erase(it);
    if (u->console || u->spec.status == Status::Scratch) continue;
    try {
      if (failed && u->created && u->empty()) {
        std::error_code ec;
        fs::remove(u->path, ec);
      } else {
        store(*u);
      }
    } catch (const std::exception& e) {
      if (first_error.empty()) first_error = e.what();
    }
  }
  std::cout.flush();
  if (!first_error.empty()) throw IoError(first_error);
}

// ---------------------------------------------------------------- formatted

namespace {

void check_formatted(const Runtime::Unit& u, const Runtime& rt, const char* op) {
  if (u.spec.form != Form::Formatted || u.spec.access != Access::Sequential)
    rt.fail(u.number, std::string(op) + " on a unit that is not formatted sequential");
}

}  // namespace

void Runtime::write_line(int unit, std::string_view text) {
  Unit& u = get(unit, "write");
  if (u.console) {
    console().write_line(text);
    return;
  }
  check_formatted(u, *this, "formatted write");
  u.lines.resize(u.pos);
  u.lines.emplace_back(text);
  u.pos = u.lines.size();
  u.dirty = true;
}

void Runtime::write(int unit, std::string_view layout, const Values& list) {
  for (const std::string& l : Format::get(layout).write(list)) write_line(unit, l);
}

void Runtime::write_free(int unit, const Values& list) { write_line(unit, core::write_free(list)); }

std::optional<std::string> Runtime::read_line(int unit) {
  Unit& u = get(unit, "read");
  if (u.console) return console().read_line();
  check_formatted(u, *this, "formatted read");
  if (u.pos >= u.lines.size()) return std::nullopt;
  return u.lines[u.pos++];
}

ReadResult Runtime::try_read(int unit, std::string_view layout, const InRefs& list) {
  get(unit, "read");
  LineSource src = [this, unit] { return read_line(unit); };
  return Format::get(layout).read(src, list);
}

void Runtime::read(int unit, std::string_view layout, const InRefs& list) {
  ReadResult r = try_read(unit, layout, list);
  if (r.status == ReadStatus::End)
    fail(unit, "end of file reached (record " + std::to_string(record_number(unit) + 1) +
                   ", layout " + std::string(layout) + ")");
  if (r.status == ReadStatus::Bad)
    fail(unit, "record " + std::to_string(record_number(unit)) + ": " + r.detail);
}

ReadResult Runtime::try_read_free(int unit, const InRefs& list) {
  get(unit, "read");
  LineSource src = [this, unit] { return read_line(unit); };
  return core::read_free(src, list);
}

void Runtime::read_free(int unit, const InRefs& list) {
  ReadResult r = try_read_free(unit, list);
  if (r.status == ReadStatus::End)
    fail(unit,
         unit == kConsoleUnit || find(unit) == nullptr || find(unit)->console
             ? "end of input: an answer was expected"
             : "end of file reached (record " + std::to_string(record_number(unit) + 1) + ")");
  if (r.status == ReadStatus::Bad)
    fail(unit, "record " + std::to_string(record_number(unit)) + ": " + r.detail);
}

std::string Runtime::read_text(int unit, int width) {
  auto l = read_line(unit);
  if (!l) fail(unit, "end of input: an answer was expected");
  std::string s = *l;
  for (size_t i = static_cast<size_t>(width); i < s.size(); ++i)
    if (s[i] != ' ' && s[i] != '\t' && s[i] != '\r')
      fail(unit, "answer '" + trim_right(s) + "' is longer than its field of " +
                     std::to_string(width) + " characters");
  if (s.size() > static_cast<size_t>(width)) s.resize(static_cast<size_t>(width));
  return trim_right(s);
}

// ---------------------------------------------------------------- positioning

void Runtime::rewind(int unit) {
  Unit& u = get(unit, "rewind");
  if (u.console) return;
  u.pos = 0;
  u.last = 0;
}

void Runtime::backspace(int unit) {
  Unit& u = get(unit, "backspace");
  if (u.console) return;
  if (u.pos > 0) --u.pos;
}

void Runtime::endfile(int unit) {
  Unit& u = get(unit, "endfile");
  if (u.console) return;
  if (u.spec.form == Form::Unformatted) {
    if (u.records.size() != u.pos) {
      u.records.resize(u.pos);
      u.dirty = true;
    }
  } else if (u.lines.size() != u.pos) {
    u.lines.resize(u.pos);
    u.dirty = true;
  }
  u.dirty = true;
}

// ---------------------------------------------------------------- unformatted

namespace {

void check_unformatted(const Runtime::Unit& u, const Runtime& rt, const char* op) {
  if (u.console || u.spec.form != Form::Unformatted || u.spec.access != Access::Sequential)
    rt.fail(u.number, std::string(op) + " on a unit that is not unformatted sequential");
}

}  // namespace

void Runtime::write_record(int unit, const Record& r) {
  Unit& u = get(unit, "write");
  check_unformatted(u, *this, "unformatted write");
  u.records.resize(u.pos);
  u.records.push_back(r);
  u.pos = u.records.size();
  u.dirty = true;
}

std::optional<Record> Runtime::try_read_record(int unit) {
  Unit& u = get(unit, "read");
  check_unformatted(u, *this, "unformatted read");
  if (u.pos >= u.records.size()) {
    if (!u.corrupt.empty()) fail(unit, u.corrupt);
    return std::nullopt;
  }
  return u.records[u.pos++];
}

Record Runtime::read_record(int unit) {
  auto r = try_read_record(unit);
  if (!r)
    fail(unit,
         "end of file reached (record " + std::to_string(record_number(unit) + 1) + " wanted)");
  return std::move(*r);
}

RecordReader Runtime::read_items(int unit) {
  Record r = read_record(unit);
  return RecordReader(std::move(r),
                      describe(unit) + ", RECORD " + std::to_string(record_number(unit)));
}

// ---------------------------------------------------------------- direct access

void Runtime::write_direct(int unit, int recno, const Record& r) {
  Unit& u = get(unit, "write");
  if (u.spec.access != Access::Direct) fail(unit, "direct write on a sequential unit");
  if (recno < 1) fail(unit, "record number " + std::to_string(recno) + " is not positive");
  size_t recl = static_cast<size_t>(u.spec.recl);
  if (r.size() > recl)
    fail(unit, "record " + std::to_string(recno) + " of " + std::to_string(r.size()) +
                   " bytes is longer than the record length " + std::to_string(recl));
  std::vector<std::byte> b = r.bytes();
  b.resize(recl, std::byte{0});
  u.direct[recno] = Record(std::move(b));
  u.direct_count = std::max(u.direct_count, recno);
  u.last = recno;
  u.dirty = true;
}

Record Runtime::read_direct(int unit, int recno) {
  Unit& u = get(unit, "read");
  if (u.spec.access != Access::Direct) fail(unit, "direct read on a sequential unit");
  if (recno < 1 || recno > u.direct_count)
    fail(unit, "record " + std::to_string(recno) + " is not in the file (it has " +
                   std::to_string(u.direct_count) + " records)");
  u.last = recno;
  auto it = u.direct.find(recno);
  if (it == u.direct.end())
    return Record(std::vector<std::byte>(static_cast<size_t>(u.spec.recl), std::byte{0}));
  return it->second;
}

}  // namespace vorn::core
