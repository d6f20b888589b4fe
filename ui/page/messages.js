// The page's two message blocks and the busy state of the action buttons.

import { escapeHtml } from "./format.js";

const ERROR_CLEAR_MS = 5000;
const SUCCESS_CLEAR_MS = 3000;
const BUSY_LABEL = "Računam...";
const BRIDGE_MISSING_MESSAGE =
    "Nativno sučelje aplikacije nije dostupno. Pokrenite Vexamor kao desktop aplikaciju " +
    "(iz izbornika aplikacija ili naredbom vexamor).";
const SCRIPT_FAULT_MESSAGE = "Neočekivana pogreška pri obradi rezultata. Provjerite unesene podatke.";
const SCRIPT_FAULTS = ["TypeError", "ReferenceError", "RangeError", "SyntaxError", "URIError", "EvalError"];

function showMessage(containerId, boxClass, text, clearAfterMs) {
    const container = document.getElementById(containerId);
    if (!container) return;
    container.innerHTML = '<div class="' + boxClass + '">' + escapeHtml(text) + "</div>";
    // Each message has its own timer, which empties the block whatever it holds by then.
    setTimeout(() => { container.innerHTML = ""; }, clearAfterMs);
    window.scrollTo({ top: 0, behavior: "smooth" });
}

// Native messages arrive as plain strings and are shown unchanged. A fault of the page's own
// script (TypeError and the like) is written to the console and replaced by a Croatian message.
export function messageText(failure) {
    if (typeof failure === "string") return failure;
    if (failure === null || failure === undefined) return SCRIPT_FAULT_MESSAGE;
    if (failure instanceof Error) {
        if (SCRIPT_FAULTS.includes(failure.name) || !failure.message) {
            console.error(failure);
            return SCRIPT_FAULT_MESSAGE;
        }
        return failure.message;
    }
    return String(failure);
}

export function displayError(message) {
    showMessage("error-container", "error", "Greška: " + messageText(message), ERROR_CLEAR_MS);
}

// A message the user must read before it goes (a kept-aside file, another log) asks for longer.
export function displaySuccess(message, clearAfterMs = SUCCESS_CLEAR_MS) {
    showMessage("success-container", "success", messageText(message), clearAfterMs);
}

export function displayBridgeMissing() {
    displayError(BRIDGE_MISSING_MESSAGE);
}

// labelMarkup is the button's own label from the page's code (it may hold <sub>), never user text.
export function setButtonLoading(buttonId, busy, labelMarkup) {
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
