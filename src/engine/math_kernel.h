// The engine's transcendental maths, shared by the point-by-point evaluator and the block
// evaluator so that the two never disagree in a single bit.
//
// Every function exists twice: a block form over n doubles and a scalar form. The scalar
// form makes the very vector call that the block form makes for a block of one point (the
// value in the first lane, zeros in the others), so the two give identical bits by
// construction (the vector functions compute each lane on its own). The vector width is
// the instruction set of the program's vector code (cpu/vector_code.h: AVX-512, AVX2 with
// FMA, or SSE2; its Portable set, the only one of the portable build, calls SLEEF's scalar
// functions value by value), followed call by call.
//
// Square roots need no kernel: the IEEE square root is correctly rounded in every form.
#pragma once

#include <cstddef>

namespace morlaine::mathk {

// Block forms: out[i] = f(x[i]) for i < n. out may be x itself.
void SinBlock(const double *x, double *out, std::size_t n);
void CosBlock(const double *x, double *out, std::size_t n);
void AtanBlock(const double *x, double *out, std::size_t n);
void ExpBlock(const double *x, double *out, std::size_t n);
void LogBlock(const double *x, double *out, std::size_t n);
void Log10Block(const double *x, double *out, std::size_t n);
// out[i] = the angle of the point (x[i], y[i]) as the C atan2(y, x) defines it.
void Atan2Block(const double *y, const double *x, double *out, std::size_t n);

// Scalar forms, each the block form's vector call on one point.
double Sin(double x);
double Cos(double x);
double Atan(double x);
double Exp(double x);
double Log(double x);
double Log10(double x);
double Atan2(double y, double x);

// a + b and a * b, giving a's NaN when both operands are NaN, as the x86 scalar
// instructions do. The plain operators leave the choice to the compiler, which may swap
// the operands of a commutative operation in one compiled form and not in another.
// Both candidates are computed and one selected, which vectorises.
inline double AddLeftNaN(double a, double b) {
    const double sum = a + b;
    const double own = a + a;
    return a != a ? own : sum;
}
inline double MulLeftNaN(double a, double b) {
    const double product = a * b;
    const double own = a * a;
    return a != a ? own : product;
}

} // namespace morlaine::mathk
