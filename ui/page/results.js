// The calculate action and the result display. Every value that could not be computed (null in
// the record) is shown as "N/A"; nothing in a display depends on a value being present.

import { drawChart } from "./charts.js";
import { analysisArguments, readExperiment } from "./data.js";
import { fieldValue, getSelectedUnit } from "./form.js";
import { escapeHtml, formatFixed, formatWhole } from "./format.js";
import {
    createResultsTable, formatP, getChecksInterpretation, getControlInterpretation, getEC90EC10Interpretation,
    getFitInterpretation, getLimitsInterpretation, getLOECNOECInterpretation, getR2Interpretation,
} from "./interpret.js";
import { displayBridgeMissing, displayError, setButtonLoading } from "./messages.js";
import { methodFor } from "./methods.js";
import { nativeBridge } from "./native.js";
import { saveCurrentUiState } from "./state.js";

const CALCULATE_LABEL = "LC<sub>50</sub>/EC<sub>50</sub>";
const CHART_FAILED_MESSAGE = "Grafikon se ne može nacrtati za ove rezultate.";

function isPresentNonZero(value) {
    return value !== null && value !== undefined && value !== 0;
}

function memberOf(record, key) {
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

function basicSection(results, extra, method, unit, isEstimate) {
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
function fitSection(results) {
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

function controlSection(results) {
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

function effectTestSection(extra, unit) {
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

function benchmarkSection(extra, unit) {
    const doses = memberOf(extra, "benchmark_doses");
    if (!isPresentNonZero(memberOf(doses, "bmc10"))) return "";
    const lines = BENCHMARK_LINES.map(([label, key]) =>
        resultLine(label, valueWithUnit(memberOf(doses, key), 4, unit)));
    return resultSection("Benchmark Doze (BMD)", lines);
}

const RISK_LINES = [
    ["POD (Point of Departure):", "pod", 4],
    ["PNEC akvatički (AF=1000):", "pnec_aquatic", 6],
    ["PNEC terestrički (AF=1000):", "pnec_terrestrial", 6],
    ["PNEC sediment (AF=10):", "pnec_sediment", 4],
];

function riskSection(extra, unit) {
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
function statisticsSection(results, isRegression) {
    const lines = STATISTIC_LINES.map(([label, key]) => {
        const value = memberOf(results, key);
        const shown = isRegression || isPresentNonZero(value) ? formatFixed(value, 4) : "N/A";
        return resultLine(label, shown);
    });
    return resultSection("Statistički parametri", lines);
}

function partialResponses(data) {
    let count = 0;
    for (let i = 0; i < data.dead_organisms.length; i++) {
        if (data.dead_organisms[i] > 0 && data.dead_organisms[i] < data.total_organisms[i]) count++;
    }
    return count;
}

// What the checks line covers for this record: R² for least squares, the χ² p for maximum
// likelihood, the LC50's limits where the method gives them, the control where there is one.
function checksOf(results, data) {
    const checks = {
        concentrations: data.concentrations.length, partialResponses: partialResponses(data),
        control: memberOf(results, "control"),
    };
    const fit = memberOf(results, "goodness_of_fit");
    if (fit && typeof fit === "object") checks.fitP = fit.p_value;
    else if (results !== null && typeof results === "object" && "r_squared" in results) checks.r2 = results.r_squared;
    if (memberOf(results, "lower") !== undefined) {
        checks.limitsEstimable = isFinite(memberOf(results, "lower")) && memberOf(results, "lower") !== null &&
            isFinite(memberOf(results, "upper")) && memberOf(results, "upper") !== null;
    }
    return checks;
}

function interpretationMarkup(results, extra, unit, data) {
    const lc50 = formatFixed(memberOf(results, "lc50"), 4);
    const lc50Text = lc50 === "N/A" ? lc50 : escapeHtml(lc50 + " " + unit);
    const lines = ["LC<sub>50</sub>/EC<sub>50</sub> = " + lc50Text + " (srednja letalna/efektivna koncentracija)"];
    const fit = memberOf(results, "goodness_of_fit");
    const hasR2 = results !== null && typeof results === "object" && "r_squared" in results && !fit;
    if (hasR2) lines.push(escapeHtml(getR2Interpretation(results.r_squared)));
    if (fit) lines.push(escapeHtml(getFitInterpretation(fit)));
    if (memberOf(results, "lower") !== undefined) {
        lines.push(escapeHtml(getLimitsInterpretation(memberOf(results, "lower"), memberOf(results, "upper"))));
    }
    if (memberOf(results, "control")) lines.push(escapeHtml(getControlInterpretation(results.control)));
    const ec10 = memberOf(extra, "ec10");
    const ec90 = memberOf(extra, "ec90");
    if (ec10 > 0 && ec90 > 0) lines.push(escapeHtml(getEC90EC10Interpretation(ec90, ec10)));
    const loec = memberOf(extra, "loec");
    const noec = memberOf(extra, "noec");
    if (loec !== null && loec !== undefined && noec !== null && noec !== undefined) {
        lines.push(escapeHtml(getLOECNOECInterpretation(loec, noec)));
    }
    lines.push(escapeHtml(getChecksInterpretation(checksOf(results, data))));
    const items = lines.map((line) => '<p class="interpretation-line">• ' + line + "</p>").join("");
    return '<div class="interpretation-section"><div class="result-section">' +
        "<h3>Interpretacija rezultata</h3>" + items + "</div></div>";
}

// Exactly one interpretation-and-data block sits under the canvas.
function replaceChartExtras(results, extra, unit, experiment) {
    const previous = document.getElementById("chart-extras-wrapper");
    if (previous) previous.remove();
    const wrapper = document.createElement("div");
    wrapper.id = "chart-extras-wrapper";
    wrapper.innerHTML = interpretationMarkup(results, extra, unit, experiment.data) +
        '<div class="table-section">' + createResultsTable(experiment.data, unit, experiment.control) + "</div>";
    document.querySelector("#results-container .chart-container").appendChild(wrapper);
}

// A chart that cannot be drawn (a degenerate fit, say) must not hide the numbers or the
// interpretation; the user gets a plain message and the details go to the console.
function drawChartSafely(method, results, unit) {
    try {
        drawChart(method, results, unit);
    } catch (error) {
        console.error("Crtanje grafikona nije uspjelo:", error);
        displayError(CHART_FAILED_MESSAGE);
    }
}

const EMPTY_EXPERIMENT = { data: { concentrations: [], total_organisms: [], dead_organisms: [] }, control: null };

// Fills the results area with a method's result record (a row of methods.js).
export function displayResult(method, results) {
    document.getElementById("chart-title").textContent = method.chart.title;
    const isRegression = method.display === "regression";
    const methodLabel = fieldValue("method");
    const unit = getSelectedUnit();
    const read = readExperiment();
    const experiment = read.data ? read : EMPTY_EXPERIMENT;
    const extra = memberOf(results, "additional_values");

    document.getElementById("results-content").innerHTML =
        basicSection(results, extra, methodLabel, unit, !isRegression) +
        fitSection(results) +
        controlSection(results) +
        effectTestSection(extra, unit) +
        benchmarkSection(extra, unit) +
        riskSection(extra, unit) +
        statisticsSection(results, isRegression);
    document.getElementById("results-container").style.display = "block";

    drawChartSafely(method, results, unit);
    replaceChartExtras(results, extra, unit, experiment);
}

export async function calculateLC50() {
    await saveCurrentUiState();
    const { args, problem } = analysisArguments();
    if (problem) {
        displayError(problem);
        return;
    }
    const method = methodFor(fieldValue("method"));
    if (args.data.concentrations.length < 2) {
        displayError("Potrebno je najmanje 2 valjana reda podataka");
        return;
    }
    setButtonLoading("calculate-btn", true);
    try {
        const bridge = nativeBridge();
        if (!bridge) {
            displayBridgeMissing();
            return;
        }
        const results = await bridge.invoke(method.command, args);
        displayResult(method, results);
    } catch (failure) {
        displayError(failure);
    } finally {
        setButtonLoading("calculate-btn", false, CALCULATE_LABEL);
    }
}
