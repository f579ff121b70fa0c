# make test   set up, build both trees, run every native and Windows test
# make build  set up and build both trees (lumo.exe: build/win64/lumo.exe)
# make bench  run the benchmarks and print their figures
# make fuzz   build the libFuzzer targets (clang) into build/fuzz
# make demo   build, then run Lumo with four simulated cameras (DEMO_SECONDS without a display)
# make dist   the release into build/dist: the portable zip, the installer and their SHA-256 sums
SHELL := /bin/bash
BUILD := build
JOBS ?= $(shell nproc)
CMAKE_GEN := -G Ninja

.PHONY: all setup build native win64 test bench fuzz demo dist clean

all: build

setup:
	@scripts/setup.sh

native: setup
	@[ -f $(BUILD)/native/build.ninja ] || cmake -S . -B $(BUILD)/native $(CMAKE_GEN) -DLUMO_SANITIZE=ON >/dev/null
	@cmake --build $(BUILD)/native -j $(JOBS) | grep -v '^\[' || true; test $${PIPESTATUS[0]} -eq 0

WIN64_CONFIGURE = [ -f $(BUILD)/win64/build.ninja ] || cmake -S . -B $(BUILD)/win64 $(CMAKE_GEN) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake >/dev/null

win64: setup
	@$(WIN64_CONFIGURE)
	@cmake --build $(BUILD)/win64 -j $(JOBS) | grep -v '^\[' || true; test $${PIPESTATUS[0]} -eq 0

build: native win64

# One ctest run over both trees, so its summary lists native and Windows tests together.
test: build
	@printf 'subdirs("native" "win64")\n' > $(BUILD)/CTestTestfile.cmake
	@scripts/test-rig.sh ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# lumo.exe itself is measured on an Xvfb of its own with room for 998 camera windows, and with
# settings in a Wine prefix of its own.
BENCH_RIG = env -u DISPLAY WINEPREFIX=$(CURDIR)/$(BUILD)/bench/wine LUMO_SCREEN=3880x3000x24 scripts/test-rig.sh

bench: build
	@scripts/setup.sh bench
	@scripts/test-rig.sh scripts/wine-run.sh $(BUILD)/win64/bench/worker_bench.exe
	@scripts/test-rig.sh bench/decode_bench.sh
	@$(BENCH_RIG) python3 bench/lumo_bench.py display
	@$(BENCH_RIG) python3 bench/lumo_bench.py scale
	@$(BENCH_RIG) python3 bench/lumo_bench.py fast
	@$(BENCH_RIG) python3 bench/lumo_bench.py stop
	@$(BENCH_RIG) python3 bench/lumo_bench.py record

fuzz: setup
	@[ -f $(BUILD)/fuzz/build.ninja ] || CC=clang CXX=clang++ cmake -S . -B $(BUILD)/fuzz $(CMAKE_GEN) -DLUMO_FUZZ=ON >/dev/null
	@cmake --build $(BUILD)/fuzz -j $(JOBS)

demo: build
	@scripts/demo.sh

# Only what the release needs is built (lumo.exe and dist/); the sums are printed last.
dist: setup
	@$(WIN64_CONFIGURE)
	@cmake --build $(BUILD)/win64 -j $(JOBS) --target lumo_dist | grep -v '^\[' || true; test $${PIPESTATUS[0]} -eq 0
	@rm -rf $(BUILD)/dist && mkdir -p $(BUILD)/dist
	@cp $$(cat $(BUILD)/win64/dist/products) $(BUILD)/dist/
	@cd $(BUILD)/dist && sha256sum -- * > SHA256SUMS && ls -l && cat SHA256SUMS

clean:
	rm -rf $(BUILD)/native $(BUILD)/win64 $(BUILD)/fuzz $(BUILD)/dist $(BUILD)/CTestTestfile.cmake
