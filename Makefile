# Entry points: make build | make run | make test | make package
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: setup build run test test-host test-web test-e2e bench package clean

setup:
	./scripts/setup.sh

build: setup
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	./scripts/run.sh

test: build
	./scripts/test.sh

test-host:
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

test-web:
	npx vitest run

test-e2e:
	node e2e/run.mjs

package: build
	cmake --build $(BUILD_DIR) --target deb

bench: build
	./scripts/bench.sh

clean:
	rm -rf $(BUILD_DIR)
