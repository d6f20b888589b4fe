// The result sections of the results area: the values with their limits and hover reasons, the
// goodness of fit, the control group, the NOEC/LOEC test, benchmark doses, risk values and the
// line's statistics. Each returns markup ("" when the record has nothing for it); every value
// that could not be computed (null in the record) reads "N/A".

import { escapeHtml, formatFixed, formatWhole } from "./format.js";
import { formatP } from "./interpret.js";

function isPresentNonZero(value) {
    return value !== null && value !== undefined && value !== 0;
}

export function memberOf(record, key) {
    return record !== null && typeof record === "object" ? record[key] : undefined;
}

// "1.2345 mg/L", or "N/A" alone when there is no number to show.
function valueWithUnit(value, decimals, unit) {
    const shown = formatFixed(value, decimals);
    return shown === "N/A" ? shown : escapeHtml(shown + " " + unit);
}

function resultLine(labelMarkup, valueMarkup, hoverText) {
    const hover = hoverText ? ' title="' + escapeHtml(hoverText) + '"' : "";
    return '<div class="result-item"' + hover + '><span class="result-label">' + labelMarkup +
        '</span><span class="result-value">' + valueMarkup + "</span></div>";
}

function resultSection(heading, lines) {
    return '<div class="result-section"><h3>' + heading + "</h3>" + lines.join("") + "</div>";
}

const NOT_BY_METHOD = "Ova metoda ne procjenjuje ovu vrijednost (nema prilagođene krivulje)";
const NO_LIMITS_G = "Granice pouzdanosti ne postoje: g ≥ 1 (nagib nije značajno različit od nule)";
const EXTRAPOLATED_HOVER = "Ekstrapolirano: procjena je izvan raspona ispitanih koncentracija";
const EXTRAPOLATED_MARK = " (ekstrapolirano)";

// How one estimate is shown: its value, its 95 % limits where the method gives them, the mark of
// an extrapolation, and on hover the reason for an "N/A".
//   value        the estimate (null: not estimable)
//   limits       {lower, upper} or undefined when the method gives no limits for it
//   extrapolated true when the estimate lies outside the tested concentrations
//   missing      the hover text of an "N/A" value
function estimateMarkup(estimate, unit) {
    const shown = formatFixed(estimate.value, 4);
    if (shown === "N/A") return { markup: "N/A", hover: estimate.missing };
    let text = shown + " " + unit;
    let hover = estimate.hover;
    if (estimate.limits) {
        const lower = formatFixed(estimate.limits.lower, 4);
        const upper = formatFixed(estimate.limits.upper, 4);
        if (lower !== "N/A" && upper !== "N/A") {
            text += " (95 % CI " + lower + "–" + upper + ")";
        } else {
            text += " (95 % CI N/A)";
            hover = estimate.limitsMissing;
        }
    }
    if (estimate.extrapolated) {
        text += EXTRAPOLATED_MARK;
        hover = hover ? hover + "; " + EXTRAPOLATED_HOVER : EXTRAPOLATED_HOVER;
    }
    return { markup: escapeHtml(text), hover };
}

// The LC50, EC10 and EC90 of a record as estimateMarkup takes them.
function estimatesOf(results, extra, isRegression) {
    const fiducial = memberOf(results, "confidence_limits");
    const extrapolated = memberOf(results, "extrapolated") || {};
    const noLimits = memberOf(results, "limits_exist") === false ? NO_LIMITS_G : "Granice pouzdanosti nisu procjenjive";
    const hasOwnLimits = memberOf(results, "lower") !== undefined;
    const notEstimable = isRegression
        ? "Nije procjenjivo: odgovor ne raste s koncentracijom ili krivulja ne dosiže tu razinu"
        : NOT_BY_METHOD;
    const ecLimits = (key) => (fiducial ? memberOf(fiducial, key) || { lower: null, upper: null } : undefined);
    return {
        lc50: {
            value: memberOf(results, "lc50"),
            limits: hasOwnLimits ? { lower: results.lower, upper: results.upper } : undefined,
            limitsMissing: noLimits, extrapolated: extrapolated.lc50 === true,
            missing: "Nije procjenjivo iz ovih podataka",
        },
        ec10: {
            value: memberOf(extra, "ec10"), limits: ecLimits("ec10"), limitsMissing: noLimits,
            extrapolated: extrapolated.ec10 === true, missing: notEstimable,
        },
        ec90: {
            value: memberOf(extra, "ec90"), limits: ecLimits("ec90"), limitsMissing: noLimits,
            extrapolated: extrapolated.ec90 === true, missing: notEstimable,
        },
    };
}

export function basicSection(results, extra, method, unit, isEstimate) {
    const v = (value) => valueWithUnit(value, 4, unit);
    const estimateHover = (hoverText) => (isEstimate ? hoverText : undefined);
    const estimates = estimatesOf(results, extra, !isEstimate);
    const estimateLine = (label, estimate, hoverText) => {
        const shown = estimateMarkup(estimate, unit);
        return resultLine(label, shown.markup, shown.hover || estimateHover(hoverText));
    };
    const lines = [
        resultLine("Metoda:", escapeHtml(method), "Metoda izračuna"),
        estimateLine("LC<sub>50</sub>/EC<sub>50</sub>:", estimates.lc50, "LC50 ili EC50 vrijednost"),
        estimateLine(isEstimate ? "EC<sub>10</sub> (procjena):" : "EC<sub>10</sub>:", estimates.ec10,
            "Procjena koncentracije za 10% učinak"),
        estimateLine(isEstimate ? "EC<sub>90</sub> (procjena):" : "EC<sub>90</sub>:", estimates.ec90,
            "Procjena koncentracije za 90% učinak"),
        resultLine("LOEC:", v(memberOf(extra, "loec")), estimateHover("Najniža koncentracija s opaženim učinkom")),
        resultLine("NOEC:", v(memberOf(extra, "noec")), estimateHover("Najviša koncentracija bez opaženog učinka")),
        resultLine("MATC:", v(memberOf(extra, "matc")),
            estimateHover("Maksimalna prihvatljiva koncentracija toksikanta")),
    ];
    if (isEstimate) {
        lines.push(resultLine("Donja granica (95% CI):", v(memberOf(results, "lower"))));
        lines.push(resultLine("Gornja granica (95% CI):", v(memberOf(results, "upper"))));
        lines.push(resultLine("Broj podataka:", formatWhole(memberOf(results, "n"))));
    }
    const trim = memberOf(results, "trim");
    if (trim !== undefined) {
        lines.push(resultLine("Obrezivanje (trim):", escapeHtml(formatFixed(trim * 100, 2) + " %"),
            "Udio odbačen sa svakog kraja izglađene krivulje odgovora"));
    }
    return resultSection("Osnovni rezultati", lines);
}

// Pearson's χ², the Fieller g and their warnings; only a maximum-likelihood record has them.
export function fitSection(results) {
    const fit = memberOf(results, "goodness_of_fit");
    if (!fit || typeof fit !== "object") return "";
    const lines = [
        resultLine("χ² (Pearson):", formatFixed(fit.chi_square, 4)),
        resultLine("Stupnjevi slobode (df):", formatWhole(fit.df)),
        resultLine("p:", escapeHtml(formatP(fit.p_value)),
            fit.p_value === null ? "Bez stupnjeva slobode p se ne računa" : undefined),
    ];
    if (fit.heterogeneity === true) {
        lines.push('<p class="result-note">p &lt; 0.05: podaci su heterogeni, pa su granice pouzdanosti ' +
            "proširene (varijanca pomnožena s χ²/df, kritična vrijednost iz t-raspodjele).</p>");
    }
    const g = memberOf(results, "g");
    lines.push(resultLine("g (Fieller):", formatFixed(g, 4)));
    if (memberOf(results, "limits_exist") === false) {
        lines.push('<p class="result-note">⚠ g ≥ 1: granice pouzdanosti ne postoje (nagib nije značajno ' +
            "različit od nule).</p>");
    } else if (memberOf(results, "limits_wide") === true) {
        lines.push('<p class="result-note">⚠ g &gt; 0.4: nagib je slabo određen, granice pouzdanosti su ' +
            "široke i nesimetrične.</p>");
    }
    const natural = memberOf(results, "natural_mortality");
    if (natural !== null && natural !== undefined) {
        lines.push(resultLine("Prirodna smrtnost (procjena):", escapeHtml(formatFixed(natural * 100, 2) + " %"),
            "Smrtnost bez tvari, procijenjena zajedno s krivuljom iz kontrole i skupina"));
    }
    return resultSection("Prilagodba modela", lines);
}

export function controlSection(results) {
    const control = memberOf(results, "control");
    if (!control || typeof control !== "object") return "";
    const valid = control.valid === true;
    return resultSection("Kontrolna skupina", [
        resultLine("Kontrola:", escapeHtml(formatWhole(control.dead) + " od " + formatWhole(control.total) +
            " uginulo (" + formatFixed(control.mortality * 100, 1) + " %)")),
        resultLine("Granica valjanosti:", escapeHtml(formatFixed(control.limit * 100, 0) + " %")),
        resultLine("Valjanost testa:", valid ? "test valjan" : '<span class="result-warning">test nije valjan</span>',
            valid ? "Smrtnost u kontroli ne prelazi granicu" : "Smrtnost u kontroli prelazi granicu"),
    ]);
}

const EFFECT_TEST_NAMES = {
    "cochran_armitage_step_down": "Cochran–Armitageov test trenda, postupno od najviše koncentracije",
    "fisher_holm": "Fisherov egzaktni test prema kontroli, Holmova korekcija",
};
const THRESHOLD_RULE = "Pravilo bez kontrole: učinak je smrtnost za više od 10 postotnih bodova iznad " +
    "najniže koncentracije";

// The NOEC/LOEC test (or the rule without a control) and each concentration's p-value.
export function effectTestName(test) {
    if (!test || typeof test !== "object") return THRESHOLD_RULE;
    return EFFECT_TEST_NAMES[test.test] || String(test.test);
}

export function effectTestSection(extra, unit) {
    const test = memberOf(extra, "noec_loec_test");
    const lines = [resultLine("Test:", escapeHtml(effectTestName(test)))];
    const comparisons = test && Array.isArray(test.comparisons) ? test.comparisons : [];
    for (const comparison of comparisons) {
        const verdict = comparison.significant ? "značajno" : "nije značajno";
        const adjusted = test.test === "fisher_holm" ? ", Holm " + formatP(comparison.adjusted_p_value) : "";
        lines.push(resultLine(escapeHtml("p (" + formatFixed(comparison.concentration, 4) + " " + unit + "):"),
            escapeHtml(formatP(comparison.p_value) + adjusted + " - " + verdict), "Jednostrana p-vrijednost, α = 0.05"));
    }
    return resultSection("NOEC/LOEC", lines);
}

const BENCHMARK_LINES = [
    ["BMC<sub>10</sub>:", "bmc10"],
    ["BMCL<sub>10</sub> (95% CI donja granica):", "bmcl10"],
    ["BMCU<sub>10</sub> (95% CI gornja granica):", "bmcu10"],
    ["BMC<sub>20</sub>:", "bmc20"],
    ["BMCL<sub>20</sub> (95% CI donja granica):", "bmcl20"],
    ["BMCU<sub>20</sub> (95% CI gornja granica):", "bmcu20"],
];

export function benchmarkSection(extra, unit) {
    const doses = memberOf(extra, "benchmark_doses");
    if (!isPresentNonZero(memberOf(doses, "bmc10"))) return "";
    const lines = BENCHMARK_LINES.map(([label, key]) =>
        resultLine(label, valueWithUnit(memberOf(doses, key), 4, unit)));
    // Limits the analysis could not give are N/A, and the record says why.
    const reason = memberOf(doses, "limits_reason");
    if (typeof reason === "string" && reason !== "") lines.push(resultLine("Granice:", escapeHtml(reason)));
    return resultSection("Benchmark Doze (BMD)", lines);
}

const RISK_LINES = [
    ["POD (Point of Departure):", "pod", 4],
    ["PNEC akvatički (AF=1000):", "pnec_aquatic", 6],
    ["PNEC terestrički (AF=1000):", "pnec_terrestrial", 6],
    ["PNEC sediment (AF=10):", "pnec_sediment", 4],
];

export function riskSection(extra, unit) {
    const risk = memberOf(extra, "risk_assessment");
    if (!isPresentNonZero(memberOf(risk, "pod"))) return "";
    const lines = RISK_LINES.map(([label, key, decimals]) =>
        resultLine(label, valueWithUnit(memberOf(risk, key), decimals, unit)));
    return resultSection("Procjena rizika", lines);
}

const STATISTIC_LINES = [
    ["Nagib (slope):", "slope"],
    ["Odsječak (intercept):", "intercept"],
    ["R² koeficijent determinacije:", "r_squared"],
];

// A record without a fitted line (Spearman–Kärber) has none of the three; they read "N/A".
export function statisticsSection(results, isRegression) {
    const lines = STATISTIC_LINES.map(([label, key]) => {
        const value = memberOf(results, key);
        const shown = isRegression || isPresentNonZero(value) ? formatFixed(value, 4) : "N/A";
        return resultLine(label, shown);
    });
    return resultSection("Statistički parametri", lines);
}
