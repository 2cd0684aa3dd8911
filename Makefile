# Set-up, build and test in one command each; see README.md.
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60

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

fuzz:
	@bash tools/install-deps.sh --fuzz
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	@set -e; for f in $$(find build/fuzz -name 'fuzz_*' -type f -executable); do \
	  echo "== $$f"; mkdir -p build/fuzz/corpus/$$(basename $$f) build/fuzz/crashes/$$(basename $$f); \
	  "$$f" -max_total_time=$(FUZZ_SECONDS) -artifact_prefix=build/fuzz/crashes/$$(basename $$f)/ \
	    build/fuzz/corpus/$$(basename $$f); done

clean:
	rm -rf build
