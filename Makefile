# Everyday commands. Each one installs what is missing, configures and builds first.
PRESET ?= dev
BUILD  := build/$(PRESET)
JOBS   ?= $(shell nproc)

.PHONY: all deps configure build run test bench format clean

all: build

deps:
	@scripts/install-deps.sh

configure: deps
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build --preset $(PRESET) -j $(JOBS)

run: build
	cd $(BUILD)/sample && ../src/app/orvane

test: build
	ctest --preset $(PRESET) -j $(JOBS)

# Benchmarks, on the release build: writes the generated databases once (build/release/bench-data),
# runs every benchmark and prints one table, each figure beside its baseline from the same run.
bench: override PRESET := release
bench: build
	@cmake --build --preset release --target bench_data
	@python3 bench/report.py run build/release

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build
