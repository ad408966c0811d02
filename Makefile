# make run   - install what is missing, build, start the app
# make test  - the same set-up, then every test (normal, browser and AddressSanitizer + UBSan builds)
# make web   - the browser build: a static site in build-web/site (emscripten)
# make web-serve - serves it on 127.0.0.1:8080 (HOST=0.0.0.0 for a phone on the same network, HTTPS=1)
# make       - lists the targets
# Compile jobs: one per core, but no more than free memory holds (a compiler was measured at up to
# 490 MB here, so 500 MB each).
JOBS ?= $(shell n=$$(nproc); m=$$(awk '/^MemAvailable:/ { print int($$2 / 512000) }' /proc/meminfo 2> /dev/null); \
	[ -n "$$m" ] && [ "$$m" -lt "$$n" ] && n=$$m; [ "$$n" -ge 1 ] 2> /dev/null || n=1; echo $$n)
BUILD ?= build
ASAN_BUILD ?= build-asan
WEB_BUILD ?= build-web
PORT ?= 8080
HOST ?= 127.0.0.1

.PHONY: help deps web-deps build run test test-normal test-web test-asan format web web-serve bench bench-window fuzz monkey soak quiz-sweep help-slides clean
.DEFAULT_GOAL := help

help:
	@echo "Skelmir - make targets:"
	@echo "  make run          install what is missing, build, start the app"
	@echo "  make test         build and run every test: normal, browser and sanitizer builds, each on its own, then a summary"
	@echo "  make build        install what is missing and build (into $(BUILD)/)"
	@echo "  make bench        build and run the benchmarks"
	@echo "  make bench-window the real window under Xvfb: frames a second while dragging, resident memory"
	@echo "  make fuzz         build and run the settings fuzzer (RUNS=N inputs over FUZZ_JOBS workers)"
	@echo "  make monkey       random input through the driver on the sanitizer build (EVENTS=N SEED=S)"
	@echo "  make quiz-sweep   the aircraft-finding test answered through the driver over SEEDS=300 seeds"
	@echo "  make soak         ten simulated hours of flight in each trainer: memory and latency per hour"
	@echo "  make help-slides  redraw the help slides from the app's own screens"
	@echo "  make web          the browser build: a static site in $(WEB_BUILD)/site (emscripten)"
	@echo "  make web-serve    serve that site on $(HOST):$(PORT) (HOST=0.0.0.0 for a phone on the network, HTTPS=1 for TLS)"
	@echo "  make format       lay out the C++ sources as .clang-format says (make test checks it)"
	@echo "  make deps         install the Debian packages the build needs"
	@echo "  make clean        remove the build folders"

deps:
	@bash scripts/install-deps.sh

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

web-deps:
	@bash scripts/install-web-deps.sh

# The site needs only the desktop build's asset tree (made with the host's tools), not its programs,
# tests and benchmarks.
web: deps $(BUILD)/build.ninja web-deps
	cmake --build $(BUILD) -j $(JOBS) --target skelmir_assets
	bash scripts/build-web.sh $(BUILD) $(WEB_BUILD) $(JOBS)

# HTTPS=1 serves over TLS with a certificate made once for this machine (see the README).
HTTPS ?=
web-serve: web
	node scripts/web-serve.mjs $(WEB_BUILD)/site --host $(HOST) --port $(PORT) $(if $(filter 1 yes true,$(HTTPS)),--https)

# Only what the app needs (the skelmir target pulls in its asset tree), not the tests and benchmarks.
run: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target skelmir
	./$(BUILD)/skelmir

# The three parts of `make test`, each on its own so that one build's failure hides no other's results.
# The browser build's test (label "browser") is listed in the desktop build's tests but runs apart.
test-normal: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -LE browser

test-web: web
	ctest --test-dir $(BUILD) --output-on-failure -L browser

test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSKELMIR_SANITIZE=ON -DSKELMIR_BENCH=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

test: deps
	@MAKE="$(MAKE)" bash scripts/test-all.sh

format: deps
	@bash scripts/check-format.sh --fix

bench: build
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done

# The real window's pace and memory, min/median/max of WINDOW_RUNS runs with each renderer.
WINDOW_RUNS ?= 3
bench-window: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target skelmir
	RUNS=$(WINDOW_RUNS) bash bench/window_frames.sh $(BUILD)/skelmir

RUNS ?= 1000000
FUZZ_JOBS ?= $(JOBS)
fuzz: deps
	cmake -S . -B build-fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DSKELMIR_TESTS=OFF -DSKELMIR_BENCH=OFF -DSKELMIR_FUZZ=ON
	cmake --build build-fuzz -j $(JOBS) --target fuzz_settings
	mkdir -p build-fuzz/corpus && cp fuzz/corpus/* build-fuzz/corpus/
	@# RUNS inputs in all, shared by FUZZ_JOBS parallel workers (each logs to build-fuzz/fuzz-N.log)
	rm -f build-fuzz/fuzz-*.log
	cd build-fuzz && ./fuzz/fuzz_settings -runs=$$(( $(RUNS) / $(FUZZ_JOBS) )) -jobs=$(FUZZ_JOBS) \
		-workers=$(FUZZ_JOBS) corpus
	@if ls build-fuzz/crash-* build-fuzz/leak-* build-fuzz/timeout-* >/dev/null 2>&1; then \
		echo "fuzz: failing inputs in build-fuzz/"; exit 1; fi
	@grep -h "Done [0-9]* runs" build-fuzz/fuzz-*.log | awk '{n += $$2} END {print "fuzz: " n " inputs in all, none failed"}'

# Long monkey runs on the sanitizer build: make monkey EVENTS=1000000 SEED=7 [MONKEY_WORKERS=N]
EVENTS ?= 100000
SEED ?= 1
MONKEY_WORKERS ?= $(JOBS)
monkey: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSKELMIR_SANITIZE=ON -DSKELMIR_BENCH=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target skelmir-driver
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 python3 tools/monkey/monkey.py \
		--driver $(ASAN_BUILD)/skelmir-driver --events $(EVENTS) --seed $(SEED) --workers $(MONKEY_WORKERS) \
		--out monkey-out

# The find-the-correct-aircraft test answered with real taps through the driver, in both trainers, over
# SEEDS seeds from FIRST: make quiz-sweep [SEEDS=300] [FIRST=1]. Prints the counts; fails on any fault.
SEEDS ?= 300
FIRST ?= 1
quiz-sweep: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target skelmir-driver
	python3 tools/quizsweep/quiz_sweep.py --driver $(BUILD)/skelmir-driver --seeds $(SEEDS) --first $(FIRST) \
		--workers $(JOBS)

# Hours of simulated flight in turns with the contrail on, in each trainer: make soak [HOURS=10]
HOURS ?= 10
soak: build
	python3 bench/soak.py --driver $(BUILD)/skelmir-driver --hours $(HOURS)

# Redraws assets/content/helpImages/SkelmirHelp1..7.jpg from the app's own screens.
help-slides: build
	bash tools/helpslides/make_slides.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(WEB_BUILD) build-fuzz
