// The "Spremi" action: recalculates the form's result and appends one entry to the results log.
// The page composes the whole entry; the native log writer appends it unchanged, so an entry is
// handed over only once it is complete and a failure appends nothing.

import { readCheckedForm, recalculate } from "./actions.js";
import { formatFixed, isFiniteNumber } from "./format.js";
import { displayError, displaySuccess, messageText, setButtonLoading } from "./messages.js";
import { nativeBridge } from "./native.js";
import { saveCurrentUiState } from "./state.js";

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

const TEXT_HEADERS = ["Timestamp", "Test Substance", "Organism", "Test Date", "Test Duration (hours)",
    "Method", "Concentration Unit", "Effect Unit"];

function additionalValues(result) {
    return (result && result.additional_values) || {};
}

function block(result, key) {
    return additionalValues(result)[key] || {};
}

// A value the analysis could not compute (null, non-finite) reads "N/A", and so does 0: no column
// holds a meaningful zero, and a degenerate fit yields an LC50 or EC of exactly 0.
function numberField(value, decimals) {
    if (!isFiniteNumber(value) || value === 0) return "N/A";
    return formatFixed(value, decimals);
}

// Text fields stay as typed; one holding a separator, a quote or a line break is quoted with
// inner quotes doubled, so it cannot add fields or lines to the log.
function textField(text) {
    const value = String(text);
    return /[",\r\n]/.test(value) ? '"' + value.replace(/"/g, '""') + '"' : value;
}

// YYYY-MM-DD HH:MM:SS in UTC.
function timestamp(date) {
    return date.toISOString().slice(0, 19).replace("T", " ");
}

// Shortest decimal form that reads back to the same number (1, 0.1, 1e-7).
function rawNumbers(values) {
    return values.map((v) => String(v)).join(",");
}

function headerLine() {
    return TEXT_HEADERS.concat(VALUE_COLUMNS.map((column) => column[0])).join(",");
}

// The whole entry: header line (when asked), record line, three raw data lines, empty line.
function buildLogEntry(form, result, data, time, withHeader) {
    const texts = [time, form.testSubstance, form.organism, form.testDate, form.testDuration,
        form.method, form.concentrationUnit, form.effectUnit].map(textField);
    const numbers = VALUE_COLUMNS.map(([, read, decimals]) => numberField(read(result || {}), decimals));
    const lines = [];
    if (withHeader) lines.push(headerLine());
    lines.push(texts.concat(numbers).join(","));
    lines.push("Concentrations:," + rawNumbers(data.concentrations));
    lines.push("Total Organisms:," + rawNumbers(data.total_organisms));
    lines.push("Dead Organisms:," + rawNumbers(data.dead_organisms));
    return lines.join("\n") + "\n\n";
}

export async function saveToLog() {
    await saveCurrentUiState();
    const checked = readCheckedForm("Molimo unesite naziv testirane tvari", "Nema podataka za spremanje");
    if (!checked) return;
    const { form, data } = checked;
    setButtonLoading("save-btn", true);
    try {
        const result = await recalculate(form, data);
        if (!result) return;
        const bridge = nativeBridge();
        const time = timestamp(new Date());
        const logHasContent = await bridge.invoke("check_log_exists", {}).then((v) => v === true, () => false);
        const entry = buildLogEntry(form, result, data, time, !logHasContent);
        const path = await bridge.invoke("save_log_csv", { csvContent: entry, needsHeader: !logHasContent });
        displaySuccess("Podaci uspješno spremljeni u: " + path);
    } catch (e) {
        displayError("Greška pri spremanju: " + messageText(e));
    } finally {
        setButtonLoading("save-btn", false, "Spremi");
    }
}
