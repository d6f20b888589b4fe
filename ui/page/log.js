// The "Spremi" action: appends the form's result (the one on the screen when the form is unchanged)
// as one entry to the results log. The page composes the whole entry; the native log writer
// appends it whole, so an entry is handed over only once it is complete and a failure appends
// nothing. A log keeps the column layout and line end the native side recognised in its header
// (read_log_format): an older log of 27 columns goes on in its own layout, a new log starts with
// every column, and a log of neither layout is refused there with a message.

import { noecTestName, readCheckedForm, recalculate } from "./actions.js";
import { formatFixed, isFiniteNumber } from "./format.js";
import { displayError, displaySuccess, messageText, setButtonLoading } from "./messages.js";
import { nativeBridge } from "./native.js";
import { saveCurrentUiState } from "./state.js";
import { t } from "./texts.js";

// The action's messages by catalogue id; the Croatian texts stand in until the catalogue arrives.
const MESSAGES = {
    "log.no_substance": "Molimo unesite naziv testirane tvari",
    "log.no_data": "Nema podataka za spremanje",
    "log.saved": "Podaci uspješno spremljeni u: {path}",
    "log.failed": "Greška pri spremanju: {message}",
};
const say = (id, values) => t(id, values, MESSAGES[id]);

const VALUE_COLUMNS = [
    // [header, where the value is read, decimals]
    ["LC50/EC50", (r) => r.lc50, 4],
    ["EC10", (r) => additionalValues(r).ec10, 4],
    ["EC90", (r) => additionalValues(r).ec90, 4],
    ["LOEC", (r) => additionalValues(r).loec, 4],
    ["NOEC", (r) => additionalValues(r).noec, 4],
    ["MATC", (r) => additionalValues(r).matc, 4],
    ["Slope", (r) => r.slope, 4],
    ["Intercept", (r) => r.intercept, 4],
    ["R-squared", (r) => r.r_squared, 4],
    ["BMC10", (r) => block(r, "benchmark_doses").bmc10, 4],
    ["BMCL10", (r) => block(r, "benchmark_doses").bmcl10, 4],
    ["BMCU10", (r) => block(r, "benchmark_doses").bmcu10, 4],
    ["BMC20", (r) => block(r, "benchmark_doses").bmc20, 4],
    ["BMCL20", (r) => block(r, "benchmark_doses").bmcl20, 4],
    ["BMCU20", (r) => block(r, "benchmark_doses").bmcu20, 4],
    ["POD", (r) => block(r, "risk_assessment").pod, 4],
    ["PNEC Aquatic", (r) => block(r, "risk_assessment").pnec_aquatic, 6],
    ["PNEC Terrestrial", (r) => block(r, "risk_assessment").pnec_terrestrial, 6],
    ["PNEC Sediment", (r) => block(r, "risk_assessment").pnec_sediment, 4],
];

// Columns after the first 27, written only to a log whose header has them. Zero is a real value
// here (a p, a control without deaths, no trim), so only what is missing reads "N/A".
const LATER_COLUMNS = [
    ["LC50 Lower CI", (r) => measured(r.lower, 4)],
    ["LC50 Upper CI", (r) => measured(r.upper, 4)],
    ["EC10 Lower CI", (r) => measured(limits(r, "ec10").lower, 4)],
    ["EC10 Upper CI", (r) => measured(limits(r, "ec10").upper, 4)],
    ["EC90 Lower CI", (r) => measured(limits(r, "ec90").lower, 4)],
    ["EC90 Upper CI", (r) => measured(limits(r, "ec90").upper, 4)],
    ["Chi-squared", (r) => measured(fit(r).chi_square, 4)],
    ["Chi-squared df", (r) => measured(fit(r).df, 0)],
    ["Chi-squared p", (r) => measured(fit(r).p_value, 4)],
    ["Control Total", (r) => measured(control(r).total, 0)],
    ["Control Dead", (r) => measured(control(r).dead, 0)],
    ["Control Mortality", (r) => measured(control(r).mortality, 4)],
    ["Control Valid", (r) => (typeof control(r).valid === "boolean" ? (control(r).valid ? "Yes" : "No") : "N/A")],
    ["NOEC/LOEC Test", (r) => textField(noecTestName(r))],
    ["Trim", (r) => measured(r.trim, 4)],
];

const TEXT_HEADERS = ["Timestamp", "Test Substance", "Organism", "Test Date", "Test Duration (hours)",
    "Method", "Concentration Unit", "Effect Unit"];

function additionalValues(result) {
    return (result && result.additional_values) || {};
}

function block(result, key) {
    return additionalValues(result)[key] || {};
}

function member(value) {
    return value && typeof value === "object" ? value : {};
}

function limits(result, key) {
    return member(member(result.confidence_limits)[key]);
}

function fit(result) {
    return member(result.goodness_of_fit);
}

function control(result) {
    return member(result.control);
}

function measured(value, decimals) {
    return isFiniteNumber(value) ? formatFixed(value, decimals) : "N/A";
}

// A value the analysis could not compute (null, non-finite) reads "N/A", and so does 0: no column
// holds a meaningful zero, and a degenerate fit yields an LC50 or EC of exactly 0.
function numberField(value, decimals) {
    if (!isFiniteNumber(value) || value === 0) return "N/A";
    return formatFixed(value, decimals);
}

const FORMULA_START = /^[=+\-@\t\r]/;
const PLAIN_NUMBER = /^[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?$/;

// Text fields stay as typed; one holding a separator, a quote or a line break is quoted with
// inner quotes doubled, so it cannot add fields or lines to the log. A text that a spreadsheet
// would run as a formula (it begins with =, +, -, @, a tab or a carriage return) is written after a
// single quote and quoted, so it opens as text; a plain number such as "-2.5" is no formula.
export function textField(text) {
    let value = String(text);
    const formula = FORMULA_START.test(value) && !PLAIN_NUMBER.test(value);
    if (formula) value = "'" + value;
    return formula || /[",\r\n]/.test(value) ? '"' + value.replace(/"/g, '""') + '"' : value;
}

// YYYY-MM-DD HH:MM:SS in UTC.
function timestamp(date) {
    return date.toISOString().slice(0, 19).replace("T", " ");
}

// Shortest decimal form that reads back to the same number (1, 0.1, 1e-7).
function rawNumbers(values) {
    return values.map((v) => String(v)).join(",");
}

// The header line of a log in the older layout (27 columns) or in the full one.
export function headerLine(full) {
    const headers = TEXT_HEADERS.concat(VALUE_COLUMNS.map((column) => column[0]));
    return (full ? headers.concat(LATER_COLUMNS.map((column) => column[0])) : headers).join(",");
}

// The whole entry: header line (when asked), record line, three raw data lines, empty line, each
// ended by the log's own line end.
function buildLogEntry(form, result, data, time, withHeader, full, lineEnd) {
    const r = result || {};
    const texts = [time, form.testSubstance, form.organism, form.testDate, form.testDuration,
        form.method, form.concentrationUnit, form.effectUnit].map(textField);
    const numbers = VALUE_COLUMNS.map(([, read, decimals]) => numberField(read(r), decimals));
    const later = full ? LATER_COLUMNS.map(([, write]) => write(r)) : [];
    const lines = [];
    if (withHeader) lines.push(headerLine(full));
    lines.push(texts.concat(numbers, later).join(","));
    lines.push("Concentrations:," + rawNumbers(data.concentrations));
    lines.push("Total Organisms:," + rawNumbers(data.total_organisms));
    lines.push("Dead Organisms:," + rawNumbers(data.dead_organisms));
    return lines.join(lineEnd) + lineEnd + lineEnd;
}

export async function saveToLog() {
    await saveCurrentUiState();
    const checked = readCheckedForm(say("log.no_substance"), say("log.no_data"));
    if (!checked) return;
    const { form, data, args } = checked;
    setButtonLoading("save-btn", true);
    try {
        const result = await recalculate(form, args);
        if (!result) return;
        const bridge = nativeBridge();
        const time = timestamp(new Date());
        const format = await bridge.invoke("read_log_format", {});
        const lineEnd = format.lineEnd === "\r\n" ? "\r\n" : "\n";
        const entry = buildLogEntry(form, result, data, time, format.layout === "none", format.layout !== "older",
            lineEnd);
        const saved = await bridge.invoke("append_log_entry", { csvContent: entry, layout: format.layout });
        const notes = Array.isArray(saved.notes) ? saved.notes : [];
        const message = [say("log.saved", { path: saved.path })].concat(notes).join(" ");
        displaySuccess(message);
    } catch (e) {
        displayError(say("log.failed", { message: messageText(e) }));
    } finally {
        setButtonLoading("save-btn", false, "Spremi");
    }
}
