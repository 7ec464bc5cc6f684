// <regex>, for the tests that match program output against patterns (a name
// of its own: "regex.h" would shadow the system header of that name).
// GCC 12 warns inside libstdc++'s own <regex> (a std::function it moves) in
// optimised builds with sanitizers: a false positive of that header, kept
// out of the tests' warnings here.
#pragma once

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <regex>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
