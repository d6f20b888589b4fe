// The calculate action and the result display: the sections (sections.js), the chart, the
// interpretation and the data table. Nothing in a display depends on a value being present.

import { showChart } from "./chart.js";
import { analysisArguments, readExperiment } from "./data.js";
import { fieldValue, getSelectedUnit } from "./form.js";
import { escapeHtml, formatFixed } from "./format.js";
import {
    createResultsTable, getChecksInterpretation, getControlInterpretation, getEC90EC10Interpretation,
    getFitInterpretation, getLimitsInterpretation, getLOECNOECInterpretation, getR2Interpretation,
} from "./interpret.js";
import { displayBridgeMissing, displayError, setButtonLoading } from "./messages.js";
import { chartTitle, methodFor } from "./methods.js";
import { nativeBridge } from "./native.js";
import {
    basicSection, benchmarkSection, controlSection, effectTestSection, fitSection, memberOf, riskSection,
    statisticsSection,
} from "./sections.js";
import { saveCurrentUiState } from "./state.js";
import { t } from "./texts.js";

const CALCULATE_LABEL = "LC<sub>50</sub>/EC<sub>50</sub>";
// The action's messages by catalogue id; the Croatian texts stand in until the catalogue arrives.
const MESSAGES = {
    "results.too_few_rows": "Potrebno je najmanje 2 valjana reda podataka",
};
const say = (id, values) => t(id, values, MESSAGES[id]);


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

const EMPTY_EXPERIMENT = { data: { concentrations: [], total_organisms: [], dead_organisms: [] }, control: null };

// Fills the results area with a method's result record (a row of methods.js).
export function displayResult(method, results) {
    document.getElementById("chart-title").textContent = chartTitle(method);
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

    showChart(method.command, results);
    replaceChartExtras(results, extra, unit, experiment);
    // New results open below the form, out of sight on a small screen.
    document.getElementById("results-container").scrollIntoView({ block: "start", behavior: "smooth" });
}

// A refused calculation takes the previous result off the screen: left there, it would read as
// the answer of the method now chosen.
function clearShownResult() {
    document.getElementById("results-container").style.display = "none";
    document.getElementById("results-content").innerHTML = "";
}

export async function calculateLC50() {
    await saveCurrentUiState();
    const { args, problem } = analysisArguments();
    if (problem) {
        clearShownResult();
        displayError(problem);
        return;
    }
    const method = methodFor(fieldValue("method"));
    if (args.data.concentrations.length < 2) {
        clearShownResult();
        displayError(say("results.too_few_rows"));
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
        clearShownResult();
        displayError(failure);
    } finally {
        setButtonLoading("calculate-btn", false, CALCULATE_LABEL);
    }
}
