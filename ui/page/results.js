// The calculate action and the result display. Every value that could not be computed (null in
// the record) is shown as "N/A"; nothing in a display depends on a value being present.

import { drawChart } from "./charts.js";
import { collectData } from "./data.js";
import { fieldValue, getSelectedUnit } from "./form.js";
import { escapeHtml, formatFixed, formatWhole } from "./format.js";
import {
    createResultsTable, getEC90EC10Interpretation, getLOECNOECInterpretation, getR2Interpretation,
    getRegulatoryInterpretation,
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

function basicSection(results, extra, method, unit, isEstimate) {
    const v = (value) => valueWithUnit(value, 4, unit);
    const estimateHover = (hoverText) => (isEstimate ? hoverText : undefined);
    const lines = [
        resultLine("Metoda:", escapeHtml(method), "Metoda izračuna"),
        resultLine("LC<sub>50</sub>/EC<sub>50</sub>:", v(memberOf(results, "lc50")),
            estimateHover("LC50 ili EC50 vrijednost")),
        resultLine(isEstimate ? "EC<sub>10</sub> (procjena):" : "EC<sub>10</sub>:",
            v(memberOf(extra, "ec10")), estimateHover("Procjena koncentracije za 10% učinak")),
        resultLine(isEstimate ? "EC<sub>90</sub> (procjena):" : "EC<sub>90</sub>:",
            v(memberOf(extra, "ec90")), estimateHover("Procjena koncentracije za 90% učinak")),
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
    return resultSection("Osnovni rezultati", lines);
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

function interpretationMarkup(results, extra, unit, data) {
    const lc50 = formatFixed(memberOf(results, "lc50"), 4);
    const lc50Text = lc50 === "N/A" ? lc50 : escapeHtml(lc50 + " " + unit);
    const lines = ["LC<sub>50</sub>/EC<sub>50</sub> = " + lc50Text + " (srednja letalna/efektivna koncentracija)"];
    const hasR2 = results !== null && typeof results === "object" && "r_squared" in results;
    if (hasR2) lines.push(escapeHtml(getR2Interpretation(results.r_squared)));
    const ec10 = memberOf(extra, "ec10");
    const ec90 = memberOf(extra, "ec90");
    if (ec10 > 0 && ec90 > 0) lines.push(escapeHtml(getEC90EC10Interpretation(ec90, ec10)));
    const loec = memberOf(extra, "loec");
    const noec = memberOf(extra, "noec");
    if (loec !== null && loec !== undefined && noec !== null && noec !== undefined) {
        lines.push(escapeHtml(getLOECNOECInterpretation(loec, noec)));
    }
    lines.push(escapeHtml(getRegulatoryInterpretation(memberOf(results, "r_squared"), data.concentrations.length)));
    const items = lines.map((line) => '<p class="interpretation-line">• ' + line + "</p>").join("");
    return '<div class="interpretation-section"><div class="result-section">' +
        "<h3>Interpretacija rezultata</h3>" + items + "</div></div>";
}

// Exactly one interpretation-and-data block sits under the canvas.
function replaceChartExtras(results, extra, unit, data) {
    const previous = document.getElementById("chart-extras-wrapper");
    if (previous) previous.remove();
    const wrapper = document.createElement("div");
    wrapper.id = "chart-extras-wrapper";
    wrapper.innerHTML = interpretationMarkup(results, extra, unit, data) +
        '<div class="table-section">' + createResultsTable(data, unit) + "</div>";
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

// Fills the results area with a method's result record (a row of methods.js).
export function displayResult(method, results) {
    document.getElementById("chart-title").textContent = method.chart.title;
    const isRegression = method.display === "regression";
    const methodLabel = fieldValue("method");
    const unit = getSelectedUnit();
    const data = collectData();
    const extra = memberOf(results, "additional_values");

    document.getElementById("results-content").innerHTML =
        basicSection(results, extra, methodLabel, unit, !isRegression) +
        benchmarkSection(extra, unit) +
        riskSection(extra, unit) +
        statisticsSection(results, isRegression);
    document.getElementById("results-container").style.display = "block";

    drawChartSafely(method, results, unit);
    replaceChartExtras(results, extra, unit, data);
}

export async function calculateLC50() {
    await saveCurrentUiState();
    const data = collectData();
    const method = methodFor(fieldValue("method"));
    if (data.concentrations.length < 2) {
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
        const results = await bridge.invoke(method.command, { data: data });
        displayResult(method, results);
    } catch (failure) {
        displayError(failure);
    } finally {
        setButtonLoading("calculate-btn", false, CALCULATE_LABEL);
    }
}
