#include "text/notation.h"
#include "text/polytext.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <utility>
#include <vector>

using namespace NTL;

namespace polygcd {

namespace {

// A reader of one line: the text, where it has got to, and its first error.
struct Cursor {
    // Held by reference, like error: both must outlive the cursor.
    const std::string &text;
    long line;
    NotationError &error;
    std::size_t at = 0;

    // White space as the bracketed form counts it.
    void skip_space() {
        while (at < text.size() && is_space(static_cast<unsigned char>(text[at])))
            ++at;
    }
    // The next character after white space, with the minus sign U+2212 (as
    // pasted from a paper) read as '-' and ** as '^'; next() steps over it.
    int peek() {
        skip_space();
        if (at >= text.size())
            return -1;
        if (text.compare(at, 3, "\xE2\x88\x92") == 0)
            return '-';
        if (text.compare(at, 2, "**") == 0)
            return '^';
        return static_cast<unsigned char>(text[at]);
    }
    void next() {
        const int c = peek();
        at += c == '-' && text[at] != '-' ? 3 : c == '^' && text[at] == '*' ? 2 : 1;
    }
    bool fail(const std::string &what, std::size_t where) {
        error = {line, static_cast<long>(where) + 1, what};
        return false;
    }
    bool fail(const std::string &what) { return fail(what, at); }
    bool at_digit() { return peek() >= '0' && peek() <= '9'; }

    // The decimal integer here, of any length.
    bool integer(ZZ &x) {
        if (!at_digit())
            return fail("expected an integer");
        const std::size_t start = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9')
            ++at;
        // d digits take more than (d - 1) log2(10) bits: past the cap by
        // that, refused before converting (leading zeros are digits too, and
        // only make the converted value smaller); near it, converted and
        // checked.
        const double digits_count = static_cast<double>(at - start);
        if ((digits_count - 1) * 3.3219280948873622 > static_cast<double>(max_integer_bits) + 1)
            return fail("the integer is too large", start);
        std::stringbuf digits(text.substr(start, at - start));
        if (!read_modulus(x, digits))
            return false;
        if (NumBits(x) > max_integer_bits)
            return fail("the integer is too large", start);
        return true;
    }
};

// The work an integer expression may cost besides reading its digits: at
// most this many bits of results of products and powers in all (four of the
// largest integers; a product's or power's cost grows with its result), so
// that a line of a few kilobytes answers or is refused within a second.
constexpr double max_product_bits = 4.0 * max_integer_bits;

// What an integer expression has spent of max_product_bits.
struct Work {
    double product_bits = 0;

    bool spend(double bits, Cursor &c, std::size_t where) {
        product_bits += bits;
        if (product_bits > max_product_bits)
            return c.fail("the expression is too costly (at most 2^28 bits of products and "
                          "powers in all)",
                          where);
        return true;
    }
};

// log2 |x| for x != 0, from its top 53 bits: within 2^-50 of the truth.
double log2_of(const ZZ &x) {
    const long bits = NumBits(x);
    const long shift = bits > 53 ? bits - 53 : 0;
    const double top = NTL::conv<double>(abs(x) >> shift);
    return static_cast<double>(shift) + std::log2(top);
}

// base^exponent, for expressions: the result may have at most
// max_integer_bits bits, checked exactly before it is computed (where the
// estimate of its size is within 2^-20 of the cap, by computing it).
bool power(ZZ &x, const ZZ &base, const ZZ &exponent, Cursor &c, std::size_t where, Work &work) {
    if (IsZero(base) || IsOne(base)) {
        x = IsZero(exponent) ? ZZ(1) : base;
        return true;
    }
    if (base == -1) {
        x = IsOdd(exponent) ? ZZ(-1) : ZZ(1);
        return true;
    }
    // |base| >= 2, so the result has more bits than the exponent.
    if (exponent >= max_integer_bits)
        return c.fail("the power is too large", where);
    const long e = NTL::conv<long>(exponent);
    // The result has floor(e log2 |base|) + 1 bits.
    const double size = static_cast<double>(e) * log2_of(base);
    const double cap = static_cast<double>(max_integer_bits);
    if (size >= cap + 1.0 / (1 << 20))
        return c.fail("the power is too large", where);
    if (!work.spend(size, c, where))
        return false;
    NTL::power(x, base, e);
    if (NumBits(x) > max_integer_bits)
        return c.fail("the power is too large", where);
    return true;
}

// factor := integer ('^' integer)*, evaluated from the right: 2^3^2 is 2^9.
// The chain is read whole first, so that a long one takes no deep recursion.
bool factor(ZZ &x, Cursor &c, Work &work) {
    std::vector<ZZ> chain(1);
    std::vector<std::size_t> carets;
    if (!c.integer(chain.back()))
        return false;
    while (c.peek() == '^') {
        carets.push_back(c.at);
        c.next();
        chain.emplace_back();
        if (!c.integer(chain.back()))
            return false;
    }
    ZZ value = chain.back(), raised;
    for (std::size_t k = carets.size(); k-- > 0;) {
        if (!power(raised, chain[k], value, c, carets[k], work))
            return false;
        swap(value, raised);
    }
    x = value;
    return true;
}

// The product of factors[from, to), in a balanced order, so that a long
// chain of small factors costs n log n, not n^2; stars[i] is where the *
// before factor i stands. The result may have at most max_integer_bits
// bits, checked exactly.
bool product_of(ZZ &x, std::vector<ZZ> &factors, const std::vector<std::size_t> &stars,
                std::size_t from, std::size_t to, Cursor &c, Work &work) {
    if (to - from == 1) {
        swap(x, factors[from]);
        return true;
    }
    const std::size_t middle = from + (to - from) / 2;
    ZZ y;
    if (!product_of(x, factors, stars, from, middle, c, work) ||
        !product_of(y, factors, stars, middle, to, c, work))
        return false;
    const long bits = NumBits(x) + NumBits(y); // the product has bits or bits - 1
    if (bits - 1 > max_integer_bits)
        return c.fail("the product is too large", stars[middle]);
    if (!work.spend(static_cast<double>(bits), c, stars[middle]))
        return false;
    mul(x, x, y);
    if (NumBits(x) > max_integer_bits)
        return c.fail("the product is too large", stars[middle]);
    return true;
}

// The sum of terms[from, to), in a balanced order: each term takes part in
// a logarithmic number of additions, so a long sum beside one large term
// costs the term's size times that, not times the sum's length.
void sum_of(ZZ &x, std::vector<ZZ> &terms, std::size_t from, std::size_t to) {
    if (to - from == 1) {
        swap(x, terms[from]);
        return;
    }
    const std::size_t middle = from + (to - from) / 2;
    ZZ y;
    sum_of(x, terms, from, middle);
    sum_of(y, terms, middle, to);
    add(x, x, y);
}

// product := factor ('*' factor)*; a product with a zero factor is zero,
// whatever the others would make.
bool product(ZZ &x, Cursor &c, Work &work) {
    std::vector<ZZ> factors(1);
    std::vector<std::size_t> stars(1);
    if (!factor(factors.back(), c, work))
        return false;
    bool zero = IsZero(factors.back());
    while (c.peek() == '*') {
        stars.push_back(c.at);
        c.next();
        factors.emplace_back();
        if (!factor(factors.back(), c, work))
            return false;
        zero = zero || IsZero(factors.back());
    }
    if (zero) {
        clear(x);
        return true;
    }
    return product_of(x, factors, stars, 0, factors.size(), c, work);
}

bool is_letter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A polynomial as the reader builds it: a monomial c x^d while it is one,
// so that a long sum of terms is added coefficient by coefficient and costs
// its length; any polynomial once a sum or a product makes it one.
struct Value {
    bool monomial = true;
    ZZ_p c;
    long d = 0;
    ZZ_pX poly;

    long degree() const { return monomial ? (IsZero(c) ? -1 : d) : deg(poly); }
};

// x += c X^d, in place, costing O(1) but where x must grow.
void add_term(ZZ_pX &x, const ZZ_p &c, long d) {
    if (IsZero(c))
        return;
    if (d > deg(x))
        x.rep.SetLength(d + 1);
    add(x.rep[d], x.rep[d], c);
}

// x += y, in place, costing y's length.
void add_into(ZZ_pX &x, const ZZ_pX &y) {
    if (deg(y) > deg(x))
        x.rep.SetLength(deg(y) + 1);
    for (long i = 0; i <= deg(y); ++i)
        add(x.rep[i], x.rep[i], y.rep[i]);
}

// The reader of a polynomial's line:
//   sum     := ['+' | '-'] product (('+' | '-') product)*
//   product := power (['*'] power)*     side by side where the next starts
//                                        with the variable or '('
//   power   := primary ['^' integer]    ** as ^
//   primary := integer | the variable | '(' sum ')'
// Before a product or a power is built, its degree and its size are checked
// against the caps, so that a short line cannot ask for more memory than it
// justifies.
struct PolynomialReader {
    Cursor c;
    char variable;
    long bits; // of the modulus: the width of a coefficient
    static constexpr int max_depth = 1000;

    static ZZ_pX polynomial(Value &&x) {
        if (!x.monomial)
            return std::move(x.poly);
        ZZ_pX p;
        add_term(p, x.c, x.d);
        return p;
    }

    // A degree the caps allow, or false with the error at where.
    bool allowed(long degree, const char *what, std::size_t where) {
        if (degree > max_power)
            return c.fail(std::string("the ") + what + " is too large (at most degree " +
                              std::to_string(max_power) + ")",
                          where);
        if (static_cast<double>(degree + 1) * static_cast<double>(bits) >
            static_cast<double>(max_polynomial_bits))
            return c.fail("the polynomial is too large (at most 2^30 bits of coefficients)", where);
        return true;
    }

    bool sum(Value &x, int depth) {
        ZZ_pX total;
        bool first = true, single = true;
        Value only;
        for (;;) {
            bool negative = false;
            const int sign = c.peek();
            if (sign == '+' || sign == '-') {
                negative = sign == '-';
                c.next();
            } else if (!first) {
                if (sign == -1 || sign == ')')
                    break;
                return c.fail("expected + or -");
            }
            Value term;
            if (!product(term, depth))
                return false;
            if (negative) {
                if (term.monomial)
                    NTL::negate(term.c, term.c);
                else
                    NTL::negate(term.poly, term.poly);
            }
            if (first) {
                only = term;
            } else {
                if (single)
                    add_value(total, only);
                single = false;
                add_value(total, term);
            }
            first = false;
        }
        if (single) {
            x = std::move(only);
            return true;
        }
        total.normalize();
        x = Value{false, {}, 0, std::move(total)};
        return true;
    }

    static void add_value(ZZ_pX &total, const Value &x) {
        if (x.monomial)
            add_term(total, x.c, x.d);
        else
            add_into(total, x.poly);
    }

    static bool starts_factor(int next) { return is_letter(next) || next == '('; }

    bool product(Value &x, int depth) {
        if (!power(x, depth))
            return false;
        for (;;) {
            const int next = c.peek();
            const std::size_t where = c.at;
            if (next == '*') {
                c.next();
            } else if (!starts_factor(next)) {
                return true;
            }
            Value y;
            if (!power(y, depth))
                return false;
            if (!multiply(x, y, where))
                return false;
        }
    }

    bool multiply(Value &x, const Value &y, std::size_t where) {
        if (x.degree() < 0 || y.degree() < 0) {
            x = Value{};
            return true;
        }
        if (!allowed(x.degree() + y.degree(), "product", where))
            return false;
        if (x.monomial && y.monomial) {
            x.c *= y.c;
            x.d += y.d;
        } else if (x.monomial || y.monomial) {
            const Value &m = x.monomial ? x : y;
            ZZ_pX shifted = m.c * (x.monomial ? y.poly : x.poly);
            LeftShift(shifted, shifted, m.d);
            x = Value{false, {}, 0, std::move(shifted)};
        } else {
            mul(x.poly, x.poly, y.poly);
        }
        return true;
    }

    bool power(Value &x, int depth) {
        if (!primary(x, depth))
            return false;
        if (c.peek() != '^')
            return true;
        c.next();
        c.skip_space();
        const std::size_t where = c.at;
        ZZ exponent;
        if (!c.integer(exponent))
            return false;
        const long degree = x.degree();
        if (degree < 0) {
            if (IsZero(exponent))
                x = Value{true, ZZ_p(1), 0, {}};
            return true;
        }
        if (exponent > max_power && degree > 0)
            return c.fail("the power is too large (at most " + std::to_string(max_power) + ")",
                          where);
        if (degree > 0 && !allowed(degree * NTL::conv<long>(exponent), "power", where))
            return false;
        if (x.monomial) {
            NTL::power(x.c, x.c, exponent);
            x.d = degree == 0 ? 0 : x.d * NTL::conv<long>(exponent);
        } else if (degree == 0) {
            ZZ_p k;
            NTL::power(k, ConstTerm(x.poly), exponent);
            x = Value{true, k, 0, {}};
        } else {
            NTL::power(x.poly, x.poly, NTL::conv<long>(exponent));
        }
        return true;
    }

    bool primary(Value &x, int depth) {
        const int next = c.peek();
        const std::size_t where = c.at;
        if (next >= '0' && next <= '9') {
            ZZ k;
            if (!c.integer(k))
                return false;
            x = Value{true, NTL::conv<ZZ_p>(k), 0, {}};
            return true;
        }
        if (is_letter(next)) {
            const char letter = c.text[c.at];
            if (variable == 0)
                variable = letter;
            else if (letter != variable)
                return c.fail(std::string("expected the variable ") + variable);
            c.next();
            x = Value{true, ZZ_p(1), 1, {}};
            return allowed(1, "power", where);
        }
        if (next == '(') {
            if (depth >= max_depth)
                return c.fail("the parentheses are nested too deeply (at most " +
                              std::to_string(max_depth) + ")");
            c.next();
            if (!sum(x, depth + 1))
                return false;
            if (c.peek() != ')')
                return c.fail("expected )");
            c.next();
            return true;
        }
        return c.fail("expected a term", where);
    }
};

} // namespace

std::string message(const NotationError &e) {
    return "line " + std::to_string(e.line) + ", column " + std::to_string(e.column) + ": " +
           e.what;
}

bool read_integer_expression(ZZ &value, const std::string &text, long line, NotationError &error) {
    Cursor c{text, line, error};
    Work work;
    std::vector<ZZ> terms(1);
    bool negative = false;
    if (c.peek() == '+' || c.peek() == '-') {
        negative = c.peek() == '-';
        c.next();
    }
    const std::size_t start = c.at;
    for (;;) {
        if (!product(terms.back(), c, work))
            return false;
        if (negative)
            NTL::negate(terms.back(), terms.back());
        const int next = c.peek();
        if (next == -1)
            break;
        if (next != '+' && next != '-')
            return c.fail("expected +, -, * or ^");
        negative = next == '-';
        c.next();
        terms.emplace_back();
    }
    ZZ sum;
    sum_of(sum, terms, 0, terms.size());
    if (NumBits(sum) > max_integer_bits)
        return c.fail("the sum is too large", start);
    value = sum;
    return true;
}

bool read_notation(ZZ_pX &x, char &variable, const std::string &text, long line,
                   NotationError &error) {
    PolynomialReader reader{{text, line, error}, variable, NumBits(ZZ_p::modulus())};
    Value sum;
    if (!reader.sum(sum, 0))
        return false;
    if (reader.c.peek() == ')')
        return reader.c.fail("expected + or - (this ) closes nothing)");
    variable = reader.variable;
    x = reader.polynomial(std::move(sum));
    return true;
}

bool NotationLines::next(std::string &line) {
    using traits = std::streambuf::traits_type;
    while (!ended_) {
        line.clear();
        int c = in_.sbumpc();
        if (c == traits::eof()) {
            ended_ = true;
            ++number_;
            break;
        }
        while (c != traits::eof() && c != '\n') {
            line.push_back(static_cast<char>(c));
            c = in_.sbumpc();
        }
        ++number_;
        if (c == traits::eof())
            ended_ = true;
        const bool blank = std::all_of(line.begin(), line.end(), [](char x) {
            return is_space(static_cast<unsigned char>(x));
        });
        if (!blank)
            return true;
    }
    return false;
}

bool read_notation_problem(ZZ &p, ZZ_pX &f, ZZ_pX &g, char &variable, NotationLines &lines,
                           const std::function<void(const ZZ &)> &use_modulus, NotationError &error,
                           bool &ended) {
    std::string line;
    ended = !lines.next(line);
    if (!read_integer_expression(p, ended ? std::string() : line, lines.number(), error))
        return false;
    use_modulus(p);
    variable = 0;
    for (ZZ_pX *x : {&f, &g}) {
        const bool there = lines.next(line);
        if (!read_notation(*x, variable, there ? line : std::string(), lines.number(), error))
            return false;
    }
    if (variable == 0)
        variable = 'x';
    return true;
}

void write_notation(std::ostream &out, const ZZ_pX &x, char variable, bool centered) {
    if (IsZero(x)) {
        out << '0';
        return;
    }
    const ZZ half = ZZ_p::modulus() / 2;
    ZZ magnitude;
    bool first = true;
    for (long i = deg(x); i >= 0; --i) {
        const ZZ &c = rep(x.rep[i]);
        if (IsZero(c))
            continue;
        const bool negative = centered && c > half;
        if (negative)
            sub(magnitude, ZZ_p::modulus(), c);
        else
            magnitude = c;
        if (!first)
            out << (negative ? " - " : " + ");
        else if (negative)
            out << '-';
        first = false;
        if (!IsOne(magnitude) || i == 0) {
            out << magnitude;
            if (i > 0)
                out << '*';
        }
        if (i > 0)
            out << variable;
        if (i > 1)
            out << '^' << i;
    }
}

std::string notation_text(const ZZ_pX &x, char variable, bool centered) {
    std::ostringstream s;
    write_notation(s, x, variable, centered);
    return s.str();
}

} // namespace polygcd
