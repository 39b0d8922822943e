# Aloft: `make run` flies the default scene, `make test` builds and runs every test.
# Both install what is missing (Debian packages) first.

BUILD ?= build
ASAN_BUILD ?= build-asan
CLANG_BUILD ?= build-clang
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
SCENE ?= assets/scenes/default.json

.PHONY: all deps build run test asan test-asan test-clang clang-deps fuzz fuzz-deps bench soak format \
	format-check clean web web-deps serve-web test-web

all: build

deps:
	@./scripts/install-deps.sh

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

# Opens the window when there is a display; otherwise flies headless and prints the summary.
run: build
	./$(BUILD)/aloft --scene $(SCENE) $(if $(or $(DISPLAY),$(WAYLAND_DISPLAY)),,--headless --seconds 30)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

$(ASAN_BUILD)/build.ninja: | deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DALOFT_SANITIZE=ON -DALOFT_BENCH=OFF

# The same suite under the address and undefined-behaviour sanitizers.
test-asan: deps $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

asan: test-asan

clang-deps:
	@./scripts/install-deps.sh clang

$(CLANG_BUILD)/build.ninja: | clang-deps
	cmake -S . -B $(CLANG_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_COMPILER=clang++ -DALOFT_BENCH=OFF

# The suite built by clang, then every shipped scene flown by both builds and the dumps compared
# byte for byte (scripts/compare-builds.sh).
test-clang: build clang-deps $(CLANG_BUILD)/build.ninja
	cmake --build $(CLANG_BUILD) -j $(JOBS)
	ctest --test-dir $(CLANG_BUILD) --output-on-failure -j $(JOBS)
	./scripts/compare-builds.sh $(abspath $(BUILD))/aloft $(abspath $(CLANG_BUILD))/aloft

fuzz-deps:
	@./scripts/install-deps.sh fuzz

$(FUZZ_BUILD)/build.ninja: | fuzz-deps
	CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DALOFT_FUZZ=ON -DALOFT_BENCH=OFF

# Each libFuzzer target for FUZZ_SECONDS (default 60), from the seeds and the regression corpus;
# what it finds is copied into fuzz/regressions/ (see fuzz/README.md).
fuzz: fuzz-deps $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target aloft_fuzz_scene aloft_fuzz_timeline aloft_fuzz_settings aloft_fuzz_events aloft_fuzz_recording
	./scripts/fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The browser build (docs/web.md): Debian's Emscripten, Bullet from Debian's source package.
WEB_BUILD ?= build-web
WEB_PORT ?= 8080
WEB_HOST ?= 127.0.0.1
WEB_ENV = NODE_PATH=/usr/share/nodejs

web-deps:
	@./scripts/install-deps.sh web

$(WEB_BUILD)/build.ninja: | web-deps
	$(WEB_ENV) emcmake cmake -S . -B $(WEB_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release

# The site in $(WEB_BUILD)/site and the Node runner $(WEB_BUILD)/aloft-headless.js.
web: web-deps $(WEB_BUILD)/build.ninja
	$(WEB_ENV) cmake --build $(WEB_BUILD) -j $(JOBS)

serve-web: web
	python3 scripts/serve-web.py $(WEB_BUILD)/site $(WEB_PORT) $(WEB_HOST)

# In Debian's chromium, headless, through playwright-core (pinned in web/test/package-lock.json;
# it never downloads a browser). The native build is there for the frame-time ratio; then every
# scene on the native build, the clang build when it is built, and the Node runner
# (scripts/compare-builds.sh: dumps, and the native recordings replayed on the others).
test-web: web build
	cd web/test && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --silent
	node web/test/run.js --site $(WEB_BUILD)/site --native $(BUILD)/aloft --node-runner $(WEB_BUILD)/aloft-headless.js
	./scripts/compare-builds.sh --tolerate-listed $(abspath $(BUILD))/aloft \
	  $(if $(wildcard $(CLANG_BUILD)/aloft),$(abspath $(CLANG_BUILD))/aloft) "node $(abspath $(WEB_BUILD))/aloft-headless.js"

bench: build
	./$(BUILD)/aloft_bench --benchmark_out=bench/results.json --benchmark_out_format=json

# A day of flight far from the origin (SOAK_HOURS, default 24; a few minutes on one core).
SOAK_HOURS ?= 24
soak: build
	cmake --build $(BUILD) --target aloft_soak
	./$(BUILD)/aloft_soak $(SOAK_HOURS)

FORMAT_FILES = $(shell git ls-files '*.cpp' '*.h' '*.inl')
format:
	clang-format -i $(FORMAT_FILES)

format-check:
	@clang-format --dry-run --Werror $(FORMAT_FILES) && echo "format-check: $(words $(FORMAT_FILES)) files clean"

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(CLANG_BUILD) $(FUZZ_BUILD) $(WEB_BUILD)
