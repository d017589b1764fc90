// The unit table: opening rules, sequential and direct files, framing.
#include "core/units.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <new>
#include <sstream>

#include "core/errors.h"
#include "core/program.h"
#include "core/testkit/testkit.h"

using namespace vorn::core;
namespace tk = vorn::testkit;
namespace fs = std::filesystem;

namespace {

class InDir : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    fs::current_path(dir_.path());
  }
  void TearDown() override { fs::current_path(old_); }
  tk::ScratchDir dir_;
  fs::path old_;
};

TEST_F(InDir, OpeningStatuses) {
  Runtime rt;
  EXPECT_THROW(rt.open(10, "missing.txt", Status::Old), IoError);
  tk::write_file("exists.txt", "keep\n");
  try {
    rt.open(15, "exists.txt   ", Status::New);
    FAIL();
  } catch (const IoError& e) {
    EXPECT_EQ(std::string(e.what()),
              "UNIT 15, FILE exists.txt: file exists already (opened as a new file)");
  }
  EXPECT_EQ(tk::read_file("exists.txt"), "keep\n");
  // no status: an existing file is written from its start
  rt.open(16, "exists.txt", Status::Unknown);
  rt.write_line(16, "new");
  rt.close(16);
  EXPECT_EQ(tk::read_file("exists.txt"), "new\n");
  EXPECT_TRUE(is_console_name("con  "));
  EXPECT_TRUE(is_console_name("CON"));
  EXPECT_FALSE(is_console_name("CONX"));
}

TEST_F(InDir, FormattedReadWriteRewindBackspace) {
  Runtime rt;
  rt.open(8, "f.txt", Status::New);
  rt.write(8, "I5", {3});
  rt.write(8, "1P,8E10.3", {1.f, 2.f});
  rt.rewind(8);
  int32_t n = 0;
  rt.read(8, "I5", {&n});
  EXPECT_EQ(n, 3);
  float a = 0, b = 0;
  rt.read_free(8, {&a, &b});
  EXPECT_EQ(b, 2.f);
  rt.backspace(8);
  rt.read(8, "E10.3", {&a});
  EXPECT_EQ(a, 1.f);
  EXPECT_THROW(rt.read(8, "E10.3", {&a}), IoError);  // end of file
  // writing after a rewind ends the file there
  rt.rewind(8);
  rt.write_line(8, "only");
  rt.close(8);
  EXPECT_EQ(tk::read_file("f.txt"), "only\n");
}

TEST_F(InDir, UnformattedFramingBackspaceAndEndfile) {
  Runtime rt;
  rt.open(17, "b.bin", Status::New, Form::Unformatted);
  rt.write_record(17, Record().i32(641));
  rt.write_record(17, Record().text("FE", 2));
  std::vector<float> v{1.f, 2.f, 3.f};
  rt.write_record(17, Record().f32s(v).f64(2.5));
  rt.endfile(17);
  rt.close(17);
  auto recs = tk::read_fortran_records("b.bin");
  ASSERT_EQ(recs.size(), 3u);
  EXPECT_EQ(tk::get_i32(recs[0], 0), 641);
  EXPECT_EQ(recs[1].size(), 2u);
  EXPECT_EQ(tk::get_f64(recs[2], 12), 2.5);
  EXPECT_EQ(fs::file_size("b.bin"), 4 + 8 + 2 + 8 + 20 + 8u);  // nothing for the end mark

  rt.open(17, "b.bin", Status::Old, Form::Unformatted);
  EXPECT_EQ(rt.read_items(17).i32(), 641);
  auto r2 = rt.read_items(17);
  EXPECT_THROW(r2.i32(), IoError);  // a 2-byte record holds no integer
  rt.backspace(17);
  EXPECT_EQ(rt.read_items(17).text(2), "FE");
  auto r3 = rt.read_items(17);
  EXPECT_EQ(r3.f32(), 1.f);  // partial read of a record
  EXPECT_FALSE(rt.try_read_record(17).has_value());
  rt.rewind(17);
  rt.read_record(17);
  rt.write_record(17, Record().i32(1));  // rewritten: the file ends here
  rt.close(17);
  EXPECT_EQ(tk::read_fortran_records("b.bin").size(), 2u);

  tk::write_file("bad.bin", std::string("\x05\0\0\0abc", 7));
  rt.open(18, "bad.bin", Status::Old, Form::Unformatted);
  EXPECT_THROW(rt.read_record(18), IoError);
}

TEST_F(InDir, DirectAccessAndScratch) {
  Runtime rt;
  rt.open(30, "d.bin", OpenSpec{Status::New, Form::Unformatted, Access::Direct, 8});
  rt.write_direct(30, 2, Record().i32(7));
  EXPECT_THROW(rt.write_direct(30, 1, Record().f64(1).i32(1)), IoError);
  rt.close(30);
  EXPECT_EQ(fs::file_size("d.bin"), 16u);
  rt.open(30, "d.bin", OpenSpec{Status::Old, Form::Unformatted, Access::Direct, 8});
  EXPECT_EQ(RecordReader(rt.read_direct(30, 2), "").i32(), 7);
  EXPECT_EQ(RecordReader(rt.read_direct(30, 1), "").i32(), 0);
  EXPECT_THROW(rt.read_direct(30, 3), IoError);

  rt.open(35, "", Status::Scratch, Form::Unformatted);
  rt.write_record(35, Record().i32(9));
  rt.rewind(35);
  EXPECT_EQ(rt.read_items(35).i32(), 9);
  rt.close_all(false);
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
}

// A failed run leaves no file it opened as new, full or empty, closed or
// still open; the listing and the plot data stay; files that existed before
// the run are not touched, and an old file the run rewrote keeps its text.
// Every way out of a run does the same, and says why on standard error.
struct Ending {
  const char* name;
  std::function<void()> stop;
  int code;
  const char* err;
};

void PrintTo(const Ending& e, std::ostream* os) { *os << e.name; }

class FailedRun : public InDir, public ::testing::WithParamInterface<Ending> {};

TEST_P(FailedRun, LeavesNoNewFileAndSaysWhy) {
  tk::write_file("old.in", "old text\n");
  tk::write_file("untouched.txt", "keep\n");
  const Ending& e = GetParam();
  ::testing::internal::CaptureStderr();
  int code = run_program("TEST", [&](Runtime& rt) {
    rt.open(6, "listing.lst", Status::Unknown);
    rt.write_line(6, " BANNER");
    rt.open(29, "PLOTOB", Status::Unknown, Form::Unformatted);
    rt.write_record(29, Record().i32(1));
    rt.open(12, "blank.out", Status::Unknown);
    rt.open(15, "empty.out", Status::New);
    rt.open(16, "full.out", Status::New);
    for (int i = 0; i < 20000; ++i) rt.write_line(16, "data line written through to the file");
    rt.open(17, "closed.out", Status::New);
    rt.write_line(17, "done");
    rt.close(17);
    rt.open(20, "old.in", Status::Old);
    rt.rewind(20);
    rt.write_line(20, "new text");
    e.stop();
  });
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, e.code);
  EXPECT_EQ(err, std::string(" TEST: ") + e.err + "\n");
  for (const char* f : {"empty.out", "full.out", "closed.out", "blank.out"})
    EXPECT_FALSE(fs::exists(f)) << f;
  EXPECT_EQ(tk::read_file("listing.lst"), " BANNER\n");
  EXPECT_EQ(tk::read_fortran_records("PLOTOB").size(), 1u);
  EXPECT_EQ(tk::read_file("old.in"), "old text\n");
  EXPECT_EQ(tk::read_file("untouched.txt"), "keep\n");
}

INSTANTIATE_TEST_SUITE_P(
    Endings, FailedRun,
    ::testing::Values(
        Ending{"IoError", [] { throw IoError(20, "old.in", "record 1: broken"); }, 2,
               "UNIT 20, FILE old.in: record 1: broken"},
        Ending{"DataStop", [] { throw DataStop(1, "NUMBER OF GROUPS \x1B[2J WRONG"); }, 1,
               "NUMBER OF GROUPS \\x1B[2J WRONG"},
        Ending{"NumberedStop", [] { throw DataStop(7, "STOP 7"); }, 7, "STOP 7"},
        Ending{"OutOfMemory", [] { throw std::bad_alloc(); }, 70, "internal error: out of memory"},
        Ending{"ForeignException", [] { throw 42; }, 70, "internal error: an unknown exception"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InDir, GoodRunKeepsItsFilesAndRewritesTheOldOne) {
  tk::write_file("old.in", "old text\n");
  int code = run_program("TEST", [](Runtime& rt) {
    rt.open(16, "full.out", Status::New);
    rt.write_line(16, "data");
    rt.open(20, "old.in", Status::Old);
    rt.rewind(20);
    rt.write_line(20, "new text");
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(tk::read_file("full.out"), "data\n");
  EXPECT_EQ(tk::read_file("old.in"), "new text\n");
}

// Output goes to the disk as it is written, not at the end of the run; what
// was written through can still be read back and rewritten.
TEST_F(InDir, OutputIsWrittenThroughAndCanBeReadBack) {
  Runtime rt;
  rt.open(16, "big.out", Status::New);
  const std::string line(99, 'x');
  for (int i = 0; i < 5000; ++i) rt.write_line(16, line);
  EXPECT_GE(fs::file_size("big.out"), 400000u);  // on disk before the close
  rt.rewind(16);
  EXPECT_EQ(rt.read_line(16), line);
  rt.write_line(16, "second");  // the file ends after it
  rt.backspace(16);
  EXPECT_EQ(rt.read_line(16), "second");
  EXPECT_EQ(rt.read_line(16), std::nullopt);
  rt.close(16);
  EXPECT_EQ(tk::read_file("big.out"), line + "\nsecond\n");

  // A direct-access file is written at its records' places as they come.
  rt.open(30, "d.bin", OpenSpec{Status::New, Form::Unformatted, Access::Direct, 8});
  rt.write_direct(30, 3, Record().i32(7).i32(8));
  EXPECT_EQ(RecordReader(rt.read_direct(30, 3), "").i32(), 7);
  EXPECT_EQ(fs::file_size("d.bin"), 24u);                       // on disk before the close
  EXPECT_EQ(RecordReader(rt.read_direct(30, 1), "").i32(), 0);  // never written
  rt.write_direct(30, 1, Record().i32(5));
  EXPECT_EQ(RecordReader(rt.read_direct(30, 1), "").i32(), 5);
}

// An existing file opened with no status is read only when it is read; a
// run that only writes it replaces it unread.  Read later, it is still the
// file as it was at the open, even when another unit has replaced it since.
TEST_F(InDir, NoStatusFileIsReadWhenFirstRead) {
  Runtime rt;
  tk::write_file("prev.txt", "one\ntwo\n");
  rt.open(16, "prev.txt", Status::Unknown);
  rt.open(17, "prev.txt", Status::Unknown);  // holds the file as it is now
  rt.write_line(17, "three");
  rt.close(17);
  EXPECT_EQ(tk::read_file("prev.txt"), "three\n");
  EXPECT_EQ(rt.read_line(16), "one");
  rt.rewind(16);
  rt.endfile(16);  // the file ends at its start
  rt.close(16);
  EXPECT_EQ(tk::read_file("prev.txt"), "");

  tk::write_file("prev.bin", "");
  rt.open(18, "prev.bin", Status::Unknown, Form::Unformatted);
  rt.write_record(18, Record().i32(4));
  rt.close(18);
  rt.open(18, "prev.bin", Status::Unknown, Form::Unformatted);
  rt.write_record(18, Record().i32(5));  // written from its start, unread
  rt.rewind(18);
  EXPECT_EQ(RecordReader(rt.read_record(18), "").i32(), 5);
  EXPECT_EQ(rt.try_read_record(18), std::nullopt);
  rt.close(18);
  rt.open(18, "prev.bin", Status::Unknown, Form::Unformatted);
  EXPECT_EQ(RecordReader(rt.read_record(18), "").i32(), 5);
}

TEST_F(InDir, TextAnswers) {
  tk::write_file("answers", "out.flu   \nname-that-is-much-too-long-for-it\n");
  Runtime rt;
  rt.open(5, "answers", Status::Old);
  EXPECT_EQ(rt.read_text(5, 20), "out.flu");
  EXPECT_THROW(rt.read_text(5, 20), IoError);
  try {
    rt.read_text(5, 20);
    FAIL();
  } catch (const IoError& e) {
    EXPECT_NE(std::string(e.what()).find("UNIT 5"), std::string::npos);
  }
}

// A unit loaded from memory reads as the same bytes from a file would,
// damaged framing included, and writes nothing to disk.
TEST_F(InDir, UnitsFromBytesReadAsFiles) {
  const std::string cut = std::string("\x08\0\0\0abcdefgh\x08\0\0\0\x04\0\0\0ab", 22);
  const std::string text = "first\r\nsecond";
  tk::write_file("cut.bin", cut);
  tk::write_file("text.txt", text);
  Runtime from_file, from_bytes;
  const OpenSpec binary{Status::Old, Form::Unformatted};
  from_file.open(20, "cut.bin", binary);
  from_bytes.open_bytes(20, "cut.bin", cut, binary);
  from_file.open(21, "text.txt", Status::Old);
  from_bytes.open_bytes(21, "text.txt", text, {Status::Old});
  for (Runtime* rt : {&from_file, &from_bytes}) {
    EXPECT_EQ(rt->read_record(20).size(), 8u);
    try {
      rt->read_record(20);
      FAIL();
    } catch (const IoError& e) {
      EXPECT_EQ(std::string(e.what()),
                "UNIT 20, FILE cut.bin: record 2 of 4 bytes is cut off by the end of the file");
    }
    EXPECT_EQ(rt->read_line(21), "first");
    EXPECT_EQ(rt->read_line(21), "second");
    EXPECT_EQ(rt->read_line(21), std::nullopt);
  }
  from_bytes.open_bytes(22, "memory.txt", "", {Status::Unknown});
  from_bytes.write_line(22, "kept in memory");
  from_bytes.close_all(false);
  EXPECT_FALSE(fs::exists("memory.txt"));
}

// The console of a run reads and writes the streams the run was given.
TEST(Console, StreamsGivenToTheRun) {
  std::istringstream in("3 4.5\nCON\n");
  std::ostringstream out;
  Runtime rt(in, out);
  int32_t n = 0;
  float x = 0;
  rt.read_free(kStar, {&n, &x});
  rt.open(6, "con ", Status::Unknown);
  rt.write(6, "' N=',I2", {n});
  rt.write_line(kStar, "done");
  EXPECT_EQ(rt.read_text(kStar, 20), "CON");
  EXPECT_EQ(rt.record_number(kStar), 2);
  EXPECT_THROW(rt.read_text(kStar, 20), IoError);
  EXPECT_EQ(x, 4.5f);
  EXPECT_EQ(out.str(), " N= 3\ndone\n");
}

}  // namespace
