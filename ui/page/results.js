"use strict";
// The calculate action and the four result displays. Every value that could not be computed
// (null in the record) is shown as "N/A"; nothing in a display depends on a value being present.

const CALCULATE_LABEL = "LC<sub>50</sub>/EC<sub>50</sub>";
const CHART_FAILED_MESSAGE = "Grafikon se ne može nacrtati za ove rezultate.";

// One row per display: its chart title, the chart function (by name, since the charts live in
// their own file) and whether the record carries a fitted line.
const DISPLAY_KINDS = {
    probit: { title: "Probit regresijska analiza", chart: "drawChart", regression: true },
    logit: { title: "Logit regresijska analiza", chart: "drawChartLogit", regression: true },
    weibull: { title: "Weibull regresijska analiza", chart: "drawChartWeibull", regression: true },
    spearmanKarber: { title: "Spearman–Kärber analiza", chart: "drawChartSpearmanKarber", regression: false },
};

const METHOD_DISPLAYS = {
    "Logit": displayResultsLogit,
    "Weibull": displayResultsWeibull,
    "Spearman–Kärber": displayResultsSpearmanKarber,
};

function displayForMethod(method) {
    return Object.prototype.hasOwnProperty.call(METHOD_DISPLAYS, method) ? METHOD_DISPLAYS[method] : displayResults;
}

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

function basicSection(results, extra, method, unit, isSpearmanKarber) {
    const v = (value) => valueWithUnit(value, 4, unit);
    const sk = (hoverText) => (isSpearmanKarber ? hoverText : undefined);
    const lines = [
        resultLine("Metoda:", escapeHtml(method), "Metoda izračuna"),
        resultLine("LC<sub>50</sub>/EC<sub>50</sub>:", v(memberOf(results, "lc50")), sk("LC50 ili EC50 vrijednost")),
        resultLine(isSpearmanKarber ? "EC<sub>10</sub> (procjena):" : "EC<sub>10</sub>:",
            v(memberOf(extra, "ec10")), sk("Procjena koncentracije za 10% učinak")),
        resultLine(isSpearmanKarber ? "EC<sub>90</sub> (procjena):" : "EC<sub>90</sub>:",
            v(memberOf(extra, "ec90")), sk("Procjena koncentracije za 90% učinak")),
        resultLine("LOEC:", v(memberOf(extra, "loec")), sk("Najniža koncentracija s opaženim učinkom")),
        resultLine("NOEC:", v(memberOf(extra, "noec")), sk("Najviša koncentracija bez opaženog učinka")),
        resultLine("MATC:", v(memberOf(extra, "matc")), sk("Maksimalna prihvatljiva koncentracija toksikanta")),
    ];
    if (isSpearmanKarber) {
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
    const lines = BENCHMARK_LINES.map(([label, key]) => resultLine(label, valueWithUnit(memberOf(doses, key), 4, unit)));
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

// The Spearman–Kärber record has no fitted line, so its three values read "N/A".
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
function drawChartSafely(chartFunctionName, results) {
    const draw = window[chartFunctionName];
    if (typeof draw !== "function") return;
    try {
        draw(results);
    } catch (error) {
        console.error("Crtanje grafikona nije uspjelo:", error);
        displayError(CHART_FAILED_MESSAGE);
    }
}

function showResults(kind, results) {
    document.getElementById("chart-title").textContent = kind.title;
    const method = fieldValue("method");
    const unit = getSelectedUnit();
    const data = collectData();
    const extra = memberOf(results, "additional_values");

    document.getElementById("results-content").innerHTML =
        basicSection(results, extra, method, unit, !kind.regression) +
        benchmarkSection(extra, unit) +
        riskSection(extra, unit) +
        statisticsSection(results, kind.regression);
    document.getElementById("results-container").style.display = "block";

    drawChartSafely(kind.chart, results);
    replaceChartExtras(results, extra, unit, data);
}

function displayResults(results) { showResults(DISPLAY_KINDS.probit, results); }
function displayResultsLogit(results) { showResults(DISPLAY_KINDS.logit, results); }
function displayResultsWeibull(results) { showResults(DISPLAY_KINDS.weibull, results); }
function displayResultsSpearmanKarber(results) { showResults(DISPLAY_KINDS.spearmanKarber, results); }

async function calculateLC50() {
    await saveCurrentUiState();
    const data = collectData();
    const method = fieldValue("method");
    if (data.concentrations.length < 2) {
        displayError("Potrebno je najmanje 2 valjana reda podataka");
        return;
    }
    setButtonLoading("calculate-btn", true);
    try {
        if (!bridge) {
            bridgeError();
            return;
        }
        const results = await bridge.invoke(commandForMethod(method), { data: data });
        displayForMethod(method)(results);
    } catch (failure) {
        displayError(failure);
    } finally {
        setButtonLoading("calculate-btn", false, CALCULATE_LABEL);
    }
}
