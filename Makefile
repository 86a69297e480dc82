# Two commands do all set-up on a fresh Debian machine:
#   make run    install what is missing, build optimised, start the server in run/
#   make test   install what is missing, build with sanitizers, run the whole suite
# Also: make bench (benchmarks, optimised), make fuzz (libFuzzer, needs clang).

JOBS      ?= $(shell nproc)
TEST_DIR  := build-test
REL_DIR   := build-release
BENCH_DIR := build-bench
FUZZ_DIR  := build-fuzz
RUN_DIR   := run
FUZZ_SECONDS ?= 60

.PHONY: all deps build run test bench fuzz clean

all: build

deps:
	@scripts/install-deps

build: deps
	cmake -S . -B $(REL_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEX_TESTS=OFF
	cmake --build $(REL_DIR) -j $(JOBS)

# The run directory is made from lib/, quorvex.cfg and the chat filter's word
# list swearing.txt on first use and never
# overwritten afterwards, so saves, logs and the operator's settings survive.
run: build
	@mkdir -p $(RUN_DIR)
	@[ -d $(RUN_DIR)/lib ] || cp -r lib $(RUN_DIR)/lib
	@[ -f $(RUN_DIR)/quorvex.cfg ] || cp quorvex.cfg $(RUN_DIR)/quorvex.cfg
	@[ -f $(RUN_DIR)/swearing.txt ] || cp swearing.txt $(RUN_DIR)/swearing.txt
	@ln -sf ../$(REL_DIR)/vantlet $(RUN_DIR)/vantlet.rpg
	cd $(RUN_DIR) && QUORVEX_PATH=./lib/ exec ../$(REL_DIR)/quorvex.server

test: deps
	cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Debug -DQUORVEX_SANITIZE=ON
	cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && ctest --output-on-failure -j $(JOBS)

bench: deps
	cmake -S . -B $(BENCH_DIR) -DCMAKE_BUILD_TYPE=Release -DQUORVEX_TESTS=OFF -DQUORVEX_BENCH=ON
	cmake --build $(BENCH_DIR) -j $(JOBS)
	$(BENCH_DIR)/bench/quorvex_bench

fuzz:
	@scripts/install-deps clang
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEX_TESTS=OFF -DQUORVEX_FUZZ=ON
	cmake --build $(FUZZ_DIR) -j $(JOBS)
	scripts/fuzz-campaign $(FUZZ_DIR) $(FUZZ_SECONDS)

clean:
	rm -rf $(TEST_DIR) $(REL_DIR) $(BENCH_DIR) $(FUZZ_DIR)
