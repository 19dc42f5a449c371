#pragma once
// Complex arithmetic of the park network studies: an immutable pair of
// reals and the five operations the load flow needs, written out so the
// rounding is the same on every compiler (std::complex division scales).
namespace vantero {

class ComplexNumber {
public:
    constexpr ComplexNumber() = default;
    constexpr ComplexNumber(double re, double im) : re_(re), im_(im) {}
    constexpr double re() const { return re_; }
    constexpr double im() const { return im_; }

private:
    double re_ = 0.0;
    double im_ = 0.0;
};

constexpr ComplexNumber addComplex(ComplexNumber a, ComplexNumber b) {
    return {a.re() + b.re(), a.im() + b.im()};
}

constexpr ComplexNumber subtractComplex(ComplexNumber a, ComplexNumber b) {
    return {a.re() - b.re(), a.im() - b.im()};
}

constexpr ComplexNumber multiplyComplex(ComplexNumber a, ComplexNumber b) {
    return {a.re() * b.re() - a.im() * b.im(), a.re() * b.im() + a.im() * b.re()};
}

// No test for a zero divisor: IEEE infinities and NaN come out.
constexpr ComplexNumber divideComplex(ComplexNumber a, ComplexNumber b) {
    const double d = b.re() * b.re() + b.im() * b.im();
    return {(a.re() * b.re() + a.im() * b.im()) / d, (a.im() * b.re() - a.re() * b.im()) / d};
}

constexpr ComplexNumber conjugateComplex(ComplexNumber a) { return {a.re(), -a.im()}; }

}  // namespace vantero
