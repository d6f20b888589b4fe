// The calculation from the vessel grid and its results: one tab per observation time (the time's
// full result as a single result is shown, with its replicate vessels) and a time–response tab
// (the native charts and tables of the LC50/EC50 with its limits and the proportion affected per
// concentration, against time).

import { showChart, timeResponsePictures } from "./chart.js";
import { fieldValue, formTexts, getSelectedUnit } from "./form.js";
import { escapeHtml, formatFixed } from "./format.js";
import { fixedColumnName, hoursLabel } from "./grid.js";
import { displayError, messageText } from "./messages.js";
import { methodFor } from "./methods.js";
import { nativeBridge } from "./native.js";
import { ENDPOINTS, countedName, observedArguments } from "./observed_form.js";
import {
    clearShownResult, presentationMarkup, recordedAnalysis, replaceChartExtras, runCalculation,
} from "./results.js";
import { saveCurrentUiState } from "./state.js";
import { pageLanguage, t } from "./texts.js";

const TIME_RESPONSE_TAB = "time-response";

// { method, answer, observations, presentations } of the results on the screen; presentations
// holds present_result's reading of each time that has a result, by its hours.
let shown = null;

// A number as the screen writes it in the page's language: Croatian's decimal comma, English's point.
function shownFixed(value, decimals) {
    const written = formatFixed(value, decimals);
    return pageLanguage() === "hr" ? written.replace(".", ",") : written;
}

function resultItem(label, value) {
    return '<div class="result-item"><span class="result-label">' + label + '</span><span class="result-value">' +
        value + "</span></div>";
}

function endpointOf(answer) {
    return ENDPOINTS[answer && answer.endpoint] || ENDPOINTS.mortality;
}

// The replicate vessels of one time: Tarone's test of extra-binomial variation and the design
// effects the limits and the NOEC/LOEC test allow for.
function replicatesSection(replicates, unit) {
    if (!replicates || typeof replicates !== "object") return "";
    const tarone = replicates.tarone || {};
    const effects = Array.isArray(replicates.design_effects) ? replicates.design_effects : [];
    const rows = effects.map((effect) => "<tr><td>" + escapeHtml(shownFixed(effect.concentration, 4)) +
        '</td><td class="cell-center">' + escapeHtml(shownFixed(effect.d, 3)) + "</td></tr>").join("");
    return '<div class="result-section replicates-section"><h3>' + t("times.replicates.heading") + "</h3>" +
        resultItem(t("times.replicates.vessels"), escapeHtml(String(replicates.vessels))) +
        resultItem(t("times.replicates.tarone_z"), escapeHtml(shownFixed(tarone.z, 4))) +
        resultItem(t("times.replicates.tarone_p"), escapeHtml(shownFixed(tarone.p_value, 4))) +
        resultItem(t("times.replicates.overdispersion"), replicates.overdispersed
            ? t("times.replicates.overdispersed")
            : t("times.replicates.not_overdispersed")) +
        '<table class="data-table"><thead><tr><th class="cell-left">' +
        escapeHtml(t("times.column.concentration", { unit })) +
        "</th><th>" + t("times.column.design_effect") + "</th></tr></thead><tbody>" + rows +
        "</tbody></table></div>";
}

// The vessels' own counts at one time.
function vesselSection(observations, timeIndex, endpoint, unit) {
    const rows = observations.groups.map((vessel) => "<tr><td>" + escapeHtml(shownFixed(vessel.concentration, 3)) +
        "</td><td>" + escapeHtml(vessel.vessel) + '</td><td class="cell-center">' + vessel.exposed +
        '</td><td class="cell-center">' + vessel.affected[timeIndex] + "</td></tr>").join("");
    const counted = countedName(endpoint);
    return '<div class="result-section vessel-section"><h3>' +
        escapeHtml(t("times.vessels.heading", { time: hoursLabel(observations.times[timeIndex]) })) +
        '</h3><table class="data-table"><thead><tr><th class="cell-left">' +
        escapeHtml(t("times.column.concentration", { unit })) +
        "</th><th>" + escapeHtml(fixedColumnName(1)) + "</th><th>" + escapeHtml(fixedColumnName(2)) + "</th><th>" +
        escapeHtml(counted[0].toUpperCase() + counted.slice(1)) + "</th></tr></thead><tbody>" + rows +
        "</tbody></table></div>";
}

function warningsSection(warnings) {
    if (!Array.isArray(warnings) || warnings.length === 0) return "";
    return '<div class="result-section warnings-section"><h3>' + t("times.warnings.heading") + "</h3>" +
        warnings.map((text) => '<p class="interpretation-line">• ' + escapeHtml(String(text)) + "</p>").join("") +
        "</div>";
}

function setResultsView(timeResponse) {
    const grid = document.querySelector("#results-container .results-grid");
    const view = document.getElementById("time-response-view");
    if (grid) grid.hidden = timeResponse;
    if (view) view.hidden = !timeResponse;
}

function showTime(index) {
    const { method, answer, observations, presentations } = shown;
    const entry = answer.times[index];
    const unit = getSelectedUnit();
    const endpoint = endpointOf(answer);
    setResultsView(false);
    const extras = warningsSection(entry.warnings) + vesselSection(observations, index, endpoint, unit);
    const presentation = presentations.get(entry.time);
    if (entry.result && presentation) {
        const markup = presentationMarkup(presentation);
        document.getElementById("chart-title").textContent = presentation.title;
        document.getElementById("results-content").innerHTML = markup.results +
            replicatesSection(entry.result.replicates, unit) + extras;
        showChart(method.command, entry.result);
        replaceChartExtras(markup.extras);
        return;
    }
    document.getElementById("results-content").innerHTML = '<div class="result-section time-error"><h3>' +
        escapeHtml(hoursLabel(entry.time)) + "</h3><p>" +
        escapeHtml(t("times.no_analysis", { reason: String(entry.error) })) +
        "</p></div>" + extras;
    const previous = document.getElementById("chart-extras-wrapper");
    if (previous) previous.remove();
    const chart = document.getElementById("chart");
    if (chart) chart.replaceChildren();
}

function median(entry) {
    const estimates = entry.result && Array.isArray(entry.result.estimates) ? entry.result.estimates : [];
    return estimates.find((estimate) => estimate && estimate.p === 50) || null;
}

// The LC50/EC50 with its limits at each time, and the proportion affected per concentration.
function timeResponseMarkup(answer, observations, unit) {
    const endpoint = endpointOf(answer);
    const estimateRows = answer.times.map((entry) => {
        const estimate = median(entry);
        const cells = estimate
            ? [estimate.value, estimate.lower, estimate.upper].map((v) => escapeHtml(shownFixed(v, 4)))
            : Array(3).fill(escapeHtml(t("value.not_available")));
        const note = entry.error || (estimate && estimate.reason) || "";
        return "<tr><td>" + escapeHtml(hoursLabel(entry.time)) + "</td>" +
            cells.map((cell) => '<td class="cell-center">' + cell + "</td>").join("") +
            "<td>" + escapeHtml(String(note)) + "</td></tr>";
    }).join("");
    const concentrations = Array.from(new Set(observations.groups.map((v) => v.concentration))).sort((a, b) => a - b);
    const proportionRows = concentrations.map((concentration) => {
        const cells = observations.times.map((_, t) => {
            const pooled = observations.groups.filter((v) => v.concentration === concentration)
                .reduce((sum, v) => ({ n: sum.n + v.exposed, x: sum.x + v.affected[t] }), { n: 0, x: 0 });
            const percent = pooled.n > 0 ? (pooled.x / pooled.n) * 100 : 0;
            return '<td class="cell-center">' + pooled.x + "/" + pooled.n + " (" +
                escapeHtml(shownFixed(percent, 1)) + " %)</td>";
        }).join("");
        return "<tr><td>" + escapeHtml(shownFixed(concentration, 3)) + "</td>" + cells + "</tr>";
    }).join("");
    const timeHeads = observations.times.map((t) => "<th>" + escapeHtml(hoursLabel(t)) + "</th>").join("");
    // The endpoint's name is the page's own markup (LC<sub>50</sub>); every other value is escaped.
    return '<div class="result-section"><h3>' +
        t("times.over_time.heading", { endpoint: endpoint.value, unit: escapeHtml(unit) }) + "</h3>" +
        '<table class="data-table" id="time-response-estimates"><thead><tr><th class="cell-left">' +
        t("times.column.time") + "</th><th>" + endpoint.value + "</th><th>" +
        t("times.column.lower") + "</th><th>" +
        t("times.column.upper") + "</th><th>" +
        t("times.column.note") + "</th></tr>" +
        "</thead><tbody>" + estimateRows + "</tbody></table></div>" +
        '<div class="result-section"><h3>' +
        escapeHtml(t("times.proportion.heading", { counted: countedName(endpoint) })) +
        "</h3>" +
        '<table class="data-table" id="time-response-proportions"><thead><tr><th class="cell-left">' +
        escapeHtml(t("times.column.concentration", { unit })) + "</th>" + timeHeads +
        "</tr></thead><tbody>" + proportionRows + "</tbody></table></div>";
}

// The two native time–response charts above the tables; the tables stay when they cannot be drawn.
async function showTimeResponseCharts(method, answer) {
    const holder = document.getElementById("time-response-charts");
    try {
        const pictures = await timeResponsePictures(method.command, answer, 560);
        if (!shown || shown.answer !== answer || !holder.isConnected) return;
        holder.replaceChildren(...pictures);
    } catch (failure) {
        console.error("chart_svg (time_response):", failure);
        displayError(messageText(failure));
    }
}

function showTimeResponse() {
    const { method, answer, observations } = shown;
    setResultsView(true);
    document.getElementById("time-response-view").innerHTML = '<div id="time-response-charts"></div>' +
        timeResponseMarkup(answer, observations, getSelectedUnit());
    showTimeResponseCharts(method, answer);
}

function selectTab(key) {
    for (const tab of document.querySelectorAll("#result-tabs .result-tab")) {
        tab.classList.toggle("active", tab.dataset.tab === key);
        tab.setAttribute("aria-selected", tab.dataset.tab === key ? "true" : "false");
    }
    if (key === TIME_RESPONSE_TAB) showTimeResponse();
    else showTime(Number(key));
}

function tabButton(key, labelMarkup) {
    const tab = document.createElement("button");
    tab.type = "button";
    tab.className = "result-tab";
    tab.dataset.tab = key;
    tab.setAttribute("role", "tab");
    tab.innerHTML = labelMarkup;
    tab.addEventListener("click", () => selectTab(key));
    return tab;
}

// Shows an observations answer of the grid's arguments `args`: the tabs, and the first time with
// a result, each time as present_result reads it.
export async function displayObserved(method, answer, args) {
    const read = await nativeBridge().invoke("present_result",
        recordedAnalysis(formTexts(), method.command, answer, args));
    const presentations = new Map((read.times || []).map((entry) => [entry.time, entry.presentation]));
    shown = { method, answer, observations: args.observations, presentations };
    const endpoint = endpointOf(answer);
    const tabs = document.getElementById("result-tabs");
    tabs.replaceChildren(...answer.times.map((entry, index) =>
        tabButton(String(index), escapeHtml(hoursLabel(entry.time)))),
    tabButton(TIME_RESPONSE_TAB, t("times.tab.over_time", { endpoint: endpoint.value })));
    tabs.hidden = false;
    document.getElementById("results-container").style.display = "block";
    const first = answer.times.findIndex((entry) => entry.result);
    selectTab(String(first < 0 ? 0 : first));
}

// The single-time display hides the tabs of an earlier observations result.
export function hideObservedTabs() {
    shown = null;
    const tabs = document.getElementById("result-tabs");
    if (tabs) tabs.hidden = true;
    setResultsView(false);
}

export async function calculateObserved() {
    await saveCurrentUiState();
    const { args, problem } = observedArguments();
    if (problem) {
        clearShownResult();
        displayError(problem);
        return;
    }
    await runCalculation(methodFor(fieldValue("method")), args, displayObserved);
}
