#pragma once
// Round steps for axes, scale bars, contour intervals and frame ticks: 1, 2 or 5 times a power of
// ten, so that every mark a reader sees is a number one says aloud.
#include <string>

namespace plot {

/// The smallest round step not below rough; rough must be positive and finite (else 1).
double RoundStepAtLeast(double rough);
/// The largest round step not above rough; rough must be positive and finite (else 1).
double RoundStepAtMost(double rough);
/// The round step nearest to rough on a log scale; rough must be positive and finite (else 1).
double RoundStepNear(double rough);

/// Text of a value on a round-step scale: as many decimals as the step needs, no "-0"; from 1e9
/// up, or on a step below 1e-6, a mantissa with the digits the step needs and a power of ten.
std::string FormatOnStep(double value, double step);

} // namespace plot
