# The two entry points: `make play` builds the game and its folder only and starts
# it, `make test` builds everything and runs every test. Both install what a fresh
# Debian machine lacks first.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
CMAKE_FLAGS ?=
TEST_TIMEOUT ?= 300
JOBS ?= $(shell nproc)

.PHONY: all deps configure build play test clean

all: build

deps:
	./scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

play: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target hov_folder
	cd $(BUILD_DIR)/game && ./hov

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) --timeout $(TEST_TIMEOUT)

clean:
	rm -rf $(BUILD_DIR)
