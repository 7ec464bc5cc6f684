// polygcd's run on one problem: its two lines on standard output, as soon
// as each is computed, with --bezout the cofactors after them, and with
// --steps euklid's divisions after those.
#pragma once

#include "modulus/path.h"
#include "text/format.h"
#include "word/wordpoly.h"

#include <NTL/ZZ_pX.h>

namespace polygcd {

struct RunOptions {
    unsigned threads = 1;
    bool steps = false;  // --steps
    bool bezout = false; // --bezout
    TextFormat format;
    // Each line flushed as it is written; a run of many problems flushes
    // when it would wait for input instead (the lines still whole).
    bool flush_each_line = true;
};

// The library's current modulus and its path, set again only when a
// problem's modulus differs from the one before.
struct ModulusInUse {
    bool set = false;
    NTL::ZZ p;
    ModulusPath path;
    void use(const NTL::ZZ &q);
};

// The problem a, b modulo the library's current modulus p, whose path is
// path: on words where its residues are words (a and b must then be words
// modulo p), otherwise on the library's polynomials. A result line is
// written with the status line erased before it (process/progress.h) and
// flushed (as options say), and a failed write ends the run (process/failure.h). The errors
// come in the order of the lines: with --steps, the divisions up to a
// leading coefficient without inverse are written, and then its error ends
// the run.
void run_problem(WordPoly a, WordPoly b, const ModulusPath &path, const RunOptions &options);
void run_problem(const NTL::ZZ_pX &a, const NTL::ZZ_pX &b, const ModulusPath &path,
                 const RunOptions &options);

} // namespace polygcd
