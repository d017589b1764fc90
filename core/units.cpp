// The unit table and the files behind it.
#include "core/units.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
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

// Blanks, tabs, carriage returns and NUL bytes at the end go, leading blanks stay. A text made of
// nothing else comes back empty, which open then refuses as a missing name.
std::string trim_right(std::string_view s) {
  size_t e = s.size();
  while (e > 0 && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\0'))
    --e;
  return std::string(s.substr(0, e));
}

// The console: one input buffer and one output stream for every use.
}  // namespace

// Blanks on both sides and the case of the letters do not matter, but three characters must
// remain: "con  " matches, "CONX" does not.
bool is_console_name(std::string_view name) {
  std::string t = trim_right(name);
  size_t b = 0;
  while (b < t.size() && t[b] == ' ') ++b;
  t = t.substr(b);
  if (t.size() != 3) return false;
  // toupper is undefined for negative values other than EOF, and a plain char above 127 may be
  // negative, hence the casts.
  return std::toupper(static_cast<unsigned char>(t[0])) == 'C' &&
         std::toupper(static_cast<unsigned char>(t[1])) == 'O' &&
         std::toupper(static_cast<unsigned char>(t[2])) == 'N';
}

// State of one open unit. A sequential unit is unread, held in memory with base 0, or streaming,
// where drain moves held records to disk and raises base. total() is the same before and after a
// drain, so pos needs no correction. After a rewind or backspace pos may lie below base; readers
// and writers must then call reload before they index with pos - base.
struct Runtime::Unit {
  int number = 0;
  std::string name;
  OpenSpec spec;
  bool console = false;
  bool created = false;
  bool dirty = false;   // memory holds records the file does not (whole-file writes)
  bool memory = false;  // loaded from bytes (open_bytes): never stored
  fs::path path;
  // Sequential units: records [base, base + held) are in memory; those
  // before base were written through and are on disk only.  pos is the
  // index of the next record, counted from the start of the file.
  std::vector<std::string> lines;  // formatted
  std::vector<Record> records;     // unformatted
  // Records before the damage stay readable; try_read_record raises this text once the position
  // has passed them.
  std::string corrupt;             // why the file's framing could not be read
  // An existing file opened with no status is read only when the run first
  // needs what it holds (a read); a write from its start replaces it unread.
  // While unread, pos is 0 and nothing is held.
  bool unread = false;
  size_t base = 0;
  size_t pos = 0;
  // Writing through: out is open on the file, which holds exactly the
  // records before base; pending counts the bytes held and not yet written.
  std::ofstream out;
  // Set by start_stream and cleared by reload. A base above 0 implies that it is set.
  bool streaming = false;
  size_t pending = 0;
  // direct access: a file the run may change in place is read and written
  // at its records' places through io; an old file is held in direct and
  // written whole at the end.
  std::fstream io;
  // Keyed by record number from 1. Numbers the writes skipped have no entry and stand for zero
  // records, so the size of the map can be less than direct_count.
  std::map<int, Record> direct;
  int direct_count = 0;  // records in the file
  int last = 0;          // number of the record last read or written

  bool unformatted() const { return spec.form == Form::Unformatted; }
  size_t held() const { return unformatted() ? records.size() : lines.size(); }
  size_t total() const { return base + held(); }
  // An unread unit counts as empty too, although its file may hold data. close_all therefore asks
  // for created as well, which is never set for a file that existed at the open.
  bool empty() const {
    if (spec.access == Access::Direct) return direct_count == 0;
    return total() == 0;
  }
  // An existing file opened as old and then written is an input replaced by
  // the result: it is written whole, and only when the run ends well.
  bool writes_through() const {
    return !console && !memory && spec.status != Status::Scratch && spec.status != Status::Old &&
           spec.access == Access::Sequential;
  }
  // Scratch and memory units have no file to write in, and an old file must keep its text until
  // the run has ended well, so these use direct instead.
  bool direct_in_place() const {
    return !memory && spec.access == Access::Direct && spec.status != Status::Scratch &&
           spec.status != Status::Old;
  }
};

Runtime::Runtime() : Runtime(std::cin, std::cout) {}

// The streams are not owned. Both must outlive the Runtime, since its destructor still flushes the
// output through close_all.
Runtime::Runtime(std::istream& in, std::ostream& out) : console_in_(&in), console_out_(&out) {}

// Counts the lines it got, so record_number stays put at end of input. The carriage return of a
// CRLF line end is dropped.
std::optional<std::string> Runtime::console_read_line() {
  std::string l;
  if (!std::getline(*console_in_, l)) return std::nullopt;
  if (!l.empty() && l.back() == '\r') l.pop_back();
  ++console_reads_;
  return l;
}

void Runtime::console_write_line(std::string_view s) {
  *console_out_ << s << '\n';
  // Flushed line by line, so that a question is visible before the program waits for the answer.
  console_out_->flush();
}

// Units still open are stored as after a good run; after close_all(true) the table is empty and
// nothing is left to store. An exception leaving a destructor would end the process, so errors
// stop here, and a caller who needs to hear of them must call close_all first.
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

// The caller must hold mu_, as for find. kStar comes into being on first use, while other numbers
// must have been opened. The table holds pointers, so the reference stays valid while units are
// added, until this unit is closed or reopened.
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

bool Runtime::is_open(int unit) const {
  std::lock_guard lock(mu_);
  return find(unit) != nullptr && unit != kStar;
}

std::string Runtime::file_name(int unit) const {
  std::lock_guard lock(mu_);
  const Unit* u = find(unit);
  return u ? u->name : std::string();
}

// Locks mu_ itself, and fail calls it from methods that hold mu_ already, so the mutex has to let
// one thread lock it again.
std::string Runtime::describe(int unit) const {
  std::lock_guard lock(mu_);
  const Unit* u = find(unit);
  if (unit == kStar) return "UNIT " + std::to_string(kConsoleUnit);
  std::string s = "UNIT " + std::to_string(unit);
  if (u) s += ", FILE " + u->name;
  return s;
}

void Runtime::fail(int unit, const std::string& what) const {
  throw IoError(describe(unit) + ": " + what);
}

// For a sequential unit the index of the next record equals the number, from 1, of the record just
// passed: after two records pos is 2. Messages rely on this, naming a record just read by this
// number and a missing one by this number plus 1.
int Runtime::record_number(int unit) const {
  std::lock_guard lock(mu_);
  const Unit* u = find(unit);
  if (!u) return 0;
  if (u->console) return console_reads_;
  if (u->spec.access == Access::Direct) return u->last;
  return static_cast<int>(u->pos);
}

// ---------------------------------------------------------------- files

namespace {

// Bytes held before a unit writes them through to its file.
constexpr size_t kWriteBuffer = size_t{1} << 16;

// Binary mode keeps line ends and record lengths byte for byte. An empty file sets the fail bit of
// ss, but str() still gives the empty text.
std::string read_all(const fs::path& p, int unit, const std::string& name) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw IoError(unit, name, "cannot be opened for reading");
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A last line without a line end still counts, and a line end at the very end starts no further
// line: "first\r\nsecond" and "first\nsecond\n" both give two lines.
void load_formatted(Runtime::Unit& u, std::string_view data) {
  u.lines.clear();
  size_t start = 0;
  while (start < data.size()) {
    size_t nl = data.find('\n', start);
    if (nl == std::string::npos) nl = data.size();
    std::string l(data.substr(start, nl - start));
    if (!l.empty() && l.back() == '\r') l.pop_back();
    u.lines.push_back(std::move(l));
    start = nl + 1;
  }
}

// A record is a 4-byte length in the machine's byte order, the data, and the same length again.
// Damage ends the scan without a throw: the good records before it are kept, and corrupt tells why
// no more follow.
void load_unformatted(Runtime::Unit& u, std::string_view data) {
  u.records.clear();
  u.corrupt.clear();
  size_t p = 0;
  while (p < data.size()) {
    if (p + 4 > data.size()) {
      u.corrupt = "file ends inside the length of record " + std::to_string(u.records.size() + 1);
      return;
    }
    uint32_t n;
    std::memcpy(&n, data.data() + p, 4);
    // The 8 covers both lengths. In a file of 22 bytes whose first record holds 8, the second
    // starts at p = 16; a length of 4 there needs 16 + 8 + 4 = 28 bytes, so record 2 is cut off.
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

void load_direct(Runtime::Unit& u, std::string_view data) {
  size_t recl = static_cast<size_t>(u.spec.recl);
  // Rounded up so that a short end still makes a record: 20 bytes with a record length of 8 give
  // (20 + 7) / 8 = 3 records, the last with 4 bytes of data and 4 zero bytes.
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

// The unit's records from the bytes of its file, by its form and access.
void load(Runtime::Unit& u, std::string_view data) {
  if (u.spec.access == Access::Direct)
    load_direct(u, data);
  else if (u.spec.form == Form::Unformatted)
    load_unformatted(u, data);
  else
    load_formatted(u, data);
}

void put_line(std::ostream& out, const std::string& l) {
  out.write(l.data(), static_cast<std::streamsize>(l.size()));
  out.put('\n');
}

void put_record(std::ostream& out, const Record& r) {
  uint32_t n = static_cast<uint32_t>(r.size());
  out.write(reinterpret_cast<const char*>(&n), 4);
  out.write(reinterpret_cast<const char*>(r.bytes().data()), static_cast<std::streamsize>(n));
  out.write(reinterpret_cast<const char*>(&n), 4);
}

// These sizes must match what put_line and put_record write: one byte for the line end, 8 for the
// two lengths.
size_t bytes_of(const std::string& l) { return l.size() + 1; }
size_t bytes_of(const Record& r) { return r.size() + 8; }

// Writes the held records through to the file and lets them go.
void drain(Runtime::Unit& u) {
  if (!u.streaming) return;
  if (u.unformatted()) {
    for (const Record& r : u.records) put_record(u.out, r);
  } else {
    for (const std::string& l : u.lines) put_line(u.out, l);
  }
  // base must grow before the vectors are emptied, because held() reads their size: with base 10
  // and 3 records held it becomes 13, and total() is still 13.
  u.base += u.held();
  u.records.clear();
  u.lines.clear();
  u.pending = 0;
  // put_line and put_record test nothing; the stream keeps its error state, so one test after the
  // loop catches a failure in any of them.
  if (!u.out) throw IoError(u.number, u.name, "write to the file failed");
}

// The unit's first write: the file is written from its start, the held
// records first.
void start_stream(Runtime::Unit& u) {
  // Opening empties the old file at once. What is still wanted of it must be in memory by now,
  // which is why the callers run reload first when pos lies before base.
  u.out.open(u.path, std::ios::binary | std::ios::trunc);
  if (!u.out) throw IoError(u.number, u.name, "cannot be written");
  u.streaming = true;
  u.dirty = false;
  u.pending = 0;
  // Counts whatever is held already, including the record whose writing led here, so written adds
  // nothing for it in this case.
  for (const Record& r : u.records) u.pending += bytes_of(r);
  for (const std::string& l : u.lines) u.pending += bytes_of(l);
}

// Everything written through back into memory, for a read or a rewrite of
// a record that is on disk only.
void reload(Runtime::Unit& u) {
  if (u.base == 0) return;
  // Held records go out first and the stream is closed before the file is read, or the last
  // records would be missing from what comes back. pos is left alone and fits again once base is
  // 0.
  drain(u);
  u.out.flush();
  u.out.close();
  u.streaming = false;
  u.base = 0;
  load(u, read_all(u.path, u.number, u.name));
  u.dirty = false;
}

// The records of a file opened with no status and not yet read.
void ensure_loaded(Runtime::Unit& u) {
  if (!u.unread) return;
  u.unread = false;
  load(u, read_all(u.path, u.number, u.name));
}

// A record has been added to the held ones.
template <class R>
void written(Runtime::Unit& u, const R& rec) {
  // Old, scratch and memory units gather their records in memory; for an old file dirty makes
  // store write it whole.
  if (!u.writes_through()) {
    u.dirty = true;
    return;
  }
  if (!u.streaming)
    start_stream(u);
  else
    u.pending += bytes_of(rec);
  // rec can be an element of the held records, which drain destroys, so its bytes are counted
  // before this point.
  if (u.pending >= kWriteBuffer) drain(u);
}

// Brings the file up to date in one of three ways: flushing records written in place, draining the
// open stream, or rewriting the file whole from memory.
void store(Runtime::Unit& u) {
  if (u.console || u.memory || u.spec.status == Status::Scratch) return;
  if (u.direct_in_place()) {
    u.io.flush();
    if (!u.io) throw IoError(u.number, u.name, "write to the file failed");
    return;
  }
  if (u.streaming) {
    drain(u);
    u.out.flush();
    if (!u.out) throw IoError(u.number, u.name, "write to the file failed");
    return;
  }
  // A unit that was just read, or is still unread, leaves its file as it is.
  if (!u.dirty) return;
  std::ofstream out(u.path, std::ios::binary | std::ios::trunc);
  if (!out) throw IoError(u.number, u.name, "cannot be written");
  if (u.spec.access == Access::Direct) {
    // Skipped numbers are written as zero records, or the ones after them would move forward.
    // Entries in the map already have the full record length, since load_direct and write_direct
    // pad them.
    std::vector<char> zero(static_cast<size_t>(u.spec.recl), 0);
    for (int i = 1; i <= u.direct_count; ++i) {
      auto it = u.direct.find(i);
      if (it == u.direct.end())
        out.write(zero.data(), static_cast<std::streamsize>(zero.size()));
      else
        out.write(reinterpret_cast<const char*>(it->second.bytes().data()),
                  static_cast<std::streamsize>(it->second.size()));
    }
  } else if (u.unformatted()) {
    for (const Record& r : u.records) put_record(out, r);
  } else {
    for (const std::string& l : u.lines) put_line(out, l);
  }
  out.flush();
  if (!out) throw IoError(u.number, u.name, "write to the file failed");
  u.dirty = false;
}

// Errors are dropped because the file may be gone already: close_all can remove a new file through
// its unit and then meet it again in created_new_.
void remove_file(const fs::path& p) {
  std::error_code ec;
  fs::remove(p, ec);
}

}  // namespace

namespace {

// Compares the files and not the spelling of their paths, so "a.txt" and "./a.txt" match. A file
// that does not exist matches nothing.
bool same_file(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  return fs::equivalent(a, b, ec) && !ec;
}

}  // namespace

// open asks this before it puts off a read: while another unit has the file, writes through that
// unit could change it before the first read, so the content is then taken at once.
bool Runtime::shares_file(const fs::path& p) const {
  for (const auto& [n, u] : units_)
    if (!u->console && !u->memory && u->spec.status != Status::Scratch && !u->path.empty() &&
        same_file(u->path, p))
      return true;
  return false;
}

void Runtime::load_sharers(const fs::path& p) {
  for (auto& [n, u] : units_)
    if (u->unread && same_file(u->path, p)) ensure_loaded(*u);
}

// The unit enters the table last, after the name, status and file have been dealt with, so a throw
// on the way leaves no half-opened unit behind. Whatever the number held before has been closed by
// then, except for kStar.
void Runtime::open(int unit, std::string_view name_in, OpenSpec spec) {
  std::lock_guard lock(mu_);
  if (find(unit) != nullptr && unit != kStar) close_locked(unit, false);
  auto u = std::make_unique<Unit>();
  u->number = unit;
  u->spec = spec;
  u->name = trim_right(name_in);
  // A unit opened on a file another unit holds unread takes its content
  // first, so that unit still reads the file as it was when it was opened.
  if (!is_console_name(u->name) && !u->name.empty() && spec.status != Status::Scratch)
    load_sharers(fs::path(u->name));
  if (spec.access == Access::Direct && spec.recl <= 0)
    throw IoError(unit, u->name, "direct-access file opened without a record length");
  // No file stands behind a scratch unit; its records live in memory and go when it is closed.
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
    if (u->direct_in_place()) {
      const auto size = fs::file_size(u->path, ec);
      const auto recl = static_cast<uintmax_t>(spec.recl);
      // Rounded up as in load_direct, but from the size alone, since these records stay on disk
      // until asked for.
      u->direct_count = ec ? 0 : static_cast<int>((size + recl - 1) / recl);
    } else if (spec.status == Status::Unknown && spec.access == Access::Sequential &&
               !shares_file(u->path)) {
      // Read on the first read; refused here, as a whole read would be, when
      // the file cannot be read at all.
      std::ifstream probe(u->path, std::ios::binary);
      if (!probe) throw IoError(unit, u->name, "cannot be opened for reading");
      u->unread = true;
    } else {
      load(*u, read_all(u->path, u->number, u->name));
    }
  } else {
    // Creating the file now reports a bad path at the open. The in-place stream below needs it
    // too, as opening with in and out but no trunc fails on a missing file.
    std::ofstream touch(u->path, std::ios::binary);
    if (!touch) throw IoError(unit, u->name, "file cannot be created");
    touch.close();
    u->created = true;
    if (spec.status == Status::New) {
      std::error_code aec;
      // Kept as an absolute path, so the file is still found if the working folder changes. The
      // list outlasts the units, so a new file closed before a failure is removed too.
      fs::path abs = fs::absolute(u->path, aec);
      created_new_.push_back(aec ? u->path.string() : abs.string());
    }
  }
  if (u->direct_in_place()) {
    u->io.open(u->path, std::ios::binary | std::ios::in | std::ios::out);
    if (!u->io) throw IoError(unit, u->name, "cannot be opened for reading and writing");
  }
  units_[unit] = std::move(u);
}

// path stays empty and memory is set, so storing, closing and the sharing checks pass this unit
// by, and the status is not compared with the disk. Writes change the held records.
void Runtime::open_bytes(int unit, std::string_view name, std::string_view bytes, OpenSpec spec) {
  std::lock_guard lock(mu_);
  if (find(unit) != nullptr && unit != kStar) close_locked(unit, false);
  auto u = std::make_unique<Unit>();
  u->number = unit;
  u->spec = spec;
  u->name = trim_right(name);
  u->memory = true;
  if (spec.access == Access::Direct && spec.recl <= 0)
    throw IoError(unit, u->name, "direct-access file opened without a record length");
  load(*u, bytes);
  units_[unit] = std::move(u);
}

void Runtime::close(int unit, bool delete_file) {
  std::lock_guard lock(mu_);
  close_locked(unit, delete_file);
}

// The caller must hold mu_. The unit leaves the table before it is stored, so the number is closed
// even if store throws. A number that is not open is ignored.
void Runtime::close_locked(int unit, bool delete_file) {
  auto it = units_.find(unit);
  if (it == units_.end()) return;
  std::unique_ptr<Unit> u = std::move(it->second);
  units_.erase(it);
  if (u->console || u->memory || u->spec.status == Status::Scratch) return;
  if (delete_file) {
    // Both streams are closed first because some platforms refuse to delete an open file. Records
    // still held are dropped with the unit.
    u->out.close();
    u->io.close();
    remove_file(u->path);
    return;
  }
  store(*u);
}

// Old files are passed over, since they must keep their text until the run has ended well.
void Runtime::flush_all() {
  std::lock_guard lock(mu_);
  for (auto& [n, u] : units_)
    if (u->writes_through()) store(*u);
  console_out_->flush();
}

// A file that cannot be stored does not stop the others: the first error is kept and thrown at the
// end. After a failure, new files and files this run created but left empty are removed, old ones
// are not stored and so stay unchanged, and the rest are stored.
void Runtime::close_all(bool failed) {
  std::lock_guard lock(mu_);
  std::string first_error;
  while (!units_.empty()) {
    auto it = units_.begin();
    std::unique_ptr<Unit> u = std::move(it->second);
    units_.erase(it);
    if (u->console || u->memory || u->spec.status == Status::Scratch) continue;
    try {
      if (!failed) {
        store(*u);
      } else if (u->spec.status == Status::New || (u->created && u->empty())) {
        u->out.close();
        u->io.close();
        remove_file(u->path);
      } else if (u->spec.status != Status::Old) {
        store(*u);  // the listing and the plot data show what happened
      }
    } catch (const std::exception& e) {
      if (first_error.empty()) first_error = e.what();
    }
  }
  if (failed)
    for (const std::string& p : created_new_) remove_file(p);
  // Cleared after a good end too, so that a later close_all(true) does not remove files of a run
  // that succeeded.
  created_new_.clear();
  console_out_->flush();
  if (!first_error.empty()) throw IoError(first_error);
}

// ---------------------------------------------------------------- formatted

namespace {

void check_formatted(const Runtime::Unit& u, const Runtime& rt, const char* op) {
  if (u.spec.form != Form::Formatted || u.spec.access != Access::Sequential)
    rt.fail(u.number, std::string(op) + " on a unit that is not formatted sequential");
}

// Values that are not finite get fixed spellings, because printf's text for them differs between C
// libraries. Others get six significant digits: 1234567 shows as 1.23457E+06.
std::string show(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-Inf" : "+Inf";
  char b[32];
  std::snprintf(b, sizeof b, "%.6G", v);
  return b;
}

}  // namespace

// Tells whether values are checked before a write. The console and the listing are exempt and take
// the lines as Format makes them.
bool Runtime::checked_unit(int unit) {
  std::lock_guard lock(mu_);
  const Unit& u = get(unit, "write");
  return !u.console && unit != kListingUnit;
}

// Does not return. The report goes through write_line, which checks no values and so cannot lead
// back here. The leading blank belongs to the listing line and is cut from the exception text.
void Runtime::refuse_value(int unit, int record, const std::string& what) {
  const std::string line = " " + describe(unit) + ", RECORD " + std::to_string(record) + ": " +
                           what + "; THE RECORD IS NOT WRITTEN";
  if (unit != kListingUnit && is_open(kListingUnit)) write_line(kListingUnit, line);
  throw DataStop(kExitData, line.substr(1));
}

void Runtime::write_line(int unit, std::string_view text) {
  std::unique_lock lock(mu_);
  Unit& u = get(unit, "write");
  if (u.console) {
    lock.unlock();
    console_write_line(text);
    return;
  }
  check_formatted(u, *this, "formatted write");
  u.unread = false;  // written from its start: the old records are gone
  if (u.pos < u.base) reload(u);
  u.lines.resize(u.pos - u.base);
  u.lines.emplace_back(text);
  u.pos = u.total();
  written(u, u.lines.back());
}

void Runtime::write(int unit, std::string_view layout, const Values& list) {
  if (!checked_unit(unit)) {
    for (const std::string& l : Format::get(layout).write(list)) write_line(unit, l);
    return;
  }
  FieldFault fault;
  // The lines are made and checked before the first is written, so a refused value leaves none of
  // them in the file.
  std::vector<std::string> lines = Format::get(layout).write(list, &fault);
  // The fault's record counts within this call: with 4 records already passed and the fault in the
  // second new line, the message names record 6. Column 11 with width 10 is shown as COLUMNS
  // 11-20.
  if (fault.record > 0)
    refuse_value(unit, record_number(unit) + fault.record,
                 "COLUMNS " + std::to_string(fault.column) + "-" +
                     std::to_string(fault.column + fault.width - 1) + ", VALUE " +
                     show(fault.value) +
                     (std::isfinite(fault.value) ? " DOES NOT FIT ITS FIELD " + fault.field
                                                 : " IS NOT FINITE"));
  for (const std::string& l : lines) write_line(unit, l);
}

void Runtime::write_free(int unit, const Values& list) {
  int item = 0;
  for (const Value& v : list.items()) {
    ++item;
    if ((v.kind == Value::Kind::Float || v.kind == Value::Kind::Double) && !std::isfinite(v.d) &&
        checked_unit(unit))
      refuse_value(unit, record_number(unit) + 1,
                   "ITEM " + std::to_string(item) + ", VALUE " + show(v.d) + " IS NOT FINITE");
  }
  // Qualified because this member hides the free function of the same name that builds the line.
  write_line(unit, core::write_free(list));
}

std::optional<std::string> Runtime::read_line(int unit) {
  std::unique_lock lock(mu_);
  Unit& u = get(unit, "read");
  if (u.console) {
    // Waiting for a typed answer can take long; without the lock other threads can use their units
    // meanwhile.
    lock.unlock();
    return console_read_line();
  }
  check_formatted(u, *this, "formatted read");
  // Must come before the end test: an unread unit has a total() of 0 and would pass for an empty
  // file.
  ensure_loaded(u);
  if (u.pos < u.base) reload(u);
  if (u.pos >= u.total()) return std::nullopt;
  // pos counts from the start of the file, lines from base: pos 7 with base 5 is lines[2].
  return u.lines[u.pos++ - u.base];
}

ReadResult Runtime::try_read(int unit, std::string_view layout, const InRefs& list) {
  {
    std::lock_guard lock(mu_);
    get(unit, "read");
  }
  // Each line is fetched through read_line, which locks for itself and moves pos. The block above
  // just refuses a unit that is not open, before the layout is used.
  LineSource src = [this, unit] { return read_line(unit); };
  return Format::get(layout).read(src, list);
}

void Runtime::read(int unit, std::string_view layout, const InRefs& list) {
  // A missing line does not move pos, so after 3 records the end is reported for record 4. A bad
  // line has been passed already, and record_number names it.
  ReadResult r = try_read(unit, layout, list);
  if (r.status == ReadStatus::End)
    fail(unit, "end of file reached (record " + std::to_string(record_number(unit) + 1) +
                   ", layout " + std::string(layout) + ")");
  if (r.status == ReadStatus::Bad)
    fail(unit, "record " + std::to_string(record_number(unit)) + ": " + r.detail);
}

ReadResult Runtime::try_read_free(int unit, const InRefs& list) {
  {
    std::lock_guard lock(mu_);
    get(unit, "read");
  }
  LineSource src = [this, unit] { return read_line(unit); };
  return core::read_free(src, list);
}

void Runtime::read_free(int unit, const InRefs& list) {
  ReadResult r = try_read_free(unit, list);
  // Unit 5 counts as the console even when opened on a file of answers, so the message then speaks
  // of a missing answer.
  bool console_unit = unit == kConsoleUnit || unit == kStar;
  {
    std::lock_guard lock(mu_);
    const Unit* u = find(unit);
    console_unit = console_unit || u == nullptr || u->console;
  }
  if (r.status == ReadStatus::End)
    fail(unit, console_unit ? "end of input: an answer was expected"
                            : "end of file reached (record " +
                                  std::to_string(record_number(unit) + 1) + ")");
  if (r.status == ReadStatus::Bad)
    fail(unit, "record " + std::to_string(record_number(unit)) + ": " + r.detail);
}

// The line is used up even when it is refused, so the next call gets the next answer.
std::string Runtime::read_text(int unit, int width) {
  auto l = read_line(unit);
  if (!l) fail(unit, "end of input: an answer was expected");
  std::string s = *l;
  // Blanks past the field are accepted: with width 20, "out.flu" and 30 blanks passes, but another
  // character from position 21 on is an error, so a long name is not cut unnoticed.
  for (size_t i = static_cast<size_t>(width); i < s.size(); ++i)
    if (s[i] != ' ' && s[i] != '\t' && s[i] != '\r')
      fail(unit, "answer '" + escape_bytes(trim_right(s)) + "' is longer than its field of " +
                     std::to_string(width) + " characters");
  if (s.size() > static_cast<size_t>(width)) s.resize(static_cast<size_t>(width));
  return trim_right(s);
}

// ---------------------------------------------------------------- positioning

void Runtime::rewind(int unit) {
  std::lock_guard lock(mu_);
  Unit& u = get(unit, "rewind");
  if (u.console) return;
  // Nothing is read or written here; the next read or write reloads from disk if base is above 0.
  u.pos = 0;
  u.last = 0;
}

void Runtime::backspace(int unit) {
  std::lock_guard lock(mu_);
  Unit& u = get(unit, "backspace");
  if (u.console) return;
  // Does nothing at the start. A read that finds the end leaves pos alone, so a backspace after it
  // returns to the last record.
  if (u.pos > 0) --u.pos;
}

void Runtime::endfile(int unit) {
  std::lock_guard lock(mu_);
  Unit& u = get(unit, "endfile");
  if (u.console || u.spec.access == Access::Direct) return;
  u.unread = false;  // the file ends at its start: the old records are gone
  // An unread unit has pos and total() both 0 and skips this; start_stream below then empties its
  // file.
  if (u.total() != u.pos) {
    if (u.pos < u.base) reload(u);
    if (u.unformatted())
      u.records.resize(u.pos - u.base);
    else
      u.lines.resize(u.pos - u.base);
  }
  // Opened even when no record is held, because opening is what truncates the file; otherwise a
  // rewind followed by endfile would leave the old text on disk. Old files are marked dirty
  // instead and rewritten by store.
  if (u.writes_through() && !u.streaming)
    start_stream(u);
  else if (!u.streaming)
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
  // Checked before the unit is touched, so a refused record changes neither its records nor its
  // position.
  if (r.non_finite_item() > 0)
    refuse_value(unit, record_number(unit) + 1,
                 "ITEM " + std::to_string(r.non_finite_item()) + ", VALUE " +
                     show(r.non_finite_value()) + " IS NOT FINITE");
  std::lock_guard lock(mu_);
  Unit& u = get(unit, "write");
  check_unformatted(u, *this, "unformatted write");
  u.unread = false;  // written from its start: the old records are gone
  if (u.pos < u.base) reload(u);
  u.records.resize(u.pos - u.base);
  u.records.push_back(r);
  u.pos = u.total();
  written(u, u.records.back());
}

std::optional<Record> Runtime::try_read_record(int unit) {
  std::lock_guard lock(mu_);
  Unit& u = get(unit, "read");
  check_unformatted(u, *this, "unformatted read");
  ensure_loaded(u);
  if (u.pos < u.base) reload(u);
  // Damage is raised once the good records are used up, so a caller reading until nothing comes
  // does not take a damaged file for a complete one.
  if (u.pos >= u.total()) {
    if (!u.corrupt.empty()) fail(unit, u.corrupt);
    return std::nullopt;
  }
  return u.records[u.pos++ - u.base];
}

Record Runtime::read_record(int unit) {
  auto r = try_read_record(unit);
  if (!r)
    fail(unit,
         "end of file reached (record " + std::to_string(record_number(unit) + 1) + " wanted)");
  return std::move(*r);
}

RecordReader Runtime::read_items(int unit) {
  // Read first, so that record_number in the label already names this record, as in "UNIT 17, FILE
  // b.bin, RECORD 2".
  Record r = read_record(unit);
  return RecordReader(std::move(r),
                      describe(unit) + ", RECORD " + std::to_string(record_number(unit)));
}

// ---------------------------------------------------------------- direct access

void Runtime::write_direct(int unit, int recno, const Record& r) {
  if (r.non_finite_item() > 0)
    refuse_value(unit, recno,
                 "ITEM " + std::to_string(r.non_finite_item()) + ", VALUE " +
                     show(r.non_finite_value()) + " IS NOT FINITE");
  std::lock_guard lock(mu_);
  Unit& u = get(unit, "write");
  if (u.spec.access != Access::Direct) fail(unit, "direct write on a sequential unit");
  if (recno < 1) fail(unit, "record number " + std::to_string(recno) + " is not positive");
  size_t recl = static_cast<size_t>(u.spec.recl);
  if (r.size() > recl)
    fail(unit, "record " + std::to_string(recno) + " of " + std::to_string(r.size()) +
                   " bytes is longer than the record length " + std::to_string(recl));
  std::vector<std::byte> b = r.bytes();
  // Shorter records are filled with zeros to the full length, which keeps each record's place
  // computable from its number.
  b.resize(recl, std::byte{0});
  if (u.direct_in_place()) {
    // Numbers start at 1: record 3 of length 8 goes to byte 16, and the file then has at least 24
    // bytes.
    u.io.seekp(static_cast<std::streamoff>(recl) * (recno - 1));
    u.io.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(recl));
    if (!u.io) fail(unit, "write of record " + std::to_string(recno) + " failed");
  } else {
    u.direct[recno] = Record(std::move(b));
    u.dirty = true;
  }
  // Writing an earlier record again must not lower the count.
  u.direct_count = std::max(u.direct_count, recno);
  u.last = recno;
}

Record Runtime::read_direct(int unit, int recno) {
  std::lock_guard lock(mu_);
  Unit& u = get(unit, "read");
  if (u.spec.access != Access::Direct) fail(unit, "direct read on a sequential unit");
  if (recno < 1 || recno > u.direct_count)
    fail(unit, "record " + std::to_string(recno) + " is not in the file (it has " +
                   std::to_string(u.direct_count) + " records)");
  u.last = recno;
  const auto recl = static_cast<size_t>(u.spec.recl);
  if (u.direct_in_place()) {
    // A record never written, or the short end of the file, reads as zeros.
    std::vector<std::byte> b(recl, std::byte{0});
    // A file stream needs a flush or a seek when it turns from writing to reading; the flush also
    // hands earlier writes to the file.
    u.io.flush();
    u.io.seekg(static_cast<std::streamoff>(recl) * (recno - 1));
    u.io.read(reinterpret_cast<char*>(b.data()), static_cast<std::streamsize>(recl));
    // A short last record sets the end and fail bits, which would make the next write fail its
    // check. The bytes that were not there stay zero in b.
    u.io.clear();
    return Record(std::move(b));
  }
  auto it = u.direct.find(recno);
  // The number is within the file, but the writes skipped it, so it has no entry.
  if (it == u.direct.end()) return Record(std::vector<std::byte>(recl, std::byte{0}));
  return it->second;
}

}  // namespace vorn::core
