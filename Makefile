# Everyday commands. Each one installs what is missing, configures and builds first.
PRESET ?= dev
BUILD  := build/$(PRESET)
JOBS   ?= $(shell nproc)

.PHONY: all deps configure build run lint lint-all lint-format lint-tidy test sanitize tsan valgrind fuzz bench \
	format clean \
	dist install package package-check

all: build

deps:
	@scripts/install-deps.sh

configure: deps
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build --preset $(PRESET) -j $(JOBS)

run: build
	cd $(BUILD)/sample && ../src/app/orvane

# The static checks of a change, quick enough for every commit: the formatting and clang-tidy over
# the C++ files changed on this branch and those not yet tracked (scripts/lint-changed.sh says
# which). Needs the build configured; of the build it runs only moc, for the targets of those
# files.
lint: configure
	@scripts/lint-changed.sh $(BUILD) $(JOBS)

# Every file's static checks, which make test runs first: the formatting, then clang-tidy.
lint-all: lint-format lint-tidy

# Every tracked C++ source is formatted as .clang-format says (make format fixes a difference).
# Needs no build, so it comes first.
lint-format: deps
	@git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

# clang-tidy's checks (.clang-tidy) over every tracked source the build compiles, and through them
# the project's own headers. It reads the build's compile_commands.json and needs Qt's generated
# files, so it builds first.
lint-tidy: build
	@scripts/lint-tidy.sh $(BUILD) $(JOBS)

# The checks, the whole suite, then the whole suite again under the sanitizers; any of them failing
# fails the target.
test: lint-all build
	ctest --preset $(PRESET) -j $(JOBS)
ifneq ($(PRESET),asan)
	@$(MAKE) --no-print-directory sanitize
endif

# Every test built with AddressSanitizer and UndefinedBehaviorSanitizer (build/asan), the windows'
# tests included. Leaks inside system libraries are suppressed by name in tests/lsan.supp. On the
# wayland platform the toolkit's OpenGL buffer integration would load the system's software
# OpenGL driver, which leaves a block behind and is unloaded before the leak check, so that no
# suppression can name it: the windows there draw into shared memory without it.
SANITIZER_ENV := ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:check_initialization_order=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	QT_WAYLAND_CLIENT_BUFFER_INTEGRATION=none

sanitize: deps
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS)
	$(SANITIZER_ENV) ctest --preset asan -j $(JOBS)

# Every test built with ThreadSanitizer (build/tsan), which watches the threads the program starts
# (the second collection's loading, the searches) and what the windows read of their work. The
# toolkit's libraries are not built with it: the preset has the sanitizer pass over what happens
# inside them, so that only the project's own code is judged. It builds and runs the whole suite
# once more, so make test leaves it out.
tsan: deps
	@cmake --preset tsan >/dev/null
	@cmake --build --preset tsan -j $(JOBS)
	ctest --preset tsan -j $(JOBS)

# The database and catalogue tests under valgrind memcheck (also part of the suite that make test
# runs).
valgrind: build
	ctest --preset $(PRESET) -L memcheck

# Fuzzing with clang's libFuzzer in a build folder of its own (build/fuzz): builds the fuzz targets,
# makes the seed corpus from the sample database (or from small made-up ones when it cannot be
# built), and runs each target for FUZZ_SECONDS. The targets and the longest input each is given
# come from fuzz/CMakeLists.txt, which writes them to build/fuzz/fuzz/fuzzers.txt. Inputs that
# broke something land in build/fuzz/findings; the corpus grows in build/fuzz/corpus and is reused
# by the next run.
FUZZ_SECONDS ?= 60
FUZZ_BUILD   := build/fuzz
FUZZ_TMP     := $(shell [ -d /dev/shm ] && [ -w /dev/shm ] && echo /dev/shm || echo /tmp)

fuzz: configure
	@scripts/install-deps.sh fuzz
	@cmake --build $(BUILD) --target sample_database -j $(JOBS) >/dev/null \
		|| echo "No sample database: seeding from made-up databases only"
	@cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DORVANE_FUZZ=ON \
		-DORVANE_BUILD_GUI=OFF -DORVANE_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(FUZZ_BUILD) --target fuzzers -j $(JOBS)
	@rm -rf $(FUZZ_BUILD)/seeds
	@$(FUZZ_BUILD)/fuzz/make_seed_corpus $(FUZZ_BUILD)/seeds $(BUILD)/sample/db
	@mkdir -p $(FUZZ_BUILD)/findings
	@while read -r fuzzer max_len; do \
		mkdir -p $(FUZZ_BUILD)/corpus/$$fuzzer; \
		echo "== $$fuzzer, $(FUZZ_SECONDS) s"; \
		TMPDIR=$(FUZZ_TMP) $(FUZZ_BUILD)/fuzz/$$fuzzer -max_total_time=$(FUZZ_SECONDS) \
			-max_len=$$max_len -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
			-dict=fuzz/database.dict -artifact_prefix=$(FUZZ_BUILD)/findings/$$fuzzer- \
			$(FUZZ_BUILD)/corpus/$$fuzzer $(FUZZ_BUILD)/seeds/$$fuzzer \
			</dev/null 2>$(FUZZ_BUILD)/$$fuzzer.log \
		|| { tail -n 60 $(FUZZ_BUILD)/$$fuzzer.log; exit 1; }; \
		grep -E '^(Done|stat::number_of_executed_units)' $(FUZZ_BUILD)/$$fuzzer.log; \
	done <$(FUZZ_BUILD)/fuzz/fuzzers.txt

# Benchmarks, on the release build: writes the generated databases once (build/release/bench-data),
# runs every benchmark and prints one table, each figure beside its baseline from the same run.
bench: override PRESET := release
bench: build
	@cmake --build --preset release --target bench_data
	@python3 bench/report.py run build/release

# Installing and packaging use a release build of their own (build/dist) without the tests,
# compiled with Debian's hardening flags. `make install` puts it under PREFIX (/usr/local by
# default, inside DESTDIR when that is set); `make package` writes orvane_VERSION_ARCH.deb here.
# Their steps are quiet: one line each, and a step's whole output only when it fails.
DIST   := build/dist
PREFIX ?= /usr/local
STEP   := scripts/quiet-step.sh

# All of Debian's hardening, immediate binding included.
dist: export DEB_BUILD_MAINT_OPTIONS = hardening=+all
dist: deps
	@$(STEP) "configuring $(DIST), a release build with hardening" \
		cmake -S . -B $(DIST) -DCMAKE_BUILD_TYPE=Release -DORVANE_BUILD_TESTS=OFF \
		-DCMAKE_CXX_FLAGS="$$(dpkg-buildflags --get CXXFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
		-DCMAKE_EXE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)"
	@$(STEP) "building $(DIST)" cmake --build $(DIST) -j $(JOBS)

install: dist
	DESTDIR="$(DESTDIR)" cmake --install $(DIST) --prefix $(PREFIX)

# lintian's errors fail the target; its warnings are printed.
package: dist
	@scripts/install-deps.sh package
	@rm -f orvane_*.deb
	@$(STEP) "packing $(DIST) into a .deb" cmake -E chdir $(DIST) cpack -G DEB
	@echo "checking the .deb with lintian"
	@lintian --fail-on error --info orvane_*.deb
	@ls orvane_*.deb

# Installs the package with apt, tries it, removes it and checks that nothing is left behind.
# Needs root and changes the system, so it is not part of make test.
package-check: package
	scripts/package-check.sh orvane_*.deb

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build
