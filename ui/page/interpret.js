// Rendering the interpretations and the data table the native side composed (present_result).
// The sentences, the column titles and every number arrive ready to show; only the colours of
// the mortality and survival cells are the page's.

import { escapeHtml } from "./format.js";

const TABLE_RED = "#dc3545";
const TABLE_GREEN = "#28a745";

export function interpretationsMarkup(presentation, heading) {
    const lines = (presentation.interpretations || []).map((line) =>
        '<p class="interpretation-line" data-key="' + escapeHtml(line.key) + '">• ' + escapeHtml(line.value) + "</p>");
    return '<div class="interpretation-section"><div class="result-section"><h3>' + escapeHtml(heading) +
        "</h3>" + lines.join("") + "</div></div>";
}

function percentCell(text, isBad) {
    const colour = isBad ? TABLE_RED : TABLE_GREEN;
    return '<td class="cell-center" style="color: ' + colour + ';">' + escapeHtml(text) + "</td>";
}

function groupRow(cells, index) {
    const shade = index % 2 === 0 ? "#ffffff" : "#f8f9fa";
    const mortality = parseFloat(cells[3]);
    const survival = parseFloat(cells[4]);
    return '<tr style="background-color: ' + shade + ';">' +
        '<td class="cell-left"><strong>' + escapeHtml(cells[0]) + "</strong></td>" +
        '<td class="cell-center">' + escapeHtml(cells[1]) + "</td>" +
        '<td class="cell-center">' + escapeHtml(cells[2]) + "</td>" +
        percentCell(cells[3], mortality > 50) + percentCell(cells[4], survival < 50) + "</tr>";
}

function plainRow(cells, rowClass, style) {
    return '<tr class="' + rowClass + '"' + (style ? ' style="' + style + '"' : "") + ">" +
        cells.map((cell, i) => '<td class="' + (i === 0 ? "cell-left" : "cell-center") + '">' +
            (rowClass === "control-row" && i === 0 ? "<strong>" + escapeHtml(cell) + "</strong>" : escapeHtml(cell)) +
            "</td>").join("") + "</tr>";
}

function rowMarkup(cells, kind, groupIndex) {
    if (kind === "group") return groupRow(cells, groupIndex);
    if (kind === "control") return plainRow(cells, "control-row", "background-color: #eef4fb;");
    if (kind === "omitted") {
        return '<tr class="omitted-row"><td class="cell-left" colspan="5">' + escapeHtml(cells[0]) + "</td></tr>";
    }
    return plainRow(cells, "summary-row");
}

export function dataTableMarkup(table, heading) {
    if (!table || !Array.isArray(table.columns) || table.columns.length === 0) {
        return "<p>" + escapeHtml((table && table.note) || "") + "</p>";
    }
    let groupIndex = 0;
    const rows = table.rows.map((cells, i) => {
        const kind = table.row_kinds[i];
        const markup = rowMarkup(cells, kind, groupIndex);
        if (kind === "group") groupIndex++;
        return markup;
    }).join("");
    const head = table.columns.map((column, i) =>
        '<th class="' + (i === 0 ? "cell-left" : "cell-center") + '">' + escapeHtml(column) + "</th>").join("");
    return '<div class="result-section data-table-section"><h3>' + escapeHtml(heading) + "</h3>" +
        '<div class="table-scroll"><table class="data-table"><thead><tr>' + head + "</tr></thead><tbody>" + rows +
        "</tbody></table></div></div>";
}
