# Set-up, build and test in one command each; see README.md.
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
# Longest a single fuzz input may run before it counts as a hang.
FUZZ_TIMEOUT ?= 20

.PHONY: deps run test test-lua51 tsan bench benches fuzz clean

deps:
	@bash tools/install-deps.sh

# Builds the headless client and the sample game, then runs it (RUN_ARGS adds client options).
run: deps
	cmake --preset debug
	cmake --build --preset debug -j $(JOBS) --target client sample_game
	build/debug/app/client $(RUN_ARGS)

test: deps
	cmake --preset debug
	cmake --build --preset debug -j $(JOBS)
	ctest --preset debug

# The binding and script tests against PUC Lua 5.1 (LuaJIT is the default VM).
test-lua51: deps
	cmake -S . -B build/lua51 -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARN_SANITIZE=address -DTARN_LUA=lua5.1
	cmake --build build/lua51 -j $(JOBS) --target platform_luabind_tests script_tests
	build/lua51/platform/luabind/platform_luabind_tests
	build/lua51/script/script_tests

tsan: deps
	cmake --preset tsan
	cmake --build --preset tsan -j $(JOBS)
	ctest --preset tsan

benches: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target benches

bench: benches
	@set -e; for b in build/release/bench/bench_*; do \
	  [ -x "$$b" ] || continue; echo "== $$b"; "$$b" --benchmark_min_time=0.2; done

# Builds the libFuzzer targets with clang and runs each for FUZZ_SECONDS from a
# copy of its seed corpus in build/fuzz/corpus/ (the source tree is never
# written); findings go to build/fuzz/crashes/<target>/, each run's log to
# build/fuzz/logs/. CI runs it briefly: make fuzz FUZZ_SECONDS=5.
fuzz:
	@bash tools/install-deps.sh --fuzz
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	@set -e; mkdir -p build/fuzz/logs; \
	while read -r f seeds; do \
	  [ -n "$$f" ] || continue; n=$$(basename "$$f"); \
	  mkdir -p build/fuzz/corpus/$$n build/fuzz/crashes/$$n; \
	  if [ -d "$$seeds" ]; then cp -f "$$seeds"/* build/fuzz/corpus/$$n/; else echo "== $$n: no seeds in $$seeds"; fi; \
	  if "$$f" -max_total_time=$(FUZZ_SECONDS) -timeout=$(FUZZ_TIMEOUT) -rss_limit_mb=2048 \
	      -artifact_prefix=build/fuzz/crashes/$$n/ build/fuzz/corpus/$$n \
	      < /dev/null > build/fuzz/logs/$$n.log 2>&1; then \
	    echo "== $$n: $$(grep -E '^Done [0-9]+ runs' build/fuzz/logs/$$n.log | tail -n 1)"; \
	  else \
	    echo "== $$n FAILED (log: build/fuzz/logs/$$n.log, input: build/fuzz/crashes/$$n/)"; \
	    tail -n 60 build/fuzz/logs/$$n.log; exit 1; \
	  fi; \
	done < build/fuzz/fuzzers.txt

clean:
	rm -rf build
