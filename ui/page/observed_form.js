// The data-entry switch (the three columns for one time without vessels, or the vessel grid), the
// endpoint, and the grid read into the `observations` an analysis takes, with a Croatian message
// naming the row and column of the first cell that does not read.

import { controlLimit, readDecimal } from "./data.js";
import { fieldValue } from "./form.js";
import { FIXED_COLUMN_COUNT, fixedColumnName, gridRows, gridTimes, hoursLabel } from "./grid.js";
import { t } from "./texts.js";

export const SIMPLE_ENTRY = "simple";
export const VESSEL_ENTRY = "vessels";

// What is counted, and the words the page names it by.
export const ENDPOINTS = {
    mortality: { value: "LC<sub>50</sub>", plain: "LC50", countedId: "grid.counted.mortality" },
    immobilisation: { value: "EC<sub>50</sub>", plain: "EC50", countedId: "grid.counted.immobilisation" },
};

// What the endpoint counts, in the page's language ("uginulo", "dead").
export function countedName(endpoint) {
    return t(endpoint.countedId);
}

export function vesselEntryChosen() {
    return fieldValue("data-entry-mode") === VESSEL_ENTRY;
}

export function chosenEndpoint() {
    return Object.hasOwn(ENDPOINTS, fieldValue("endpoint")) ? fieldValue("endpoint") : "mortality";
}

// Shows the entry the switch names and hides the other.
export function applyEntryMode() {
    const vessels = vesselEntryChosen();
    const simple = document.getElementById("simple-entry");
    const grid = document.getElementById("vessel-entry");
    if (simple) simple.hidden = vessels;
    if (grid) grid.hidden = !vessels;
}

export function attachEntryModeSwitch() {
    const mode = document.getElementById("data-entry-mode");
    if (mode) mode.addEventListener("change", applyEntryMode);
}

const DIGITS = /^\d+$/;
const NONZERO_DIGIT = /^[^eE]*[1-9]/;

function place(rowNumber, cells) {
    const vessel = String(cells[1] || "").trim();
    return vessel ? t("grid.place.row_vessel", { row: rowNumber, vessel })
        : t("grid.place.row", { row: rowNumber });
}

function cellProblem(rowNumber, cells, columnName, text, what) {
    return t("grid.problem.cell", { place: place(rowNumber, cells), column: columnName, cell: text, problem: what });
}

function readConcentration(rowNumber, cells) {
    const text = String(cells[0]).trim();
    const value = readDecimal(text);
    const problem = (what) => ({ problem: cellProblem(rowNumber, cells, fixedColumnName(0), text, what) });
    if (text === "") return { problem: t("grid.problem.no_concentration", { place: place(rowNumber, cells) }) };
    if (Number.isNaN(value)) return problem(t("grid.problem.not_number"));
    if (!Number.isFinite(value)) return problem(t("grid.problem.too_large"));
    if (Object.is(value, -0) || (value === 0 && NONZERO_DIGIT.test(text))) {
        return problem(t("grid.problem.reads_as_zero"));
    }
    if (value < 0) return problem(t("grid.problem.negative"));
    return { value };
}

function readCount(rowNumber, cells, column, columnName) {
    const text = String(cells[column]).trim();
    if (text === "") return {
        problem: t("grid.problem.no_count", { place: place(rowNumber, cells), column: columnName }),
    };
    const value = Number(text);
    if (!DIGITS.test(text) || !Number.isSafeInteger(value)) {
        return {
            problem: cellProblem(rowNumber, cells, columnName, text,
                t("grid.problem.not_count")),
        };
    }
    return { value };
}

// One grid row as a vessel, or the problem with its first cell that does not read.
function readVessel(rowNumber, cells, times) {
    const concentration = readConcentration(rowNumber, cells);
    if (concentration.problem) return concentration;
    const vessel = String(cells[1]).trim();
    if (vessel === "") return { problem: t("grid.problem.no_vessel", { row: rowNumber }) };
    const exposed = readCount(rowNumber, cells, 2, fixedColumnName(2));
    if (exposed.problem) return exposed;
    const affected = [];
    for (let t = 0; t < times.length; t++) {
        const count = readCount(rowNumber, cells, FIXED_COLUMN_COUNT + t, hoursLabel(times[t]));
        if (count.problem) return count;
        affected.push(count.value);
    }
    return { value: { concentration: concentration.value, vessel, exposed: exposed.value, affected } };
}

// The grid as the analyses' `observations` argument:
//   { observations: {times, endpoint, groups}, problem: null } / { observations: null, problem }
// Rows left wholly empty are skipped; row numbers count every row of the grid from 1. Whether the
// counts make sense together is the analysis's to say (it names the group).
export function readObservations() {
    const times = gridTimes();
    const groups = [];
    const rows = gridRows();
    for (let r = 0; r < rows.length; r++) {
        if (rows[r].every((text) => String(text).trim() === "")) continue;
        const read = readVessel(r + 1, rows[r], times);
        if (read.problem) return { observations: null, problem: read.problem };
        groups.push(read.value);
    }
    if (groups.length === 0) {
        return { observations: null, problem: t("grid.problem.empty") };
    }
    return { observations: { times, endpoint: chosenEndpoint(), groups }, problem: null };
}

// The arguments of an analysis command for the grid, or the problem that stops it.
export function observedArguments() {
    const { observations, problem } = readObservations();
    if (problem) return { args: null, problem };
    return { args: { observations, control_limit: controlLimit() }, problem: null };
}
