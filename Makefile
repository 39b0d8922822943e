# Aloft: `make run` flies the default scene, `make test` builds and runs every test.
# Both install what is missing (Debian packages) first.

BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
SCENE ?= assets/scenes/default.json

.PHONY: all deps build run test asan test-asan bench format format-check clean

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

bench: build
	./$(BUILD)/aloft_bench --benchmark_out=bench/results.json --benchmark_out_format=json

FORMAT_FILES = $(shell git ls-files '*.cpp' '*.h' '*.inl')
format:
	clang-format -i $(FORMAT_FILES)

format-check:
	@clang-format --dry-run --Werror $(FORMAT_FILES) && echo "format-check: $(words $(FORMAT_FILES)) files clean"

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
