# Quorvel: the commands a newcomer needs. Each installs what is missing first.
#   make test   build everything and run every test (Linux, sanitizers, Wine, X11)
#   make run    start the native Linux Quorvel on your X11 display (or a scripted demo without one);
#               it sets up only what the native program needs
#   make run-windows  start Quorvel.exe under Wine (or its scripted demo without a display)
#   make install      install the native quorvel (PREFIX=/usr/local, DESTDIR for staging)
#   make package      build the Debian package build/linux-x11/package/quorvel_*.deb
#   make bench  build and run the benchmarks, print one table
#   make fuzz   run the fuzz targets for a while
#   make soak   run make test on fresh clones again and again (RUNS=10 HOGS=0), to find a flaky case
.PHONY: all setup setup-native build build-linux build-asan build-windows build-windows64 build-x11 test test-linux \
        test-asan test-windows test-windows32 test-fuzz test-x11 test-x11-e2e test-x11-sni test-x11-desktops test-package run run-windows bench fuzz soak \
        install package clean

JOBS ?= $(shell nproc)
CTEST_FLAGS = --output-on-failure -j $(JOBS)

all: build

setup:
	@scripts/setup.sh

setup-native:
	@scripts/setup.sh --native

build: build-linux build-asan build-windows build-windows64 build-x11

build-linux: setup
	@cmake --preset linux >/dev/null
	@cmake --build build/linux -j $(JOBS)

build-asan: setup
	@cmake --preset linux-asan >/dev/null
	@cmake --build build/linux-asan -j $(JOBS)

build-windows: setup
	@cmake --preset windows >/dev/null
	@cmake --build build/windows -j $(JOBS)

build-windows64: setup
	@cmake --preset windows64 >/dev/null
	@cmake --build build/windows64 -j $(JOBS)

build-x11: setup
	@cmake --preset linux-x11 >/dev/null
	@cmake --build build/linux-x11 -j $(JOBS)

# Two groups side by side (scripts/test-lanes.sh): the Windows edition under
# Wine, and everything else. Each has displays of its own.
test: build
	@scripts/test-lanes.sh windows "test-windows" \
	    linux "test-linux test-asan test-fuzz test-x11 test-x11-e2e test-x11-sni test-x11-desktops test-package"
	@echo "make test: all suites passed"

test-linux:
	@echo "== unit tests (native)"
	@cd build/linux && ctest $(CTEST_FLAGS)

test-asan:
	@echo "== unit tests (AddressSanitizer + UndefinedBehaviorSanitizer)"
	@cd build/linux-asan && ctest $(CTEST_FLAGS)

# Wine tests share one display and one Wine prefix, so they run one at a time.
test-windows:
	@echo "== Windows-side and end-to-end tests (under Wine on a private Xvfb display)"
	@scripts/with-display.sh sh -c 'cd build/windows64 && ctest --output-on-failure'
	@echo "Windows-side tests ran under $$(/usr/lib/wine/wine64 --version) (64-bit build, private Xvfb display)"
	@$(MAKE) --no-print-directory test-windows32

# The shipped 32-bit build: its Windows-side tests, and the 64-bit end-to-end
# driver against its Quorvel.exe. Skipped, saying so, where 32-bit Wine cannot run.
test-windows32:
	@if scripts/win32-ready.sh; then \
	  echo "== Windows-side and end-to-end tests of the 32-bit build ($$(scripts/win32-ready.sh --how))"; \
	  scripts/with-display.sh sh -c 'cd build/windows && ctest --output-on-failure'; \
	else \
	  echo "32-bit build not run: 32-bit Wine cannot start here (scripts/setup-wine32.sh says why)"; \
	fi

# The X11 services against a real window manager (openbox on a private Xvfb).
test-x11:
	@echo "== Linux desktop edition: X11 services and Qt forms (openbox on a private Xvfb display)"
	@scripts/with-openbox.sh sh -c 'cd build/linux-x11 && ctest --output-on-failure'

# The native quorvel used as a person uses it, on openbox with a tray host
# (tests/e2e_x11/README.md). The cases need the display to themselves.
test-x11-e2e:
	@echo "== end-to-end tests of the native quorvel (openbox and a tray host on a private Xvfb display)"
	@scripts/with-openbox.sh build/linux-x11/e2e_x11_tests --gtest_color=no --quorvel=build/linux-x11/quorvel \
	    --test-window=build/linux-x11/quorvel-test-window

# The same program on a status notifier tray: xfwm4 and xfce4-panel's status
# tray, on a private Xvfb display and D-Bus session bus (tests/e2e_sni).
test-x11-sni:
	@echo "== end-to-end tests of the native quorvel on a status notifier tray (xfwm4 and xfce4-panel on a private Xvfb display)"
	@scripts/with-xfce.sh build/linux-x11/e2e_sni_tests --gtest_color=no --quorvel=build/linux-x11/quorvel

# A short pass of the same cases (tests/e2e_x11/desktop_pass_test.cpp) on
# each of the other desktops, each on a display of its own
# (scripts/with-desktop.sh; xfce's status tray through scripts/with-xfce.sh);
# openbox runs them in test-x11-e2e. Every desktop has a session bus of its
# own with a stand-in notification service on it, whatever else the machine
# has installed; the last row is i3 again without one, where its notice is a
# message box. lxqt (lxqt-panel 1.2) is not a row yet: the panel pops up an
# empty menu of its own beside quorvel's on a right click and keeps it open,
# unseen, until the next press on the panel, which only closes it, so every
# other right click opens nothing (make test-x11-desktops DESKTOPS=lxqt).
# awesome is not a row yet either: in one run of three its first case found
# two icons of quorvel's docked in its tray, a case not yet understood
# (make test-x11-desktops DESKTOPS=awesome runs it).
DESKTOPS = icewm kwin i3 fluxbox xfce
test-x11-desktops:
	@for d in $(DESKTOPS); do \
	  echo "== end-to-end pass of the native quorvel on $$d (scripts/with-desktop.sh $$d)"; \
	  start=$$(date +%s); \
	  scripts/with-desktop.sh $$d build/linux-x11/e2e_x11_tests --gtest_color=no --gtest_filter='DesktopPass.*' \
	      --quorvel=build/linux-x11/quorvel --test-window=build/linux-x11/quorvel-test-window || exit 1; \
	  echo "$$d: pass done in $$(( $$(date +%s) - start )) s"; \
	done
	@echo "== the notice of the end-to-end pass on i3 with no notification service (a message box)"
	@QUORVEL_NOTIFICATIONS=0 scripts/with-desktop.sh i3 build/linux-x11/e2e_x11_tests --gtest_color=no \
	    --gtest_filter='DesktopPass.TileAndCascadeFillTheWorkArea' \
	    --quorvel=build/linux-x11/quorvel --test-window=build/linux-x11/quorvel-test-window

# The Debian package installed into this machine, used as a user who is not
# root, and removed again (scripts/test-package.sh).
test-package:
	@echo "== the Debian package: dpkg -i, the launcher as a user, a verb, autostart, dpkg -r"
	@scripts/test-package.sh

test-fuzz:
	@if [ -x scripts/fuzz.sh ]; then echo "== fuzz targets (short run)"; scripts/fuzz.sh --short; fi

# The native program alone: none of the Windows edition's set-up. The demo
# without a display shows a plain X11 client of ours (quorvel-test-window)
# among its sample windows, so that is built too.
run: setup-native
	@cmake --preset linux-x11 >/dev/null
	@cmake --build build/linux-x11 -j $(JOBS) --target quorvel quorvel-test-window
	@scripts/run.sh

PREFIX ?= /usr/local
install: setup-native
	@cmake --preset linux-x11 -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null
	@cmake --build build/linux-x11 -j $(JOBS) --target quorvel quorvel-desktop-files
	@DESTDIR=$(DESTDIR) cmake --install build/linux-x11 --strip

package: setup-native
	@cmake --preset linux-x11 -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
	@cmake --build build/linux-x11 -j $(JOBS) --target quorvel quorvel-desktop-files
	@cd build/linux-x11 && cpack >/dev/null 2>&1 || (cd build/linux-x11 && cpack)
	@ls build/linux-x11/package/quorvel_*.deb

run-windows: build-windows build-windows64
	@scripts/run-windows.sh

bench: build-windows64 build-linux build-x11
	@scripts/bench.sh

fuzz: setup
	@scripts/fuzz.sh

# Not part of make test: each run is a whole make test on a clone of HEAD.
RUNS ?= 10
HOGS ?= 0
soak:
	@scripts/soak.sh --runs $(RUNS) --hogs $(HOGS)

# The settings of `make run` live in .run/, outside build/, and stay.
clean:
	rm -rf build
