# The front door.  Every target installs what is missing and builds first.
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)

.PHONY: all build run test test-asan bench sheet fuzz lint format format-check install clean

all: build

build:
	scripts/bootstrap $(BUILD)

run:
	scripts/run $(BUILD)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

test-asan:
	scripts/bootstrap $(ASAN_BUILD) -DZELVANE_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 900

bench: build
	scripts/bench $(BUILD)

sheet: build
	cmake --build $(BUILD) --target sheet

fuzz:
	scripts/fuzz

# clang-tidy over platform/, fli/ and audio/ (.clang-tidy); clean means no finding at all
lint: build
	scripts/lint $(BUILD)

# clang-format over the tree (.clang-format): in place, or only checked
format:
	scripts/format

format-check:
	scripts/format --check

PREFIX ?= $(HOME)/.local
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
