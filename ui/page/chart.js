// The result's chart, drawn natively (chart_svg) from the result and the counts it was analysed
// from; the page only shows the picture. The same drawing goes into the report.

import { formTexts } from "./form.js";
import { displayError, messageText } from "./messages.js";
import { lastAnalysisAnswer, nativeBridge } from "./native.js";

// The arguments the result was analysed from, when it is the latest analysis answer (or one of
// its observation times): their counts give each observed proportion its binomial limits.
function countsBehind(command, result) {
    const shown = lastAnalysisAnswer();
    if (!shown || !shown.request.startsWith(command + " ")) return {};
    let args;
    try {
        args = JSON.parse(shown.request.slice(command.length + 1));
    } catch (e) {
        return {};
    }
    if (!args || typeof args !== "object") return {};
    if (shown.answer === result && args.data) return { data: args.data };
    const times = shown.answer && Array.isArray(shown.answer.times) ? shown.answer.times : [];
    const entry = times.find((t) => t && t.result === result);
    // One time of an observations answer: the whole answer with its time, so the native side
    // finds that time's counts the way the log and the report do.
    if (entry && args.observations) return { result: shown.answer, observations: args.observations, time: entry.time };
    return {};
}

// The chart_svg arguments for a result of `command`.
export function chartRequest(command, result) {
    return { form: formTexts(), command, result, ...countsBehind(command, result) };
}

// An SVG drawing as a picture: shown as an image, nothing in it can run or reach the page.
export function svgPicture(svg, alt) {
    const picture = new Image();
    picture.alt = alt;
    picture.src = "data:image/svg+xml;charset=utf-8," + encodeURIComponent(svg);
    return picture;
}

// The two time–response charts of an observations answer of `command` (the LC50 against time,
// the proportion affected per concentration against time) as pictures, drawn with the counts
// of every time when the answer is the latest one; `width` in px as drawn.
export async function timeResponsePictures(command, answer, width = 600) {
    const shown = lastAnalysisAnswer();
    let counts = {};
    if (shown && shown.answer === answer && shown.request.startsWith(command + " ")) {
        try {
            const args = JSON.parse(shown.request.slice(command.length + 1));
            if (args && args.observations) counts = { observations: args.observations };
        } catch (e) {
            counts = {};
        }
    }
    const request = {
        form: formTexts(), command, result: answer, ...counts, view: "time_response",
        width, height: Math.round(width * 0.7),
    };
    const drawn = await nativeBridge().invoke("chart_svg", request);
    return drawn.svg.map((svg) => svgPicture(svg, ""));
}

// The report's chart as base64 PNG text (chart_png), drawn by the same routine as the screen's, at
// the 600 × 400 pixels the report's layout places.
export async function chartPng(command, result) {
    const request = { ...chartRequest(command, result), width: 600, height: 400 };
    const answer = await nativeBridge().invoke("chart_png", request);
    return answer.png;
}

let latest = 0;

// Drawn a little smaller than it is shown and scaled up, so its texts read at the page's size
// (the drawing's own sizes are the printed report's).
const SCREEN_ZOOM = 1.3;

function drawingSize(holder) {
    const shown = holder.clientWidth || 600;
    const width = Math.min(1600, Math.max(300, Math.round(shown / SCREEN_ZOOM)));
    return { width, height: Math.round(width * 0.7) };
}

// Shows the chart of `result` in the chart block, replacing the previous one at once; an answer
// that arrives after a newer display asked for its own is dropped. A chart that cannot be drawn
// leaves the numbers shown and says so.
export async function showChart(command, result) {
    const holder = document.getElementById("chart");
    const bridge = nativeBridge();
    if (!holder || !bridge) return;
    const ticket = ++latest;
    holder.replaceChildren();
    try {
        const answer = await bridge.invoke("chart_svg", { ...chartRequest(command, result), ...drawingSize(holder) });
        if (ticket !== latest) return;
        holder.replaceChildren(svgPicture(answer.svg,
            (document.getElementById("chart-title") || { textContent: "" }).textContent));
    } catch (failure) {
        if (ticket !== latest) return;
        console.error("chart_svg:", failure);
        displayError(messageText(failure));
    }
}
