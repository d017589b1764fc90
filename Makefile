# make demo : configure, build and run the package's main job on the shipped
#             example (examples/), in the scratch folder demo-run/, which it
#             removes and makes afresh.  Needs CMake and a C++20 compiler.
# make test : configure, build and run every test (needs GoogleTest too).
# make bench: build the benchmarks in a Release build (BENCH_BUILD, needs
#             Google Benchmark) and print one line per item with the ratio of
#             its time to this machine's arithmetic limit, then the programs'
#             runs end to end from their answer files.
# make fuzz : build the fuzz targets with clang++ (libFuzzer, ASan, UBSan) in
#             build-fuzz/ and run each FUZZ_RUNS times from its seeds, in
#             parallel; one line per target, and a finding fails it.
BUILD ?= build
BUILD_TYPE ?= Release
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)
BENCH_BUILD ?= build-bench
FUZZ_BUILD ?= build-fuzz
FUZZ_RUNS ?= 100000
FUZZ_CXX ?= clang++

# The Debian packages that hold GoogleTest, named when it is missing.
GTEST_PACKAGES = googletest libgtest-dev
HAVE_GTEST = grep -q '^VORN_HAVE_GTEST:INTERNAL=\(1\|ON\|TRUE\)$$' $(BUILD)/CMakeCache.txt

.PHONY: all build demo test bench fuzz clean

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS)

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

demo: build
	bash examples/demo.sh $(CURDIR)/$(BUILD)/bin $(CURDIR)/demo-run

# A build folder configured before GoogleTest was installed looks for it again.
test: $(BUILD)/CMakeCache.txt
	@$(HAVE_GTEST) || cmake $(BUILD) > /dev/null
	@$(HAVE_GTEST) || { echo "make test: GoogleTest not found; install the Debian packages $(GTEST_PACKAGES) (apt-get install $(GTEST_PACKAGES)) and run make test again"; exit 1; }
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

bench:
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	bash examples/bench.sh $(CURDIR)/$(BENCH_BUILD)/bin

$(FUZZ_BUILD)/CMakeCache.txt:
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=$(FUZZ_CXX) \
	  -DVORN_FUZZ=ON -DVORN_BENCHMARKS=OFF

fuzz: $(FUZZ_BUILD)/CMakeCache.txt
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets
	bash fuzz/run.sh $(CURDIR)/$(FUZZ_BUILD)/bin $(FUZZ_RUNS) $(JOBS) $(CURDIR)/$(FUZZ_BUILD)/fuzz-run

clean:
	rm -rf $(BUILD) $(BENCH_BUILD) $(FUZZ_BUILD) demo-run
