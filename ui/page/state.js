// The remembered form: the twenty fields and the vessel grid (a form stored by an earlier
// version lacks the later ones; a missing field keeps its default) as one record, saved through
// save_settings and restored from load_settings at start-up.

import { applyCompanionRule, fieldValue, showOrganismCompanionQuietly } from "./form.js";
import { gridState, restoreGridState } from "./grid.js";
import { displayError } from "./messages.js";
import { nativeBridge } from "./native.js";
import { applyEntryMode } from "./observed_form.js";

// Key order is the record's order in settings.json.
const UI_STATE_FIELDS = [
    "test-substance", "unit", "custom-unit", "method", "test-date",
    "test-duration-select", "test-duration-custom", "organism", "organism-custom",
    "effect-unit", "custom-effect-unit", "concentrations", "total-organisms", "dead-organisms",
    "control-limit", "study-id", "laboratory", "analyst", "data-entry-mode", "endpoint",
];
// The vessel grid, kept as {times: [hours], rows: [[cell texts]]} after the fields.
const GRID_STATE_KEY = "observations-grid";

// Fields whose change by the user saves the form at once; the others travel with the next save.
const AUTO_SAVE_FIELDS = [
    "test-substance", "unit", "method", "organism",
    "concentrations", "total-organisms", "dead-organisms", "control-limit",
    "data-entry-mode", "endpoint", "observations-grid",
];

// Stored values from earlier versions that are spelt differently in today's lists.
const RENAMED_CHOICES = {
    "organism": { "Enchytraeu crypticus": "Enchytraeus crypticus" },
};

export function readUiState() {
    const state = {};
    for (const id of UI_STATE_FIELDS) state[id] = String(fieldValue(id));
    state[GRID_STATE_KEY] = gridState();
    console.log("Spremanje postavki:", state);
    return state;
}

function storedText(id, value) {
    const text = value === null || value === undefined ? "" : String(value);
    const renamed = RENAMED_CHOICES[id];
    return renamed && Object.hasOwn(renamed, text) ? renamed[text] : text;
}

// Setting .value fires no change event, so restoring starts no automatic save.
export function writeUiState(state) {
    console.log("Učitavanje postavki:", state);
    if (state === null || typeof state !== "object" || Array.isArray(state)) return;
    for (const id of UI_STATE_FIELDS) {
        if (!Object.hasOwn(state, id)) continue;
        const field = document.getElementById(id);
        if (field) field.value = storedText(id, state[id]);
    }
    if (Object.hasOwn(state, GRID_STATE_KEY)) restoreGridState(state[GRID_STATE_KEY]);
    applyEntryMode();
    applyCompanionRule("unit");
    applyCompanionRule("effect-unit");
    applyCompanionRule("test-duration-select");
    showOrganismCompanionQuietly();
}

// Never fails: a save that does not happen is written to the console only.
export async function saveCurrentUiState() {
    const bridge = nativeBridge();
    if (!bridge) {
        console.warn("Spremanje postavki preskočeno: nativno sučelje nije dostupno");
        return;
    }
    try {
        await bridge.invoke("save_settings", { state: readUiState() });
        console.log("Postavke uspješno spremljene");
    } catch (error) {
        console.error("Spremanje postavki nije uspjelo:", error);
    }
}

export async function loadUiStateOnStartup() {
    const bridge = nativeBridge();
    if (!bridge) {
        console.warn("Učitavanje postavki preskočeno: nativno sučelje nije dostupno");
        return;
    }
    try {
        const state = await bridge.invoke("load_settings", {});
        if (state === null || state === undefined) {
            console.log("Nema spremljenih postavki");
            return;
        }
        writeUiState(state);
        console.log("Postavke uspješno učitane");
    } catch (error) {
        // The form starts from its defaults; the user is told why (and where an unreadable file was kept).
        console.error("Učitavanje postavki nije uspjelo:", error);
        displayError(error);
    }
}

// Today's date on the user's own calendar, YYYY-MM-DD.
function todayLocalIsoDate() {
    const now = new Date();
    const pad = (n) => String(n).padStart(2, "0");
    return String(now.getFullYear()).padStart(4, "0") + "-" + pad(now.getMonth() + 1) + "-" + pad(now.getDate());
}

export function fillEmptyTestDate() {
    const field = document.getElementById("test-date");
    if (field && field.value === "") field.value = todayLocalIsoDate();
}

export function attachAutoSave() {
    for (const id of AUTO_SAVE_FIELDS) {
        const field = document.getElementById(id);
        if (!field) continue;
        field.addEventListener("change", () => {
            console.log("Automatsko spremanje zbog promjene: " + id);
            saveCurrentUiState();
        });
    }
}
