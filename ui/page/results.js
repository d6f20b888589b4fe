// The calculate action and the result display. The native side says what a result means
// (present_result: sections, interpretations, warnings, validity, data table); the page draws
// the chart and renders what it is given.

import { showChart } from "./chart.js";
import { analysisArguments } from "./data.js";
import { fieldValue, formTexts } from "./form.js";
import { dataTableMarkup, interpretationsMarkup } from "./interpret.js";
import { displayBridgeMissing, displayError, setButtonLoading } from "./messages.js";
import { methodFor } from "./methods.js";
import { nativeBridge } from "./native.js";
import { sectionsMarkup } from "./sections.js";
import { saveCurrentUiState } from "./state.js";
import { t } from "./texts.js";

const CALCULATE_LABEL = "LC<sub>50</sub>/EC<sub>50</sub>";

// What present_result and save_log_csv read: the form, the command, its record and the groups
// the record was computed from (the analysis arguments: data, control).
export function recordedAnalysis(form, command, result, args) {
    const recorded = { form, command, result };
    if (args && args.data) recorded.data = args.data;
    if (args && args.control) recorded.control = args.control;
    if (args && args.observations) recorded.observations = args.observations;
    if (args && typeof args.control_limit === "number") recorded.control_limit = args.control_limit;
    return recorded;
}

// The markup of a presentation: the results (validity banner, warnings, sections) and the block
// of interpretations and the data table.
export function presentationMarkup(presentation) {
    return {
        results: sectionsMarkup(presentation),
        extras: interpretationsMarkup(presentation, presentation.interpretations_heading) +
            '<div class="table-section">' + dataTableMarkup(presentation.data, presentation.data.heading) + "</div>",
    };
}

// Renders one record's presentation (the answer of present_result) into `container`, whole.
export function renderPresentation(container, presentation) {
    const markup = presentationMarkup(presentation);
    container.innerHTML = '<div class="results-part">' + markup.results + "</div>" +
        '<div class="chart-extras">' + markup.extras + "</div>";
}

// Exactly one interpretation-and-data block sits under the canvas.
export function replaceChartExtras(markup) {
    const previous = document.getElementById("chart-extras-wrapper");
    if (previous) previous.remove();
    const wrapper = document.createElement("div");
    wrapper.id = "chart-extras-wrapper";
    wrapper.innerHTML = markup;
    document.querySelector("#results-container .chart-container").appendChild(wrapper);
}

// Fills the results area with a method's result record (a row of methods.js) and the analysis
// arguments it was computed from.
export async function displayResult(method, results, args) {
    const bridge = nativeBridge();
    const form = formTexts();
    const presentation = await bridge.invoke("present_result", recordedAnalysis(form, method.command, results, args));
    const markup = presentationMarkup(presentation);
    document.getElementById("chart-title").textContent = presentation.title;
    document.getElementById("results-content").innerHTML = markup.results;
    document.getElementById("results-container").style.display = "block";
    showChart(method.command, results);
    replaceChartExtras(markup.extras);
    // New results open below the form, out of sight on a small screen.
    document.getElementById("results-container").scrollIntoView({ block: "start", behavior: "smooth" });
}

// A refused calculation takes the previous result off the screen: left there, it would read as
// the answer of the method now chosen.
export function clearShownResult() {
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
        displayError(t("results.too_few_rows"));
        return;
    }
    await runCalculation(method, args, displayResult);
}

// Runs `method` on `args` and shows its answer with `show`; a refused calculation takes the
// previous result off the screen.
export async function runCalculation(method, args, show) {
    setButtonLoading("calculate-btn", true);
    try {
        const bridge = nativeBridge();
        if (!bridge) {
            displayBridgeMissing();
            return;
        }
        const answer = await bridge.invoke(method.command, args);
        await show(method, answer, args);
    } catch (failure) {
        clearShownResult();
        displayError(failure);
    } finally {
        setButtonLoading("calculate-btn", false, CALCULATE_LABEL);
    }
}
