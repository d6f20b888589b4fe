// Rendering the result sections the native side composed (present_result): headings, labelled
// values with their 95 % limits, and on hover why a value is missing or extrapolated. Nothing
// here decides what a result means; every text arrives ready to show and is escaped.

import { escapeHtml } from "./format.js";

// "LC50/EC50:" is printed with its levels lowered, as the lab writes it.
function labelMarkup(label) {
    return escapeHtml(label).replace(/\b(LC|EC|BMCL|BMCU|BMC)(\d+)/g, "$1<sub>$2</sub>");
}

function lineMarkup(line) {
    // A line without a label is a remark on the lines above it.
    if (!line.label) return '<p class="result-note">' + escapeHtml(line.note || line.value) + "</p>";
    const hover = line.note ? ' title="' + escapeHtml(line.note) + '"' : "";
    const value = (line.limits ? line.value + " (" + line.limits + ")" : line.value) + (line.mark || "");
    return '<div class="result-item" data-key="' + escapeHtml(line.key) + '"' + hover +
        '><span class="result-label">' + labelMarkup(line.label) + '</span><span class="result-value">' +
        escapeHtml(value) + "</span></div>";
}

export function sectionMarkup(section) {
    return '<div class="result-section" data-section="' + escapeHtml(section.key) + '"><h3>' +
        labelMarkup(section.heading) + "</h3>" + (section.lines || []).map(lineMarkup).join("") + "</div>";
}

// The banner above the results of a test that is not valid, and what the user must be told.
export function noticesMarkup(presentation) {
    let markup = "";
    if (presentation.invalid) {
        markup += '<div class="validity-banner result-warning" role="alert" style="background-color: #f8d7da; ' +
            'border-left: 4px solid #dc3545; padding: 10px; margin-bottom: 10px;">' +
            escapeHtml(presentation.invalid) + "</div>";
    }
    const warnings = Array.isArray(presentation.warnings) ? presentation.warnings : [];
    if (warnings.length > 0) {
        markup += '<div class="result-warnings" style="background-color: #fff3cd; border-left: 4px solid #ffc107; ' +
            'padding: 10px; margin-bottom: 10px;">' +
            warnings.map((warning) => '<p class="result-warning-line" data-code="' + escapeHtml(warning.code) +
                '">⚠ ' + escapeHtml(warning.text) + "</p>").join("") + "</div>";
    }
    return markup;
}

export function sectionsMarkup(presentation) {
    return noticesMarkup(presentation) + (presentation.sections || []).map(sectionMarkup).join("");
}
