// mereni and its table in-process; polygcd-sweep as a black box.
#include "process/failure.h"
#include "support/emulator.h"
#include "support/patterns.h"
#include "support/printable.h"
#include "support/run_process.h"
#include "sweep/computations.h"
#include "sweep/mereni.h"
#include "sweep/plot.h"
#include "sweep/report.h"

#include <NTL/ZZ_p.h>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <regex>
#include <sstream>
#include <sys/resource.h>

using namespace NTL;
using namespace polygcd;

namespace {

// Checks the timing sweep at two levels: calls made straight into mereni, time_gcd,
// time_computations and the table, figure and tick functions, and runs of the built polygcd-sweep
// program judged by its exit status and its two output streams. Times differ from run to run, so
// the tests of real sweeps compare sizes, column names and punctuation, and exact times appear
// only where a test supplies them itself. NTL keeps the modulus and the random generator as shared
// state, so a test has to set the modulus before it builds polynomials and the seed before it
// compares drawn pairs. A recording computation stands in for a GCD where the pairs themselves
// matter.
std::string table(long mez1, long mez2, long krok, long opak) {
    ZZ_p::init(to_ZZ(2147483647L));
    std::ostringstream out;
    mereni(out, mez1, mez2, krok, opak);
    return out.str();
}

// The sizes of the rows of a table "{{size,seconds}, ...}\n", checking its
// punctuation and that every time is a non-negative number; {-1} when the
// text is not such a table.
std::vector<long> sizes_in(const std::string &table) {
    // None of the size lists expected in these tests contains -1, so a malformed text fails the
    // comparison instead of passing for a short table.
    const std::vector<long> malformed{-1};
    std::vector<long> sizes;
    const char *s = table.c_str();
    if (*s++ != '{')
        return malformed;
    // A row opens with a brace, while the table's own closing brace ends the loop. "{}\n"
    // therefore passes through without a round and yields an empty list, not the malformed one.
    while (*s == '{') {
        char *end = nullptr;
        const long size = std::strtol(s + 1, &end, 10);
        // strtol leaves end where it started when it finds no digits, so this also catches a row
        // without a size.
        if (end == s + 1 || *end != ',')
            return malformed;
        s = end + 1;
        // The span takes only characters of a plain number. "inf" and "nan" begin outside the set
        // and give n = 0, which is rejected below, and so does a time with a plus sign in its
        // exponent, where the span stops early.
        const std::size_t n = std::strspn(s, "0123456789.e-");
        // The copy ends at the span, so strtod must consume all of it to reach the terminator. For
        // "0.01}, " the span is 4 characters, and a text such as "1-2" stops strtod at the minus
        // and is refused.
        const std::string number(s, n);
        const double t = std::strtod(number.c_str(), &end);
        if (n == 0 || *end != '\0' || t < 0 || std::strncmp(s + n, "}, ", 3) != 0)
            return malformed;
        s += n + 3;
        sizes.push_back(size);
    }
    // After the last row exactly the closing brace and the newline may remain, so text after the
    // table is an error as well.
    return std::string(s) == "}\n" ? sizes : malformed;
}

TEST(Mereni, WritesOneRowPerSize) {
    // Both limits are inclusive: equal limits give one row.
    EXPECT_EQ(sizes_in(table(5, 5, 1, 3)), std::vector<long>{5});
    // The step need not land on the upper limit: 1, 5 and 9 are timed, and 13 would be past 10.
    EXPECT_EQ(sizes_in(table(1, 10, 4, 2)), (std::vector<long>{1, 5, 9}));
    EXPECT_EQ(sizes_in(table(0, 0, 1, 5)), std::vector<long>{0});
    // A lower limit above the upper one is no error at this level; the table just has no rows. The
    // program itself refuses such arguments.
    EXPECT_EQ(table(2, 1, 1, 1), "{}\n");
}

TEST(Mereni, NoRepetitionsTimeAnEmptySpan) {
    ZZ_p::init(to_ZZ(2147483647L));
    // With zero repetitions the row is still there, and its time covers a loop that does nothing,
    // hence a bound close to zero and not an exact 0.
    const std::vector<Timing> rows = time_gcd(3000, 3000, 1, 0);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_LT(rows[0].seconds, 0.001);
}

TEST(Mereni, TableUsesTheDefaultFloatingPointFormat) {
    std::ostringstream out;
    // The default stream format keeps six significant digits, drops trailing zeros and turns to an
    // exponent for small values: 1.0 / 3 becomes 0.333333 and 2.5e-05 stays as it is. The
    // separator follows the last row too, which sizes_in relies on.
    write_table(out, {{100, 0.015}, {200, 0.25}, {300, 0}, {400, 1.0 / 3}, {500, 2.5e-05}});
    EXPECT_EQ(out.str(), "{{100,0.015}, {200,0.25}, {300,0}, {400,0.333333}, {500,2.5e-05}, }\n");
}

// A computation that times nothing but records what the sweep hands it:
// for each row, the pair it was prepared with, and the pair each run saw.
struct Recorder {
    struct Row {
        std::string prepared;
        std::vector<std::string> runs;
    };
    std::vector<Row> rows;

    // Pairs are compared as text, so a recorded pair stays as it was even if the sweep later
    // reuses its polynomials.
    static std::string text(const ZZ_pX &a, const ZZ_pX &b) {
        std::ostringstream s;
        s << a << ' ' << b;
        return s.str();
    }

    // The returned computation holds a pointer to this recorder, which must outlive the sweep and
    // must not be moved meanwhile.
    Computation computation(const std::string &name) {
        return {name,
                [this](const ZZ_pX &a, const ZZ_pX &b) {
                    rows.push_back({text(a, b), {}});
                    // The pointer stays valid only until the next push_back may move the rows, so
                    // the runs of one row have to be over before this recorder is prepared for the
                    // next.
                    Row *row = &rows.back();
                    // The run refers to the sweep's own polynomials and reads them anew each time.
                    // A pair changed between preparation and a run, or between two runs, would
                    // show up as a different text.
                    return std::function<void()>(
                        [row, &a, &b] { row->runs.push_back(text(a, b)); });
                },
                {}};
    }
};

TEST(MereniSweep, EachComputationRunsOpakTimesOnTheRowsOnePair) {
    ZZ_p::init(to_ZZ(2147483647L));
    SetSeed(to_ZZ(5));
    Recorder first, second;
    std::vector<long> done;
    const std::vector<SweepRow> rows =
        time_computations(3, 9, 3, 4, {first.computation("a"), second.computation("b")},
                          [&](long k, long total, const SweepRow &row) {
                              // Sizes 3, 6 and 9 make the total 3. The row handed over already has
                              // the times of both computations.
                              EXPECT_EQ(total, 3);
                              EXPECT_EQ(row.seconds.size(), 2u);
                              done.push_back(k);
                          });
    ASSERT_EQ(rows.size(), 3u);
    // Progress is reported once per row, in order, and counts from 1.
    EXPECT_EQ(done, (std::vector<long>{1, 2, 3}));
    ASSERT_EQ(first.rows.size(), 3u);
    ASSERT_EQ(second.rows.size(), 3u);
    for (std::size_t r = 0; r < 3; ++r) {
        EXPECT_EQ(rows[r].size, 3 + 3 * static_cast<long>(r));
        // Every run of both computations on the one pair drawn for the row.
        EXPECT_EQ(first.rows[r].runs, std::vector<std::string>(4, first.rows[r].prepared));
        // Compared with what the first recorder was given, not the second, which is what proves
        // that both share one pair.
        EXPECT_EQ(second.rows[r].runs, std::vector<std::string>(4, first.rows[r].prepared));
    }
    // A new pair is drawn for the next row.
    EXPECT_NE(first.rows[0].prepared, first.rows[1].prepared);
}

// Each column of a comparison computes what its name says, on a pair where
// the monic GCD and euklid's last remainder differ: 2 + 2x and 4 + 4x
// modulo 7, whose GCD is 1 + x and whose last remainder is 4 + 4x.
// The same modulo 2^127 - 1, on the library's polynomials and multi-word
// residues.
TEST(MereniSweep, EachComparedColumnComputesWhatItsNameSays) {
    for (const ZZ &p : {to_ZZ(7), power2_ZZ(127) - 1}) {
        ZZ_p::init(p);
        ZZ_pX a, b;
        // NTL reads coefficients from the constant term up, so "[2 2]" is 2 + 2x. They are reduced
        // by the current modulus, which is why it is set first.
        std::istringstream("[2 2] [4 4]") >> a >> b;
        // 2 + 2x is a multiple of 4 + 4x, so the first remainder is already 0 and euklid ends on 4
        // + 4x. Dividing that by its leading coefficient 4 gives the monic 1 + x of the other two.
        const std::map<std::string, std::string> expected = {
            {"ntl_ZZ_pX", "[1 1]"}, {"ntl_polygcd", "[1 1]"}, {"euklid", "[4 4]"}};
        std::vector<std::string> names;
        for (const Computation &c : polygcd_computations(p)) {
            names.push_back(c.name);
            // Calling an empty std::function would throw, so the test stops here with the column's
            // name instead.
            ASSERT_TRUE(c.result) << c.name;
            std::ostringstream s;
            s << c.result(a, b);
            // at() throws for a name that is not in the map, so an unexpected column fails the
            // test too.
            EXPECT_EQ(s.str(), expected.at(c.name)) << c.name << " mod " << p;
        }
        // The order counts as well, since it is the order of the columns in the output.
        EXPECT_EQ(names, (std::vector<std::string>{"ntl_ZZ_pX", "ntl_polygcd", "euklid"}));
    }
}

// The extended Euclid's columns, checked by their cofactor t: NTL's XGCD's
// on both of its forms alike, the extended euklid's its own, 1 here, where
// 4 + 4x, euklid's result, is 0 (2 + 2x) + 1 (4 + 4x). Modulo 7 the word
// form runs, modulo 2^127 - 1 the library's polynomials.
TEST(MereniSweep, EachExtendedColumnComputesWhatItsNameSays) {
    for (const ZZ &p : {to_ZZ(7), power2_ZZ(127) - 1}) {
        ZZ_p::init(p);
        ZZ_pX a, b, d, s, t;
        std::istringstream("[2 2] [4 4]") >> a >> b;
        // XGCD gives d = s a + t b with d monic. The reference cofactor is computed here for each
        // modulus, so no value has to be written out for NTL's columns.
        XGCD(d, s, t, a, b);
        std::ostringstream ntl;
        ntl << t;
        const std::map<std::string, std::string> expected = {
            {"ntl_ZZ_pX_xgcd", ntl.str()}, {"ntl_polygcd_xgcd", ntl.str()}, {"xeuklid", "[1]"}};
        // Comparing puts NTL's own column in front of the other two. The map serves both cases, as
        // the plain list is a subset of the compared one.
        for (bool compare : {false, true}) {
            std::vector<std::string> names;
            for (const Computation &c : bezout_computations(p, compare)) {
                names.push_back(c.name);
                ASSERT_TRUE(c.result) << c.name;
                std::ostringstream out;
                out << c.result(a, b);
                EXPECT_EQ(out.str(), expected.at(c.name)) << c.name << " mod " << p;
            }
            EXPECT_EQ(names, compare ? (std::vector<std::string>{"ntl_ZZ_pX_xgcd",
                                                                 "ntl_polygcd_xgcd", "xeuklid"})
                                     : (std::vector<std::string>{"ntl_polygcd_xgcd", "xeuklid"}));
        }
    }
}

// With the same seed, a comparison's rows hold the plain sweep's pairs.
TEST(MereniSweep, AComparisonDrawsThePlainSweepsPairs) {
    ZZ_p::init(to_ZZ(2147483647L));
    Recorder plain, compared;
    SetSeed(to_ZZ(6));
    time_computations(10, 40, 10, 1, {ntl_gcd_computation(), plain.computation("r")});
    // The seed is set again right before the second sweep, as the first has already drawn from the
    // shared generator. Equal pairs then show that the drawing does not depend on how many
    // computations run or on what they do.
    SetSeed(to_ZZ(6));
    std::vector<Computation> three = polygcd_computations(2147483647);
    three.push_back(compared.computation("r"));
    const std::vector<SweepRow> rows = time_computations(10, 40, 10, 1, three);
    // Sizes 10, 20, 30 and 40. The loop below indexes both lists, so a wrong count must stop the
    // test here.
    ASSERT_EQ(plain.rows.size(), 4u);
    ASSERT_EQ(compared.rows.size(), 4u);
    for (std::size_t r = 0; r < 4; ++r)
        EXPECT_EQ(compared.rows[r].prepared, plain.rows[r].prepared);
    // The three compared computations and the recorder each fill a column.
    EXPECT_EQ(rows[0].seconds.size(), 4u);
}

TEST(MereniSweep, TablesOfSeveralColumns) {
    const std::vector<SweepRow> rows = {{100, {0.015, 0.25, 0}}, {200, {1.0 / 3, 2.5e-05, 1}}};
    std::ostringstream table, csv;
    write_table(table, rows);
    EXPECT_EQ(table.str(), "{{100,0.015,0.25,0}, {200,0.333333,2.5e-05,1}, }\n");
    // The caller names only the time columns; the size heading comes from write_csv. Unlike the
    // table, a CSV line has no separator at its end.
    write_csv(csv, {"x", "y", "z"}, rows);
    EXPECT_EQ(csv.str(), "size,x,y,z\n100,0.015,0.25,0\n200,0.333333,2.5e-05,1\n");
}

// User and system time of the whole process so far. Only the difference of two calls is
// meaningful, as the tests run before are counted too.
double cpu_seconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

TEST(Mereni, SecondsAreProcessorSeconds) {
    ZZ_p::init(to_ZZ(2147483647L));
    // Enough repetitions for a tenth of a second of processor time, however
    // fast the machine: the repetitions double until the call takes that.
    double spent = 0;
    // Declared outside the loop, so that the checks see the rows of the last call, the one that
    // spent belongs to.
    std::vector<Timing> rows;
    for (long opak = 1; spent < 0.1; opak *= 2) {
        const double before = cpu_seconds();
        rows = time_gcd(1500, 1500, 1, opak);
        spent = cpu_seconds() - before;
    }
    ASSERT_EQ(rows.size(), 1u);
    // The row times the GCDs, which are nearly all of the call.
    EXPECT_LE(rows[0].seconds, spent + 0.01);
    // The time is the total over the repetitions, not a mean: with 2 runs or more a mean would be
    // at most about half of what was spent and fall below this bound. For 0.1 s spent, the row
    // must show at least 0.07 s.
    EXPECT_GE(rows[0].seconds, 0.7 * spent);
}

TEST(MereniDeathTest, ErrorsEndTheRunWithOneLine) {
    // A child that inherited the modulus of an earlier test would not fail in the second case
    // below.
    GTEST_FLAG_SET(death_test_style, fresh_process_death_test_style()); // no modulus set yet
    // Installed ahead of the death statements so that it is in force in the children, where the
    // library's own errors must also end with status 1 and a single line.
    install_error_handler();
    // With no modulus set, getting this message shows that krok is checked before any ZZ_p is
    // made.
    EXPECT_EXIT(time_gcd(1, 1, 0, 1), testing::ExitedWithCode(1),
                "^mereni: krok must be at least 1\n$");
    EXPECT_EXIT(time_gcd(1, 1, 1, 1), testing::ExitedWithCode(1),
                "^ZZ_p constructor called while modulus undefined\n$");
    // The statement runs in the child, so the modulus it sets does not reach this process. The
    // negative size is not checked by mereni's own message but stopped by NTL's vectors.
    EXPECT_EXIT(
        {
            ZZ_p::init(to_ZZ(7));
            mereni(-3, 1, 1, 1);
        },
        testing::ExitedWithCode(1), "^negative length in vector::SetLength\n$");
}

// One rejected command line. The message leaves out the program's name and the newline, which the
// test adds.
struct BadArgs {
    std::vector<std::string> args;
    const char *message;
};

// gtest finds this by argument-dependent lookup and uses it to show a failing case; without it the
// struct would be printed as raw bytes.
void PrintTo(const BadArgs &c, std::ostream *os) {
    for (const std::string &a : c.args)
        *os << printable(a) << ' ';
}

class SweepArguments : public testing::TestWithParam<BadArgs> {};

TEST_P(SweepArguments, AreRejectedWithStatusTwo) {
    const ProcessResult r = run_process(POLYGCD_SWEEP_BIN, GetParam().args, "");
    // Status 2 is kept for bad arguments, whereas a failed write gives 1. The empty output shows
    // that nothing was printed before the rejection.
    EXPECT_EQ(r.exit_status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, std::string("polygcd-sweep: ") + GetParam().message + "\n");
}

// The numeric cases sit right at the limits: 9223372036854775808 is 2^63, one more than a 64-bit
// long holds, and 144115188075855871 is 2^57 - 1, the largest size accepted. A negative number is
// read as a number and not as an option, so it gets the message of its range. In the --log case
// with sizes 0 to 4 and step 5, the next size would be 5, which leaves 0 as the only one.
INSTANTIATE_TEST_SUITE_P(
    Cases, SweepArguments,
    testing::Values(
        BadArgs{{"7", "1", "10", "4"},
                "expected P MEZ1 MEZ2 KROK OPAK, or none of them; got 4 numbers"},
        BadArgs{{"7", "1", "10", "4", "1", "1"},
                "expected P MEZ1 MEZ2 KROK OPAK, or none of them; got 6 numbers"},
        BadArgs{{"seven", "1", "10", "4", "1"}, "P is not an integer: 'seven'"},
        BadArgs{{"7a", "1", "10", "4", "1"}, "P is not an integer: '7a'"},
        BadArgs{{"+-7", "1", "10", "4", "1"}, "P is not an integer: '+-7'"},
        BadArgs{{"-12345678901234567890123", "1", "10", "4", "1"},
                "P must be at least 2: -12345678901234567890123"},
        BadArgs{{"7", "1.5", "10", "4", "1"}, "MEZ1 is not an integer: '1.5'"},
        BadArgs{{"7", "1", "", "4", "1"}, "MEZ2 is not an integer: ''"},
        BadArgs{{"7", "1", "10", " 4", "1"}, "KROK is not an integer: ' 4'"},
        BadArgs{{"7", "1", "10", "4", "9223372036854775808"},
                "OPAK is out of range: 9223372036854775808"},
        BadArgs{{"1", "1", "10", "4", "1"}, "P must be at least 2: 1"},
        BadArgs{{"7", "-1", "10", "4", "1"}, "MEZ1 must not be negative: -1"},
        BadArgs{{"7", "1", "-10", "4", "1"}, "MEZ2 must not be negative: -10"},
        BadArgs{{"7", "1", "10", "0", "1"}, "KROK must be at least 1: 0"},
        BadArgs{{"--seed"}, "--seed needs a value"},
        BadArgs{{"--seed", "x"}, "--seed is not an integer: 'x'"},
        BadArgs{{"--seed=x"}, "--seed is not an integer: 'x'"},
        BadArgs{{"--csv=yes"}, "unknown option --csv=yes (see --help)"},
        BadArgs{{"--frobnicate"}, "unknown option --frobnicate (see --help)"},
        BadArgs{{"--plot", "out.pdf"}, "the --plot file must end in .svg or .png: out.pdf"},
        BadArgs{{"--plot", "out.svg", "7", "5", "1", "1", "1"},
                "MEZ1 is above MEZ2: 5 > 1 (no sizes to time)"},
        BadArgs{{"7", "10", "5", "1", "1"}, "MEZ1 is above MEZ2: 10 > 5 (no sizes to time)"},
        BadArgs{{"7", "0", "10", "1", "-1"}, "OPAK must not be negative: -1"},
        BadArgs{{"--crossover", "7", "1", "2"},
                "--crossover takes P and OPAK at most; got 3 numbers"},
        BadArgs{{"--crossover", "7", "0"}, "OPAK must be at least 1 with --crossover: 0"},
        BadArgs{{"--crossover", "--fit"}, "--crossover and --fit do not go together"},
        BadArgs{{"--crossover", "--limit", "10"},
                "--limit must be from 64 to 144115188075855871: 10"},
        BadArgs{{"--limit", "100"}, "--limit needs --crossover"},
        // Sizes the library cannot allocate a polynomial of.
        BadArgs{{"7", "9223372036854775806", "9223372036854775807", "1", "1"},
                "MEZ1 is too large: 9223372036854775806 (at most 144115188075855871)"},
        BadArgs{{"7", "1", "144115188075855872", "1", "1"},
                "MEZ2 is too large: 144115188075855872 (at most 144115188075855871)"},
        BadArgs{{"--log", "7", "1", "2", "1", "1"}, "--log needs --plot"},
        // Logarithmic axes have no place for size 0 alone.
        BadArgs{{"--plot", "a.svg", "--log", "7", "0", "0", "1", "1"},
                "--log needs a size above 0; the only size is 0"},
        BadArgs{{"--compare", "--plot", "a.svg", "--log", "7", "0", "4", "5", "0"},
                "--log needs a size above 0; the only size is 0"},
        // Every message stays one line.
        BadArgs{{"7\n8", "1", "2", "1", "1"}, "P is not an integer: '7\\n8'"}));

// The curves are seconds per GCD: each row's total over its runs, as the
// spreads of single runs and the fitted curves are.
TEST(SweepFigure, TheCurvesAreSecondsPerGcd) {
    // The seconds are totals over the 3 runs passed below, so 0.3 and 0.6 become 0.1 and 0.2 on
    // the curves. The fastest and slowest values are single runs already and must not be divided
    // again.
    SweepRow row{1000, {0.3, 0.6}};
    row.fastest = {0.09, 0.19};
    row.slowest = {0.11, 0.21};
    Fit fit;
    fit.ok = true;
    fit.c = 1e-7;
    fit.k = 2;
    // The functions may stay empty because drawing a figure takes the finished rows and runs no
    // computation.
    const std::vector<Computation> two = {{"ntl_polygcd", {}, {}}, {"euklid", {}, {}}};
    const Figure f =
        sweep_figure(to_ZZ(7), 3, true, false, two, {row}, {fit, fit}, {}, std::string());
    ASSERT_EQ(f.curves.size(), 2u);
    EXPECT_DOUBLE_EQ(f.curves[0].seconds[0], 0.1);
    EXPECT_DOUBLE_EQ(f.curves[1].seconds[0], 0.2);
    EXPECT_DOUBLE_EQ(f.curves[1].low[0], 0.19);
    EXPECT_DOUBLE_EQ(f.curves[1].high[0], 0.21);
    EXPECT_DOUBLE_EQ(f.curves[0].fit_c, 1e-7);
}

// Every logarithmic axis has three labelled ticks or more, however narrow.
TEST(SweepPlot, LogAxesHaveThreeTicksAtEveryRange) {
    // The ranges lie inside one decade, span several, or straddle a power of ten as 99 to 101
    // does, where ticks at powers of ten alone would give a single label.
    const std::pair<double, double> ranges[] = {
        {24000, 87500}, {32000, 35000}, {1, 1e6},   {5, 6},       {40000, 40100},
        {1e-5, 1.2e-5}, {3e-7, 2e-3},   {0.5, 0.7}, {1e-7, 1e-5}, {99, 101}};
    for (const auto &[low, high] : ranges) {
        // The ticks come as one comma-separated text. stod throws on a piece that is not a number,
        // which fails the test.
        const std::string ticks = log_ticks(low, high);
        std::istringstream list(ticks);
        int count = 0;
        for (std::string t; std::getline(list, t, ',');) {
            const double v = std::stod(t);
            // The slack of 1e-9 is relative, so it suits 1e-7 as well as 87500 and forgives only
            // the rounding of a tick at the very end of the range.
            EXPECT_GE(v, low * (1 - 1e-9)) << ticks;
            EXPECT_LE(v, high * (1 + 1e-9)) << ticks;
            ++count;
        }
        EXPECT_GE(count, 3) << low << ".." << high << ": " << ticks;
        // The upper bound keeps a wide range from being crowded with labels.
        EXPECT_LE(count, 40) << low << ".." << high << ": " << ticks;
    }
}

// A plot's title names its modulus short enough to fit the picture, at
// every P: in decimal while short, by the power of two it is near, or by
// its bits.
TEST(SweepFigure, TheTitleFitsAtEveryModulus) {
    // 2^64 + 13 has 20 digits and is still written in full, while 2^127 - 1 would take 39 and is
    // named by its power. The modulus with several middle terms is near no single power by a small
    // difference, so only its length of 256 bits is given.
    const std::pair<ZZ, std::string> moduli[] = {
        {to_ZZ(7), "7"},
        {to_ZZ(2147483647L), "2147483647"},
        {power2_ZZ(64) + 13, "18446744073709551629"},
        {power2_ZZ(127) - 1, "2^127 - 1"},
        {power2_ZZ(255) - 19, "2^255 - 19"},
        {power2_ZZ(521) - 1, "2^521 - 1"},
        {power2_ZZ(128) + 51, "2^128 + 51"},
        {power2_ZZ(256) - power2_ZZ(224) + power2_ZZ(192) + power2_ZZ(96) - 1, "a 256-bit modulus"},
        {power(to_ZZ(10), 1000) + 453, "a 3322-bit modulus"}};
    for (const auto &[p, text] : moduli) {
        EXPECT_EQ(modulus_text(p), text);
        for (bool compare : {false, true}) {
            const Figure f = sweep_figure(p, 1000000, compare, false, {}, {}, {}, {});
            EXPECT_LE(f.title.size(), 80u) << f.title;
            // The comma after the name makes sure that the whole of it is there and not just the
            // beginning of a longer one.
            EXPECT_NE(f.title.find(" modulo " + text + ", "), std::string::npos) << f.title;
            EXPECT_EQ(f.ylabel, "seconds per GCD"); // the rows' totals over their runs
        }
    }
    // P written as an expression names itself.
    const ZZ p256 = power2_ZZ(256) - power2_ZZ(224) + power2_ZZ(192) + power2_ZZ(96) - 1;
    const std::string label = "2^256 - 2^224 + 2^192 + 2^96 - 1";
    // Without the label this modulus would be called "a 256-bit modulus", as in the list above; a
    // given label takes precedence.
    const Figure f = sweep_figure(p256, 1, false, false, {}, {}, {}, {}, label);
    EXPECT_NE(f.title.find(" modulo " + label + ", "), std::string::npos) << f.title;
}

TEST(Sweep, PrintsTheTableForItsArguments) {
    const ProcessResult r =
        run_process(POLYGCD_SWEEP_BIN, {"--seed", "42", "7", "1", "10", "4", "1"}, "");
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // Only the sizes can be compared, since the seed fixes the pairs but not the times.
    EXPECT_EQ(sizes_in(r.out), (std::vector<long>{1, 5, 9})) << r.out;
    // --seed=42 is --seed 42, and "--" ends the options (so a P may follow).
    const ProcessResult same =
        run_process(POLYGCD_SWEEP_BIN, {"--seed=42", "--", "7", "1", "10", "4", "1"}, "");
    EXPECT_EQ(same.exit_status, 0) << same.err;
    EXPECT_EQ(sizes_in(same.out), (std::vector<long>{1, 5, 9})) << same.out;
}

// The same shapes for a word-size P and one wider than a word (2^127 - 1).
class SweepShapes : public testing::TestWithParam<const char *> {};

TEST_P(SweepShapes, CompareAndCsv) {
    const std::vector<std::string> numbers = {GetParam(), "1", "10", "4", "2"};
    // Puts the seed first, then the options, then the numbers: {"--compare", "--csv"} becomes
    // --seed 3 --compare --csv P 1 10 4 2. The options are taken by value because they are
    // extended here.
    const auto run = [&](std::vector<std::string> options) {
        options.insert(options.begin(), {"--seed", "3"});
        options.insert(options.end(), numbers.begin(), numbers.end());
        const ProcessResult r = run_process(POLYGCD_SWEEP_BIN, options, "");
        EXPECT_EQ(r.exit_status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        return r.out;
    };
    // {size,t1,t2,t3}: sizes 1, 5, 9, three non-negative times each.
    const std::string compared = run({"--compare"});
    // The brace right after the repetition makes it exactly three times per row. The iterator
    // skips whatever does not match, so the start and the end of the table are checked separately
    // below.
    const std::regex row(R"(\{([0-9]+)(,[0-9.e+-]+){3}\}, )");
    std::string sizes;
    for (auto it = std::sregex_iterator(compared.begin(), compared.end(), row);
         it != std::sregex_iterator(); ++it)
        sizes += (*it)[1].str() + " ";
    EXPECT_EQ(sizes, "1 5 9 ") << compared;
    EXPECT_EQ(compared.substr(0, 2), "{{");
    EXPECT_EQ(compared.substr(compared.size() - 5), "}, }\n");

    const std::string csv = run({"--compare", "--csv"});
    EXPECT_EQ(csv.substr(0, csv.find('\n')), "size,ntl_ZZ_pX,ntl_polygcd,euklid");
    EXPECT_TRUE(std::regex_match(
        csv.substr(csv.find('\n') + 1),
        std::regex(R"(1(,[0-9.e+-]+){3}\n5(,[0-9.e+-]+){3}\n9(,[0-9.e+-]+){3}\n)")))
        << csv;
    // Without a comparison the single time column is headed "seconds" and not by the computation's
    // name.
    const std::string plain_csv = run({"--csv"});
    EXPECT_TRUE(std::regex_match(
        plain_csv, std::regex(R"(size,seconds\n1,[0-9.e+-]+\n5,[0-9.e+-]+\n9,[0-9.e+-]+\n)")))
        << plain_csv;
}

INSTANTIATE_TEST_SUITE_P(Moduli, SweepShapes,
                         testing::Values("2147483647", "170141183460469231731687303715884105727"));

// --bezout: the extended Euclid's columns in every form of the table, and
// the crossover of the last two.
TEST(Sweep, TheExtendedEuclidsColumns) {
    const ProcessResult csv = run_process(
        POLYGCD_SWEEP_BIN, {"--bezout", "--csv", "--seed", "3", "7", "10", "30", "10", "1"}, "");
    EXPECT_EQ(csv.exit_status, 0) << csv.err;
    // rfind with position 0 can match only at the start, so this tests for a prefix: the heading,
    // then the first row of size 10.
    EXPECT_EQ(csv.out.rfind("size,ntl_polygcd_xgcd,xeuklid\n10,", 0), 0u) << csv.out;
    const ProcessResult compared = run_process(
        POLYGCD_SWEEP_BIN,
        {"--bezout", "--compare", "--csv", "--fit", "2147483647", "10", "30", "10", "1"}, "");
    EXPECT_EQ(compared.exit_status, 0) << compared.err;
    // The comma after the last name means that more columns follow the times here.
    EXPECT_EQ(compared.out.rfind("size,ntl_ZZ_pX_xgcd,ntl_polygcd_xgcd,xeuklid,", 0), 0u)
        << compared.out;
    // The fit and the crossover come as lines starting with "# " among the CSV output, each on a
    // line of its own.
    EXPECT_NE(compared.out.find("\n# xeuklid: "), std::string::npos) << compared.out;
    EXPECT_NE(compared.out.find("\n# crossover: "), std::string::npos) << compared.out;
    EXPECT_NE(compared.out.find("xeuklid"), compared.out.rfind("# crossover: ")) << compared.out;
    // P may be an expression, passed as one argument with its spaces.
    const ProcessResult table =
        run_process(POLYGCD_SWEEP_BIN, {"--bezout", "2^127 - 1", "10", "20", "10", "1"}, "");
    EXPECT_EQ(table.exit_status, 0) << table.err;
    // Rows of a size and two times.
    EXPECT_TRUE(std::regex_match(
        table.out, std::regex(R"(\{\{10,[0-9.e-]+,[0-9.e-]+\}, \{20,[0-9.e-]+,[0-9.e-]+\}, \}\n)")))
        << table.out;
}

TEST(Sweep, DefaultSweepRunsSizes100To2000) {
    const ProcessResult r = run_process(POLYGCD_SWEEP_BIN, {}, "");
    EXPECT_EQ(r.exit_status, 0) << r.err;
    std::vector<long> sizes;
    // Without arguments the sweep takes steps of 100, which makes 20 rows.
    for (long size = 100; size <= 2000; size += 100)
        sizes.push_back(size);
    EXPECT_EQ(sizes_in(r.out), sizes) << r.out;
}

TEST(Sweep, HelpAndVersionGoToStandardOutput) {
    const ProcessResult r = run_process(POLYGCD_SWEEP_BIN, {"--help"}, "");
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.out.rfind("usage: polygcd-sweep", 0), 0u);
    const ProcessResult v = run_process(POLYGCD_SWEEP_BIN, {"--version"}, "");
    EXPECT_EQ(v.exit_status, 0);
    // Only the first line is fixed; further text may follow the version.
    EXPECT_EQ(v.out.rfind(std::string("polygcd-sweep ") + POLYGCD_VERSION + "\n", 0), 0u) << v.out;
    // Help or version that cannot be written is a failure.
    for (const char *command : {" --help >/dev/full", " --help >&-", " --version >/dev/full"}) {
        // The shell is needed for the redirections: on Linux every write to /dev/full fails for
        // lack of space, and ">&-" closes standard output altogether. The path goes in as $0, so
        // the shell does not parse it, and exec makes the status and the error text the program's
        // own.
        const ProcessResult f = run_process(
            "/bin/sh", {"-c", std::string("exec \"$0\"") + command, POLYGCD_SWEEP_BIN}, "");
        EXPECT_EQ(f.exit_status, 1) << command;
        EXPECT_EQ(f.err, "error writing standard output\n") << command;
    }
}

} // namespace
