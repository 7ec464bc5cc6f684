// A few thousand mutated and random inputs through the built polygcd. Every
// run must end one of two clean ways: status 0 with exactly two well-formed
// result lines and nothing on standard error, or status 1 with exactly one
// known message on standard error and at most the first result line.
#include "support/emulator.h"
#include "support/run_process.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

namespace {

// The bracketed form's hint after a letter or a ^ where it expected a [ or
// a coefficient.
#define HINT "polygcd: for polynomials written as x^4 - 1, use -x (see --help)\n"
const std::set<std::string> known_messages = {"bad modulus input\n",
                                              "bad vector input\n",
                                              "bad ZZ input\n",
                                              "ZZ_pContext: p must be > 1\n",
                                              "bad vector input\n" HINT,
                                              "bad ZZ input\n" HINT,
                                              "ZZ_p: division by non-invertible element\n"};

// "[c0 c1 ... cn]": decimal coefficients without leading zeros, separated by
// one blank, the last nonzero; or "[]".
bool well_formed_line(const std::string &line) {
    if (line.size() < 2 || line.front() != '[' || line.back() != ']')
        return false;
    const std::string body = line.substr(1, line.size() - 2);
    if (body.empty())
        return true;
    std::size_t start = 0;
    std::string last;
    for (;;) {
        const std::size_t blank = body.find(' ', start);
        const std::string number = body.substr(start, blank - start);
        if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos ||
            (number.size() > 1 && number[0] == '0'))
            return false;
        last = number;
        if (blank == std::string::npos)
            break;
        start = blank + 1;
    }
    return last != "0";
}

std::vector<std::string> lines_of(const std::string &out, bool &complete) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t nl; (nl = out.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(out.substr(start, nl - start));
    complete = start == out.size();
    return lines;
}

// The failure, if any, of one run; empty when it ended cleanly.
std::string judge(const ProcessResult &r) {
    if (r.signal != 0)
        return "killed by signal " + std::to_string(r.signal);
    bool complete = false;
    const std::vector<std::string> lines = lines_of(r.out, complete);
    if (!complete)
        return "standard output ends inside a line";
    for (const std::string &line : lines)
        if (!well_formed_line(line))
            return "malformed result line: " + line;
    if (r.exit_status == 0) {
        if (lines.size() != 2)
            return "status 0 with " + std::to_string(lines.size()) + " lines";
        if (!r.err.empty())
            return "status 0 with standard error: " + r.err;
        return "";
    }
    if (r.exit_status == 1) {
        if (known_messages.count(r.err) == 0)
            return "status 1 with unknown standard error: " + r.err;
        if (lines.size() > 1)
            return "status 1 with two result lines";
        return "";
    }
    return "exit status " + std::to_string(r.exit_status);
}

// Inputs: well-formed ones over a spread of moduli, then mutated.
class InputMaker {
  public:
    explicit InputMaker(unsigned seed) : rng(seed) {}

    std::string next() {
        std::string s = valid();
        const int mutations = pick(0, 4);
        for (int i = 0; i < mutations; ++i)
            mutate(s);
        if (pick(0, 19) == 0)
            s = random_bytes(pick(0, 40));
        return s;
    }

  private:
    std::mt19937 rng;

    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

    std::string number() {
        static const char *const specials[] = {"0",
                                               "-0",
                                               "1",
                                               "-1",
                                               "9223372036854775807",
                                               "-9223372036854775808",
                                               "9223372036854775808",
                                               "18446744073709551617"};
        if (pick(0, 4) == 0)
            return specials[pick(0, 7)];
        std::string s = pick(0, 3) == 0 ? "-" : "";
        const int digits = pick(0, 9) == 0 ? pick(19, 60) : pick(1, 6);
        for (int i = 0; i < digits; ++i)
            s += static_cast<char>('0' + pick(0, 9));
        return s;
    }

    std::string space() {
        static const char blanks[] = " \t\n\v\f\r";
        std::string s;
        for (int n = pick(0, 2); n > 0; --n)
            s += blanks[pick(0, 5)];
        return s;
    }

    std::string poly() {
        std::string s = space() + "[";
        for (int n = pick(0, 8); n > 0; --n)
            s += space() + number() + (pick(0, 1) ? " " : space());
        return s + "]";
    }

    std::string valid() {
        static const char *const moduli[] = {"2",
                                             "3",
                                             "7",
                                             "6",
                                             "12",
                                             "30",
                                             "1",
                                             "0",
                                             "-5",
                                             "2147483647",
                                             "9223372036854775807",
                                             "9223372036854775783",
                                             "4294967296"};
        return space() + moduli[pick(0, 12)] + " " + poly() + space() + poly() +
               (pick(0, 3) == 0 ? " trailing" : "");
    }

    std::string random_bytes(int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += static_cast<char>(pick(0, 255));
        return s;
    }

    void mutate(std::string &s) {
        static const char alphabet[] = "[]-+0123456789 \t\n\v\f\r,x.e";
        const std::size_t at = s.empty() ? 0 : static_cast<std::size_t>(pick(0, int(s.size()) - 1));
        switch (pick(0, 5)) {
        case 0: // a byte of the grammar
            s.insert(at, 1, alphabet[pick(0, int(sizeof alphabet) - 2)]);
            break;
        case 1: // NUL or a high byte
            s.insert(at, 1, pick(0, 1) ? '\0' : static_cast<char>(pick(128, 255)));
            break;
        case 2: // a stray sign
            s.insert(at, 1, "-+"[pick(0, 1)]);
            break;
        case 3: // delete
            if (!s.empty())
                s.erase(at, 1);
            break;
        case 4: // truncate
            s.resize(at);
            break;
        default: // repeat a span
            s.insert(at, s.substr(at, static_cast<std::size_t>(pick(1, 8))));
            break;
        }
    }
};

// The same inputs on every machine; fewer under the sanitizers and the
// emulator, which slow every start of the program several times over.
#if defined(POLYGCD_SANITIZE) || defined(POLYGCD_EMULATED)
constexpr int hostile_runs = 1000;
#else
constexpr int hostile_runs = 3000;
#endif

TEST(HostileInput, EveryRunEndsCleanly) {
    InputMaker maker(20261216);
    int runs = 0, successes = 0;
    for (; runs < hostile_runs; ++runs) {
        const std::string input = maker.next();
        ProcessResult r = run_process(POLYGCD_BIN, {}, input);
        // Under qemu, about one start in a few thousand, more on a loaded
        // machine, ends with status 1 and nothing on standard error, and
        // the same input then runs cleanly. polygcd is deterministic: a
        // fault of its own ends the same way the second time too.
        if (emulated && r.exit_status == 1 && r.signal == 0 && r.err.empty())
            r = run_process(POLYGCD_BIN, {}, input);
        const std::string failure = judge(r);
        ASSERT_EQ(failure, "") << "input: " << testing::PrintToString(input);
        successes += r.exit_status == 0;
    }
    // Both ways of ending must have been exercised for the test to mean anything.
    EXPECT_GT(successes, 0);
    EXPECT_LT(successes, runs);
    std::printf("%d inputs, %d accepted\n", runs, successes);
}

} // namespace
