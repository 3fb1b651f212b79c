# The front door.  Every target installs what is missing and builds first.
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
# The suite mostly waits on programs, X servers and browsers: it runs more cases at once than
# there are cores (on two cores -j6 halved the suite's time and everything passed).
TEST_JOBS  ?= $(shell echo $$(( $$(nproc) * 2 + 2 )))

.PHONY: all build run web test test-asan soak bench sheet fuzz lint format format-check install image clean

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
	cd $(BUILD) && ctest --output-on-failure -j $(TEST_JOBS) --timeout 600

test-asan:
	scripts/bootstrap $(ASAN_BUILD) -DZELVANE_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(TEST_JOBS) --timeout 900

# The timing-sensitive suites again and again on two cores beside a CPU load (scripts/soak -h)
SOAK_ROUNDS ?= 5
SOAK_CORES  ?= 0,1
SOAK_LOAD   ?= 2
soak:
	scripts/soak -n $(SOAK_ROUNDS) -c $(SOAK_CORES) -l $(SOAK_LOAD) $(BUILD)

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
