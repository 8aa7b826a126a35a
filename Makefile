# The two set-up commands: `make run` and `make test`.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# The builds of the trees below share make's job server: JOBS compilers and one more, so that
# `make test` builds its three trees side by side from the start (each tree's build holds a
# job of its own) and keeps every core busy to the end.
MAKEFLAGS += -j$(shell expr $(JOBS) + 1)
# Tests at a time: twice the cores, as the tests spend about half their time waiting for
# files, sockets and the processes they start.
TEST_JOBS ?= $(shell expr 2 \* $(JOBS))
BUILD ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
# Left out of the AddressSanitizer run: the bot's strength by level plays some twenty whole
# matches per level with the strongest level's look-ahead, minutes under the sanitizer; its
# verdict is statistical and the Release run gives it. The look-ahead's own tests (its budget,
# its copies of the match, the jobs) still run under the sanitizer.
ASAN_LEFT_OUT ?= ^BotStrengthTest\.
# Tests run under ThreadSanitizer: all that its tree builds (the threaded ones, CMakeLists.txt).
TSAN_TESTS ?=
ARGS ?=
# `make install`: the game under $(DESTDIR)$(PREFIX) (binary, resources, desktop entry, icon).
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: run test tsan bench deps test-deps game build build-asan build-tsan clean install

# The game's packages; test-deps adds the test tools (GoogleTest, Benchmark, PostgreSQL, ccache).
deps:
	./scripts/install-deps

test-deps:
	./scripts/install-deps --tests

# The game alone, with what it needs (resources, icon): what `make run` compiles.
game: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	+cmake --build $(BUILD) --target handduel

build: test-deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DHANDDUEL_TESTS=ON -DHANDDUEL_BENCH=ON
	+cmake --build $(BUILD)

build-asan: test-deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DHANDDUEL_SANITIZE=ON -DHANDDUEL_TESTS=ON -DHANDDUEL_BENCH=OFF
	+cmake --build $(ASAN_BUILD)

# ThreadSanitizer: the core library and its threaded tests built with it (a build of its own,
# as it cannot be combined with AddressSanitizer).
build-tsan: test-deps
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DHANDDUEL_TSAN=ON -DHANDDUEL_TESTS=ON -DHANDDUEL_BENCH=OFF
	+cmake --build $(TSAN_BUILD) --target handduel_tests

TSAN_CTEST = cd $(TSAN_BUILD) && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" ctest --output-on-failure -j $(TEST_JOBS) $(TSAN_TESTS)

tsan: build-tsan
	$(TSAN_CTEST)

run: game
	./$(BUILD)/handduel $(ARGS)

test: build build-asan build-tsan
	cd $(BUILD) && ctest --output-on-failure -j $(TEST_JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(TEST_JOBS) -E '$(ASAN_LEFT_OUT)'
	$(TSAN_CTEST)

install: game
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

bench: build
	./$(BUILD)/handduel_bench

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD)
