"use strict";
// Start-up: the F1 shortcut, the change handlers, the buttons and the initialisation sequence.
// This file comes last in the page script, so every function above it exists.

document.addEventListener("keydown", (event) => {
    if (event.key !== "F1") return;
    event.preventDefault();
    if (!bridge) return;
    bridge.invoke("open_help_window", {}).catch((error) => {
        console.error("Greška pri otvaranju Help prozora:", error);
    });
});

// The action buttons look up their colleague files' functions at click time.
function runAction(functionName) {
    const action = window[functionName];
    if (typeof action === "function") action();
}

function attachFormHandlers() {
    const on = (id, eventName, handler) => {
        const element = document.getElementById(id);
        if (element) element.addEventListener(eventName, handler);
    };
    on("unit", "change", handleUnitChange);
    on("test-duration-select", "change", handleTestDurationChange);
    on("effect-unit", "change", handleEffectUnitChange);
    on("calculate-btn", "click", () => runAction("calculateLC50"));
    on("save-btn", "click", () => runAction("saveToLog"));
    on("print-btn", "click", () => runAction("generatePDF"));
}

async function initialisePage() {
    try {
        console.log("Vexamor loaded");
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

attachFormHandlers();

function onDocumentParsed() {
    // The bridge may be injected after the page script started; take it if it is there now.
    if (!bridge && window.vexamor) bridge = window.vexamor;
    const organism = document.getElementById("organism");
    if (organism) organism.addEventListener("change", handleOrganismChange);
    initialisePage();
}

if (document.readyState === "loading") {
    document.addEventListener("DOMContentLoaded", onDocumentParsed);
} else {
    onDocumentParsed();
}
