# make run   - install what is missing, build, start the app
# make test  - the same set-up, then every test (normal build and AddressSanitizer + UBSan build)
# make web   - the browser build: a static site in build-web/site (emscripten)
# make web-serve - serves it on 127.0.0.1:8080 (HOST=0.0.0.0 for a phone on the same network)
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
WEB_BUILD ?= build-web
PORT ?= 8080
HOST ?= 127.0.0.1

.PHONY: deps web-deps build run test test-normal test-asan web web-serve bench fuzz clean

deps:
	@bash scripts/install-deps.sh

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

web-deps:
	@bash scripts/install-web-deps.sh

web: build web-deps
	bash scripts/build-web.sh $(BUILD) $(WEB_BUILD) $(JOBS)

web-serve: web
	node scripts/web-serve.mjs $(WEB_BUILD)/site --host $(HOST) --port $(PORT)

run: build
	./$(BUILD)/skelmir

test-normal: build web
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSKELMIR_SANITIZE=ON -DSKELMIR_BENCH=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

test: test-normal test-asan

bench: build
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done

fuzz: deps
	cmake -S . -B build-fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DSKELMIR_TESTS=OFF -DSKELMIR_BENCH=OFF -DSKELMIR_FUZZ=ON
	cmake --build build-fuzz -j $(JOBS) --target fuzz_settings
	mkdir -p build-fuzz/corpus && cp fuzz/corpus/* build-fuzz/corpus/
	./build-fuzz/fuzz/fuzz_settings -runs=$${RUNS:-1000000} build-fuzz/corpus

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(WEB_BUILD) build-fuzz
