// The experiment read from the form's three data columns: one row per non-empty line, a decimal
// comma read as a point, rows at concentration 0 pooled into the control group, and a message
// (column and line) in the language shown for anything that does not read cleanly.

import { displayError } from "./messages.js";
import { t } from "./texts.js";

// The three columns as the user sees them, in row order; `name` is the column's heading, by
// catalogue id.
export const DATA_COLUMNS = [
    { id: "concentrations", textId: "page.column.concentrations" },
    { id: "total-organisms", textId: "page.column.exposed" },
    { id: "dead-organisms", textId: "page.column.dead" },
];

function columnName(column) {
    return t(column.textId);
}

function problemText(id, values) {
    return t(id, values);
}

// A plain decimal: digits with at most one decimal point or comma, an optional exponent.
const DECIMAL = /^[+-]?(?:\d+(?:[.,]\d*)?|[.,]\d+)(?:[eE][+-]?\d+)?$/;
// A count: decimal digits and nothing else, so "1.000" or "1,000" is never read as 1.
const DIGITS = /^\d+$/;
// A decimal whose digits before the exponent are not all zeros: not zero as written.
const NONZERO_DIGIT = /^[^eE]*[1-9]/;

// The most concentration groups one analysis takes; the native side refuses more as well.
export const MAX_GROUPS = 10000;

// The number a cell reads as ("1,5" and "1.5" both read 1.5), or NaN.
export function readDecimal(text) {
    const cell = String(text).trim();
    if (!DECIMAL.test(cell)) return NaN;
    return Number(cell.replace(",", "."));
}

function fieldText(fieldId) {
    const field = document.getElementById(fieldId);
    return field ? String(field.value) : "";
}

// The non-empty lines of a column with their line numbers in the field (1 for the first line).
function columnCells(fieldId) {
    return fieldText(fieldId).split("\n")
        .map((line, index) => ({ text: line.trim(), line: index + 1 }))
        .filter((cell) => cell.text.length > 0);
}

function cellProblem(column, cell, problemId) {
    return problemText("page.problem.cell",
        { column: columnName(column), line: cell.line, cell: cell.text, problem: problemText(problemId) });
}

// A zero that was not written as zero (too small for a number, or -0) would silently make the row
// part of the control group, so it is refused.
function readConcentration(column, cell, value) {
    if (value === 0 && NONZERO_DIGIT.test(cell.text)) {
        return { problem: cellProblem(column, cell, "page.problem.reads_as_zero") };
    }
    if (Object.is(value, -0)) {
        return { problem: cellProblem(column, cell, "page.problem.negative_zero") };
    }
    if (value < 0) return { problem: cellProblem(column, cell, "page.problem.negative") };
    return { value };
}

// A cell's value, or the message that says why it is not usable.
function readCell(column, cell) {
    const value = readDecimal(cell.text);
    if (Number.isNaN(value)) return { problem: cellProblem(column, cell, "page.problem.not_a_number") };
    if (!Number.isFinite(value)) return { problem: cellProblem(column, cell, "page.problem.too_large") };
    if (column.id === "concentrations") return readConcentration(column, cell, value);
    if (!Number.isSafeInteger(value) || value < 0) {
        return { problem: cellProblem(column, cell, "page.problem.not_whole") };
    }
    if (!DIGITS.test(cell.text)) {
        return { problem: cellProblem(column, cell, "page.problem.digits_only") };
    }
    if (column.id === "total-organisms" && value === 0) {
        return { problem: cellProblem(column, cell, "page.problem.no_organisms") };
    }
    return { value };
}

// The form's data as the analysis commands take it:
//   { data: {concentrations, total_organisms, dead_organisms}, control: {total, dead} | null,
//     problem: null }
// or { data: null, control: null, problem: "<Croatian message>" } when the form does not read
// cleanly. Rows at concentration 0 are the control group; several are pooled.
export function readExperiment() {
    const columns = [];
    for (const column of DATA_COLUMNS) {
        const values = [];
        for (const cell of columnCells(column.id)) {
            const read = readCell(column, cell);
            if (read.problem) return { data: null, control: null, problem: read.problem };
            values.push(read.value);
        }
        columns.push(values);
    }
    const [concentrations, totals, dead] = columns;
    if (concentrations.length !== totals.length || concentrations.length !== dead.length) {
        return {
            data: null, control: null,
            problem: problemText("page.problem.unequal_columns", {
                counts: DATA_COLUMNS.map((column, i) => columnName(column) + " " + columns[i].length).join(", "),
            }),
        };
    }
    const data = { concentrations: [], total_organisms: [], dead_organisms: [] };
    let control = null;
    for (let i = 0; i < concentrations.length; i++) {
        if (dead[i] > totals[i]) {
            return {
                data: null, control: null,
                problem: problemText("page.problem.dead_exceeds", { line: i + 1, dead: dead[i], total: totals[i] }),
            };
        }
        if (concentrations[i] === 0) {
            control = control || { total: 0, dead: 0 };
            control.total += totals[i];
            control.dead += dead[i];
            continue;
        }
        data.concentrations.push(concentrations[i]);
        data.total_organisms.push(totals[i]);
        data.dead_organisms.push(dead[i]);
    }
    if (data.concentrations.length > MAX_GROUPS) {
        return {
            data: null, control: null,
            problem: problemText("page.problem.too_many_groups",
                { count: data.concentrations.length, max: MAX_GROUPS }),
        };
    }
    return { data, control, problem: null };
}

// The treated groups of a form that reads cleanly; a form that does not gives no groups, so
// nothing is calculated, logged or printed from it.
export function collectData() {
    const experiment = readExperiment();
    return experiment.data || { concentrations: [], total_organisms: [], dead_organisms: [] };
}

// The highest control mortality of a valid test, from the form (a fraction; 0.10 when unset).
export function controlLimit() {
    const field = document.getElementById("control-limit");
    const value = field ? readDecimal(field.value) : NaN;
    return Number.isFinite(value) && value >= 0 && value < 1 ? value : 0.1;
}

// The arguments of an analysis command for the form, or the problem that stops it:
//   { args: {data, control?, control_limit}, problem: null } / { args: null, problem }
export function analysisArguments() {
    const experiment = readExperiment();
    if (experiment.problem) return { args: null, problem: experiment.problem };
    const args = { data: experiment.data };
    if (experiment.control) args.control = experiment.control;
    args.control_limit = controlLimit();
    return { args, problem: null };
}

// ---- pasting a block from a spreadsheet ---------------------------------------------------------

// The cells of a pasted line: tab-separated if it has a tab, else semicolon, else white space.
function splitRow(line) {
    if (line.includes("\t")) return line.split("\t").map((cell) => cell.trim());
    if (line.includes(";")) return line.split(";").map((cell) => cell.trim());
    return line.trim().split(/\s+/);
}

// The columns of a pasted block of two or three columns, or null for anything else (which is
// pasted as usual). A first line none of whose cells is a number is a heading and is left out.
export function pastedColumns(text) {
    const rows = String(text).split(/\r?\n/).map((line) => line.replace(/\r$/, ""))
        .filter((line) => line.trim().length > 0).map(splitRow);
    if (rows.length > 0 && rows[0].every((cell) => Number.isNaN(readDecimal(cell)))) rows.shift();
    if (rows.length === 0) return null;
    const width = rows[0].length;
    if (width < 2 || width > 3 || rows.some((row) => row.length !== width)) return null;
    return Array.from({ length: width }, (_, c) => rows.map((row) => row[c]).join("\n"));
}

// Fills the columns from a pasted block: three columns fill all three fields; two fill the field
// pasted into and the one after it (the last two when pasted into the last field).
export function fillFromBlock(fieldId, columns) {
    const index = DATA_COLUMNS.findIndex((column) => column.id === fieldId);
    const first = columns.length === 3 ? 0 : Math.min(Math.max(index, 0), DATA_COLUMNS.length - columns.length);
    columns.forEach((text, offset) => {
        const field = document.getElementById(DATA_COLUMNS[first + offset].id);
        if (!field) return;
        field.value = text;
        field.dispatchEvent(new Event("input", { bubbles: true }));
        field.dispatchEvent(new Event("change", { bubbles: true }));
    });
}

// Whether a text has more non-empty lines than `limit`; stops counting as soon as it has.
function hasMoreLinesThan(text, limit) {
    let count = 0;
    for (let start = 0; start <= text.length;) {
        const newline = text.indexOf("\n", start);
        const end = newline < 0 ? text.length : newline;
        if (text.slice(start, end).trim().length > 0 && ++count > limit) return true;
        start = end + 1;
    }
    return false;
}

// A paste longer than any analysis takes (a heading line allowed) is refused whole: laying out
// a field of a million lines alone holds the page for half a minute.

export function attachBlockPaste() {
    for (const column of DATA_COLUMNS) {
        const field = document.getElementById(column.id);
        if (!field) continue;
        field.addEventListener("paste", (event) => {
            const text = event.clipboardData ? event.clipboardData.getData("text/plain") : "";
            if (hasMoreLinesThan(text, MAX_GROUPS + 1)) {
                event.preventDefault();
                displayError(problemText("page.problem.paste_too_long", { max: MAX_GROUPS }));
                return;
            }
            const columns = pastedColumns(text);
            if (!columns) return;
            event.preventDefault();
            fillFromBlock(column.id, columns);
        });
    }
}
