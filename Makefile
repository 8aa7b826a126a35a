# The two set-up commands: `make run` and `make test`.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD ?= build
ASAN_BUILD ?= build-asan
ARGS ?=

.PHONY: run test bench deps build build-asan clean

deps:
	./scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS)

build-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DHANDDUEL_SANITIZE=ON -DHANDDUEL_BENCH=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target handduel_tests handduel_frontend_tests handduel

run: build
	./$(BUILD)/handduel $(ARGS)

test: build build-asan
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

bench: build
	./$(BUILD)/handduel_bench

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
