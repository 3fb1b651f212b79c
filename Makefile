# The front door.  Every target installs what is missing and builds first.
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)

.PHONY: all build run test test-asan bench sheet fuzz install clean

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

PREFIX ?= $(HOME)/.local
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
