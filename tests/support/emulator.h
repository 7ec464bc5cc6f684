// Cross-built, the tests run under an emulator (qemu-aarch64 in user mode),
// which differs from a processor of its own in the few ways the tests meet.
#pragma once

#if defined(POLYGCD_EMULATED)
constexpr bool emulated = true;
#else
constexpr bool emulated = false;
#endif

// The death-test style for a test that needs a process of its own. Natively,
// "threadsafe" starts the test binary afresh; under the emulator the system
// cannot start that binary itself, and "fast", a fork of the test process,
// stands in: CTest runs every test in a process of its own, so the fork
// starts as fresh.
inline const char *fresh_process_death_test_style() { return emulated ? "fast" : "threadsafe"; }
