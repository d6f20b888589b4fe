#pragma once
// The grades of a result in plain words: one table of thresholds per grade, read by the screen,
// the log and the report alike. Each function gives one interpretation sentence.

#include <optional>
#include <string>

#include "vexamor/presentation/catalogue.hpp"

namespace vexamor::presentation {

using Number = std::optional<double>;

// R² of a least-squares line: ≥ 0.95, 0.90, 0.80, 0.70, 0 (lower bounds, tried in order).
std::string r_squared_grade(Number r_squared, Language language = Language::croatian);
// EC90/EC10: ≤ 10 steep, ≤ 50 moderate, beyond that shallow (on the unrounded ratio).
std::string ec_ratio_grade(Number ec90, Number ec10, Language language = Language::croatian);
// LOEC/NOEC: ≤ 2 narrow, ≤ 5 moderate, ≤ 10 wide, beyond that very wide.
std::string loec_noec_grade(Number loec, Number noec, Language language = Language::croatian);
// Pearson's χ² of a maximum-likelihood fit: acceptable at p ≥ 0.05.
std::string fit_grade(Number p_value, Language language = Language::croatian);
// The upper to lower 95 % limit of the LC50: ≤ 2 narrow, ≤ 4 moderate, beyond that wide. The
// estimate is named for `endpoint` (Form::endpoint): EC₅₀ for immobilisation, else LC₅₀.
std::string limits_grade(Number lower, Number upper, Language language = Language::croatian,
                         const std::string& endpoint = {});

// The control group's mortality (immobilisation, for `endpoint` "immobilisation") against the
// test's limit, or no control at all.
struct ControlFacts {
    double mortality = 0;
    double limit = 0;
    bool valid = false;
};
std::string control_grade(const std::optional<ControlFacts>& control,
                          Language language = Language::croatian, const std::string& endpoint = {});

// A factual list of the checks a result passes; never a verdict on regulatory compliance.
// Each optional check is listed only where it applies to the method.
struct Checks {
    double concentrations = 0;
    double partial_responses = 0;
    std::optional<bool> control_valid;         // with a control group
    std::optional<Number> r_squared;           // least-squares methods
    std::optional<Number> fit_p;               // maximum-likelihood methods (null: df = 0)
    std::optional<bool> limits_estimable;      // methods that give limits of the LC50
    std::string endpoint;                      // names the LC50 as limits_grade does
};
std::string checks_line(const Checks& checks, Language language = Language::croatian);

// p-values to four decimals, very small ones as "<0.0001".
std::string format_p(Number p, Language language = Language::croatian);

}  // namespace vexamor::presentation
