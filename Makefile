# The front door.  Every target installs what is missing and builds first.
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)

.PHONY: all build run web test test-asan bench sheet fuzz lint format format-check install image clean

all: build

build:
	scripts/bootstrap $(BUILD)

run:
	scripts/run $(BUILD)

# The courseware in a browser tab: zelvane-web serves the page (WEB_LISTEN=ADDR:PORT to move it).
WEB_LISTEN ?= 127.0.0.1:8080
web: build
	$(BUILD)/courseware/zelvane-web --listen $(WEB_LISTEN)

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

# clang-tidy (.clang-tidy) over platform/, fronts/, fli/ and audio/, but the files scripts/lint names; clean means no finding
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

# The server's image (deploy/Dockerfile), with docker when its engine runs, else podman.
IMAGE ?= zelvane-web
image:
	scripts/image $(IMAGE)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
