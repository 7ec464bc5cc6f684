#include "text/notation.h"
#include "text/polytext.h"

#include <algorithm>
#include <sstream>
#include <vector>

using namespace NTL;

namespace polygcd {

namespace {

// A reader of one line: the text, where it has got to, and its first error.
struct Cursor {
    const std::string &text;
    long line;
    NotationError &error;
    std::size_t at = 0;

    // White space as the bracketed form counts it.
    void skip_space() {
        while (at < text.size() && is_space(static_cast<unsigned char>(text[at])))
            ++at;
    }
    int peek() {
        skip_space();
        return at < text.size() ? static_cast<unsigned char>(text[at]) : -1;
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
        if (static_cast<double>(at - start) * 3.33 > static_cast<double>(max_integer_bits))
            return fail("the integer is too large", start);
        std::stringbuf digits(text.substr(start, at - start));
        return read_modulus(x, digits);
    }
};

// base^exponent, for expressions: the result may have at most
// max_integer_bits bits.
bool power(ZZ &x, const ZZ &base, const ZZ &exponent, Cursor &c, std::size_t where) {
    if (IsZero(base) || IsOne(base)) {
        x = IsZero(exponent) ? ZZ(1) : base;
        return true;
    }
    if (base == -1) {
        x = IsOdd(exponent) ? ZZ(-1) : ZZ(1);
        return true;
    }
    if (exponent > max_integer_bits ||
        NTL::conv<long>(exponent) * (NumBits(base) - 1) > max_integer_bits)
        return c.fail("the power is too large", where);
    NTL::power(x, base, NTL::conv<long>(exponent));
    return true;
}

// factor := integer ('^' integer)*, evaluated from the right: 2^3^2 is 2^9.
// The chain is read whole first, so that a long one takes no deep recursion.
bool factor(ZZ &x, Cursor &c) {
    std::vector<ZZ> chain(1);
    std::vector<std::size_t> carets;
    if (!c.integer(chain.back()))
        return false;
    while (c.peek() == '^') {
        carets.push_back(c.at++);
        chain.emplace_back();
        if (!c.integer(chain.back()))
            return false;
    }
    ZZ value = chain.back(), raised;
    for (std::size_t k = carets.size(); k-- > 0;) {
        if (!power(raised, chain[k], value, c, carets[k]))
            return false;
        swap(value, raised);
    }
    x = value;
    return true;
}

// product := factor ('*' factor)*
bool product(ZZ &x, Cursor &c) {
    if (!factor(x, c))
        return false;
    while (c.peek() == '*') {
        const std::size_t where = c.at;
        ++c.at;
        ZZ y;
        if (!factor(y, c))
            return false;
        if (NumBits(x) + NumBits(y) > max_integer_bits)
            return c.fail("the product is too large", where);
        mul(x, x, y);
    }
    return true;
}

bool is_letter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

} // namespace

std::string message(const NotationError &e) {
    return "line " + std::to_string(e.line) + ", column " + std::to_string(e.column) + ": " +
           e.what;
}

bool read_integer_expression(ZZ &value, const std::string &text, long line, NotationError &error) {
    Cursor c{text, line, error};
    ZZ sum, x;
    bool negative = false;
    if (c.peek() == '+' || c.peek() == '-')
        negative = text[c.at++] == '-';
    for (;;) {
        if (!product(x, c))
            return false;
        if (negative)
            NTL::negate(x, x);
        add(sum, sum, x);
        const int next = c.peek();
        if (next == -1)
            break;
        if (next != '+' && next != '-')
            return c.fail("expected +, -, * or ^");
        negative = next == '-';
        ++c.at;
    }
    value = sum;
    return true;
}

bool read_notation(ZZ_pX &x, char &variable, const std::string &text, long line,
                   NotationError &error) {
    Cursor c{text, line, error};
    ZZ_pX sum;
    ZZ coefficient, exponent;
    bool first = true;
    while (first || c.peek() != -1) {
        // The sign: optional on the first term, and the join of the others.
        bool negative = false;
        const int sign = c.peek();
        if (sign == '+' || sign == '-') {
            negative = sign == '-';
            ++c.at;
        } else if (!first) {
            return c.fail("expected + or -");
        }
        first = false;
        c.skip_space();
        const std::size_t term = c.at;
        bool has_coefficient = false;
        set(coefficient);
        if (c.at_digit()) {
            if (!c.integer(coefficient))
                return false;
            has_coefficient = true;
            if (c.peek() == '*') {
                ++c.at;
                if (!is_letter(c.peek()))
                    return c.fail("expected the variable");
            }
        }
        long degree = 0;
        if (is_letter(c.peek())) {
            const char letter = text[c.at];
            if (variable == 0)
                variable = letter;
            else if (letter != variable)
                return c.fail(std::string("expected the variable ") + variable);
            ++c.at;
            degree = 1;
            if (c.peek() == '^') {
                ++c.at;
                const std::size_t where = c.at;
                if (!c.integer(exponent))
                    return false;
                if (exponent > max_power)
                    return c.fail("the power is too large (at most " + std::to_string(max_power) +
                                      ")",
                                  where);
                degree = NTL::conv<long>(exponent);
            }
        } else if (!has_coefficient) {
            return c.fail("expected a term", term);
        }
        ZZ_p term_value = NTL::conv<ZZ_p>(coefficient);
        if (negative)
            NTL::negate(term_value, term_value);
        SetCoeff(sum, degree, coeff(sum, degree) + term_value);
    }
    sum.normalize();
    x = sum;
    return true;
}

bool read_notation_problem(ZZ &p, ZZ_pX &f, ZZ_pX &g, char &variable, const std::string &input,
                           NotationError &error) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at <= input.size();) {
        const std::size_t end = std::min(input.find('\n', at), input.size());
        lines.push_back(input.substr(at, end - at));
        at = end + 1;
    }
    lines.resize(std::max<std::size_t>(lines.size(), 3));
    if (!read_integer_expression(p, lines[0], 1, error))
        return false;
    ZZ_p::init(p);
    variable = 0;
    if (!read_notation(f, variable, lines[1], 2, error) ||
        !read_notation(g, variable, lines[2], 3, error))
        return false;
    for (std::size_t i = 3; i < lines.size(); ++i) {
        const auto text = std::find_if_not(lines[i].begin(), lines[i].end(), [](char c) {
            return is_space(static_cast<unsigned char>(c));
        });
        if (text != lines[i].end()) {
            error = {static_cast<long>(i) + 1, text - lines[i].begin() + 1,
                     "expected the end of the input"};
            return false;
        }
    }
    if (variable == 0)
        variable = 'x';
    return true;
}

void write_notation(std::ostream &out, const ZZ_pX &x, char variable) {
    if (IsZero(x)) {
        out << '0';
        return;
    }
    bool first = true;
    for (long i = deg(x); i >= 0; --i) {
        const ZZ_p &c = x.rep[i];
        if (IsZero(c))
            continue;
        if (!first)
            out << " + ";
        first = false;
        if (!IsOne(c) || i == 0) {
            out << c;
            if (i > 0)
                out << '*';
        }
        if (i > 0)
            out << variable;
        if (i > 1)
            out << '^' << i;
    }
}

std::string notation_text(const ZZ_pX &x, char variable) {
    std::ostringstream s;
    write_notation(s, x, variable);
    return s.str();
}

} // namespace polygcd
