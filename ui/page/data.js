// The experiment data record read from the three data columns of the form.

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
export function collectData() {
    return {
        concentrations: readColumn("concentrations", readDecimalStart, (v) => v > 0),
        total_organisms: readColumn("total-organisms", readWholeStart, (v) => v > 0 && Number.isSafeInteger(v)),
        dead_organisms: readColumn("dead-organisms", readWholeStart, (v) => v >= 0 && Number.isSafeInteger(v)),
    };
}
