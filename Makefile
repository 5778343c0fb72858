# make test            install what is missing, build, run the whole suite
# make test SANITIZE=1 the same with AddressSanitizer and UndefinedBehaviorSanitizer
# make build           build only
# make sim             start the simulated gateway (SIM_ARGS="--line-speed 115200 ...")
# make bench           print the speed figures against their targets
# make package         build the Debian package (build/veltrosa_*.deb)
# make fuzz            run each fuzz harness FUZZ_SECONDS (default 60) under ASan and UBSan
# make lint            the C++ files' format, then clang-tidy's checks on the sources
# make format-check    the C++ files' format only (no build needed)
# WERROR=1             with any target that builds: every compiler warning is an error

ifeq ($(SANITIZE),1)
BUILD_DIR ?= build-sanitize
CMAKE_FLAGS := -DCMAKE_BUILD_TYPE=Debug -DVELTROSA_SANITIZE=ON
else
BUILD_DIR ?= build
CMAKE_FLAGS := -DCMAKE_BUILD_TYPE=RelWithDebInfo
endif

JOBS ?= 2
CMAKE_FLAGS += -DVELTROSA_WERROR=$(if $(filter 1,$(WERROR)),ON,OFF)

.PHONY: all deps configure build test run sim bench package fuzz lint format-check clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	@cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# The simulated gateway and the console, ready to connect to it.
run: build
	@scripts/run-console $(BUILD_DIR)

# The simulated gateway on its default link, with an operator prompt on stdin.
sim: build
	@$(BUILD_DIR)/sim/veltrosa-gwsim $(SIM_ARGS)

bench: build
	@$(BUILD_DIR)/bench/sim_wire_bench
	@bench/monitor_cadence.sh $(BUILD_DIR) 60
	@bench/console_startup_memory.sh $(BUILD_DIR)
	@bench/console_cpu.sh $(BUILD_DIR) 60
	@$(BUILD_DIR)/bench/rx_view_refresh_bench 20
	@$(BUILD_DIR)/bench/tx_and_settings_refresh_bench 20
	@$(BUILD_DIR)/bench/log_and_config_bench
	@$(BUILD_DIR)/bench/traffic_page_bench
	@$(BUILD_DIR)/bench/trend_plot_bench
	@$(BUILD_DIR)/bench/update_bench
	@bench/reconnect_time.sh $(BUILD_DIR) 5
	@bench/network_read.sh $(BUILD_DIR) 20
	@bench/bridge_fleet.sh $(BUILD_DIR) 300 32
	@bench/bridge_command_flood.sh $(BUILD_DIR) 60 8 100

package: build
	@scripts/install-deps --package
	@cd $(BUILD_DIR) && cpack -G DEB >/dev/null && ls -1 $(CURDIR)/$(BUILD_DIR)/veltrosa_*.deb

FUZZ_SECONDS ?= 60
FUZZ_DIR ?= build-fuzz

fuzz:
	@scripts/install-deps --fuzz
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DVELTROSA_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS)
	@scripts/run-fuzzers $(FUZZ_DIR) $(FUZZ_SECONDS)

clean:
	rm -rf build build-sanitize build-fuzz

lint:
	@JOBS=$(JOBS) scripts/lint $(BUILD_DIR)

format-check:
	@scripts/lint --format
