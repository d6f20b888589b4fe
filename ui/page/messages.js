// The page's two message blocks and the busy state of the action buttons. A message stays until
// the next action clears it or the user closes it: a report's path must still be there to read.

import { escapeHtml } from "./format.js";
import { canOpenReports, openWrittenReport } from "./native.js";
import { hasText, t } from "./texts.js";

// Without the shell no catalogue can arrive, so the one message that says so is written here, in
// both languages.
const BRIDGE_MISSING =
    "Nativno sučelje aplikacije nije dostupno. Pokrenite Vexamor kao desktop aplikaciju " +
    "(iz izbornika aplikacija ili naredbom vexamor). / The application's native side is not " +
    "available. Start Vexamor as a desktop application (from the applications menu or with the " +
    "command vexamor).";
const SCRIPT_FAULTS = ["TypeError", "ReferenceError", "RangeError", "SyntaxError", "URIError", "EvalError"];



// `actions`: [{ id, label, run }] buttons shown under the text. The buttons draw their labels from
// attributes (CSS), so the block's text is the message alone.
function showMessage(containerId, boxClass, message, actions = []) {
    const container = document.getElementById(containerId);
    if (!container) return;
    const button = (className, label, extra = "") =>
        '<button type="button" class="' + className + '" ' + extra + 'aria-label="' + escapeHtml(label) +
        '" data-label="' + escapeHtml(label) + '"></button>';
    const buttons = actions.map((action) =>
        button("message-action", action.label, 'data-action="' + escapeHtml(action.id) + '" ')).join("");
    container.innerHTML = '<div class="' + boxClass + '">' + button("message-close", t("message.close")) +
        '<span class="message-text">' + escapeHtml(message) + "</span>" +
        (buttons ? '<div class="message-actions">' + buttons + "</div>" : "") + "</div>";
    container.querySelector(".message-close").addEventListener("click", () => { container.innerHTML = ""; });
    for (const action of actions) {
        const found = container.querySelector('[data-action="' + action.id + '"]');
        if (found) found.addEventListener("click", () => action.run());
    }
    container.scrollIntoView({ block: "nearest", behavior: "smooth" });
}

// Called as an action starts: what the previous action said has been read by then.
export function clearMessages() {
    for (const id of ["error-container", "success-container"]) {
        const container = document.getElementById(id);
        if (container) container.innerHTML = "";
    }
}

// Native messages arrive as plain strings and are shown unchanged. A fault of the page's own
// script (TypeError and the like) is written to the console and replaced by a plain message.
export function messageText(failure) {
    if (typeof failure === "string") return failure;
    if (failure === null || failure === undefined) return t("message.script_fault");
    if (failure instanceof Error) {
        if (SCRIPT_FAULTS.includes(failure.name) || !failure.message) {
            console.error(failure);
            return t("message.script_fault");
        }
        return failure.message;
    }
    return String(failure);
}

// An error replaces an earlier success message: only what the last action said is shown.
export function displayError(message) {
    const success = document.getElementById("success-container");
    if (success) success.innerHTML = "";
    showMessage("error-container", "error", t("message.error", { message: messageText(message) }));
}

// Every message stays until the next action; `actions` are buttons shown with it.
export function displaySuccess(message, actions = []) {
    const error = document.getElementById("error-container");
    if (error) error.innerHTML = "";
    showMessage("success-container", "success", messageText(message), actions);
}

// The report's success message carries a button that opens the report just written.
export function displayReportWritten(message) {
    const actions = canOpenReports()
        ? [{ id: "open-report", label: t("message.open_report"),
            run: () => openWrittenReport().catch((error) => console.error("openReport:", error)) }]
        : [];
    displaySuccess(message, actions);
}

export function displayBridgeMissing() {
    if (hasText("message.bridge_missing")) displayError(t("message.bridge_missing"));
    else showMessage("error-container", "error", BRIDGE_MISSING);
}

// The button's own markup is kept while it is busy and put back afterwards, so the label is the
// one of the language shown; labelMarkup (from the page's code, never user text) stands in for a
// button that was never marked busy.
export function setButtonLoading(buttonId, busy, labelMarkup) {
    const button = document.getElementById(buttonId);
    if (!button) return;
    if (busy) {
        if (!button.disabled) button.dataset.idleMarkup = button.innerHTML;
        button.disabled = true;
        button.innerHTML = '<span class="spinner"></span>' + escapeHtml(t("message.busy"));
        return;
    }
    button.disabled = false;
    const idle = button.dataset.idleMarkup;
    delete button.dataset.idleMarkup;
    if (idle !== undefined) button.innerHTML = idle;
    else if (labelMarkup !== undefined) button.innerHTML = labelMarkup;
}
