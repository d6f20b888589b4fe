#pragma once
// Number texts of the report.

#include <string>

namespace vexamor::pdf {

// Fixed-point with exactly `decimals` decimals, nearest value with ties to even on the exact
// binary value; "-" for every negative value including -0; NaN, inf and -inf for the rest.
std::string to_decimals(double value, int decimals);

// A number in PDF syntax: an integer when whole, otherwise the shortest decimal that reads back
// as the same 32-bit float (107.79, never 1.0779e2).
std::string pdf_number(float value);

}  // namespace vexamor::pdf
