// The unit table: files known by unit numbers, as every program of the
// package uses them.
//
// A Runtime holds the open units of one run.  Units are opened on a name
// typed by the user:
//   - "CON" (any case, trailing blanks ignored) is the console: reads come
//     from standard input, writes go to standard output, and every unit
//     opened on "CON" shares the one console buffer and stream;
//   - "LPT1" is simply a file of that name in the working directory;
//   - any other name is a file.
// Status: Old must exist; New must not exist (an existing file is never
// touched); Unknown is created when missing and written from its start;
// Scratch is a temporary file of the run.
//
// Units that read an existing sequential file hold its records (lines
// without the line end, or unformatted records) in memory.  A sequential
// file opened with no status is read at its first read, not at the open, so
// that a run which only writes it from its start never reads it; a unit
// opened on a file that another unit holds unread has that unit read it
// first, so each reads the file as it was at its open.  Output is
// written through: a sequential unit writes its records, through a buffer,
// to the file it created or replaced, so that a long run does not hold its
// plot data or listing in memory; a direct-access unit opened new or with
// no status reads and writes its fixed-length records at their places in
// the file.  An existing file opened as old and then written (a spectrum
// overwritten by the result) is held in memory and replaced only when the
// unit is closed or the run ends well.  Writing a sequential unit
// after a REWIND or BACKSPACE ends it there: the records after the one
// written are gone, as with a sequential file.
//
// On disk an unformatted sequential record is a 4-byte little-endian byte
// count, the bytes, and the count again; ENDFILE writes nothing.  A
// direct-access file is its records one after the other, no framing.
//
// Data files admit only finite values that fit their fields.  A formatted
// write to any unit but the console and the listing (unit 6), every
// unformatted record and every free-form write is checked before it is
// written: a number that is not finite, or that would print as asterisks,
// stops the run after a message naming the unit, the file, the record and
// the item (DataStop, exit 1), and the record is not written.  The
// listing and the console print such a number as asterisks.
//
// A failed run (close_all(true)) removes every file it opened as new, full
// or empty, and every file it created with no status that is still empty;
// the listing and the plot data file, opened with no status, stay.  A file
// that existed before the run is never removed, and one opened as old is
// left as it was.
//
// The console ("*" in Fortran, unit number kStar here) is always available
// without being opened.  Its streams are given when the Runtime is made:
// standard input and output by default, texts in memory for a test or a
// run whose answers are held in memory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/format.h"
#include "core/record.h"
#include "core/text.h"
#include "core/values.h"

namespace vorn::core {

inline constexpr int kStar = -1;  // the console, without an OPEN

enum class Status { Old, New, Unknown, Scratch };
enum class Form { Formatted, Unformatted };
enum class Access { Sequential, Direct };

struct OpenSpec {
  Status status = Status::Unknown;
  Form form = Form::Formatted;
  Access access = Access::Sequential;
  int recl = 0;  // bytes, direct access only
};

bool is_console_name(std::string_view name);

class Runtime {
 public:
  Runtime();
  // A run whose console reads in and writes out (both must outlive it).
  Runtime(std::istream& in, std::ostream& out);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // ---- opening and closing ----
  void open(int unit, std::string_view name, OpenSpec spec = {});
  void open(int unit, std::string_view name, Status status, Form form = Form::Formatted) {
    open(unit, name, OpenSpec{status, form, Access::Sequential, 0});
  }
  // A unit loaded from bytes in memory as an existing file of that name
  // would be from disk, by the loader of its form and access (so a damaged
  // framing is reported as the file's would be).  Writes to the unit stay
  // in memory; nothing is ever written to a file.
  void open_bytes(int unit, std::string_view name, std::string_view bytes, OpenSpec spec = {});
  bool is_open(int unit) const;
  // The name the unit was opened on ("" when not open).
  std::string file_name(int unit) const;
  // Writes the unit's file and releases the unit.  delete_file removes it.
  void close(int unit, bool delete_file = false);
  // Writes every unit to disk without closing it.
  void flush_all();
  // Closes every unit.  failed: the run is ending on an error, so the
  // files this run opened as new are removed, and so is a file it created
  // with no status that is still empty.
  void close_all(bool failed);
  // Holds the unit table against every other thread (the signal watcher
  // takes it before it ends the run, so no unit changes underneath).
  std::unique_lock<std::recursive_mutex> hold() { return std::unique_lock(mu_); }

  // ---- formatted sequential ----
  // One WRITE with a layout (see format.h); may make several records.
  void write(int unit, std::string_view layout, const Values& list = {});
  // One record written as it stands.
  void write_line(int unit, std::string_view text);
  // One READ with a layout.  read() throws IoError on the end of the file or
  // an unreadable field; try_read() returns the status for callers that
  // branch on it.
  void read(int unit, std::string_view layout, const InRefs& list);
  ReadResult try_read(int unit, std::string_view layout, const InRefs& list);
  // Free-form READ (see freeform.h).
  void read_free(int unit, const InRefs& list);
  ReadResult try_read_free(int unit, const InRefs& list);
  // Free-form WRITE: one record.
  void write_free(int unit, const Values& list);
  // The next record as it stands (nullopt at the end of the file).
  std::optional<std::string> read_line(int unit);
  // An answer read as a text of width characters (A<width>), trailing blanks
  // removed.  Non-blank characters past the field are refused: IoError
  // naming the width.  End of input: IoError.
  std::string read_text(int unit, int width);

  // ---- positioning (sequential units) ----
  void rewind(int unit);
  void backspace(int unit);
  // End-of-file mark: the file ends after the current record.
  void endfile(int unit);

  // ---- unformatted sequential ----
  void write_record(int unit, const Record& r);
  // The next record, or nullopt at the end of the file.
  std::optional<Record> try_read_record(int unit);
  // The next record; IoError at the end of the file.
  Record read_record(int unit);
  // A reader over the next record whose errors name this unit and record.
  // IoError at the end of the file.
  RecordReader read_items(int unit);

  // ---- direct access ----
  void write_direct(int unit, int recno, const Record& r);
  // A record never written (inside the file) reads as zero bytes; a record
  // past the end of the file is an IoError.
  Record read_direct(int unit, int recno);

  // ---- context for messages ----
  // 1-based number of the record last read or written on the unit.
  int record_number(int unit) const;
  // "UNIT 15, FILE xs.bin" (for messages); the console is "UNIT 5".
  std::string describe(int unit) const;
  // Throws IoError naming the unit, its file and what.
  [[noreturn]] void fail(int unit, const std::string& what) const;

  struct Unit;

 private:
  Unit& get(int unit, const char* op);
  const Unit* find(int unit) const;
  void close_locked(int unit, bool delete_file);
  // Another open unit is on the file p.
  bool shares_file(const std::filesystem::path& p) const;
  // Units holding the file p unread take its content now.
  void load_sharers(const std::filesystem::path& p);
  bool checked_unit(int unit);
  [[noreturn]] void refuse_value(int unit, int record, const std::string& what);
  std::map<int, std::unique_ptr<Unit>> units_;
  std::vector<std::string> created_new_;  // files opened as new by this run
  mutable std::recursive_mutex mu_;
  // The console: one input buffer and one output stream for every use.
  std::istream* console_in_;
  std::ostream* console_out_;
  int console_reads_ = 0;
  std::optional<std::string> console_read_line();
  void console_write_line(std::string_view s);
};

}  // namespace vorn::core
