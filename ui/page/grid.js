// The replicate-vessel grid: one row per vessel (concentration, vessel, organisms exposed) and one
// count per observation time. The table's inputs are the grid's contents; the times are kept here
// and drawn as the column heads. Cells keep the text as typed (decimal comma or point); reading
// them into observations is observed_form.js's job.

import { readDecimal } from "./data.js";
import { displayError } from "./messages.js";
import { onLanguageChange, t } from "./texts.js";

// The fixed columns' names, read when drawn so a change of language shows at the next drawing.
const FIXED_COLUMNS = ["grid.column.concentration", "grid.column.vessel", "grid.column.exposed"];

export function fixedColumnName(column) {
    return t(FIXED_COLUMNS[column]);
}
export const FIXED_COLUMN_COUNT = FIXED_COLUMNS.length;
// Laying out more inputs than this holds the page for seconds; the native reader refuses more too.
export const MAX_GRID_ROWS = 5000;
export const MAX_GRID_TIMES = 100;
const DEFAULT_TIMES = [24, 48];
const EMPTY_ROWS_AT_START = 4;

let times = DEFAULT_TIMES.slice();  // hours, strictly increasing

function table() {
    return document.getElementById("observations-grid");
}

function body() {
    const grid = table();
    return grid ? grid.tBodies[0] : null;
}

// Hours as a head shows them: "24 h", "1,5 h".
export function hoursLabel(hours) {
    return String(hours).replace(".", ",") + " h";
}

export function gridTimes() {
    return times.slice();
}

// Structural edits fire no input event of their own; the form's automatic save listens for this.
function announceChange() {
    const grid = table();
    if (grid) grid.dispatchEvent(new Event("change", { bubbles: true }));
}

function button(className, text, title, onClick) {
    const element = document.createElement("button");
    element.type = "button";
    element.className = className;
    element.textContent = text;
    element.title = title;
    element.addEventListener("click", onClick);
    return element;
}

function renderHead() {
    const head = table().tHead;
    const row = document.createElement("tr");
    for (let column = 0; column < FIXED_COLUMN_COUNT; column++) {
        const cell = document.createElement("th");
        cell.textContent = fixedColumnName(column);
        row.appendChild(cell);
    }
    for (const hours of times) {
        const cell = document.createElement("th");
        cell.className = "time-head";
        cell.dataset.time = String(hours);
        const label = document.createElement("span");
        label.textContent = hoursLabel(hours);
        cell.appendChild(label);
        cell.appendChild(button("grid-remove time-remove", "×", t("grid.remove_time", { time: hoursLabel(hours) }),
            () => removeTime(hours)));
        row.appendChild(cell);
    }
    row.appendChild(document.createElement("th"));
    head.replaceChildren(row);
}

function cellInput(text, column) {
    const input = document.createElement("input");
    input.type = "text";
    input.className = "grid-cell";
    input.value = text;
    input.setAttribute("aria-label", column < FIXED_COLUMN_COUNT ? fixedColumnName(column) :
        hoursLabel(times[column - FIXED_COLUMN_COUNT]));
    return input;
}

function newRow(cells) {
    const row = document.createElement("tr");
    for (let c = 0; c < FIXED_COLUMN_COUNT + times.length; c++) {
        const cell = document.createElement("td");
        cell.appendChild(cellInput(cells[c] === undefined ? "" : String(cells[c]), c));
        row.appendChild(cell);
    }
    const remove = document.createElement("td");
    remove.appendChild(button("grid-remove row-remove", "×", t("grid.remove_row"), () => {
        row.remove();
        if (body().rows.length === 0) body().appendChild(newRow([]));
        announceChange();
    }));
    row.appendChild(remove);
    return row;
}

// The grid's cells as text, row by row, the times' counts after the three fixed columns.
export function gridRows() {
    const rows = body() ? Array.from(body().rows) : [];
    return rows.map((row) => Array.from(row.querySelectorAll("input.grid-cell"), (input) => input.value));
}

// Replaces the whole grid. `rows` are arrays of cell texts or numbers.
export function setGrid(newTimes, rows) {
    times = newTimes.slice();
    renderHead();
    const fresh = rows.slice(0, MAX_GRID_ROWS).map(newRow);
    if (fresh.length === 0) fresh.push(newRow([]));
    body().replaceChildren(...fresh);
}

export function addRows(count) {
    const room = MAX_GRID_ROWS - body().rows.length;
    for (let i = 0; i < Math.min(count, room); i++) body().appendChild(newRow([]));
    return count <= room;
}

// The remembered grid: {times: [hours], rows: [[cell texts]]}.
export function gridState() {
    return { times: gridTimes(), rows: gridRows() };
}

function isTimeList(value) {
    return Array.isArray(value) && value.length > 0 && value.length <= MAX_GRID_TIMES &&
        value.every((t, i) => typeof t === "number" && Number.isFinite(t) && t > 0 && (i === 0 || t > value[i - 1]));
}

// A stored grid that does not read as one leaves the grid as it is.
export function restoreGridState(state) {
    if (!state || typeof state !== "object" || !isTimeList(state.times) || !Array.isArray(state.rows)) return;
    const width = FIXED_COLUMN_COUNT + state.times.length;
    const rows = state.rows.filter(Array.isArray).map((row) =>
        Array.from({ length: width }, (_, c) => (typeof row[c] === "string" ? row[c] : "")));
    setGrid(state.times, rows);
}

// Adds a time column (empty counts) in its place among the others.
export function addTime(text) {
    const hours = readDecimal(text);
    if (!Number.isFinite(hours) || hours <= 0) {
        displayError(t("grid.time_not_hours"));
        return false;
    }
    if (times.includes(hours)) {
        displayError(t("grid.time_twice", { time: hoursLabel(hours) }));
        return false;
    }
    if (times.length >= MAX_GRID_TIMES) {
        displayError(t("grid.too_many_times", { limit: MAX_GRID_TIMES }));
        return false;
    }
    const at = times.filter((t) => t < hours).length;
    const rows = gridRows().map((row) => {
        const cells = row.slice();
        cells.splice(FIXED_COLUMN_COUNT + at, 0, "");
        return cells;
    });
    setGrid(times.slice(0, at).concat([hours], times.slice(at)), rows);
    announceChange();
    return true;
}

export function removeTime(hours) {
    const at = times.indexOf(hours);
    if (at < 0) return;
    if (times.length === 1) {
        displayError(t("grid.one_time_needed"));
        return;
    }
    const rows = gridRows().map((row) => row.filter((_, c) => c !== FIXED_COLUMN_COUNT + at));
    setGrid(times.filter((t) => t !== hours), rows);
    announceChange();
}

export function initialiseGrid() {
    if (!table()) return;
    setGrid(times, Array.from({ length: EMPTY_ROWS_AT_START }, () => []));
}

// The cell an input is: {row, column}, or null for an input outside the grid's cells.
export function cellPosition(input) {
    if (!input || !input.classList || !input.classList.contains("grid-cell")) return null;
    const row = input.closest("tr");
    const column = Array.from(row.querySelectorAll("input.grid-cell")).indexOf(input);
    return { row: row.sectionRowIndex, column };
}

// Writes a block of cell texts from a cell on, adding rows as needed.
export function writeBlock(start, block) {
    if (!addRows(start.row + block.length - body().rows.length)) return false;
    block.forEach((cells, r) => {
        const inputs = body().rows[start.row + r].querySelectorAll("input.grid-cell");
        cells.forEach((text, c) => { inputs[start.column + c].value = text; });
    });
    announceChange();
    return true;
}

// Drawn again in the new language with every value kept as typed.
onLanguageChange(() => {
    if (table() && table().tHead) setGrid(times, gridRows());
});
