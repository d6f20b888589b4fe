// Filling the vessel grid from elsewhere: a block pasted from a spreadsheet, or a CSV file with
// the same columns. A block or file with its header row (the times named in it) is read by the
// native table reader, which replaces the whole grid; a block of cells without a header is
// written from the cell it is pasted into.

import { readDecimal } from "./data.js";
import {
    FIXED_COLUMN_COUNT, MAX_GRID_ROWS, addTime, cellPosition, gridTimes, hoursLabel, setGrid, writeBlock,
} from "./grid.js";
import { displayBridgeMissing, displayError, displaySuccess, messageText } from "./messages.js";
import { nativeBridge } from "./native.js";
import { t } from "./texts.js";

const COUNT = /^\s*\d+\s*$/;

// A pasted text's rows of cells: tab-separated as spreadsheets copy, else semicolon-separated.
function blockRows(text) {
    const lines = String(text).split(/\r\n|\r|\n/);
    while (lines.length > 0 && lines[lines.length - 1].trim() === "") lines.pop();
    const separator = lines.some((line) => line.includes("\t")) ? "\t" : ";";
    return lines.map((line) => line.split(separator).map((cell) => cell.trim()));
}

// A header row starts with a word where the concentration goes and has a word where the exposed
// count goes (a data row pasted from the vessel column on has a count there).
function startsWithHeader(rows) {
    const first = rows[0] || [];
    return first.length > FIXED_COLUMN_COUNT && Number.isNaN(readDecimal(first[0])) && !COUNT.test(first[2]);
}

// The native reader's table in the grid: counts and concentrations as the page writes numbers.
function fillFromTable(table) {
    const rows = table.groups.map((vessel) =>
        [String(vessel.concentration).replace(".", ","), vessel.vessel, String(vessel.exposed)]
            .concat(vessel.affected.map(String)));
    setGrid(table.times, rows);
    const grid = document.getElementById("observations-grid");
    if (grid) grid.dispatchEvent(new Event("change", { bubbles: true }));
}

// Reads a pasted table with its header natively; answers the table once the grid holds it.
export async function importTableText(text) {
    const bridge = nativeBridge();
    if (!bridge) {
        displayBridgeMissing();
        return null;
    }
    try {
        const table = await bridge.invoke("read_observations_csv", { text });
        fillFromTable(table);
        return table;
    } catch (failure) {
        displayError(messageText(failure));
        return null;
    }
}

function tableSummary(table) {
    return t("grid.summary", { vessels: table.groups.length, times: table.times.map(hoursLabel).join(", ") });
}

// The file is chosen in the toolkit's dialog and read natively (the web view's own file reading
// is not used: the native side decodes the code page a spreadsheet saved in). Cancelling changes
// nothing.
export async function openTableFile() {
    const bridge = nativeBridge();
    if (!bridge) {
        displayBridgeMissing();
        return null;
    }
    try {
        const table = await bridge.invoke("open_observations_csv", {});
        if (table === null || table === undefined) return null;
        fillFromTable(table);
        displaySuccess(t("grid.loaded", { file: table.file, summary: tableSummary(table) }));
        return table;
    } catch (failure) {
        displayError(messageText(failure));
        return null;
    }
}

// A pasted block: with a header it replaces the grid; without, it fills from the cell pasted into.
export async function pasteBlock(start, text) {
    const rows = blockRows(text);
    if (rows.length === 0) return false;
    if (startsWithHeader(rows)) return (await importTableText(text)) !== null;
    const room = FIXED_COLUMN_COUNT + gridTimes().length - start.column;
    const widest = Math.max(...rows.map((row) => row.length));
    if (widest > room) {
        displayError(t("grid.paste_too_wide", { width: widest, room }));
        return false;
    }
    if (!writeBlock(start, rows)) {
        displayError(t("grid.paste_too_many_rows", { limit: MAX_GRID_ROWS }));
        return false;
    }
    return true;
}

export function attachGridInput() {
    const grid = document.getElementById("observations-grid");
    if (grid) {
        grid.addEventListener("paste", (event) => {
            const start = cellPosition(event.target);
            const text = event.clipboardData ? event.clipboardData.getData("text/plain") : "";
            // One cell's text pastes as usual.
            if (!start || !/[\t\r\n;]/.test(text.replace(/[\r\n]+$/, ""))) return;
            event.preventDefault();
            pasteBlock(start, text);
        });
    }
    const open = document.getElementById("open-csv-btn");
    if (open) open.addEventListener("click", () => openTableFile());
    const addTimeButton = document.getElementById("add-time-btn");
    const newTime = document.getElementById("new-time");
    if (addTimeButton && newTime) {
        const add = () => { if (addTime(newTime.value)) newTime.value = ""; };
        addTimeButton.addEventListener("click", add);
        newTime.addEventListener("keydown", (event) => { if (event.key === "Enter") add(); });
    }
    const addRow = document.getElementById("add-row-btn");
    if (addRow) {
        addRow.addEventListener("click", () => {
            if (!writeBlock({ row: gridRowsCount(), column: 0 }, [[]])) {
                displayError(t("grid.too_many_rows", { limit: MAX_GRID_ROWS }));
            }
        });
    }
}

function gridRowsCount() {
    const grid = document.getElementById("observations-grid");
    return grid ? grid.tBodies[0].rows.length : 0;
}
