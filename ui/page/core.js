"use strict";
// Shared page machinery: the bridge handle, messages, busy buttons, the number format, the command
// for each method and the reading of the three data columns.

// The shell injects window.vexamor before the page script runs; without it (a plain browser) every
// action that needs a command shows the bridge error instead.
var bridge = window.vexamor || null;

const BRIDGE_MISSING_MESSAGE =
    "Nativno sučelje aplikacije nije dostupno. Pokrenite Vexamor kao desktop aplikaciju " +
    "(iz izbornika aplikacija ili naredbom vexamor).";
const BUSY_LABEL = "Računam...";
const ERROR_CLEAR_MS = 5000;
const SUCCESS_CLEAR_MS = 3000;

function bridgeError() {
    displayError(BRIDGE_MISSING_MESSAGE);
}

const HTML_ESCAPES = { "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&#39;" };

// Every text that comes from the user, the settings file or a native message goes through here
// before it reaches innerHTML: the page holds the native bridge, so markup must never run.
function escapeHtml(text) {
    if (text === null || text === undefined) return "";
    return String(text).replace(/[&<>"']/g, (ch) => HTML_ESCAPES[ch]);
}

// Plain decimal notation with exactly `decimals` digits. toFixed rounds on the exact stored double
// and picks the larger magnitude on a tie, which is "ties away from zero"; beyond 1e21 it switches
// to exponent form, where every double is a whole number, so BigInt gives the digits instead.
function formatFixed(value, decimals) {
    if (value === null || value === undefined || value === "") return "N/A";
    const x = typeof value === "number" ? value : Number(value);
    if (!Number.isFinite(x)) return "N/A";
    const digits = Math.max(0, Math.min(100, Math.trunc(Number(decimals) || 0)));
    if (Math.abs(x) < 1e21) return x.toFixed(digits);
    const whole = BigInt(x).toString();
    return digits === 0 ? whole : whole + "." + "0".repeat(digits);
}

// A number that should be whole (group size, count of groups), or "N/A".
function formatWhole(value) {
    if (typeof value !== "number" || !Number.isFinite(value)) return "N/A";
    return formatFixed(Math.trunc(value), 0);
}

function showMessage(containerId, boxClass, text, clearAfterMs) {
    const container = document.getElementById(containerId);
    if (!container) return;
    container.innerHTML = '<div class="' + boxClass + '">' + escapeHtml(text) + "</div>";
    // Each message has its own timer, which empties the block whatever it holds by then.
    setTimeout(() => { container.innerHTML = ""; }, clearAfterMs);
    window.scrollTo({ top: 0, behavior: "smooth" });
}

function displayError(message) {
    showMessage("error-container", "error", "Greška: " + messageText(message), ERROR_CLEAR_MS);
}

function displaySuccess(message) {
    showMessage("success-container", "success", messageText(message), SUCCESS_CLEAR_MS);
}

const SCRIPT_FAULT_MESSAGE = "Neočekivana pogreška pri obradi rezultata. Provjerite unesene podatke.";

// Native messages arrive as plain strings and are shown unchanged. A fault of the page's own
// script (TypeError and the like) is written to the console and replaced by a Croatian message.
function messageText(failure) {
    if (typeof failure === "string") return failure;
    if (failure === null || failure === undefined) return SCRIPT_FAULT_MESSAGE;
    const scriptFaults = ["TypeError", "ReferenceError", "RangeError", "SyntaxError", "URIError", "EvalError"];
    if (failure instanceof Error) {
        if (scriptFaults.includes(failure.name) || !failure.message) {
            console.error(failure);
            return SCRIPT_FAULT_MESSAGE;
        }
        return failure.message;
    }
    return String(failure);
}

// labelMarkup is the button's own label from the page's code (it may hold <sub>), never user text.
function setButtonLoading(buttonId, busy, labelMarkup) {
    const button = document.getElementById(buttonId);
    if (!button) return;
    if (busy) {
        button.disabled = true;
        button.innerHTML = '<span class="spinner"></span>' + BUSY_LABEL;
        return;
    }
    button.disabled = false;
    if (labelMarkup !== undefined) button.innerHTML = labelMarkup;
}

// method value -> analysis command and display; any value not listed is probit.
const METHOD_COMMANDS = {
    "Logit": "calculate_logit",
    "Weibull": "calculate_weibull",
    "Spearman–Kärber": "calculate_spearman_karber",
};
const DEFAULT_METHOD_COMMAND = "calculate_lc50";

function commandForMethod(method) {
    return Object.prototype.hasOwnProperty.call(METHOD_COMMANDS, method)
        ? METHOD_COMMANDS[method] : DEFAULT_METHOD_COMMAND;
}

// --- Reading the three data columns ----------------------------------------------------------

const DECIMAL_START = /^[+-]?(?:Infinity|(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?)/;
const WHOLE_START = /^[+-]?(?:0[xX]([0-9a-fA-F]+)|(\d+))/;

// Reads a decimal number from the start of a line; the rest of the line is ignored.
function readDecimalStart(line) {
    const match = DECIMAL_START.exec(line);
    return match ? Number(match[0]) : NaN;
}

// Reads a whole number (decimal, or hexadecimal after 0x) from the start of a line.
function readWholeStart(line) {
    const match = WHOLE_START.exec(line);
    if (!match) return NaN;
    const negative = line.charAt(0) === "-";
    const magnitude = match[1] !== undefined ? parseInt(match[1], 16) : parseInt(match[2], 10);
    return negative ? -magnitude : magnitude;
}

// Non-empty lines of a field, trimmed of all white space (so CR LF reads like LF).
function fieldLines(fieldId) {
    const field = document.getElementById(fieldId);
    const text = field ? String(field.value) : "";
    return text.split("\n").map((line) => line.trim()).filter((line) => line.length > 0);
}

function readColumn(fieldId, readLine, keep) {
    return fieldLines(fieldId).map(readLine).filter((v) => !Number.isNaN(v) && keep(v));
}

// Each column is filtered on its own; the analysis command checks that the lengths agree.
function collectData() {
    return {
        concentrations: readColumn("concentrations", readDecimalStart, (v) => v > 0),
        total_organisms: readColumn("total-organisms", readWholeStart, (v) => v > 0 && Number.isSafeInteger(v)),
        dead_organisms: readColumn("dead-organisms", readWholeStart, (v) => v >= 0 && Number.isSafeInteger(v)),
    };
}
