#include "likelihood_fit.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "control.hpp"
#include "regression.hpp"

namespace vexamor::engine {
namespace {

// Parameters (C, a, b). The two-parameter model keeps C = 0 and moves only a and b.
using Vector = std::array<double, 3>;
using Matrix = std::array<Vector, 3>;

struct Evaluation {
    double deviance = 0.0;
    Vector score{};     // gradient of the log-likelihood
    Matrix expected{};  // Fisher information
    Matrix observed{};  // minus the Hessian of the log-likelihood
};

// 2 [d ln(d / nP) + (n - d) ln((n - d) / n(1 - P))], with 0 ln 0 = 0; +inf where the model
// gives an observed outcome probability zero.
double group_deviance(double dead, double total, double p, double q) {
    double deviance = 0.0;
    if (dead > 0.0) deviance += dead * std::log(dead / (total * p));
    const double alive = total - dead;
    if (alive > 0.0) deviance += alive * std::log(alive / (total * q));
    return 2.0 * deviance;
}

// Adds one group's contribution: `gradient` is dP/dθ, `curvature` d²P/dθ².
void add_group(Evaluation& e, double dead, double total, double p, double q, const Vector& gradient,
               const Matrix& curvature) {
    e.deviance += group_deviance(dead, total, p, q);
    const double variance = p * q;
    if (!(variance > 0.0)) return;  // a certain outcome that was observed adds nothing
    // d - nP, formed from the smaller of P and 1 - P so that it keeps its digits.
    const double residual = p <= 0.5 ? dead - total * p : (dead - total) + total * q;
    const double slope = residual / variance;  // dl/dP
    const double expected_weight = total / variance;
    const double alive = total - dead;
    const double observed_weight =
        (dead > 0.0 ? dead / (p * p) : 0.0) + (alive > 0.0 ? alive / (q * q) : 0.0);
    for (int i = 0; i < 3; ++i) {
        e.score[i] += slope * gradient[i];
        for (int j = 0; j < 3; ++j) {
            e.expected[i][j] += expected_weight * gradient[i] * gradient[j];
            e.observed[i][j] +=
                observed_weight * gradient[i] * gradient[j] - slope * curvature[i][j];
        }
    }
}

Evaluation evaluate(const LikelihoodModel& model, std::span<const BinomialGroup> treated,
                    const BinomialGroup* control, const Vector& theta) {
    const auto [c, a, b] = theta;
    Evaluation e;
    for (const BinomialGroup& group : treated) {
        const double eta = a + b * group.x;
        const double f = model.cdf(eta);
        const double upper = model.upper_cdf(eta);
        const double density = model.density(eta);
        const double slope = model.density_derivative(eta);
        const double x = group.x;
        const Vector gradient{upper, (1.0 - c) * density, (1.0 - c) * density * x};
        const Matrix curvature{{{0.0, -density, -density * x},
                                {-density, (1.0 - c) * slope, (1.0 - c) * slope * x},
                                {-density * x, (1.0 - c) * slope * x, (1.0 - c) * slope * x * x}}};
        add_group(e, group.dead, group.total, c + (1.0 - c) * f, (1.0 - c) * upper, gradient,
                  curvature);
    }
    if (control) add_group(e, control->dead, control->total, c, 1.0 - c, {1.0, 0.0, 0.0}, Matrix{});
    return e;
}

// Cholesky factor of the trailing block [first, 3) of a symmetric matrix; false unless
// positive definite beyond rounding (a pivot that is rounding residue of its diagonal means the
// parameters are not identified, as with every group at one concentration).
bool cholesky(const Matrix& m, int first, Matrix& l) {
    constexpr double singular = 1e-10;
    l = Matrix{};
    for (int i = first; i < 3; ++i) {
        for (int j = first; j <= i; ++j) {
            double sum = m[i][j];
            for (int k = first; k < j; ++k) sum -= l[i][k] * l[j][k];
            if (i == j) {
                if (!(sum > singular * m[i][i]) || !std::isfinite(sum)) return false;
                l[i][i] = std::sqrt(sum);
            } else {
                l[i][j] = sum / l[j][j];
            }
        }
    }
    return true;
}

Vector cholesky_solve(const Matrix& l, int first, const Vector& rhs) {
    Vector y{};
    for (int i = first; i < 3; ++i) {
        double sum = rhs[i];
        for (int k = first; k < i; ++k) sum -= l[i][k] * y[k];
        y[i] = sum / l[i][i];
    }
    Vector x{};
    for (int i = 2; i >= first; --i) {
        double sum = y[i];
        for (int k = i + 1; k < 3; ++k) sum -= l[k][i] * x[k];
        x[i] = sum / l[i][i];
    }
    return x;
}

// The (a, b) block of the inverse of the trailing block [first, 3) of m.
std::optional<LineCovariance> line_covariance(const Matrix& m, int first) {
    Matrix l;
    if (!cholesky(m, first, l)) return std::nullopt;
    Vector unit_a{};
    unit_a[1] = 1.0;
    Vector unit_b{};
    unit_b[2] = 1.0;
    const Vector column_a = cholesky_solve(l, first, unit_a);
    const Vector column_b = cholesky_solve(l, first, unit_b);
    return LineCovariance{column_a[1], column_a[2], column_b[2]};
}

double deviance_change_limit(double deviance) {
    return deviance_tolerance * (std::abs(deviance) + 0.1);
}

// Newton–Raphson / Fisher scoring with step halving from theta; `first` = 0 moves C as well,
// 1 keeps C fixed.
LikelihoodFit scoring(const LikelihoodModel& model, std::span<const BinomialGroup> treated,
                      const BinomialGroup* control, Vector theta, int first) {
    constexpr int max_halvings = 40;
    constexpr double newton_switch = 1e-4;
    bool settled = false;
    LikelihoodFit fit;
    Evaluation now = evaluate(model, treated, control, theta);
    if (!std::isfinite(now.deviance)) return fit;
    for (int iteration = 1; iteration <= max_scoring_iterations; ++iteration) {
        // Fisher scoring finds the basin; Newton–Raphson, once the deviance has settled and the
        // observed information is positive definite, converges quadratically to the optimum.
        Matrix l;
        const bool newton = settled && cholesky(now.observed, first, l);
        if (!newton && !cholesky(now.expected, first, l)) return fit;
        const Vector step = cholesky_solve(l, first, now.score);
        // The deviance may not rise beyond rounding; C must stay in [0, 1).
        const double allowed = now.deviance + 1e-12 * (std::abs(now.deviance) + 0.1);
        double scale = 1.0;
        bool accepted = false;
        Vector candidate{};
        Evaluation next;
        for (int halving = 0; halving < max_halvings && !accepted; ++halving, scale *= 0.5) {
            candidate = theta;
            for (int i = first; i < 3; ++i) candidate[i] += scale * step[i];
            if (!(candidate[0] >= 0.0 && candidate[0] < 1.0)) continue;
            next = evaluate(model, treated, control, candidate);
            accepted = std::isfinite(next.deviance) && next.deviance <= allowed;
        }
        if (!accepted) return fit;
        const double change = std::abs(next.deviance - now.deviance);
        theta = candidate;
        now = next;
        settled = change < newton_switch * (std::abs(now.deviance) + 0.1);
        if (change > deviance_change_limit(now.deviance)) continue;

        const auto covariance = line_covariance(first == 0 ? now.observed : now.expected, first);
        if (!covariance) return fit;
        fit.converged = true;
        fit.iterations = iteration;
        fit.natural_mortality_estimated = first == 0;
        fit.natural_mortality = theta[0];
        fit.intercept = theta[1];
        fit.slope = theta[2];
        fit.deviance = now.deviance;
        fit.covariance = *covariance;
        return fit;
    }
    return fit;
}

// The flat line through the pooled response corrected for `natural_mortality`: the
// likelihood is positive there whatever the counts.
Vector flat_start(const LikelihoodModel& model, std::span<const BinomialGroup> treated,
                  double natural_mortality) {
    double dead = 0.0;
    double total = 0.0;
    for (const BinomialGroup& group : treated) {
        dead += group.dead;
        total += group.total;
    }
    const double p = abbott_corrected(dead / total, natural_mortality);
    return {natural_mortality, model.quantile(substituted_proportion(p, total)), 0.0};
}

// The least-squares line on the model's own scale through the groups' proportions corrected
// for `natural_mortality` (Abbott), as the least-squares methods fit it.
Vector least_squares_start(const LikelihoodModel& model, std::span<const BinomialGroup> treated,
                           double natural_mortality) {
    std::vector<double> x;
    std::vector<double> y;
    for (const BinomialGroup& group : treated) {
        const double p = abbott_corrected(group.dead / group.total, natural_mortality);
        x.push_back(group.x);
        y.push_back(model.quantile(substituted_proportion(p, group.total)));
    }
    const LineFit line = linear_regression(x, y);
    if (!std::isfinite(line.slope) || !std::isfinite(line.intercept))
        return flat_start(model, treated, natural_mortality);
    return {natural_mortality, line.intercept, line.slope};
}

LikelihoodFit fit_from(const LikelihoodModel& model, std::span<const BinomialGroup> treated,
                       const BinomialGroup* control, const Vector& start, int first) {
    LikelihoodFit fit = scoring(model, treated, control, start, first);
    if (fit.converged) return fit;
    // A least-squares line far from the counts can start where the likelihood is zero, or
    // wander off; the flat line cannot start there.
    return scoring(model, treated, control, flat_start(model, treated, start[0]), first);
}

// d log L / dC at C = 0 for the line (a, b), the control having no deaths: Σ (d / F - n) over
// the treated groups, minus the control's n.
double natural_mortality_score_at_zero(const LikelihoodModel& model,
                                       std::span<const BinomialGroup> treated,
                                       const BinomialGroup& control, const LikelihoodFit& fit) {
    double score = -control.total;
    for (const BinomialGroup& group : treated) {
        const double f = model.cdf(fit.intercept + fit.slope * group.x);
        score += group.dead > 0.0 ? group.dead / f - group.total : -group.total;
    }
    return score;
}

}  // namespace

LikelihoodFit fit_dose_response(const LikelihoodModel& model,
                                std::span<const BinomialGroup> treated,
                                const std::optional<BinomialGroup>& control) {
    constexpr int with_natural_mortality = 0;
    constexpr int line_only = 1;
    if (!control)
        return fit_from(model, treated, nullptr, least_squares_start(model, treated, 0.0),
                        line_only);

    LikelihoodFit best;
    const auto keep_better = [&best](const LikelihoodFit& candidate) {
        if (!candidate.converged) return;
        // A tie keeps the earlier, simpler fit.
        const double margin = deviance_change_limit(best.deviance);
        if (best.converged && !(candidate.deviance < best.deviance - margin)) return;
        best = candidate;
    };
    const auto fit_three = [&](const Vector& start) {
        keep_better(fit_from(model, treated, &*control, start, with_natural_mortality));
    };

    if (control->dead == 0.0) {
        // C = 0 is allowed only here: a control death makes its likelihood zero.
        const LikelihoodFit line =
            fit_from(model, treated, nullptr, least_squares_start(model, treated, 0.0), line_only);
        keep_better(line);
        if (line.converged &&
            natural_mortality_score_at_zero(model, treated, *control, line) > 0.0)
            fit_three({1.0 / (2.0 * control->total), line.intercept, line.slope});
    } else {
        fit_three(least_squares_start(model, treated, control->dead / control->total));
    }
    // The control pooled with the lowest concentration: deaths there that the line cannot carry
    // are natural mortality the control alone can miss.
    const auto lowest = std::min_element(
        treated.begin(), treated.end(),
        [](const BinomialGroup& a, const BinomialGroup& b) { return a.x < b.x; });
    const double pooled = (control->dead + lowest->dead) / (control->total + lowest->total);
    if (pooled > 0.0 && pooled < 0.5 && pooled != control->dead / control->total)
        fit_three(least_squares_start(model, treated, pooled));
    return best;
}

double substituted_proportion(double p, double total) {
    if (p <= 0.0) return 1.0 / (2.0 * total);
    if (p >= 1.0) return 1.0 - 1.0 / (2.0 * total);
    return p;
}

FittedProportion fitted_response(const LikelihoodModel& model, const LikelihoodFit& fit, double x) {
    const double eta = fit.intercept + fit.slope * x;
    const double c = fit.natural_mortality;
    return {c + (1.0 - c) * model.cdf(eta), (1.0 - c) * model.upper_cdf(eta)};
}

}  // namespace vexamor::engine
