// The main page's entry module: the method list, the F1 shortcut, the form's handlers, the three
// action buttons and the start-up sequence. Module scripts run once the document is parsed.

import { attachBlockPaste } from "./data.js";
import { attachCompanionRules } from "./form.js";
import { initialiseGrid } from "./grid.js";
import { attachGridInput } from "./grid_input.js";
import { saveToLog } from "./log.js";
import { clearMessages } from "./messages.js";
import { fillMethodList } from "./methods.js";
import { nativeBridge } from "./native.js";
import { applyEntryMode, attachEntryModeSwitch, vesselEntryChosen } from "./observed_form.js";
import { generatePDF } from "./report.js";
import { calculateLC50 } from "./results.js";
import { attachAutoSave, fillEmptyTestDate, loadUiStateOnStartup } from "./state.js";
import { calculateObserved, hideObservedTabs } from "./times.js";
import { loadTexts } from "./texts.js";

function openHelpOnF1(event) {
    if (event.key !== "F1") return;
    event.preventDefault();
    const bridge = nativeBridge();
    if (!bridge) return;
    bridge.invoke("open_help_window", {}).catch((error) => {
        console.error("Greška pri otvaranju Help prozora:", error);
    });
}

// The grid's calculation answers per time; the three columns' answers one record.
function calculate() {
    if (vesselEntryChosen()) return calculateObserved();
    hideObservedTabs();
    return calculateLC50();
}

function attachActions() {
    const actions = { "calculate-btn": calculate, "save-btn": saveToLog, "print-btn": generatePDF };
    for (const [id, action] of Object.entries(actions)) {
        const button = document.getElementById(id);
        // What the previous action said has been read once the user starts the next one.
        if (button) button.addEventListener("click", () => { clearMessages(); action(); });
    }
}

// Builds the page's parts once the texts are there, so each is drawn once, in the language shown.
function buildPage() {
    document.addEventListener("keydown", openHelpOnF1);
    fillMethodList();
    attachCompanionRules();
    attachBlockPaste();
    initialiseGrid();
    attachGridInput();
    attachEntryModeSwitch();
    // A result of the other entry stays on the screen, without the grid's tabs.
    document.getElementById("data-entry-mode")?.addEventListener("change", hideObservedTabs);
    applyEntryMode();
    attachActions();
}

// The UI driver starts its scenarios once window.vexamorStartupDone is set, whatever the outcome.
async function initialisePage() {
    try {
        console.log("Vexamor loaded");
        await loadTexts();
        buildPage();
        await loadUiStateOnStartup();
        fillEmptyTestDate();
        attachAutoSave();
        console.log("Inicijalizacija završena");
    } catch (error) {
        console.error("Inicijalizacija nije uspjela:", error);
    } finally {
        window.vexamorStartupDone = true;
    }
}

initialisePage();
